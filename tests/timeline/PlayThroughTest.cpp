// Mode 2 played from mode select through both panels, the close-up, the puzzle and the
// decoration to the replay page, and back.
#include "timeline/TimelineFixture.h"

namespace timelinetest {
namespace {

// One player carries the whole run, so each step needs the state the last one left. Steps the rest
// depends on are ASSERTs and stop the run at the first failure; frames, positions and flags on the
// way are mostly EXPECTs, so one run can report several.
TEST_F(TimelineTest, FromModeSelectThroughTreatmentAndDecorationAndBack) {
    toPatientChoice();
    look("frame11.png");
    ASSERT_TRUE(driver().tap("char2"));
    ASSERT_EQ(root().currentFrame(), 12);
    look("frame12.png");
    EXPECT_EQ(root().char_sel_var, "2");
    EXPECT_EQ(frameOf("animals_mc.char"), 2) << "the face shows the chosen patient";
    EXPECT_EQ(slotFrame(1), 1);
    for (int tool = 2; tool <= 6; ++tool) EXPECT_EQ(slotFrame(tool), 1) << "slot " << tool << " waits";

    // Tool 1 is let go over the first crumb only, so its slot must go from frame 3, in hand, back
    // to frame 1 and not on to 2, done. useMouthTools() then starts with the tool back in its
    // slot.
    ASSERT_TRUE(pick(1));
    moveTo(centre("animals_mc.ani_mouth.b1.hit"));
    look("tool1-held.png");
    up();
    ASSERT_TRUE(waitSlot(1, 1));
    useMouthTools();
    look("mk.png");
    for (int i = 1; i <= 12; ++i) EXPECT_EQ(frameOf("animals_mc.ani_mouth.do" + std::to_string(i)), 26);
    // Slot 1 is awake from the start and has no waiting look, so its done frame is 2. Slot 3
    // counts 1 waiting, 2 active, 3 done.
    EXPECT_EQ(slotFrame(1), 2);
    EXPECT_EQ(slotFrame(3), 3);
    useCloseUpTools();
    EXPECT_EQ(frameOf("teeth_deep.deep_mc"), 3);

    // Tool 6 is tapped, not dragged. Its slot shows done at once, but the water tool needs some
    // frames to arrive, so its button is tapped only once the clip reaches frame 3.
    ASSERT_TRUE(driver().tap("panel_mc.item6_mc"));
    ASSERT_EQ(slotFrame(6), 3);
    look("closeup-water.png");
    ASSERT_TRUE(runUntil([&] { return frameOf("teeth_deep.deep_mc.water_tool") == 3; }, 30)) << "the water tool never arrived";
    EXPECT_DOUBLE_EQ(driver().find("hand_mc")->x(), 489.35);
    ASSERT_TRUE(driver().tap("teeth_deep.deep_mc.water_tool.btn_mc"));
    ASSERT_TRUE(runUntil([&] { return !driver().isShown("teeth_deep"); }, 120)) << "the close-up never closed";
    EXPECT_EQ(frameOf("panel_mc"), 2);
    EXPECT_EQ(frameOf("animals_mc.ani_mouth.black"), 2);
    look("second-panel.png");
    useSecondPanel();
    for (int tool = 7; tool <= 12; ++tool) EXPECT_TRUE(screen()->completed(tool)) << "tool " << tool;
    // Slot 7 opens the second panel as slot 1 opens the first: no waiting frame, so done is 2
    // where slots 8 to 12 show 3.
    EXPECT_EQ(slotFrame(7), 2);
    for (int tool = 8; tool <= 12; ++tool) EXPECT_EQ(slotFrame(tool), 3) << "slot " << tool << " done";
    EXPECT_EQ(frameOf("animals_mc.ani_mouth.bo_1"), 3);
    auto next = driver().find("next_btn");
    ASSERT_TRUE(next);
    EXPECT_DOUBLE_EQ(next->x(), 1149.15);
    EXPECT_DOUBLE_EQ(next->y(), 701.15);
    look("handover.png");

    ASSERT_TRUE(driver().tap("next_btn"));
    EXPECT_EQ(root().currentFrame(), 13);
    runFrames(3);
    look("decoration.png");
    // A colour and a design from each list, each dragged onto a tooth.
    ASSERT_TRUE(driver().tap("color_mc.colors.c4"));
    // The design list is moved first and given ten frames before p9 is tapped.
    ASSERT_TRUE(driver().tap("design_mc.buttDown"));
    runFrames(10);
    ASSERT_TRUE(driver().tap("design_mc.design.p9"));
    const std::string mouth = "char_mc.mouth.t";
    for (int tool : {1, 2}) {
        down(centre("dec_tool" + std::to_string(tool) + ".hit"));
        for (int i : {1, 2, 3}) moveTo(centre(mouth + std::to_string(i)));
        look("decorating" + std::to_string(tool) + ".png");
        up();
        // The next drag starts only when hide_mc is gone; the wait gives up after 30 frames.
        ASSERT_TRUE(runUntil([&] { return !driver().isShown("hide_mc"); }, 30));
    }
    for (int i : {1, 2, 3}) {
        // Choice n shows on frame n + 1: colour 4 on frame 5, design 9 on frame 10.
        EXPECT_EQ(frameOf(mouth + std::to_string(i)), 5) << "colour 4 on tooth " << i;
        EXPECT_EQ(frameOf(mouth + std::to_string(i) + ".a"), 10) << "design 9 on tooth " << i;
    }
    look("decorated.png");
    ASSERT_TRUE(driver().tap("done_btn"));
    EXPECT_EQ(root().currentFrame(), 14);
    runFrames(3);
    look("frame14.png");
    ASSERT_TRUE(driver().tap("reply_btn"));
    EXPECT_EQ(root().currentFrame(), 2);
    runFrames(2);
    EXPECT_EQ(stepClass(), "MainLevelSelect");

    // A second play starts clean.
    ASSERT_TRUE(tapStep("stepMC.lev2"));
    // Another patient, in the same player with no new SetUp, so anything the first play left
    // behind would show in the checks below.
    ASSERT_TRUE(driver().tap("char1"));
    EXPECT_EQ(slotFrame(1), 1);
    for (int tool = 2; tool <= 6; ++tool) EXPECT_EQ(slotFrame(tool), 1);
    for (int k = 1; k <= 6; ++k) EXPECT_FALSE(root().true_var[k]);
    EXPECT_FALSE(driver().isShown("teeth_deep"));
    EXPECT_FALSE(driver().isShown("teeth_panel"));
    EXPECT_EQ(frameOf("panel_mc"), 1);
    EXPECT_EQ(frameOf("animals_mc.ani_mouth.bo_1"), 1);
    // The stage is 768 high; in the first play the button had come up to y 701.15.
    EXPECT_GT(driver().find("next_btn")->y(), 768) << "Next waits off stage again";
}

// A double tap on Next (two taps 67 ms apart) leaves the player on the decoration screen: Done,
// which lies under Next there, does not take the second tap.
TEST_F(TimelineTest, ADoubleTapOnNextStopsOnTheDecoration) {
    toPatientChoice();
    ASSERT_TRUE(driver().tap("char2"));
    ASSERT_TRUE(pick(1));
    moveTo(centre("animals_mc.ani_mouth.b1.hit"));
    up();
    ASSERT_TRUE(waitSlot(1, 1));
    useMouthTools();
    useCloseUpTools();
    ASSERT_TRUE(driver().tap("panel_mc.item6_mc"));
    ASSERT_TRUE(runUntil([&] { return frameOf("teeth_deep.deep_mc.water_tool") == 3; }, 30));
    ASSERT_TRUE(driver().tap("teeth_deep.deep_mc.water_tool.btn_mc"));
    ASSERT_TRUE(runUntil([&] { return !driver().isShown("teeth_deep"); }, 120));
    useSecondPanel();
    ASSERT_TRUE(driver().isShown("next_btn"));
    // The point is taken while Next is still on show, because the first tap leaves its screen.
    // Both taps then land on the same spot, whatever lies there.
    const rt::Point at = rt::host::Driver::centreOf(*driver().find("next_btn"));
    driver().tapAt(at.x, at.y);
    ASSERT_EQ(root().currentFrame(), 13);
    // No frames are run here between the taps beyond those tapAt runs itself; at 30 frames a
    // second, 67 ms is two frames.
    driver().tapAt(at.x, at.y);
    EXPECT_EQ(root().currentFrame(), 13) << "the second tap went through to Done";
    // A third of a second later Done must answer, so the second tap was refused for its timing and
    // not because the button is dead.
    runFrames(10);
    ASSERT_TRUE(driver().tap("done_btn"));
    EXPECT_EQ(root().currentFrame(), 14) << "a later tap on Done is taken";
}

}  // namespace
}  // namespace timelinetest
