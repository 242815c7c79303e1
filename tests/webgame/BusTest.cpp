// The message bus under nesting, the message names, frame-label hooks and deferred actions.
#include <set>
#include <string>
#include <vector>

#include "WebgameFixture.h"
#include "game/webgame/common/BusEventListener.h"
#include "game/webgame/common/GameType.h"
#include "game/webgame/handler/HandlerAction.h"
#include "game/webgame/utils/FrameUtils.h"

using namespace game::webgame;

namespace webgame_test {
namespace {

struct BusFixture : WebgameTest {
    // A reference to the bus that API hands out, so the tests and the framework code register and
    // send on the same object.
    BusEventListener& bus = API::eventListener();
    std::vector<std::string> calls;
};

}  // namespace

// A set keeps equal strings once, so a size of 9 proves that no two names match. Handlers are
// found by name, and two equal names would receive each other's messages.
TEST(GameTypeNames, NineDistinctTexts) {
    std::set<std::string> names{GameType::NEXT_GAME, GameType::NEXT_GAME_SHOW, GameType::NEXT_LEVEL,
                                GameType::MORE_GAME, GameType::SKIP,           GameType::MID_LOADING,
                                GameType::EFFECT,    GameType::MENU,           GameType::FRESH_GOLD};
    EXPECT_EQ(names.size(), 9u);
}

TEST_F(BusFixture, SendDeliversTheThreeValuesToEveryHandlerOfTheName) {
    bus.send(GameType::NEXT_GAME);  // nobody listens: nothing happens
    BusEvent got;
    int other = 0;
    // Copies the event, so its contents can be examined after send() has returned.
    bus.add(GameType::NEXT_GAME, [&](const BusEvent& e) { got = e; calls.push_back("a"); });
    bus.add(GameType::NEXT_GAME, [&](const BusEvent&) { calls.push_back("b"); });
    bus.add(GameType::SKIP, [&](const BusEvent&) { ++other; });
    bus.send(GameType::NEXT_GAME, 1, "stay");
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(other, 0);
    EXPECT_EQ(got.type, GameType::NEXT_GAME);
    EXPECT_EQ(got.intData(), 1);
    EXPECT_EQ(got.dataType, "stay");
    EXPECT_FALSE(got.copyEvent);

    // Sends without data or type to overwrite the copy: nothing from the earlier send may carry
    // over, and absent values must read as absent.
    bus.send(GameType::NEXT_GAME);
    EXPECT_FALSE(got.hasData());
    EXPECT_TRUE(got.value().is_null());
    EXPECT_FALSE(got.dataType);
}

// The sequencer's MID_LOADING relay sends the message it carries with the same data and type.
TEST_F(BusFixture, RelayedMessageArrivesExactlyOnceWithNullValues) {
    std::vector<BusEvent> nextGames;
    bus.add(GameType::MID_LOADING, [&](const BusEvent& e) {
        // The guard matters because the carried name is optional; a MID_LOADING without one relays
        // nothing.
        if (e.copyEvent) bus.send(*e.copyEvent, e.data, e.dataType);
    });
    bus.add(GameType::NEXT_GAME, [&](const BusEvent& e) { nextGames.push_back(e); });
    // Passes empty data and no type, so the checks below show that the relay does not turn absent
    // values into present ones.
    bus.send(GameType::MID_LOADING, {}, std::nullopt, std::string(GameType::NEXT_GAME));
    ASSERT_EQ(nextGames.size(), 1u);
    EXPECT_FALSE(nextGames[0].hasData());
    EXPECT_FALSE(nextGames[0].dataType);
}

// A step change builds the new step (its counter registers) before the old one leaves (its counter
// unregisters), and the new step's start sends FRESH_GOLD inside the same NEXT_GAME handling.
TEST_F(BusFixture, NestedSendAddAndRemoveStayConsistent) {
    int oldCounter = 0, newCounter = 0;
    rt::ListenerOwner oldOwner, newOwner;
    // The keys share a name but have different owners. That keeps the second add from counting as
    // a duplicate and lets the removal take the old counter only.
    rt::ListenerKey oldKey{oldOwner, "__freshGold"}, newKey{newOwner, "__freshGold"};
    bus.add(GameType::FRESH_GOLD, oldKey, [&](const BusEvent&) { ++oldCounter; });
    bus.add(GameType::NEXT_GAME, [&](const BusEvent&) {
        bus.add(GameType::FRESH_GOLD, newKey, [&](const BusEvent&) { ++newCounter; });
        bus.send(GameType::FRESH_GOLD);  // the new step's start
        bus.remove(GameType::FRESH_GOLD, oldKey);
    });
    bus.send(GameType::NEXT_GAME);
    // The old handler is still registered during the nested send, so both counters reach 1. It is
    // removed afterwards, and the next send raises only the new one to 2.
    EXPECT_EQ(oldCounter, 1);
    EXPECT_EQ(newCounter, 1);
    bus.send(GameType::FRESH_GOLD);
    EXPECT_EQ(oldCounter, 1);
    EXPECT_EQ(newCounter, 2);
}

TEST_F(BusFixture, ChangesDuringASendTakeEffectFromTheNextSend) {
    // Captured by reference and filled in after the first handler has been registered, so the
    // handler sees the real id once it runs.
    BusHandlerId second = 0;
    bus.add(GameType::EFFECT, [&](const BusEvent&) {
        calls.push_back("first");
        bus.remove(GameType::EFFECT, second);  // removed before its turn: not called
        bus.add(GameType::EFFECT, [&](const BusEvent&) { calls.push_back("added"); });
    });
    second = bus.add(GameType::EFFECT, [&](const BusEvent&) { calls.push_back("second"); });
    bus.send(GameType::EFFECT);
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    calls.clear();
    bus.send(GameType::EFFECT);
    // Only one "added", although the first handler has now run twice: the one it registers during
    // this send has to wait for the next.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}

TEST_F(BusFixture, KeyedAddIsANoOpTwiceAndRemoveTakesOnlyThatHandler) {
    int a = 0, b = 0;
    rt::ListenerOwner owner;
    rt::ListenerKey key{owner, "h"};
    // Both calls return the same id, since the second finds the key already registered and adds
    // nothing. One send therefore raises a to 1, not 2.
    EXPECT_EQ(bus.add(GameType::MENU, key, [&](const BusEvent&) { ++a; }),
              bus.add(GameType::MENU, key, [&](const BusEvent&) { ++a; }));
    BusHandlerId idB = bus.add(GameType::MENU, [&](const BusEvent&) { ++b; });
    bus.send(GameType::MENU);
    EXPECT_EQ(a, 1);
    EXPECT_TRUE(bus.remove(GameType::MENU, key));
    // Removing a key that is already gone reports false and leaves the other handler in place.
    EXPECT_FALSE(bus.remove(GameType::MENU, key));
    bus.send(GameType::MENU);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_TRUE(bus.remove(GameType::MENU, idB));
    EXPECT_FALSE(bus.has(GameType::MENU));
}

TEST_F(BusFixture, RefershDropsEveryRegistrationEvenDuringASend) {
    bus.add(GameType::NEXT_GAME, [&](const BusEvent&) {
        calls.push_back("first");
        // Clears the bus from inside a running send. "second" must be skipped in this same send,
        // and the two sends that follow find nobody.
        bus.refersh();
    });
    bus.add(GameType::NEXT_GAME, [&](const BusEvent&) { calls.push_back("second"); });
    bus.add(GameType::SKIP, [&](const BusEvent&) { calls.push_back("skip"); });
    bus.send(GameType::NEXT_GAME);
    bus.send(GameType::NEXT_GAME);
    bus.send(GameType::SKIP);
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
}

TEST_F(BusFixture, ObjectPayloadsAreReadBack) {
    struct Payload {
        int n = 7;
    };
    std::shared_ptr<Payload> got;
    bus.add(GameType::EFFECT, [&](const BusEvent& e) {
        // The object travels as a shared pointer and is read back by its type. Asking for another
        // type gives null, and value() is null because the payload is an object, not a plain
        // value.
        got = e.dataAs<Payload>();
        EXPECT_TRUE(e.value().is_null());
        EXPECT_FALSE(e.dataAs<int>());
    });
    bus.send(GameType::EFFECT, std::make_shared<Payload>());
    ASSERT_TRUE(got);
    EXPECT_EQ(got->n, 7);
}

TEST_F(BusFixture, FrameHookRunsItsActionWhenTheLabelIsFirstReached) {
    auto tl = std::make_shared<rt::Timeline>();
    tl->totalFrames = 30;
    tl->labels = {{"startFrame", 2}, {"shakeFrame", 30}};
    auto clip = std::make_shared<rt::MovieClip>();
    clip->setTimeline(tl);
    // Stopped, so the frames the driver runs below do not move the playhead to the label by
    // themselves.
    clip->stop();
    root->addChild(clip);
    // Labels are stored with frame numbers counted from 1, but the index returned counts from 0:
    // frame 30 gives 29. An unknown label gives -1.
    EXPECT_EQ(FrameUtils::getFrameIndexByLabel(*clip, "shakeFrame"), 29);
    EXPECT_EQ(FrameUtils::getFrameIndexByLabel(*clip, "startFrame"), 1);
    EXPECT_EQ(FrameUtils::getFrameIndexByLabel(*clip, "none"), -1);

    int runs = 0;
    FrameUtils::frameHandler(clip, "startFrame", HandlerAction::make([&] { ++runs; }));
    FrameUtils::frameHandler(clip, "missing", HandlerAction::make([&] { ++runs; }));
    EXPECT_TRUE(log.contains("[FrameUtils] no frame labelled 'missing'"));
    driver.runFrames(2);
    EXPECT_EQ(runs, 0);
    clip->gotoAndStop(2);
    // The action runs within the gotoAndStop call, with no driver frame needed in between.
    EXPECT_EQ(runs, 1);
    clip->gotoAndStop(1);
    clip->gotoAndStop(2);
    // Reaching the label a second time does nothing; the hook is used up by its first run.
    EXPECT_EQ(runs, 1);
}

}  // namespace webgame_test
