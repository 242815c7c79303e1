// Input that is held or missing, through the real screens: a loss of focus lets go of a held
// injection (it does not go on under the resume dialog); a device without an accelerometer takes a
// held finger's side-to-side swing as the tilt, so an extraction can still be finished there.
#include "taskgame/TaskGameFixture.h"

#include "runtime/device/Accelerometer.h"

namespace tasktest {
namespace {

using game::taskgame::ZubDer;
using game::taskgame::ZubUkol;

TEST_F(TaskGameTest, ALossOfFocusLetsGoOfAHeldInjection) {
    std::shared_ptr<game::taskgame::ZubBase> task;
    selectFirstTask(2, task);
    if (HasFatalFailure()) return;
    auto& injection = dynamic_cast<ZubUkol&>(*task);
    ASSERT_TRUE(runUntil([&] { return injection.ready(); }, 60));
    driver().pinch(1.1);
    player().queuePointer({rt::host::PointerInput::Kind::Move, VIEW.x, VIEW.y});
    player().queuePointer({rt::host::PointerInput::Kind::Down, VIEW.x, VIEW.y});
    runFrames(5);
    ASSERT_TRUE(injection.held());
    const double before = injection.progress();
    EXPECT_GT(before, 0);
    ASSERT_TRUE(driver().runScript(rt::Value::parse(R"([{"deactivate": true}, {"wait": 20}])")));
    EXPECT_FALSE(injection.held());
    const double paused = injection.progress();
    EXPECT_LE(paused, before + 3 * 2) << "at most the steps of the frames before the notice";
    ASSERT_TRUE(driver().runScript(rt::Value::parse(R"([{"activate": true}, {"wait": 20}])")));
    EXPECT_EQ(injection.progress(), paused) << "nothing went on by itself under the resume dialog";
    // The late release of the finger is no second one; back in the game, a new press goes on.
    player().queuePointer({rt::host::PointerInput::Kind::Up, VIEW.x, VIEW.y});
    runFrames(1);
    ASSERT_TRUE(driver().runScript(rt::Value::parse(R"([{"tap": "stage.leaveui.resume_ui"}, {"wait": 2}])")));
    EXPECT_EQ(injection.progress(), paused);
    runFrames(10);  // past the double-tap time after the resume dialog's close
    holdAt(VIEW, 40);
    EXPECT_TRUE(runUntil([&] { return game()->zbNow() != task; }, 60)) << "the injection finishes";
}

TEST_F(TaskGameTest, WithoutAnAccelerometerAHeldFingersSwingPullsTheTooth) {
    noAccelerometer_ = true;
    openChar_ = 1;  // the newest open patient's plan always has an extraction
    enterTaskGame();
    ASSERT_FALSE(rt::device::Accelerometer::isSupported());
    choosePatient(1);
    auto g = game();
    ASSERT_FALSE(g->levels()[3].empty());
    ASSERT_TRUE(driver().tap("taskGame.game.gui.bt4"));
    auto task = g->levels()[3].front();
    ASSERT_TRUE(runUntil([&] { return driver().tappable(taskPath(*task)); }, 60));
    ASSERT_TRUE(driver().tap(taskPath(*task)));
    auto& extraction = dynamic_cast<ZubDer&>(*task);
    ASSERT_TRUE(runUntil([&] { return extraction.ready(); }, 60));
    // Tilt steps reach nothing on this device.
    ASSERT_TRUE(driver().runScript(rt::Value::parse(R"([{"tilt": [0.5, 0]}, {"wait": 3}, {"tilt": [-0.5, 0]}, {"wait": 3}])")));
    EXPECT_EQ(extraction.progress(), 0);
    // A finger swung left and right, held.
    for (int swing = 0; swing < 20 && extraction.live(); ++swing) {
        const double dir = swing % 2 ? -1 : 1;
        driver().dragFromTo({VIEW.x - dir * 100, VIEW.y}, {VIEW.x + dir * 100, VIEW.y}, 8);
    }
    EXPECT_EQ(extraction.progress(), 100);
    EXPECT_TRUE(runUntil([&] { return g->zbNow() != task; }, 80)) << "the tooth came out";
}

}  // namespace
}  // namespace tasktest
