// The gesture and tilt component: values go to the newest treatment screen and are dropped while
// none exists; a new screen has no tilt reading, and comparing with it is false; the root's and
// the game's components together leave the same values as one.
#include "taskgame/TaskGameFixture.h"

#include "game/taskgame/Mobile.h"
#include "runtime/device/Accelerometer.h"

namespace tasktest {
namespace {

TEST_F(TaskGameTest, GesturesAndTiltReachTheNewestTreatmentScreenOnly) {
    startToHome();
    // Before any treatment screen: dropped, no error.
    driver().pinch(1.5);
    driver().pan(4, 0);
    rt::device::Accelerometer::setTilt(0.5, 0);
    runFrames(3);
    EXPECT_FALSE(Game::INS);
    rt::device::Accelerometer::setTilt(0, 0);

    // A fresh screen: zoom 1, no pan, no tilt reading; an unset reading compares false both ways.
    auto screen = std::make_shared<Game>();
    EXPECT_EQ(screen->zx, 1);
    EXPECT_EQ(screen->zy, 1);
    EXPECT_FALSE(screen->twoFinger);
    EXPECT_FALSE(screen->hasTilt());
    EXPECT_FALSE(screen->accelX > -1);
    EXPECT_FALSE(screen->accelX < 1);
    EXPECT_FALSE(std::abs(screen->accelX - 0.0) > 0.05);
    EXPECT_FALSE(std::abs(screen->accelX - 0.0) <= 0.05);
}

TEST_F(TaskGameTest, TheRootsAndTheGamesComponentsGiveOneResult) {
    enterTaskGame();
    auto g = game();
    ASSERT_EQ(Game::INS, g);
    ASSERT_TRUE(g->hasTilt()) << "the first reading came while the game was entered";
    // Several zoom steps: each leaves its own factor (not a product), whatever the number of components.
    for (double scale : {1.1, 1.0 / 1.1, 2.0}) {
        driver().pinch(scale);
        EXPECT_DOUBLE_EQ(g->zx, scale);
        EXPECT_DOUBLE_EQ(g->zy, scale);
    }
    driver().pan(-8, 0);
    EXPECT_TRUE(g->twoFinger);
    driver().runScript(rt::Value::parse(R"([{"tilt": [-0.5, 0.25]}])"));
    runFrames(2);
    EXPECT_DOUBLE_EQ(g->accelX, -0.5);
    EXPECT_DOUBLE_EQ(g->accelY, 0.25);
    // A pointer-up on the treatment screen lets the pan flag go.
    driver().tapAt(171 + 500, 650);
    EXPECT_FALSE(g->twoFinger);
}

}  // namespace
}  // namespace tasktest
