// Input that is held or missing, through the real screens: a loss of focus lets go of a held
// injection (it does not go on under the resume dialog); the leave dialog lets go of a held
// brushing press (the brush does not rub on after "no"); a device without an accelerometer takes a
// held finger's side-to-side swing as the tilt (not under the leave dialog), so an extraction can
// still be finished there.
#include "taskgame/TaskGameFixture.h"

#include "game/taskgame/ZubLet.h"
#include "runtime/device/Accelerometer.h"
#include "runtime/display/InputEvents.h"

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

// The back key and the menu key both open the leave dialog over a press held on the tooth. The
// release lands on the dialog; after "no" the pointer goes over the plaque with no button down.
TEST_F(TaskGameTest, TheLeaveDialogLetsGoOfAHeldBrushingPress) {
    std::shared_ptr<game::taskgame::ZubBase> task;
    selectFirstTask(0, task);
    if (HasFatalFailure()) return;
    auto g = game();
    auto& brushing = dynamic_cast<game::taskgame::ZubLet&>(*task);
    ASSERT_TRUE(runUntil([&] { return brushing.started() && g->winMove()->stepsLeft() == 0; }, 60));
    auto marks = brushing.clip()->child<rt::MovieClip>("msk");
    ASSERT_TRUE(marks && marks->numChildren() > 0);
    for (unsigned key : {rt::Keyboard::BACK, rt::Keyboard::MENU}) {
        SCOPED_TRACE(key);
        player().queuePointer({rt::host::PointerInput::Kind::Move, VIEW.x, VIEW.y});
        player().queuePointer({rt::host::PointerInput::Kind::Down, VIEW.x, VIEW.y});
        runFrames(2);
        ASSERT_TRUE(brushing.held());

        driver().key(key);
        runFrames(2);
        ASSERT_TRUE(driver().isShown("stage.leaveui.leave_ui"));
        EXPECT_FALSE(brushing.held()) << "let go as the dialog opens";
        const int left = brushing.marksLeft();
        // The release lands on the dialog, then "no".
        const rt::Point dialog = rt::host::Driver::centreOf(*driver().find("stage.leaveui.leave_ui"));
        player().queuePointer({rt::host::PointerInput::Kind::Move, dialog.x, dialog.y});
        player().queuePointer({rt::host::PointerInput::Kind::Up, dialog.x, dialog.y});
        runFrames(10);
        ASSERT_TRUE(driver().tap("stage.leaveui.leave_ui.leaveui_no"));
        runFrames(2);
        ASSERT_FALSE(driver().isShown("stage.leaveui.leave_ui"));

        // Over every mark with no button down: nothing is rubbed off.
        for (int i = 0; i < marks->numChildren(); ++i) {
            const rt::Point at = rt::host::Driver::centreOf(*marks->getChildAt(i));
            player().queuePointer({rt::host::PointerInput::Kind::Move, at.x, at.y});
            runFrames(1);
        }
        EXPECT_FALSE(brushing.held());
        EXPECT_EQ(brushing.marksLeft(), left) << "the brush rubbed on with no button held";
        runFrames(10);
    }
    // A new press brushes again.
    brushTooth(brushing);
    EXPECT_TRUE(runUntil([&] { return g->zbNow() != task; }, 20)) << "the tooth never finished";
}

TEST_F(TaskGameTest, WithoutAnAccelerometerAHeldFingersSwingPullsTheTooth) {
    noAccelerometer_ = true;
    openChar_ = 1;  // the newest open patient's plan always has an extraction
    enterTaskGame();
    ASSERT_FALSE(rt::device::Accelerometer::isSupported());
    ZubDer* found = nullptr;
    ASSERT_NO_FATAL_FAILURE(openExtraction(found));
    auto& extraction = *found;
    auto g = game();
    // Tilt steps reach nothing on this device.
    ASSERT_TRUE(driver().runScript(rt::Value::parse(R"([{"tilt": [0.5, 0]}, {"wait": 3}, {"tilt": [-0.5, 0]}, {"wait": 3}])")));
    EXPECT_EQ(extraction.progress(), 0);
    // A finger held when the leave dialog opens: its moves over the dialog are no swing.
    using K = rt::host::PointerInput::Kind;
    player().queuePointer({K::Move, VIEW.x, VIEW.y});
    player().queuePointer({K::Down, VIEW.x, VIEW.y});
    runFrames(1);
    driver().key(rt::Keyboard::BACK);
    runFrames(1);
    ASSERT_TRUE(driver().isShown("stage.leaveui.leave_ui"));
    for (int i = 0; i < 8; ++i) {
        player().queuePointer({K::Move, VIEW.x + (i % 2 ? -150 : 150), VIEW.y});
        runFrames(1);
    }
    EXPECT_EQ(extraction.progress(), 0) << "pulled under the leave dialog";
    player().queuePointer({K::Up, VIEW.x, VIEW.y});
    runFrames(10);
    ASSERT_TRUE(driver().tap("stage.leaveui.leave_ui.leaveui_no"));
    runFrames(10);
    // A finger swung left and right, held.
    for (int swing = 0; swing < 20 && extraction.live(); ++swing) {
        const double dir = swing % 2 ? -1 : 1;
        driver().dragFromTo({VIEW.x - dir * 100, VIEW.y}, {VIEW.x + dir * 100, VIEW.y}, 8);
    }
    EXPECT_EQ(extraction.progress(), 100);
    EXPECT_TRUE(runUntil([&] { return g->zbNow().get() != &extraction; }, 80)) << "the tooth came out";
}

}  // namespace
}  // namespace tasktest
