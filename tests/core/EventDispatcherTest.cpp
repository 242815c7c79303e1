#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/EventDispatcher.h"
#include "runtime/display/Sprite.h"

using namespace rt;

TEST(EventDispatcher, PriorityThenRegistrationOrder) {
    EventDispatcher d;
    std::string order;
    d.addEventListener("x", [&](Event&) { order += "a"; });
    d.addEventListener("x", [&](Event&) { order += "b"; }, 5);
    d.addEventListener("x", [&](Event&) { order += "c"; });
    d.addEventListener("x", [&](Event&) { order += "d"; }, 5);
    d.addEventListener("x", [&](Event&) { order += "e"; }, -1);
    Event e("x");
    d.dispatchEvent(e);
    EXPECT_EQ(order, "bdace");
}

TEST(EventDispatcher, ListCopiedAtDispatchStart) {
    EventDispatcher d;
    std::string order;
    ListenerId second = 0;
    d.addEventListener("x", [&](Event&) {
        order += "1";
        d.removeEventListener(second);                                  // still called this time
        d.addEventListener("x", [&](Event&) { order += "N"; });         // waits for the next dispatch
    });
    second = d.addEventListener("x", [&](Event&) { order += "2"; });
    d.dispatchEvent(Event("x"));
    EXPECT_EQ(order, "12");
    order.clear();
    d.dispatchEvent(Event("x"));
    EXPECT_EQ(order, "1N");
}

TEST(EventDispatcher, KeyedListenerAddedOnceAndRemovedByKey) {
    EventDispatcher d;
    int calls = 0;
    ListenerKey key{&d, "handler"};
    ListenerId a = d.addEventListener("x", key, [&](Event&) { ++calls; });
    ListenerId b = d.addEventListener("x", key, [&](Event&) { calls += 100; });
    EXPECT_EQ(a, b);
    d.dispatchEvent(Event("x"));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(d.removeEventListener("x", key));
    EXPECT_FALSE(d.hasEventListener("x"));
}

TEST(EventDispatcher, ReentrantDispatch) {
    EventDispatcher d;
    std::vector<std::string> seen;
    d.addEventListener("outer", [&](Event& e) {
        seen.push_back("outer>" + e.type());
        d.dispatchEvent(Event("inner"));
        seen.push_back("outer<" + e.type());
    });
    d.addEventListener("inner", [&](Event& e) { seen.push_back(e.type()); });
    d.dispatchEvent(Event("outer"));
    EXPECT_EQ(seen, (std::vector<std::string>{"outer>outer", "inner", "outer<outer"}));
}

TEST(EventDispatcher, PreventDefaultOnlyWhenCancelable) {
    EventDispatcher d;
    d.addEventListener("x", [](Event& e) { e.preventDefault(); });
    EXPECT_TRUE(d.dispatchEvent(Event("x", false, false)));
    EXPECT_FALSE(d.dispatchEvent(Event("x", false, true)));
}

// Capture from the top down, the target, then bubbling up; stop flags cut the walk.
TEST(EventDispatcher, PhasesAlongTheParentChain) {
    auto top = std::make_shared<Sprite>();
    auto mid = std::make_shared<Sprite>();
    auto leaf = std::make_shared<Sprite>();
    top->addChild(mid);
    mid->addChild(leaf);
    std::string log;
    auto rec = [&](const char* who) {
        return [&, who](Event& e) { log += std::string(who) + std::to_string(int(e.eventPhase())) + " "; };
    };
    top->addEventListener("x", rec("top"), 0, true);
    mid->addEventListener("x", rec("mid"), 0, true);
    leaf->addEventListener("x", rec("leaf"));
    mid->addEventListener("x", rec("mid"));
    top->addEventListener("x", rec("top"));

    leaf->dispatchEvent(Event("x", true));
    EXPECT_EQ(log, "top1 mid1 leaf2 mid3 top3 ");

    log.clear();
    leaf->dispatchEvent(Event("x", false));  // no bubbling: capture and target only
    EXPECT_EQ(log, "top1 mid1 leaf2 ");

    log.clear();
    mid->addEventListener("x", [](Event& e) { e.stopPropagation(); }, 0, true);
    leaf->dispatchEvent(Event("x", true));
    EXPECT_EQ(log, "top1 mid1 ");  // mid's other capture listener still runs, the walk stops after mid

    log.clear();
    auto other = std::make_shared<Sprite>();
    other->addEventListener("x", [](Event& e) { e.stopImmediatePropagation(); });
    other->addEventListener("x", rec("never"));
    other->dispatchEvent(Event("x"));
    EXPECT_EQ(log, "");
}

TEST(EventDispatcher, ChainTakenBeforeDispatch) {
    auto top = std::make_shared<Sprite>();
    auto leaf = std::make_shared<Sprite>();
    top->addChild(leaf);
    int topCalls = 0;
    leaf->addEventListener("x", [&](Event&) { top->removeChild(leaf.get()); });
    top->addEventListener("x", [&](Event&) { ++topCalls; });
    leaf->dispatchEvent(Event("x", true));
    EXPECT_EQ(topCalls, 1);
}

TEST(EventDispatcher, BroadcastReachesObjectsOffTheTreeInRegistrationOrder) {
    std::string order;
    auto a = std::make_shared<Sprite>();
    auto b = std::make_shared<Sprite>();
    b->addEventListener(Event::ENTER_FRAME, [&](Event&) { order += "b"; });
    a->addEventListener(Event::ENTER_FRAME, [&](Event&) { order += "a"; });
    {
        auto gone = std::make_shared<Sprite>();
        gone->addEventListener(Event::ENTER_FRAME, [&](Event&) { order += "x"; });
    }
    Event e(Event::ENTER_FRAME);
    EventDispatcher::broadcast(e);
    EXPECT_EQ(order, "ba");
}
