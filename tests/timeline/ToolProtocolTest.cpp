// The slot protocol of the tool screen: slot frames, arming, pick, contact and progress, release and
// glide, completion, the hint, the loop sound and the end of a visit.
#include "timeline/TimelineFixture.h"

#include "game/timeline/ToolRows.h"
#include "game/webgame/common/MusicController.h"
#include "runtime/display/Sprite.h"
#include "runtime/tween/Tween.h"

namespace timelinetest {
namespace {

// Ends in a dot so that a target's name can follow directly, such as b1 for tool 1 or y1 for tool
// 2.
const std::string kMouth = "animals_mc.ani_mouth.";

// Needs no running game, since hintStep reads only the flag array. Steps are the indexes 1 to 13,
// hence 14 entries with entry 0 left false, and no flag set gives step 0. The sets have no gaps,
// as in a play where the steps begin in order.
TEST(HintStep, IsTheNewestStepBegun) {
    struct Case {
        std::vector<int> set;
        int step;
    } cases[] = {
        {{}, 0}, {{1}, 1}, {{1, 2}, 2}, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 9}, {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 10},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 12}, {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, 13},
    };
    for (const auto& c : cases) {
        bool flags[14] = {};
        for (int i : c.set) flags[i] = true;
        EXPECT_EQ(game::timeline::hintStep(flags), c.step) << c.set.size() << " flags";
    }
}

// The hint shows the newest step; from step 10 on it moves across the screen, its y never.
TEST_F(TimelineTest, HintFramesAndPlacesByStep) {
    toToolScreen();
    auto ind = driver().find("indicater_mc");
    ASSERT_TRUE(ind);
    // Read from the stage, so the cases up to step 9 check that the hint has not moved from
    // wherever it started.
    const double x0 = ind->x(), y0 = ind->y();
    struct Case {
        int step;
        double x;
    } cases[] = {{1, x0}, {4, x0}, {9, x0}, {10, 1131.1}, {11, 1131.1}, {12, 155.1}, {13, 155.1}};
    for (const auto& c : cases) {
        // Sets the flags as a play that has reached this step would, then calls the hint directly
        // without picking a tool. The cases must stay in rising order: the hint clip is shared,
        // and the early ones expect it still at its starting x.
        for (int i = 1; i <= 13; ++i) root().indicate_var[i] = i <= c.step;
        root().indicater_mc_fun();
        EXPECT_TRUE(ind->visible());
        EXPECT_EQ(frameOf("indicater_mc.indicate1.indicate2"), c.step);
        EXPECT_DOUBLE_EQ(ind->x(), c.x) << "step " << c.step;
        EXPECT_DOUBLE_EQ(ind->y(), y0);
    }
}

TEST_F(TimelineTest, SlotFramesThroughTheFirstPanel) {
    toToolScreen();
    // waiting, then active, in use and done by the table of each slot
    struct Case {
        // A waiting value of 0 marks a slot that starts active, which is slot 1 alone. Slot 6
        // swaps the last two frames of slots 2 to 5: in use is 3 and done is 4.
        int tool, waiting, active, inUse, done;
    } cases[] = {{1, 0, 1, 3, 2}, {2, 1, 2, 4, 3}, {3, 1, 2, 4, 3}, {4, 1, 2, 4, 3}, {5, 1, 2, 4, 3}, {6, 1, 2, 3, 4}};
    for (const auto& c : cases) EXPECT_EQ(slotFrame(c.tool), c.waiting ? c.waiting : c.active) << "slot " << c.tool;
    // Presses on waiting slots do nothing and leave them armed.
    for (int tool : {2, 3, 5, 6}) {
        ASSERT_TRUE(pick(tool));
        up();
        EXPECT_EQ(slotFrame(tool), 1);
        EXPECT_FALSE(rt::Sprite::dragged());
    }
    // A press on a waiting slot must not begin its step either, or the hint would later show a
    // step that was never started.
    EXPECT_FALSE(root().indicate_var[2]);
    ASSERT_TRUE(pick(1));
    EXPECT_EQ(slotFrame(1), cases[0].inUse);
    up();
    // Tool 1 touched no crumb, so it returns unfinished and its slot goes back to active, not
    // done. useMouthTools needs that to pick it again.
    ASSERT_TRUE(waitSlot(1, cases[0].active));
    useMouthTools();
    useCloseUpTools();
    for (const auto& c : cases)
        if (c.tool <= 5) {
            EXPECT_EQ(slotFrame(c.tool), c.done) << "slot " << c.tool;
        }
    // useCloseUpTools stops once slot 6 wakes, so slot 6 is checked as active here and left out of
    // the done loop above.
    EXPECT_EQ(slotFrame(6), cases[5].active);
}

TEST_F(TimelineTest, PickDragReleaseGlideAndReArm) {
    toToolScreen();
    auto tool = driver().find("item2");
    ASSERT_TRUE(tool);
    // Tool 1 first (slot 2 wakes after it); then tool 2 is picked up under the finger.
    useToolOne();
    // This is the point pick presses, so the tool's own x and y must land on it.
    const rt::Point at = centre("panel_mc.item2_mc");
    ASSERT_TRUE(pick(2));
    EXPECT_TRUE(tool->visible());
    EXPECT_NEAR(tool->x(), at.x, 0.01) << "registration point under the finger";
    EXPECT_NEAR(tool->y(), at.y, 0.01);
    EXPECT_EQ(root().getChildIndex(tool.get()), root().numChildren() - 1) << "raised above everything";
    EXPECT_EQ(slotFrame(2), 4);
    EXPECT_TRUE(root().indicate_var[2]);
    EXPECT_TRUE(driver().isShown("indicater_mc"));
    EXPECT_EQ(frameOf("indicater_mc.indicate1.indicate2"), 2);
    moveTo({400, 200});
    EXPECT_NEAR(tool->x(), 400, 0.01);
    up();
    EXPECT_FALSE(driver().isShown("indicater_mc")) << "the hint shows only while a tool is held";
    EXPECT_FALSE(rt::Sprite::dragged());
    // The glide back takes 0.5 s; presses meanwhile pick nothing.
    int frames = 0;
    // Uses down and not pick, because pick reports a failure when the slot cannot take the press.
    // Each pass runs two frames, one for the press and one for the release, so the count rises in
    // twos and the bounds of 14 and 18 leave room around the half second. The cap of 40 ends the
    // loop if the slot never re-arms.
    while (slotFrame(2) != 2 && frames < 40) {
        down(centre("panel_mc.item2_mc"));
        EXPECT_FALSE(rt::Sprite::dragged());
        up();
        frames += 2;
    }
    EXPECT_GE(frames, 14);
    EXPECT_LE(frames, 18);
    EXPECT_FALSE(tool->visible());
    EXPECT_DOUBLE_EQ(tool->x(), 1640);
    EXPECT_DOUBLE_EQ(tool->y(), 170);
    // Armed again: a new pick shows the same step.
    ASSERT_TRUE(pick(2));
    EXPECT_EQ(slotFrame(2), 4);
    EXPECT_EQ(frameOf("indicater_mc.indicate1.indicate2"), 2);
    up();
}

TEST_F(TimelineTest, ProgressCountsMovesAndTheLowerNumberedTargetWins) {
    toToolScreen();
    useToolOne();
    // y2 lies over y1: both are touched at once.
    auto y1 = driver().find(kMouth + "y1"), y2 = driver().find(kMouth + "y2");
    y2->setX(y1->x());
    y2->setY(y1->y());
    ASSERT_TRUE(pick(2));
    // Seven moves take y1 from frame 1 to 8, while y2, touched just as often, stays on 1.
    rub(centre(kMouth + "y1.hit"), 7);
    EXPECT_EQ(frameOf(kMouth + "y1"), 8) << "one frame a move";
    EXPECT_EQ(frameOf(kMouth + "y2"), 1) << "only the lower number advances";
    EXPECT_EQ(frameOf("item2"), 2) << "working frame";
    EXPECT_EQ(frameOf("animals_mc.char.eye"), 2) << "the patient winces";
    // y1 needs 14 of these 16 moves to go from 8 to its last frame, 22. The other two pass to y2,
    // which goes from 1 to 3. Tool 8 of the second panel differs: there a finished spot still uses
    // up the move.
    rub(centre(kMouth + "y1.hit"), 16);
    EXPECT_EQ(frameOf(kMouth + "y1"), 22);
    EXPECT_EQ(frameOf(kMouth + "y2"), 3) << "a finished target no longer counts";
    moveTo({200, 200});
    EXPECT_EQ(frameOf("item2"), 1) << "idle frame off the targets";
    EXPECT_EQ(frameOf("animals_mc.char.eye"), 1);
    up();
    EXPECT_EQ(frameOf(kMouth + "y1"), 22) << "targets keep their frames";
    EXPECT_EQ(frameOf(kMouth + "y2"), 3);
}

TEST_F(TimelineTest, OneLoopWhileSlidingBetweenTargetsStoppedOnLeavingReleaseAndCompletion) {
    toToolScreen();
    ASSERT_TRUE(pick(1));
    // A single move on each crumb is enough to start it, and tool 1 plays no PenSound, so the
    // counts below belong to tool 2 alone.
    for (int i = 1; i <= 7; ++i) rub(centre(kMouth + "b" + std::to_string(i) + ".hit"), 1);
    EXPECT_EQ(soundEvents("play", "PenSound"), 0);
    up();
    ASSERT_TRUE(waitSlot(2, 2));
    auto y1 = driver().find(kMouth + "y1"), y2 = driver().find(kMouth + "y2");
    // Shifted by only 20 so that the two hit areas overlap. The slide below then passes from y1 to
    // y2 without a moment off both, which would stop the loop and start it again.
    y2->setX(y1->x() + 20);
    y2->setY(y1->y());
    const rt::Point p = centre(kMouth + "y1.hit");
    ASSERT_TRUE(pick(2));
    for (int dx = 0; dx <= 30; dx += 3) moveTo({p.x + dx, p.y});
    EXPECT_EQ(soundEvents("play", "PenSound"), 1) << rt::media::Audio::logText();
    EXPECT_EQ(soundEvents("stop", "PenSound"), 0);
    // soundPlays is the gate for the loop: empty while one plays, so further moves in contact
    // start no second one, and "ON" once it has stopped and may start again.
    EXPECT_EQ(root().soundPlays, "");
    moveTo({200, 200});
    EXPECT_EQ(soundEvents("stop", "PenSound"), 1) << "leaving every target stops it";
    EXPECT_EQ(root().soundPlays, "ON");
    moveTo(p);
    EXPECT_EQ(soundEvents("play", "PenSound"), 2);
    up();
    EXPECT_EQ(soundEvents("stop", "PenSound"), 2) << "the release stops it";
    ASSERT_TRUE(waitSlot(2, 2));
    ASSERT_TRUE(pick(2));
    // 22 moves are enough for any target, since going from frame 1 to 22 takes 21. Frames gained
    // in the slide above are kept and only shorten the work.
    for (int i = 1; i <= 5; ++i) rub(centre(kMouth + "y" + std::to_string(i) + ".hit"), 22);
    EXPECT_TRUE(screen()->completed(2));
    // The log was cleared on entering the tool screen, so this counts one completion for tool 1
    // and one for tool 2.
    EXPECT_EQ(soundEvents("play", "itemcollect"), 2);
    EXPECT_EQ(soundEvents("play", "PenSound"), soundEvents("stop", "PenSound")) << "completion stops it";
    EXPECT_EQ(root().soundPlays, "ON");
    EXPECT_FALSE(rt::Sprite::dragged()) << "the tool leaves the finger by itself";
    up();
    ASSERT_TRUE(waitSlot(3, 2));
}

TEST_F(TimelineTest, ToolOneCompletesAfterItsRelease) {
    toToolScreen();
    ASSERT_TRUE(pick(1));
    EXPECT_EQ(frameOf("animals_mc.char.eye"), 2) << "eye from the pick on";
    for (int i = 1; i <= 7; ++i) rub(centre(kMouth + "b" + std::to_string(i) + ".hit"), 1);
    up();
    EXPECT_EQ(frameOf("animals_mc.char.eye"), 1);
    EXPECT_FALSE(screen()->completed(1)) << "the crumbs still play";
    EXPECT_EQ(frameOf("item1"), 1) << "release frame";
    // Completion here comes from the crumbs reaching their last frame, 10, and not from a move, so
    // it can happen with no finger down.
    ASSERT_TRUE(runUntil([&] { return screen()->completed(1); }, 20));
    EXPECT_EQ(frameOf("item1"), 2) << "done frame";
    // completed() turns true before the glide, while the slot shows done only after it. Code that
    // waits for the slot must not take the flag as a substitute.
    EXPECT_EQ(slotFrame(1), 3) << "still in use while the completion glide runs";
    for (int i = 1; i <= 7; ++i) EXPECT_EQ(frameOf(kMouth + "b" + std::to_string(i)), 10);
    ASSERT_TRUE(waitSlot(1, 2, 20));
    const double parked = now();
    EXPECT_EQ(slotFrame(2), 1);
    ASSERT_TRUE(waitSlot(2, 2, 10));
    // waitSlot sees a change only between frames, so the 100 ms is allowed 34 ms either way.
    EXPECT_GE(now() - parked, 100 - 34) << "slot 2 wakes 100 ms after the glide";
    EXPECT_LE(now() - parked, 100 + 34);
    // The done slot takes no more presses.
    ASSERT_TRUE(pick(1));
    up();
    EXPECT_EQ(slotFrame(1), 2);
    EXPECT_FALSE(driver().find("item1")->visible());
}

TEST_F(TimelineTest, ToolSoundsFollowTheMusicSwitch) {
    toToolScreen();
    useToolOne();
    ASSERT_TRUE(pick(2));
    rub(centre(kMouth + "y1.hit"), 2);
    ASSERT_TRUE(root().splChannel && root().splChannel->playing());
    EXPECT_EQ(root().splChannel->soundTransform().volume, 1);
    // Muting changes only the channel's volume, read one frame later. Because the loop goes on and
    // the gate stays closed, turning sound back on makes the same channel audible again without a
    // new start.
    root().activateSound(false);  // as around ads and the resume dialog
    runFrames(1);
    EXPECT_EQ(root().splChannel->soundTransform().volume, 0) << "the loop is silenced, not stopped";
    EXPECT_TRUE(root().splChannel->playing());
    EXPECT_EQ(root().soundPlays, "") << "the gate stays closed";
    root().activateSound(true);
    runFrames(1);
    EXPECT_EQ(root().splChannel->soundTransform().volume, 1);
    game::webgame::MusicController::getInstance().setIsRunning(false);  // the player's music switch
    runFrames(1);
    EXPECT_EQ(root().splChannel->soundTransform().volume, 0);
    up();
}

TEST_F(TimelineTest, LeavingMidToolLeavesNothingBehindAndASecondVisitStartsClean) {
    toToolScreen();
    touchAllCrumbs();
    ASSERT_TRUE(runUntil([&] { return screen()->completed(1); }, 20));
    runFrames(16);  // the hand-over's delay is pending
    ASSERT_TRUE(waitSlot(2, 2));
    ASSERT_TRUE(pick(2));
    rub(centre(kMouth + "y1.hit"), 3);
    ASSERT_TRUE(root().splChannel && root().splChannel->playing());
    // Holds the visit's screen past the root's own reference, so that it can still be asked
    // whether it was disposed.
    auto visit = screen();
    // Leaves with tool 2 still held, its loop playing and no release sent, so the clean-up has to
    // come from leaving the frame.
    root().gotoAndStop(11);
    runFrames(1);
    EXPECT_TRUE(visit->disposed());
    EXPECT_FALSE(root().toolScreen());
    EXPECT_FALSE(root().splChannel && root().splChannel->playing()) << "the loop ends with the visit";
    EXPECT_FALSE(rt::Sprite::dragged()) << "no tool stays held";
    // A glide left running would go on moving clips of a visit that has ended.
    EXPECT_EQ(rt::tween::Tween::count(), 0u);
    up();
    // Longer than a glide and the 100 ms hand-over together, so a late callback from the first
    // visit would have fired before the second one is checked.
    runFrames(40);

    ASSERT_TRUE(driver().tap("char4"));
    EXPECT_EQ(slotFrame(1), 1);
    for (int tool = 2; tool <= 6; ++tool) EXPECT_EQ(slotFrame(tool), 1);
    for (int i = 1; i <= 13; ++i) EXPECT_FALSE(root().indicate_var[i]) << i;
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(root().time_var[k], 0);
    EXPECT_FALSE(driver().isShown("teeth_deep"));
    EXPECT_FALSE(driver().isShown("indicater_mc"));
    EXPECT_EQ(frameOf(kMouth + "y1"), 1) << "new clips each visit";
    // The first visit ended in mid-loop with the gate closed. It must be open again, or no tool's
    // loop could start in this visit.
    EXPECT_EQ(root().soundPlays, "ON");
}

}  // namespace
}  // namespace timelinetest
