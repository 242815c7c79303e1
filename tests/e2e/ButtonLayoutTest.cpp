// The layout of every screen of the three games and of the shell's dialogs, as a child meets it:
// no button a finger can reach lies over another button.
#include "steps/StepPlay.h"
#include "steps/TreatmentFixture.h"
#include "support/ButtonLayout.h"
#include "taskgame/TaskGameFixture.h"
#include "timeline/TimelineFixture.h"

namespace layouttest {
namespace {

// Checks the screen shown now; `screen` names it in the failure.
#define EXPECT_NO_BUTTON_OVER_ANOTHER(screen)                                                     \
    do {                                                                                          \
        const auto overlaps = layoutcheck::overlappingButtons(player());                          \
        EXPECT_TRUE(overlaps.empty()) << (screen) << ":\n" << layoutcheck::describe(overlaps);    \
    } while (0)

// Adds the waits the step game needs between screens, so that a layout is read at rest and not
// halfway through a change.
class StepGameLayout : public steptest::TreatmentTest {
protected:
    // Waits for the root's fadeCover child to go, with a limit of 90. The outcome is dropped, so a
    // cover that stays does not fail here; it shows up in the checks or taps that follow.
    void settle() {
        runUntil([&] { return !root().getChildByName("fadeCover"); }, 90);
        runFrames(30);
    }
    // The step's Next once it has slid in.
    bool next() {
        // A button that never becomes tappable is reported through the tap's result, which callers
        // assert. The wait uses the full path, while tapStep takes only the part after main.#0.
        runUntil([&] { return driver().tappable("main.#0.btnNext"); }, 150);
        return tapStep("btnNext");
    }
};

// One walk through the whole game: each screen is reached from the one before, so the order is
// fixed. A failed step ends the test, but an overlap does not, so one run can report several
// screens.
TEST_F(StepGameLayout, EveryScreenOfTheStepGame) {
    startToTitle();
    settle();
    EXPECT_NO_BUTTON_OVER_ANOTHER("title");
    // The privacy screen over the title, and back.
    ASSERT_TRUE(driver().tap("privacyTxt.btnConfigMc.menu.btnPrv.btnMainPrivacy"));
    runFrames(30);
    EXPECT_NO_BUTTON_OVER_ANOTHER("privacy screen");
    ASSERT_TRUE(driver().tap("stage.privacyPolicy.btnClose"));
    runFrames(30);
    ASSERT_TRUE(driver().tappable("main.#0.stepMC.btnPlay")) << "the privacy screen closed";
    ASSERT_TRUE(tapStep("stepMC.btnPlay"));
    settle();
    EXPECT_NO_BUTTON_OVER_ANOTHER("mode select");
    ASSERT_TRUE(tapStep("stepMC.lev1"));
    settle();
    EXPECT_NO_BUTTON_OVER_ANOTHER("patient select");
    ASSERT_TRUE(next());
    settle();
    EXPECT_NO_BUTTON_OVER_ANOTHER("treatment");
    // A fatal failure inside a helper only leaves that helper; this wrapper makes it end the test
    // too.
    ASSERT_NO_FATAL_FAILURE(playAllTools());
    settle();
    EXPECT_NO_BUTTON_OVER_ANOTHER("treatment done");
    ASSERT_TRUE(next());
    settle();
    EXPECT_NO_BUTTON_OVER_ANOTHER("germ search");
    ASSERT_TRUE(stepplay::findAllGerms(driver()));
    settle();
    EXPECT_NO_BUTTON_OVER_ANOTHER("germ search done");
    ASSERT_TRUE(next());
    settle();
    EXPECT_NO_BUTTON_OVER_ANOTHER("decoration");
    ASSERT_TRUE(next());
    settle();
    EXPECT_NO_BUTTON_OVER_ANOTHER("end");
    // The check takes the whole player, so the dialog is examined together with the end screen it
    // opens over.
    driver().key(rt::Keyboard::BACK);
    runFrames(10);
    EXPECT_NO_BUTTON_OVER_ANOTHER("leave dialog");
}

class TimelineLayout : public timelinetest::TimelineTest {};

TEST_F(TimelineLayout, EveryScreenOfTheTimelineGame) {
    toPatientChoice();
    runFrames(30);
    EXPECT_NO_BUTTON_OVER_ANOTHER("patient choice");
    ASSERT_TRUE(driver().tap("char2"));
    runFrames(30);
    EXPECT_NO_BUTTON_OVER_ANOTHER("first panel");
    useMouthTools();
    runFrames(10);
    EXPECT_NO_BUTTON_OVER_ANOTHER("first panel, mouth treated");
    useCloseUpTools();
    EXPECT_NO_BUTTON_OVER_ANOTHER("close-up");
    ASSERT_TRUE(driver().tap("panel_mc.item6_mc"));
    // The tool's own button is tapped only once its clip has reached frame 3.
    ASSERT_TRUE(runUntil([&] { return frameOf("teeth_deep.deep_mc.water_tool") == 3; }, 30));
    ASSERT_TRUE(driver().tap("teeth_deep.deep_mc.water_tool.btn_mc"));
    // The second panel is checked only after the teeth_deep view has gone.
    ASSERT_TRUE(runUntil([&] { return !driver().isShown("teeth_deep"); }, 120));
    runFrames(10);
    EXPECT_NO_BUTTON_OVER_ANOTHER("second panel");
    useSecondPanel();
    runFrames(10);
    EXPECT_NO_BUTTON_OVER_ANOTHER("second panel done");
    ASSERT_TRUE(driver().tap("next_btn"));
    runFrames(20);
    EXPECT_NO_BUTTON_OVER_ANOTHER("decoration");
    ASSERT_TRUE(driver().tap("done_btn"));
    runFrames(20);
    EXPECT_NO_BUTTON_OVER_ANOTHER("replay page");
}

class TaskGameLayout : public tasktest::TaskGameTest {};

// Follows a single path: patient 0, then the first task of the first level.
TEST_F(TaskGameLayout, EveryScreenOfTheToothTaskGame) {
    enterTaskGame();
    EXPECT_NO_BUTTON_OVER_ANOTHER("patient choice");
    choosePatient(0);
    runFrames(20);
    EXPECT_NO_BUTTON_OVER_ANOTHER("level overview");
    ASSERT_TRUE(driver().tap("taskGame.game.gui.bt1"));
    runFrames(20);
    EXPECT_NO_BUTTON_OVER_ANOTHER("a level");
    auto g = game();
    // The task comes from the running game, and its path is built from it. The first level must
    // hold at least one task, since front() on an empty list is undefined.
    auto task = g->levels()[0].front();
    const std::string path = taskPath(*task);
    ASSERT_TRUE(runUntil([&] { return driver().tappable(path); }, 60)) << path;
    ASSERT_TRUE(driver().tap(path));
    // Zero steps left means the move has ended, so the buttons are compared at their final places.
    ASSERT_TRUE(runUntil([&] { return g->winMove()->stepsLeft() == 0; }, 40));
    runFrames(5);
    EXPECT_NO_BUTTON_OVER_ANOTHER("a tooth zoomed in");
}

}  // namespace
}  // namespace layouttest
