/*
 * Checks how events reach their listeners: the order within one dispatcher, the walk along a
 * display object's parents, and broadcasts to objects outside any tree. The later tests change
 * things while an event is under way, or destroy a listener's owner, a target's stage or the link
 * to a parent, and check who still hears it. Listeners mostly append to a local log captured by
 * reference, and the test compares that log with the expected order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/EventDispatcher.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"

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
    // b and d share priority 5 and keep their registration order, then come a and c at the default
    // 0, then e at -1.
    EXPECT_EQ(order, "bdace");
}

TEST(EventDispatcher, ListCopiedAtDispatchStart) {
    EventDispatcher d;
    std::string order;
    // Declared ahead of the first listener, which captures it by reference; the real id is filled
    // in below, before the first dispatch.
    ListenerId second = 0;
    d.addEventListener("x", [&](Event&) {
        order += "1";
        d.removeEventListener(second);                                  // skipped from now on
        d.addEventListener("x", [&](Event&) { order += "N"; });         // waits for the next dispatch
    });
    second = d.addEventListener("x", [&](Event&) { order += "2"; });
    d.dispatchEvent(Event("x"));
    EXPECT_EQ(order, "1");
    order.clear();
    // The first listener runs again: removing the already removed id does no harm, and it adds
    // another N that waits in turn. The single N in the log comes from the first dispatch.
    d.dispatchEvent(Event("x"));
    EXPECT_EQ(order, "1N");
}

TEST(EventDispatcher, KeyedListenerAddedOnceAndRemovedByKey) {
    EventDispatcher d;
    int calls = 0;
    ListenerKey key{&d, "handler"};
    ListenerId a = d.addEventListener("x", key, [&](Event&) { ++calls; });
    // The key is already registered for "x", so the call returns the first id and drops the new
    // function. Had it replaced the first, calls would be 100; had both stayed, 101.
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
        // The type is read again after the inner dispatch has run to its end, to show that the
        // outer event was not overwritten.
        seen.push_back("outer<" + e.type());
    });
    d.addEventListener("inner", [&](Event& e) { seen.push_back(e.type()); });
    d.dispatchEvent(Event("outer"));
    EXPECT_EQ(seen, (std::vector<std::string>{"outer>outer", "inner", "outer<outer"}));
}

TEST(EventDispatcher, PreventDefaultOnlyWhenCancelable) {
    EventDispatcher d;
    d.addEventListener("x", [](Event& e) { e.preventDefault(); });
    // dispatchEvent returns false when the default was prevented. The flags after the type are
    // bubbles and cancelable, so preventDefault has no effect on this first event.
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
    // Builds a listener that logs a name and the phase number: 1 for capture, 2 for the target, 3
    // for bubbling. The name is captured by value because the parameter is gone once rec returns.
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
    leaf->addEventListener("x", rec("leafCapture"), 0, true);  // the target's own capture listener: never
    leaf->dispatchEvent(Event("x", true));
    EXPECT_EQ(log, "top1 mid1 leaf2 mid3 top3 ");

    log.clear();
    leaf->dispatchEvent(Event("x", false));  // no bubbling: capture and target only
    EXPECT_EQ(log, "top1 mid1 leaf2 ");

    log.clear();
    // Registered after mid's recording capture listener at the same priority, so mid1 is logged
    // before the walk is stopped.
    mid->addEventListener("x", [](Event& e) { e.stopPropagation(); }, 0, true);
    leaf->dispatchEvent(Event("x", true));
    EXPECT_EQ(log, "top1 mid1 ");  // mid's other capture listener still runs, the walk stops after mid

    log.clear();
    // A fresh object, because the stopping listener stays on mid. The immediate stop also cuts off
    // later listeners on the same object, so the second one logs nothing.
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
    // Takes the leaf out of its parent during the target phase. The parent still gets the bubbling
    // event, because the path was fixed when the dispatch began; the local pointer keeps the leaf
    // alive.
    leaf->addEventListener("x", [&](Event&) { top->removeChild(leaf.get()); });
    top->addEventListener("x", [&](Event&) { ++topCalls; });
    leaf->dispatchEvent(Event("x", true));
    EXPECT_EQ(topCalls, 1);
}

TEST(EventDispatcher, BroadcastReachesObjectsOffTheTreeInRegistrationOrder) {
    std::string order;
    auto a = std::make_shared<Sprite>();
    auto b = std::make_shared<Sprite>();
    // b registers first although a was created first, so "ba" shows that registration decides the
    // order.
    b->addEventListener(Event::ENTER_FRAME, [&](Event&) { order += "b"; });
    a->addEventListener(Event::ENTER_FRAME, [&](Event&) { order += "a"; });
    {
        // Destroyed at the end of this block, and its listener goes with it: no x may appear in
        // the log.
        auto gone = std::make_shared<Sprite>();
        gone->addEventListener(Event::ENTER_FRAME, [&](Event&) { order += "x"; });
    }
    Event e(Event::ENTER_FRAME);
    EventDispatcher::broadcast(e);
    EXPECT_EQ(order, "ba");
}

// A handler that destroys the owner of a later listener: that listener (capturing the dead owner)
// is skipped, not run once more. Under AddressSanitizer the old rule was a use-after-free.
TEST(EventDispatcher, ListenerOfAnOwnerDestroyedMidDispatchIsSkipped) {
    // Ties a listener to an object's lifetime: the constructor registers a function that captures
    // this, the destructor removes it by id. The dispatcher must outlive the owner, since the
    // destructor calls into it.
    struct Owner {
        EventDispatcher& d;
        ListenerId id;
        int calls = 0;
        explicit Owner(EventDispatcher& src) : d(src) { id = d.addEventListener("x", [this](Event&) { ++calls; }); }
        ~Owner() { d.removeEventListener(id); }
    };
    EventDispatcher d;
    auto later = std::make_unique<Owner>(d);
    // Destroys the owner while its listener is still waiting in the running dispatch, so the
    // dispatcher has to notice the removal before calling it.
    d.addEventListener("x", [&](Event&) { later.reset(); }, 1);  // runs first (higher priority)
    d.dispatchEvent(Event("x"));
    EXPECT_FALSE(later);
    d.dispatchEvent(Event("x"));
}

// A keyed listener lives as long as its owner: once the owner is gone without removing it, it never
// runs, and a new owner (even at the same address) registers under the same key afresh.
TEST(EventDispatcher, KeyedListenersExpireWithTheirOwner) {
    EventDispatcher source;
    int stale = 0, fresh = 0;
    // Kept to compare addresses for the trace message; it is never dereferenced, as the object is
    // gone by then.
    const void* firstAddress = nullptr;
    {
        auto owner = std::make_shared<Sprite>();
        firstAddress = owner.get();
        source.addEventListener("x", ListenerKey{owner.get(), "onX"}, [&](Event&) { ++stale; });
    }
    auto next = std::make_shared<Sprite>();
    SCOPED_TRACE(next.get() == firstAddress ? "same address" : "other address");
    ListenerKey key{next.get(), "onX"};
    // The new sprite may be given the freed address, and then both keys hold the same pointer and
    // name. Matching on those alone would find the dead owner's entry here.
    EXPECT_FALSE(source.hasListenerKey("x", key));
    source.addEventListener("x", key, [&](Event&) { ++fresh; });
    source.dispatchEvent(Event("x"));
    EXPECT_EQ(stale, 0);
    EXPECT_EQ(fresh, 1);
    EXPECT_TRUE(source.removeEventListener("x", key));
}

// Re-dispatching the event being handled sends a copy: the outer dispatch keeps its target,
// current target and phase for the listeners after it.
TEST(EventDispatcher, RedispatchingTheHandledEventLeavesTheOuterDispatchIntact) {
    auto parent = std::make_shared<Sprite>();
    auto leaf = std::make_shared<Sprite>();
    auto relay = std::make_shared<Sprite>();
    parent->addChild(leaf);
    std::vector<std::string> seen;
    EventDispatcher* relayTarget = nullptr;
    relay->addEventListener("x", [&](Event& e) { relayTarget = e.target(); });
    // Sends on the very event that is being handled, to an object outside the tree. If that
    // dispatch wrote to the same event, the listeners below would see relay as the target.
    leaf->addEventListener("x", [&](Event& e) { relay->dispatchEvent(e); });
    // Registered after the relaying listener, so it looks at the event once the inner dispatch is
    // over.
    leaf->addEventListener("x", [&](Event& e) {
        seen.push_back(std::string(e.target() == leaf.get() ? "leaf" : "other") + "/" +
                       (e.currentTarget() == leaf.get() ? "leaf" : "other") + "/" + std::to_string(int(e.eventPhase())));
    });
    parent->addEventListener("x", [&](Event& e) {
        seen.push_back(std::string(e.target() == leaf.get() ? "leaf" : "other") + "/" +
                       (e.currentTarget() == parent.get() ? "parent" : "other") + "/" + std::to_string(int(e.eventPhase())));
    });
    Event e("x", true);
    leaf->dispatchEvent(e);
    EXPECT_EQ(relayTarget, relay.get());
    EXPECT_EQ(seen, (std::vector<std::string>{"leaf/leaf/2", "leaf/parent/3"}));
}

// Objects that outlive their stage no longer point at it.
TEST(EventDispatcher, ObjectsOutlivingTheStageForgetIt) {
    auto held = std::make_shared<Sprite>();
    auto inner = std::make_shared<Sprite>();
    held->addChild(inner);
    int removedEvents = 0;
    // Placed on the child of the held object, so the test covers the whole subtree and not just
    // the stage's direct child.
    inner->addEventListener(Event::REMOVED_FROM_STAGE, [&](Event&) { ++removedEvents; });
    {
        auto stage = std::make_shared<Stage>();
        stage->addChild(held);
        EXPECT_EQ(inner->stage(), stage.get());
    }
    EXPECT_EQ(held->stage(), nullptr);
    EXPECT_EQ(inner->stage(), nullptr);
    EXPECT_EQ(held->parent(), nullptr);
    EXPECT_EQ(removedEvents, 0) << "no events from a stage that is going";
}
