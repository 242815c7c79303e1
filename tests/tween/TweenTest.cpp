/*
 * Steps tweens one simulated frame at a time and checks the values they write, the overwrite rule,
 * delays, kills and callbacks. The fixture installs its own virtual clock as the global one; each
 * pass of frames() moves that clock on and then broadcasts ENTER_FRAME, so time must advance
 * before the broadcast for a tween to see it. The list of live tweens is shared by the whole
 * process as well, which is why tests clear it before they start. The final test swaps the
 * hand-made broadcast for a real player's tick.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "runtime/core/Clock.h"
#include "runtime/core/Event.h"
#include "runtime/core/EventDispatcher.h"
#include "runtime/core/Log.h"
#include "runtime/display/DisplayObject.h"
#include "runtime/host/Player.h"
#include "runtime/tween/Tween.h"

using namespace rt;
using namespace rt::tween;

namespace {

// About 33.33 ms, so the durations used below fall on whole frames: 0.1 s is 3 frames, 0.5 s is 15
// and 1 s is 30.
constexpr double kFrameMs = 1000.0 / 30;

class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        setClock(&clock);
        // Drops tweens left over from an earlier test, which would otherwise be stepped by this
        // test's broadcasts and counted by Tween::count().
        Tween::killAll();
        obj = std::make_shared<DisplayObject>();
    }
    void TearDown() override {
        Tween::killAll();
        // The clock is a member of the fixture and dies with it, so the global pointer has to be
        // cleared first.
        setClock(nullptr);
    }
    // One frame as the player runs it: the clock moves on, then enterFrame reaches every listener.
    void frames(int n = 1) {
        // Takes n separate steps rather than one large advance, because the tests depend on which
        // frame a delay ends or a callback runs in.
        for (int i = 0; i < n; ++i) {
            clock.advance(kFrameMs);
            Event ev(Event::ENTER_FRAME);
            EventDispatcher::broadcast(ev);
        }
    }

    VirtualClock clock;
    // The test body holds this pointer itself, so a test can destroy the target in mid-tween by
    // resetting it.
    std::shared_ptr<DisplayObject> obj;
};

}  // namespace

TEST_F(TweenTest, DefaultEaseIsQuadOutAndTheLastFrameIsExact) {
    int completed = 0;
    Tween::to(obj, 0.5, {{"x", 100}, {"alpha", 0.25}}, {.onComplete = [&] { ++completed; }});
    EXPECT_EQ(obj->x(), 0);  // nothing moves in the frame the tween is made in
    EXPECT_TRUE(Tween::isTweening(obj));
    frames();
    // The clock counts milliseconds but easing functions and durations here use seconds, hence the
    // division. One frame of 15 gives 1 - (14/15)^2, about 0.129, so x is near 12.9.
    EXPECT_NEAR(obj->x(), ease::quadOut(kFrameMs / 1000, 0, 100, 0.5), 1e-9);
    EXPECT_NEAR(obj->x(), 100 * (1 - (14.0 / 15) * (14.0 / 15)), 1e-9);
    frames(13);
    EXPECT_LT(obj->x(), 100);
    EXPECT_EQ(completed, 0);
    frames();  // 15 frames = 0.5 s
    // Compared exactly on purpose: the last step must store the end value itself, not the result
    // of summed frame times and easing arithmetic.
    EXPECT_EQ(obj->x(), 100);
    EXPECT_EQ(obj->alpha(), 0.25);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(Tween::isTweening(obj));
    frames(5);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, EaseOptionAndEaseParameters) {
    Tween::to(obj, 0.1, {{"y", 30}}, {.ease = ease::linear});
    frames();
    EXPECT_NEAR(obj->y(), 10, 1e-9);
    auto bar = std::make_shared<DisplayObject>();
    // Starting from 0 makes the tween's start 0 and its change 1, so scaleX can be compared
    // directly with the easing function's result.
    bar->setScaleX(0);
    // 10/24 s is 12.5 frames, so the end falls between two frames and is reached on the 13th. The
    // 14 frames run below cover it.
    const double d = 10.0 / 24;
    // The period is in seconds, like the duration. 0.3 * d equals the default period, so only the
    // amplitude departs from the default curve.
    Tween::to(bar, d, {{"scaleX", 1}}, {.ease = ease::elasticOut, .amplitude = 2, .period = 0.3 * d});
    frames(2);
    EaseParams p{.amplitude = 2, .period = 0.3 * d};
    EXPECT_NEAR(bar->scaleX(), ease::elasticOut(2 * kFrameMs / 1000, 0, 1, d, p), 1e-9);
    // At 2 of 12.5 frames t/d is 0.16 and the curve is at about 1.2, already past its end value of
    // 1.
    EXPECT_GT(bar->scaleX(), 0.5);
    frames(12);
    EXPECT_EQ(bar->scaleX(), 1);
}

TEST_F(TweenTest, DelayReadsTheStartValueWhenItEnds) {
    int completed = 0;
    Tween::to(obj, 0.1, {{"x", 30}}, {.delay = 0.1, .ease = ease::linear, .onComplete = [&] { ++completed; }});
    frames();
    EXPECT_EQ(obj->x(), 0);
    obj->setX(10);  // moved during the delay: the tween starts from here
    frames(2);      // 100 ms: the delay ends
    // The frame that ends the delay is the tween's zero point, so x still holds its start value.
    // From there 20 units in 3 frames give 6.67 a frame.
    EXPECT_NEAR(obj->x(), 10, 1e-9);
    frames();
    EXPECT_NEAR(obj->x(), 10 + 20.0 / 3, 1e-9);
    frames(2);
    EXPECT_EQ(obj->x(), 30);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, FromSetsTheStartAtOnceAndEndsAtTheCurrentValue) {
    obj->setAlpha(0.8);
    int completed = 0;
    Tween::from(obj, 0.2, {{"alpha", 0}}, {.delay = 0.1, .onComplete = [&] { ++completed; }});
    // The start value is written by the call itself, even though the tween has a delay; the 0.8
    // read at that moment becomes the end value.
    EXPECT_EQ(obj->alpha(), 0);
    frames(3);  // still waiting
    EXPECT_EQ(obj->alpha(), 0);
    frames();
    EXPECT_GT(obj->alpha(), 0);
    // Brings the total to 9 frames: 3 of delay and 6 of tween.
    frames(5);
    EXPECT_EQ(obj->alpha(), 0.8);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, ZeroDurationJumpsAtTheNextFrame) {
    int completed = 0;
    Tween::to(obj, 0, {{"x", 5}, {"rotation", 90}}, {.onComplete = [&] { ++completed; }});
    EXPECT_EQ(obj->x(), 0);
    // Even with no duration the write waits for a frame, which then sets both properties and
    // completes the tween.
    frames();
    EXPECT_EQ(obj->x(), 5);
    EXPECT_EQ(obj->rotation(), 90);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, OverwriteTakesOnlyTheSharedProperties) {
    int first = 0, second = 0;
    auto t1 = Tween::to(obj, 1, {{"x", 100}, {"y", 100}}, {.ease = ease::linear, .onComplete = [&] { ++first; }});
    frames(3);
    // 3 of 30 linear frames have run, so x is 10. The new tween covers -60 in 15 frames, 4 a
    // frame, and x should be 6 after its first.
    const double xAt = obj->x();
    auto t2 = Tween::to(obj, 0.5, {{"x", -50}}, {.ease = ease::linear, .onComplete = [&] { ++second; }});
    // With no delay the new tween takes its properties inside the call, before any frame runs. The
    // older tween keeps the rest and its own timing.
    EXPECT_EQ(t1->properties(), std::vector<std::string>{"y"});
    EXPECT_TRUE(t1->active());
    frames();
    EXPECT_NEAR(obj->x(), xAt + (-50 - xAt) / 15, 1e-9);  // only the new tween drives x
    frames(14);
    EXPECT_EQ(obj->x(), -50);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 0);
    frames(12);  // t1 still ends at 1 s for y, with its onComplete
    EXPECT_EQ(obj->y(), 100);
    EXPECT_EQ(obj->x(), -50);
    EXPECT_EQ(first, 1);
}

TEST_F(TweenTest, AFullyOverwrittenTweenIsDroppedWithoutItsOnComplete) {
    int first = 0, second = 0;
    auto t1 = Tween::to(obj, 0.5, {{"x", 100}}, {.onComplete = [&] { ++first; }});
    frames(2);
    Tween::to(obj, 0.5, {{"x", 422}, {"y", 253}}, {.onComplete = [&] { ++second; }});
    EXPECT_FALSE(t1->active());
    // Runs beyond the end of both tweens, so a late callback from the dropped one would be
    // counted.
    frames(30);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(obj->x(), 422);
    // Other objects are not touched by the rule.
    auto other = std::make_shared<DisplayObject>();
    auto a = Tween::to(other, 0.5, {{"x", 1}});
    Tween::to(obj, 0.5, {{"x", 2}});
    EXPECT_TRUE(a->active());
}

TEST_F(TweenTest, AWaitingTweenTakesOverWhenItsDelayEnds) {
    int first = 0;
    auto t1 = Tween::to(obj, 1, {{"x", 300}}, {.ease = ease::linear, .onComplete = [&] { ++first; }});
    // A delayed tween claims nothing when it is made. Until its 6 frames of delay have passed, t1
    // goes on moving x by 10 a frame.
    auto t2 = Tween::to(obj, 0.1, {{"x", 0}}, {.delay = 0.2, .ease = ease::linear});
    frames(5);
    EXPECT_TRUE(t1->active());
    EXPECT_NEAR(obj->x(), 50, 1e-9);
    frames();  // 200 ms: t2 starts from 60 and t1 loses x
    EXPECT_FALSE(t1->active());
    // t1 still makes its step in the frame where it loses x; that is how the start value comes to
    // be 60 and not 50.
    EXPECT_NEAR(obj->x(), 60, 1e-9);
    frames(3);
    EXPECT_EQ(obj->x(), 0);
    frames(30);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(obj->x(), 0);
}

TEST_F(TweenTest, KillEndsWithoutOnComplete) {
    int completed = 0;
    Tween::to(obj, 0.5, {{"x", 100}}, {.onComplete = [&] { ++completed; }});
    // A tween still in its delay must be killed along with the running one.
    Tween::to(obj, 0.5, {{"y", 100}}, {.delay = 1, .onComplete = [&] { ++completed; }});
    frames(3);
    const double x = obj->x();
    Tween::killTweensOf(obj);
    EXPECT_FALSE(Tween::isTweening(obj));
    // 2 s, longer than the second tween's 1.5 s of delay and duration together.
    frames(60);
    EXPECT_EQ(obj->x(), x);
    EXPECT_EQ(obj->y(), 0);
    EXPECT_EQ(completed, 0);

    auto t = Tween::to(obj, 0.5, {{"x", 0}}, {.onComplete = [&] { ++completed; }});
    t->kill();
    EXPECT_FALSE(t->active());
    frames(30);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(Tween::count(), 0u);
}

TEST_F(TweenTest, ADestroyedTargetEndsSilently) {
    int completed = 0;
    Tween::to(obj, 0.2, {{"x", 100}}, {.onComplete = [&] { ++completed; }});
    frames();
    // This drops the last owner. If the tween kept its target alive, the object would survive here
    // and the tween would still be counted.
    obj.reset();
    EXPECT_EQ(Tween::count(), 0u);
    frames(30);
    EXPECT_EQ(completed, 0);
}

TEST_F(TweenTest, PingPongGlowThroughOnComplete) {
    // The pulsing glow: to blurMax in 0.1 s, then one second each way between the two ends.
    const double blurMin = 2, blurMax = 10;
    setGlow(*obj, GlowFilter(0x33CC66, 0.9, 0, 0, 3, 1, true));
    std::vector<double> reached;
    std::function<void(double, double)> pulse = [&](double blur, double seconds) {
        // blur is captured by value because the parameter is gone by the time the callback runs;
        // the other captures refer to locals of the test, which outlive the frames it runs.
        Tween::to(obj, seconds, {{"glowBlur", blur}}, {.onComplete = [&, blur] {
                                                           // Reading the filter here also checks that the end
                                                           // value is written before onComplete is called.
                                                           reached.push_back(glowOf(*obj)->blurX);
                                                           // The two ends sum to 12, so 12 - blur switches
                                                           // between them: 10 gives 2, and 2 gives 10.
                                                           pulse(blurMin + blurMax - blur, 1);
                                                       }});
    };
    pulse(blurMax, 0.1);
    frames(3);  // 0.1 s
    ASSERT_EQ(reached, std::vector<double>{10});
    // Each leg begins in the callback of the one before and counts from that frame, so the legs
    // end exactly 30 frames apart without drifting.
    frames(30);
    frames(30);
    frames(30);
    EXPECT_EQ(reached, (std::vector<double>{10, 2, 10, 2}));
    // Half of the leg from 2 to 10. The default ease puts the blur near 2 + 8 * 0.75 = 8, strictly
    // between the two ends.
    frames(15);
    const GlowFilter* g = glowOf(*obj);
    ASSERT_NE(g, nullptr);
    EXPECT_GT(g->blurX, blurMin);
    EXPECT_LT(g->blurX, blurMax);
    EXPECT_EQ(g->blurY, g->blurX);
    EXPECT_EQ(g->color, 0x33CC66u);  // the other glow settings stay
    EXPECT_TRUE(g->inner);
    EXPECT_EQ(g->strength, 3);

    // Removal: stop every tween of the object, then a short tween that ends by removing the glow.
    Tween::killTweensOf(obj);
    Tween::to(obj, 0.1, {{"glowBlur", 0}}, {.onComplete = [&] { removeGlow(*obj); }});
    frames(3);
    EXPECT_EQ(glowOf(*obj), nullptr);
    // Still four entries: the interrupted leg's callback never ran, so it could not start another
    // pulse.
    EXPECT_EQ(reached.size(), 4u);
}

TEST_F(TweenTest, GlowPropertiesOnAnObjectWithoutGlow) {
    Tween::to(obj, 0.1, {{"glowBlur", 8}, {"glowAlpha", 1}, {"glowStrength", 2}, {"glowColor", 0x336699}},
              {.ease = ease::linear});
    // Making the tween does not create the filter; its first step does.
    EXPECT_EQ(glowOf(*obj), nullptr);
    frames();
    const GlowFilter* g = glowOf(*obj);
    ASSERT_NE(g, nullptr);
    // A missing glow counts as 0 for the numeric settings, so one linear frame of three gives a
    // third of each end value.
    EXPECT_NEAR(g->blurX, 8.0 / 3, 1e-9);
    EXPECT_NEAR(g->alpha, 1.0 / 3, 1e-9);
    EXPECT_EQ(g->color, 0x336699u);  // no colour to come from: it starts at its end
    frames(2);
    g = glowOf(*obj);
    EXPECT_EQ(g->blurX, 8);
    EXPECT_EQ(g->strength, 2);
    // The four properties write into one shared filter instead of adding one each.
    EXPECT_EQ(obj->filters().size(), 1u);
}

TEST_F(TweenTest, GlowColourIsEasedPerByte) {
    setGlow(*obj, GlowFilter(0x000000, 1, 4, 4));
    Tween::to(obj, 0.1, {{"glowColor", 0xFF8000}}, {.ease = ease::linear});
    frames();
    // Each channel is rounded by itself: 85 is 0x55 and 42.7 becomes 43, 0x2B. Easing the colour
    // as one integer would give 0x552AAB, with blue appearing although both ends have none.
    EXPECT_EQ(glowOf(*obj)->color, 0x552B00u);  // 255 / 3 = 85, 128 / 3 = 42.7
    frames(2);
    EXPECT_EQ(glowOf(*obj)->color, 0xFF8000u);
}

TEST_F(TweenTest, CustomPropertiesAndUnknownNames) {
    double volume = 1;
    auto get = [&](DisplayObject&) { return volume; };
    auto set = [&](DisplayObject&, double v) { volume = v; };
    LogCapture log;
    auto t1 = Tween::to(obj, 0.1, {Prop::custom("volume", 0, get, set), {"noSuchThing", 3}}, {.ease = ease::linear});
    // An unknown name is logged and left out, while the tween still runs with the properties it
    // does know.
    EXPECT_TRUE(log.contains("[Tween] unknown property 'noSuchThing'"));
    frames();
    EXPECT_NEAR(volume, 2.0 / 3, 1e-9);
    // The overwrite rule compares custom properties by name too.
    Tween::to(obj, 0.1, {Prop::custom("volume", 1, get, set)}, {.ease = ease::linear});
    // Losing "volume" ends t1, which shows that the unknown name was not kept as a property.
    EXPECT_FALSE(t1->active());
    frames(3);
    EXPECT_EQ(volume, 1);
}

TEST_F(TweenTest, OnCompleteMayStartAndKillTweensOfTheSameObject) {
    std::vector<int> order;
    auto other = std::make_shared<DisplayObject>();
    Tween::to(obj, 0.1, {{"x", 10}}, {.onComplete = [&] {
                                          order.push_back(1);
                                          Tween::killTweensOf(other);  // a tween later in this frame's list
                                          Tween::to(obj, 0.1, {{"x", 20}}, {.onComplete = [&] { order.push_back(2); }});
                                      }});
    Tween::to(other, 0.1, {{"x", 10}}, {.onComplete = [&] { order.push_back(99); }});
    frames(3);
    EXPECT_EQ(obj->x(), 10);  // the new tween waits for the next frame
    // Killed by the first callback before its own third step, so it stays short of 10 and 99 is
    // never recorded.
    EXPECT_EQ(other->x() < 10, true);
    frames(3);
    EXPECT_EQ(obj->x(), 20);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(TweenOnPlayer, TweensStepInThePlayersEnterFramePhase) {
    VirtualClock clock;
    // This test has no fixture, so it clears the shared tween list itself.
    Tween::killAll();
    {
        // The inner scope destroys the player while the clock it was given still exists and before
        // the global clock is cleared.
        host::Player player(clock);
        auto clip = std::make_shared<DisplayObject>();
        int completed = 0;
        Tween::to(clip, 0.5, {{"y", 90}}, {.onComplete = [&] { ++completed; }});
        for (int i = 0; i < 15; ++i) {
            clock.advance(player.frameMs());
            player.tick();
        }
        EXPECT_EQ(clip->y(), 90);
        EXPECT_EQ(completed, 1);
    }
    setClock(nullptr);
}
