// The close-up: its tap target, tool 4's hand hint, tool 5's counting, the cover's timings and the
// water tool.
#include "timeline/TimelineFixture.h"

#include "runtime/display/Sprite.h"

namespace timelinetest {
namespace {

// Drives the close-up with simulated presses, moves and frames, then reads clip frames, slot
// frames, sounds and root variables. The order is fixed: tapping mk wakes slot 4, finishing tool 4
// turns the picture to frame 2 and wakes slot 5, finishing tool 5 turns it to frame 3 and wakes
// slot 6, and the water tool ends on frame 4 before the close-up hides. Tests of a later tool
// therefore have to run the earlier ones first.
const std::string kDeep = "teeth_deep.deep_mc";

class CloseUpTest : public TimelineTest {
protected:
    // Slot 4 must still be on frame 1 before the tap, which is what wakes it. A failed ASSERT
    // returns only from this helper, so the calling test would carry on.
    void toCloseUp() {
        toToolScreen();
        useMouthTools();
        EXPECT_DOUBLE_EQ(driver().find("hand4")->x(), 539.3);
        EXPECT_DOUBLE_EQ(driver().find("hand4")->y(), 362.55);
        EXPECT_EQ(slotFrame(4), 1);
        ASSERT_TRUE(driver().tap("mk"));
    }
    std::string spot(int k) { return kDeep + ".ins" + std::to_string(k); }
};

TEST_F(CloseUpTest, TheTapTargetOpensTheCloseUpOnceAndToolFourKeepsItsHintOnRelease) {
    toCloseUp();
    EXPECT_TRUE(driver().isShown("teeth_deep"));
    EXPECT_EQ(frameOf(kDeep), 1);
    EXPECT_FALSE(driver().isShown("mk"));
    EXPECT_EQ(slotFrame(4), 2);
    EXPECT_DOUBLE_EQ(driver().find("hand4")->x(), 624.8);
    EXPECT_DOUBLE_EQ(driver().find("hand4")->y(), 712);
    driver().find("mk")->setVisible(true);  // a press that still reached it would do nothing
    driver().tapAt(610, 322);
    EXPECT_EQ(slotFrame(4), 2);

    ASSERT_TRUE(pick(4));
    EXPECT_DOUBLE_EQ(driver().find("hand4")->x(), 504.05) << "the hand points at the dirt";
    // Five rubs stay short of the fifteen that finish the tool in the next test, so letting go
    // returns slot 4 to frame 2, ready for another pick.
    rub(centre(kDeep + ".dust"), 5);
    EXPECT_EQ(frameOf(kDeep + ".dust"), 6);
    up();
    EXPECT_TRUE(driver().isShown("indicater_mc")) << "tool 4 leaves the hint showing";
    EXPECT_EQ(frameOf("indicater_mc.indicate1.indicate2"), 4);
    EXPECT_FALSE(driver().find("hand4")->visible());
    ASSERT_TRUE(waitSlot(4, 2));
    EXPECT_TRUE(driver().find("hand4")->visible());
    EXPECT_DOUBLE_EQ(driver().find("hand4")->x(), 624.8);
}

TEST_F(CloseUpTest, CoverTimingsBetweenTheCloseUpStates) {
    toCloseUp();
    ASSERT_TRUE(pick(4));
    rub(centre(kDeep + ".dust"), 15);
    EXPECT_TRUE(screen()->completed(4));
    EXPECT_FALSE(driver().find("hand4")->visible());
    up();
    ASSERT_TRUE(waitSlot(4, 3, 20)) << "the glide ends with the slot done";
    // Both limits below count from the end of the glide, not from each other.
    const double t0 = now();
    EXPECT_TRUE(driver().isShown("black_mc"));
    EXPECT_EQ(frameOf("black_mc"), 2);
    ASSERT_TRUE(runUntil([&] { return frameOf(kDeep) == 2; }, 20));
    EXPECT_GE(now() - t0, 310);
    // A change shows only when a frame runs, so each limit gets about one frame of slack, 34 ms:
    // at 30 frames a second the tenth frame, at 333 ms, is the first past 310.
    EXPECT_LT(now() - t0, 310 + 34);
    // The picture changes first and slot 5 wakes later, so nothing can be picked while the old
    // picture is being swapped.
    EXPECT_EQ(slotFrame(5), 1);
    ASSERT_TRUE(waitSlot(5, 2, 20));
    EXPECT_GE(now() - t0, 500);
    EXPECT_LT(now() - t0, 500 + 34);
    EXPECT_FALSE(driver().isShown("black_mc"));
}

TEST_F(CloseUpTest, ToolFiveCountsDisplayedFramesOverSeveralPicks) {
    toCloseUp();
    useToolFour();
    // Three frames on spot 2, let go, two more later: finished with one "wrong".
    ASSERT_TRUE(pick(5));
    moveTo(centre(spot(2)));
    // Read after the move, so the difference holds whatever the move itself added.
    const int before = root().time_var[2];
    runFrames(2);
    EXPECT_EQ(root().time_var[2] - before, 2) << "one count a displayed frame, holding still";
    up();
    const int afterFirst = root().time_var[2];
    // A spot finishes at a count of 5, so the release must come earlier for the second pick to
    // have something left to count.
    EXPECT_LT(afterFirst, 5);
    EXPECT_EQ(frameOf(spot(2)), 1);
    ASSERT_TRUE(waitSlot(5, 2));
    EXPECT_EQ(root().time_var[2], afterFirst) << "a release keeps the count";
    ASSERT_TRUE(pick(5));
    moveTo(centre(spot(2)));
    ASSERT_TRUE(runUntil([&] { return frameOf(spot(2)) == 2; }, 10));
    EXPECT_EQ(root().time_var[2], 5);
    EXPECT_TRUE(root().true_var[2]);
    EXPECT_EQ(soundEvents("play", "wrong"), 1);
    // Each finished spot moves this clip on two frames: 1 + 2 = 3 here, and 1 + 6 * 2 = 13 after
    // all six.
    EXPECT_EQ(frameOf(kDeep + ".ins_dust"), 3);
    runFrames(3);
    EXPECT_EQ(root().time_var[2], 5) << "a finished spot no longer counts";
    // Spot 2 is already finished; five frames on each of the others reach the full count within
    // the same pick.
    for (int k : {1, 3, 4, 5, 6}) {
        moveTo(centre(spot(k)));
        runFrames(5);
    }
    EXPECT_TRUE(screen()->completed(5)) << "the sixth spot completes the tool with the finger still down";
    EXPECT_FALSE(rt::Sprite::dragged());
    EXPECT_EQ(soundEvents("play", "wrong"), 6);
    EXPECT_EQ(frameOf(kDeep + ".ins_dust"), 13);
    up();
    ASSERT_TRUE(waitSlot(6, 2));
    EXPECT_EQ(frameOf(kDeep), 3);
}

TEST_F(CloseUpTest, TheWaterButtonWaitsForTheArrivalAndThenCloses) {
    toCloseUp();
    useToolFour();
    useToolFive();
    const std::string water = kDeep + ".water_tool";
    ASSERT_TRUE(driver().tap(water + ".btn_mc"));
    EXPECT_EQ(frameOf(water), 1) << "a press before the tool is called does nothing";
    ASSERT_TRUE(driver().tap("panel_mc.item6_mc"));
    EXPECT_EQ(slotFrame(6), 3);
    EXPECT_FALSE(driver().isShown("indicater_mc")) << "tool 6 hides the hint at once";
    EXPECT_TRUE(root().indicate_var[6]);
    ASSERT_TRUE(driver().tap(water + ".btn_mc"));
    EXPECT_EQ(frameOf(water), 2) << "nor one during the arrival";
    ASSERT_TRUE(runUntil([&] { return frameOf(water) == 3; }, 12));
    EXPECT_TRUE(driver().find("hand_mc")->visible());
    ASSERT_TRUE(driver().tap(water + ".btn_mc"));
    EXPECT_FALSE(driver().find("hand_mc")->visible());
    EXPECT_EQ(soundEvents("play", "spray"), 1);
    ASSERT_TRUE(runUntil([&] { return frameOf(water) == 29; }, 40));
    EXPECT_EQ(soundEvents("stop", "spray"), 1);
    // Slot 6 stays on 3 from the pick until after the spray has ended, and only then turns to 4.
    EXPECT_EQ(slotFrame(6), 3);
    const double t0 = now();
    ASSERT_TRUE(waitSlot(6, 4, 20));
    // The start is read on a frame, so the lower limit gives one frame away: 300 - 34 = 266 ms.
    EXPECT_GE(now() - t0, 300 - 34);
    EXPECT_EQ(frameOf(kDeep), 4);
    ASSERT_TRUE(runUntil([&] { return !driver().isShown("teeth_deep"); }, 20));
    EXPECT_EQ(frameOf("panel_mc"), 2) << "the second panel takes over";
    EXPECT_GT(driver().find("next_btn")->y(), 768);
}

TEST_F(CloseUpTest, TheSprayLoopIsSilentUnderTheResumeDialog) {
    toCloseUp();
    useToolFour();
    useToolFive();
    const std::string water = kDeep + ".water_tool";
    ASSERT_TRUE(driver().tap("panel_mc.item6_mc"));
    ASSERT_TRUE(runUntil([&] { return frameOf(water) == 3; }, 12));
    ASSERT_TRUE(driver().tap(water + ".btn_mc"));
    // Stops the test here if there is no channel, since the lines below dereference it.
    ASSERT_TRUE(root().splChannel && root().splChannel->playing());
    rt::device::NativeApplication::instance().queueFocus(false);
    // The focus change is only queued, so frames have to run before the dialog can appear.
    runFrames(2);
    ASSERT_TRUE(dialogOnStage());
    EXPECT_TRUE(root().splChannel->playing()) << "the loop keeps its place";
    EXPECT_EQ(root().splChannel->soundTransform().volume, 0);
    rt::device::NativeApplication::instance().queueFocus(true);
    runFrames(1);
    ASSERT_TRUE(driver().tap("stage.leaveui.resume_ui.leaveui_yes"));
    runFrames(1);
    EXPECT_EQ(root().splChannel->soundTransform().volume, 1);
}

TEST_F(TimelineTest, AMissingPartIsLoggedOnceAndSkipped) {
    toToolScreen();
    root().removeChild(driver().find("indicater_mc").get());
    // Drops earlier lines, so the count covers just the two picks below.
    log_.clear();
    for (int n = 0; n < 2; ++n) {
        ASSERT_TRUE(pick(1));
        up();
        ASSERT_TRUE(waitSlot(1, 1));
    }
    int lines = 0;
    // The comparison adds 1 for a matching line and 0 otherwise; logging on both picks would give
    // 2.
    for (const auto& l : log_.lines()) lines += l.find("[GameMain] no indicater_mc; skipped") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace timelinetest
