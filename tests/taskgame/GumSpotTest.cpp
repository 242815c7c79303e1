// Gum spot: the swelling appears, fills by 9 a frame while held and pinched and drains by 1 else,
// bursts at 100 (a fresh press needed after each), and closes after the sixth burst.
#include "taskgame/TaskGameFixture.h"

namespace tasktest {
namespace {

using game::taskgame::ZubPip;

TEST_F(TaskGameTest, GumSpotBurstsSixTimesUnderAHeldPinch) {
    enterTaskGame();
    auto g = game();
    auto clip = taskClipOnStage("McZubPip", 400, 300);
    auto task = std::make_shared<ZubPip>(clip, nullptr);
    g->zy = 1 / 1.1;
    task->mDown();
    EXPECT_FALSE(task->held()) << "a press before the start is ignored";
    task->startGame();
    auto pip = task->pip();
    ASSERT_TRUE(pip);
    EXPECT_EQ(pip->parent(), clip->parent()) << "pip moved out into the zoom container";
    EXPECT_EQ(pip->x(), 400);
    int frames = 0;
    while (!task->ready() && frames < 40) frameFor(*task), ++frames;
    EXPECT_EQ(pip->currentFrame(), ZubPip::FRAME_EMPTY) << "the appearance, frames 2 to 15";
    EXPECT_GE(frames, 13);

    // The drain: a pinch held for six frames, then let go.
    task->mDown();
    for (int i = 0; i < 6; ++i) frameFor(*task);
    EXPECT_EQ(task->fill(), 54);
    EXPECT_EQ(pip->currentFrame(), 15 + 9 * 54 / 100);
    task->mUp();
    for (int i = 0; i < 4; ++i) frameFor(*task);
    EXPECT_EQ(task->fill(), 50);
    // Held without a pinch (the last zoom spread): it drains too.
    g->zy = 1.1;
    task->mDown();
    frameFor(*task);
    EXPECT_EQ(task->fill(), 49);
    g->zy = 1 / 1.1;
    for (int i = 0; i < 60 && task->fill() > 0; ++i) task->mUp(), frameFor(*task);

    const int bubbles = plays("Sfx_bubble");
    for (int burst = 1; burst <= ZubPip::BURSTS; ++burst) {
        SCOPED_TRACE(burst);
        task->mDown();
        int squeezes = 0;
        while (!task->bursting() && squeezes < 20) frameFor(*task), ++squeezes;
        EXPECT_EQ(squeezes, 12) << "twelve squeezing frames fill it";
        EXPECT_EQ(task->bursts(), burst);
        EXPECT_FALSE(task->held()) << "the finger must be lifted and pressed again";
        EXPECT_EQ(task->fill(), 0);
        task->mDown();  // a press during the burst is taken for the next one only after it
        while (task->bursting()) frameFor(*task);
        if (burst < ZubPip::BURSTS) {
            EXPECT_EQ(pip->currentFrame(), ZubPip::FRAME_EMPTY);
        }
        task->mUp();
        frameFor(*task);
        EXPECT_EQ(task->fill(), 0) << "a finger that stayed down does nothing";
    }
    EXPECT_EQ(plays("Sfx_bubble") - bubbles, 6);
    EXPECT_NEAR(task->progress(), 100, 1e-9);
    EXPECT_FALSE(task->live());
    EXPECT_GE(pip->currentFrame(), ZubPip::FRAME_CLOSE) << "the closing after the sixth";
    const int wins = plays("Sfx_win2");
    for (int i = 0; i < 40 && task->clip(); ++i) frameFor(*task);
    EXPECT_FALSE(task->clip()) << "completed and freed on pip's last frame";
    EXPECT_EQ(plays("Sfx_win2"), wins + 1);
    EXPECT_FALSE(pip->parent());
    task->free();  // a second teardown does nothing
}

}  // namespace
}  // namespace tasktest
