// Floss: a step per accepted two-finger movement of more than 5 units, the floss position sawing
// between 0 and 100 with its frames, the lower tooth's reversed direction, and 143 steps to finish.
#include "taskgame/TaskGameFixture.h"

namespace tasktest {
namespace {

using game::taskgame::ZubNit;

TEST_F(TaskGameTest, FlossSawsBetweenZeroAndAHundred) {
    enterTaskGame();
    auto g = game();
    auto& stage = player().stage();
    auto clip = taskClipOnStage("McZubNit", 400, 300, 180);
    auto task = std::make_shared<ZubNit>(clip, nullptr);
    task->startGame();
    ASSERT_TRUE(task->container() && task->floss());
    EXPECT_FALSE(task->mirrored()) << "an upper tooth";
    while (!task->ready()) frameFor(*task);
    // The pointer in the task clip's x: the clip is turned over, so stage x runs the other way.
    auto moveTo = [&](double clipX) {
        rt::Point p = clip->localToGlobal({clipX, 0});
        stage.setMouse(p.x, p.y);
        frameFor(*task);
    };
    moveTo(0);
    task->mDown();
    // One finger: nothing.
    moveTo(-40);
    EXPECT_EQ(task->steps(), 0);
    // Two fingers. Moves as a table: the pointer's clip x, the position after, the floss frame after.
    g->twoFinger = true;
    struct Move {
        double x;
        int position, frame, steps;
    } moves[] = {
        {-3, 0, 1, 0},      // within 5 units of the last accepted point: nothing
        {-44, 22, 22, 1},   // 44 left of the press point: position + 22
        {-50, 25, 25, 2},
        {-48, 25, 25, 2},   // back 2: too small
        {-30, 15, 100 + 99 * 85 / 100, 3},
        {-200, 100, 100, 4},  // far left: held at 100
        {-260, 100, 100, 4},  // further left at 100: refused
        {-190, 95, 100 + 99 * 5 / 100, 5},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.x);
        moveTo(m.x);
        EXPECT_EQ(task->position(), m.position);
        EXPECT_EQ(task->floss()->currentFrame(), m.frame);
        EXPECT_EQ(task->steps(), m.steps);
    }
    task->mUp();
    moveTo(-100);
    EXPECT_EQ(task->steps(), 5) << "let go: nothing";
    task->free();
    EXPECT_FALSE(task->container()) << "the teardown takes the floss away";
}

// The two edge cases of the position, and the finish, on the lower tooth's reversed direction.
TEST_F(TaskGameTest, FlossOnALowerToothRunsTheOtherWayAndFinishesAfter143Steps) {
    enterTaskGame();
    auto g = game();
    auto& stage = player().stage();
    auto clip = taskClipOnStage("McZubNit", 400, 1400);
    auto task = std::make_shared<ZubNit>(clip, nullptr);
    EXPECT_EQ(task->xCam(), 250);
    EXPECT_EQ(task->yCam(), 1500);
    task->startGame();
    EXPECT_TRUE(task->mirrored());
    EXPECT_EQ(task->container()->scaleX(), -1);
    EXPECT_EQ(task->container()->rotation(), 180);
    EXPECT_EQ(task->container()->x(), 400 + 0 + 10);
    EXPECT_EQ(task->container()->y(), 1400 + 150 - 300);
    while (!task->ready()) frameFor(*task);
    double x = 0;
    auto moveBy = [&](double dx) {
        x += dx;
        stage.setMouse(400 + x, 0);
        frameFor(*task);
    };
    stage.setMouse(400, 0);
    task->mDown();
    g->twoFinger = true;
    // Right is the way that raises the position here: 18 moves of 10 take it to 90.
    for (int i = 0; i < 18; ++i) moveBy(10);
    ASSERT_EQ(task->position(), 90);
    moveBy(30);
    EXPECT_EQ(task->position(), 100);
    EXPECT_EQ(task->floss()->currentFrame(), 100);
    for (int i = 0; i < 18; ++i) moveBy(-10);
    ASSERT_EQ(task->position(), 10);
    moveBy(-30);
    EXPECT_EQ(task->position(), 0);
    EXPECT_EQ(task->floss()->currentFrame(), 199);
    EXPECT_GT(plays("Sfx_nit1"), 0);
    EXPECT_EQ(task->steps(), 38);
    // Saw on to the end: 143 steps, whatever their length; the container plays its exit.
    while (task->live() && task->steps() < 200) {
        for (int i = 0; i < 20 && task->live(); ++i) moveBy(10);
        for (int i = 0; i < 20 && task->live(); ++i) moveBy(-10);
    }
    EXPECT_EQ(task->steps(), 143);
    EXPECT_GE(task->progress(), 100);
    EXPECT_EQ(task->container()->currentFrame(), 121);
    EXPECT_GT(plays("Sfx_nit2"), 0);
    auto container = task->container();
    for (int i = 0; i < 60 && task->clip(); ++i) frameFor(*task);
    EXPECT_FALSE(task->clip()) << "completed on the container's last frame";
    EXPECT_FALSE(container->parent());
}

}  // namespace
}  // namespace tasktest
