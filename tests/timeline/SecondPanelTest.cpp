// The second panel: its opening, each drag tool's moves in contact and hand-over, tool 9 that
// follows the pointer after the finger is lifted, and Next coming into view after tool 12.
#include "timeline/TimelineFixture.h"

#include <functional>

#include "runtime/display/Sprite.h"

namespace timelinetest {
namespace {

const std::string kMouth = "animals_mc.ani_mouth.";

class SecondPanelTest : public TimelineTest {
protected:
    // The tool screen with the close-up just closed (its closing clip's call).
    void toSecondPanel() {
        toToolScreen();
        screen()->next_fun1();
    }
};

TEST_F(SecondPanelTest, ClosingTheCloseUpOpensTheSecondPanel) {
    toToolScreen();
    EXPECT_EQ(frameOf("panel_mc"), 1);
    EXPECT_EQ(frameOf(kMouth + "black"), 1);
    screen()->next_fun1();
    EXPECT_FALSE(driver().isShown("teeth_deep"));
    EXPECT_EQ(frameOf(kMouth + "black"), 2);
    EXPECT_EQ(frameOf("panel_mc"), 2);
    EXPECT_EQ(slotFrame(7), 1) << "slot 7 is active at once";
    for (int tool = 8; tool <= 12; ++tool) EXPECT_EQ(slotFrame(tool), 1) << "slot " << tool << " waits";
    EXPECT_GT(driver().find("next_btn")->y(), 768) << "Next stays off stage until tool 12";
    // Waiting slots stay armed and ignore presses.
    for (int tool = 8; tool <= 12; ++tool) {
        ASSERT_TRUE(pick(tool));
        EXPECT_EQ(slotFrame(tool), 1);
        EXPECT_FALSE(rt::Sprite::dragged());
        up();
    }
    look("second-panel-opened.png");
}

// Each drag tool of the panel: the moves in contact that each target needs, then the completion
// (one "itemcollect", the glide to the slot, the slot done) and the hand-over 100 ms later.
TEST_F(SecondPanelTest, MovesInContactAndHandOverOfEachTool) {
    struct Case {
        int tool, step;
        std::vector<std::string> targets;  // contact points, worked in order
        std::string advancing;             // "" the target itself, else its child
        int moves, lastFrame, doneSlot;
        std::string loop;
        std::function<void()> setup;
        std::function<void()> handedOver;
    } cases[] = {
        {7, 7, {kMouth + "black.k1"}, "", 50, 51, 2, "pw_sound", nullptr,
         [this] { EXPECT_EQ(slotFrame(8), 2); }},
        {8, 8, {kMouth + "r1", kMouth + "r2", kMouth + "r3", kMouth + "r4", kMouth + "r5"}, "", 15, 16, 3, "spray",
         [this] { screen()->setSlotFrame(8, 2); },
         [this] {
             EXPECT_EQ(slotFrame(9), 2);
             EXPECT_EQ(frameOf("animals_mc.char.eye"), 1);
         }},
        {10, 11, {"teeth_panel.panel.teeth.a"}, "", 35, 36, 3, "spray",
         [this] {
             // The puzzle as its eighth piece leaves it.
             screen()->item10_s();
             clip("teeth_panel.panel.teeth")->gotoAndStop(2);
             root().next_item_fun();
         },
         [this] {
             EXPECT_EQ(slotFrame(11), 2);
             EXPECT_FALSE(driver().isShown("teeth_panel"));
             EXPECT_EQ(frameOf(kMouth + "bo_1"), 3);
         }},
        {11, 12, {kMouth + "m1"}, "", 50, 51, 3, "PenSound", [this] { screen()->setSlotFrame(11, 2); },
         [this] { EXPECT_EQ(slotFrame(12), 2); }},
        {12, 13, {kMouth + "g1"}, ".a", 30, 31, 3, "pw_sound", [this] { screen()->setSlotFrame(12, 2); },
         [this] {
             auto next = driver().find("next_btn");
             EXPECT_DOUBLE_EQ(next->x(), 1149.15);
             EXPECT_DOUBLE_EQ(next->y(), 701.15);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("tool " + std::to_string(c.tool));
        TearDown();
        SetUp();
        toSecondPanel();
        if (c.setup) c.setup();
        ASSERT_TRUE(pick(c.tool));
        EXPECT_EQ(frameOf("indicater_mc.indicate1.indicate2"), c.step) << "the hint shows the tool's step";
        for (size_t i = 0; i < c.targets.size(); ++i) {
            const std::string& target = c.targets[i];
            const std::string hitPath = target + (target.ends_with(".k1") ? "" : ".hit");
            rub(centre(hitPath), c.moves - 1);
            EXPECT_EQ(frameOf(target + c.advancing), c.lastFrame - 1) << target;
            EXPECT_FALSE(screen()->completed(c.tool));
            EXPECT_EQ(soundEvents("play", c.loop), 1) << "one loop for the whole contact";
            if (c.tool == 8) {
                EXPECT_EQ(frameOf("animals_mc.char.eye"), 3);
            }
            rub(centre(hitPath), 1);
            EXPECT_EQ(frameOf(target + c.advancing), c.lastFrame) << target;
        }
        EXPECT_TRUE(screen()->completed(c.tool));
        EXPECT_EQ(soundEvents("play", "itemcollect"), 1);
        EXPECT_FALSE(rt::Sprite::dragged()) << "the completion takes the tool from the finger";
        ASSERT_TRUE(waitSlot(c.tool, c.doneSlot, 40));
        auto tool = driver().find("item" + std::to_string(c.tool));
        EXPECT_FALSE(tool->visible());
        const rt::Point parked{tool->x(), tool->y()};
        // The finger still down since the completion: its release changes nothing.
        up();
        runFrames(8);
        EXPECT_EQ(slotFrame(c.tool), c.doneSlot);
        EXPECT_FALSE(tool->visible());
        EXPECT_EQ(tool->x(), parked.x);
        EXPECT_EQ(tool->y(), parked.y);
        c.handedOver();
    }
}

// A finished spot under tool 8 still takes the move: the spot after it does not advance.
TEST_F(SecondPanelTest, AFinishedSpotStillSpendsTheMove) {
    toSecondPanel();
    screen()->setSlotFrame(8, 2);
    auto r1 = driver().find(kMouth + "r1");
    auto r2 = driver().find(kMouth + "r2");
    r2->setX(r1->x());
    r2->setY(r1->y());
    ASSERT_TRUE(pick(8));
    rub(centre(kMouth + "r1.hit"), 15);
    EXPECT_EQ(frameOf(kMouth + "r1"), 16);
    EXPECT_EQ(frameOf(kMouth + "r2"), 1);
    rub(centre(kMouth + "r1.hit"), 4);
    EXPECT_EQ(frameOf(kMouth + "r1"), 16);
    EXPECT_EQ(frameOf(kMouth + "r2"), 1);
    EXPECT_FALSE(screen()->completed(8));
    up();
}

// Released early, a tool glides back, its slot is armed again and the next pick goes on.
TEST_F(SecondPanelTest, ReleaseGlidesBackAndTheTargetKeepsItsFrame) {
    toSecondPanel();
    ASSERT_TRUE(pick(7));
    EXPECT_EQ(slotFrame(7), 3);
    EXPECT_EQ(frameOf("indicater_mc.indicate1.indicate2"), 7);
    rub(centre(kMouth + "black.k1"), 20);
    up();
    ASSERT_TRUE(waitSlot(7, 1, 40));
    auto tool = driver().find("item7");
    EXPECT_FALSE(tool->visible());
    EXPECT_DOUBLE_EQ(tool->x(), 2423);
    EXPECT_DOUBLE_EQ(tool->y(), 185);
    EXPECT_EQ(frameOf(kMouth + "black.k1"), 21);
    ASSERT_TRUE(pick(7));
    rub(centre(kMouth + "black.k1"), 30);
    EXPECT_TRUE(screen()->completed(7));
    up();
}

// Tool 9 glides to its spot, then follows the pointer with no finger down until it meets the
// broken tooth, which completes it at once and without sound; the puzzle's holder comes up.
TEST_F(SecondPanelTest, ToolNineFollowsThePointerAfterTheFingerIsLifted) {
    toSecondPanel();
    screen()->setSlotFrame(9, 2);
    ASSERT_TRUE(pick(9));
    EXPECT_EQ(slotFrame(9), 4);
    EXPECT_FALSE(rt::Sprite::dragged()) << "the slot's press does not take the tool";
    up();
    auto tool = driver().find("item9");
    // Presses on the tool during its glide take nothing; slot 10 still waits.
    runFrames(3);
    ASSERT_NE(tool->x(), 1082.75);
    ASSERT_TRUE(driver().tap("item9"));
    EXPECT_FALSE(rt::Sprite::dragged());
    ASSERT_TRUE(pick(10));
    EXPECT_EQ(slotFrame(10), 1);
    EXPECT_FALSE(rt::Sprite::dragged());
    up();
    ASSERT_TRUE(runUntil([&] { return tool->x() == 1082.75 && tool->y() == 494.6; }, 40)) << "no glide to its spot";
    ASSERT_TRUE(driver().tap("item9"));
    EXPECT_EQ(rt::Sprite::dragged(), tool) << "lifting the finger keeps the drag";
    moveTo({300, 200});
    EXPECT_NEAR(tool->x(), 300, 0.01);
    EXPECT_EQ(frameOf(kMouth + "bo_1"), 1);
    EXPECT_FALSE(screen()->completed(9));
    moveTo(centre(kMouth + "bo_1.hit"));
    EXPECT_TRUE(screen()->completed(9));
    EXPECT_EQ(frameOf(kMouth + "bo_1"), 2);
    EXPECT_EQ(slotFrame(9), 3);
    EXPECT_FALSE(tool->visible());
    EXPECT_DOUBLE_EQ(tool->x(), 1562.75);
    EXPECT_EQ(soundEvents("play", "itemcollect"), 0);
    EXPECT_FALSE(rt::Sprite::dragged());
    EXPECT_FALSE(driver().isShown("teeth_panel"));
    runFrames(8);
    EXPECT_TRUE(driver().isShown("teeth_panel"));
}

}  // namespace
}  // namespace timelinetest
