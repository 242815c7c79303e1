// Mode 2 played from mode select through both panels and the close-up, and back.
#include "timeline/TimelineFixture.h"

namespace timelinetest {
namespace {

TEST_F(TimelineTest, FromModeSelectThroughBothPanelsAndBack) {
    toPatientChoice();
    look("frame11.png");
    ASSERT_TRUE(driver().tap("char2"));
    ASSERT_EQ(root().currentFrame(), 12);
    look("frame12.png");
    EXPECT_EQ(root().char_sel_var, "2");
    EXPECT_EQ(frameOf("animals_mc.char"), 2) << "the face shows the chosen patient";
    EXPECT_EQ(slotFrame(1), 1);
    for (int tool = 2; tool <= 6; ++tool) EXPECT_EQ(slotFrame(tool), 1) << "slot " << tool << " waits";

    ASSERT_TRUE(pick(1));
    moveTo(centre("animals_mc.ani_mouth.b1.hit"));
    look("tool1-held.png");
    up();
    ASSERT_TRUE(waitSlot(1, 1));
    useMouthTools();
    look("mk.png");
    for (int i = 1; i <= 12; ++i) EXPECT_EQ(frameOf("animals_mc.ani_mouth.do" + std::to_string(i)), 26);
    EXPECT_EQ(slotFrame(1), 2);
    EXPECT_EQ(slotFrame(3), 3);
    useCloseUpTools();
    EXPECT_EQ(frameOf("teeth_deep.deep_mc"), 3);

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
    ASSERT_TRUE(driver().tap("char1"));
    EXPECT_EQ(slotFrame(1), 1);
    for (int tool = 2; tool <= 6; ++tool) EXPECT_EQ(slotFrame(tool), 1);
    for (int k = 1; k <= 6; ++k) EXPECT_FALSE(root().true_var[k]);
    EXPECT_FALSE(driver().isShown("teeth_deep"));
    EXPECT_FALSE(driver().isShown("teeth_panel"));
    EXPECT_EQ(frameOf("panel_mc"), 1);
    EXPECT_EQ(frameOf("animals_mc.ani_mouth.bo_1"), 1);
    EXPECT_GT(driver().find("next_btn")->y(), 768) << "Next waits off stage again";
}

}  // namespace
}  // namespace timelinetest
