// Injection: the syringe's approach, a step each held frame while the last zoom spread the fingers,
// 34 steps to progress 102 and syringe frame 123, the numbed tooth, the withdrawal; the rotated
// offsets of an upper tooth.
#include "taskgame/TaskGameFixture.h"

namespace tasktest {
namespace {

using game::taskgame::ZubUkol;

TEST_F(TaskGameTest, InjectionStepsEachHeldFrameAfterASpread) {
    enterTaskGame();
    auto g = game();
    auto clip = taskClipOnStage("McZubUkol", 400, 300);
    auto task = std::make_shared<ZubUkol>(clip, nullptr);
    g->zx = 1.1;
    task->mDown();
    EXPECT_FALSE(task->held()) << "a press before the start is ignored";
    task->startGame();
    auto ukl = task->syringe();
    ASSERT_TRUE(ukl);
    EXPECT_TRUE(ukl->visible());
    EXPECT_EQ(ukl->parent(), clip->parent());
    while (!task->ready()) frameFor(*task);
    EXPECT_EQ(ukl->currentFrame(), ZubUkol::FRAME_READY);
    EXPECT_EQ(task->progress(), 0);
    task->mDown();

    // Held, but the last zoom pinched: nothing. Spread again: a step each frame.
    g->zx = 1 / 1.1;
    frameFor(*task);
    EXPECT_EQ(task->progress(), 0);
    g->zx = 1.1;
    const int sounds = plays("Sfx_shprich");
    for (int i = 0; i < 10; ++i) frameFor(*task);
    EXPECT_EQ(task->progress(), 30);
    EXPECT_EQ(ukl->currentFrame(), 51);
    // Lifting the finger pauses it; the progress stays.
    task->mUp();
    for (int i = 0; i < 3; ++i) frameFor(*task);
    EXPECT_EQ(task->progress(), 30);
    task->mDown();
    int steps = 10;
    while (task->live() && steps < 60) frameFor(*task), ++steps;
    EXPECT_EQ(steps, 34);
    EXPECT_EQ(task->progress(), 102);
    EXPECT_EQ(ukl->currentFrame(), 123) << "shown before the withdrawal plays";
    EXPECT_EQ(clip->currentFrame(), clip->totalFrames()) << "numbed";
    EXPECT_EQ(plays("Sfx_shprich") - sounds, 2 + 5) << "at most once every 5 frames";
    frameFor(*task);
    EXPECT_EQ(ukl->currentFrame(), 124) << "the withdrawal";
    for (int i = 0; i < 60 && task->clip(); ++i) frameFor(*task);
    EXPECT_FALSE(task->clip()) << "completed on the syringe's last frame";
    EXPECT_FALSE(ukl->parent());
}

TEST_F(TaskGameTest, InjectionOnAnUpperToothTurnsAndMovesTheSyringe) {
    enterTaskGame();
    struct Case {
        double rotation, dx, dy;
    } cases[] = {{0, 0, 0}, {180, 380, 450}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        auto clip = taskClipOnStage("McZubUkol", 1000, 850, c.rotation);
        auto local = clip->child<rt::MovieClip>("ukl");
        const double x = local->x(), y = local->y();
        auto task = std::make_shared<ZubUkol>(clip, nullptr);
        EXPECT_EQ(task->xCam(), c.rotation ? 1000 - 230 : 1000 + 230);
        EXPECT_EQ(task->yCam(), c.rotation ? 850 - 50 : 850 + 100);
        task->startGame();
        EXPECT_DOUBLE_EQ(task->syringe()->x(), 1000 + x + c.dx);
        EXPECT_DOUBLE_EQ(task->syringe()->y(), 850 + y + c.dy);
        EXPECT_DOUBLE_EQ(task->syringe()->rotation(), c.rotation);
        task->free();
        EXPECT_FALSE(local->parent()) << "the teardown takes the syringe away";
    }
}

}  // namespace
}  // namespace tasktest
