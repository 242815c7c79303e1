// A child's double tap on a button that changes the screen moves on by one screen: the second tap,
// 67 ms after the first, presses nothing on the screen that the first one brought.
#include "steps/StepPlay.h"
#include "steps/TreatmentFixture.h"
#include "taskgame/TaskGameFixture.h"
#include "timeline/TimelineFixture.h"

namespace doubletaptest {
namespace {

// Two taps on the centre of what `path` names, the second pressed two frames after the first.
void doubleTap(rt::host::Driver& d, const std::string& path) {
    auto obj = d.find(path);
    ASSERT_TRUE(obj) << path;
    const rt::Point at = rt::host::Driver::centreOf(*obj);
    d.tapAt(at.x, at.y);
    d.tapAt(at.x, at.y);
}

class StepGameDoubleTap : public steptest::TreatmentTest {
protected:
    // Double-taps a control of the current step once its fade cover is gone, and waits for the
    // next step's fade to end.
    void doubleTapStep(const std::string& path) {
        runUntil([&] { return !root().getChildByName("fadeCover"); }, 90);
        ASSERT_TRUE(driver().tappable("main.#0." + path)) << path;
        doubleTap(driver(), "main.#0." + path);
        runUntil([&] { return !root().getChildByName("fadeCover"); }, 90);
        runFrames(10);
    }
};

// Every button of the step game that moves to another screen, in the order a child meets them.
TEST_F(StepGameDoubleTap, EachScreenChangeMovesOnByOneScreen) {
    startToTitle();
    struct Change {
        const char* button;
        const char* next;
    } changes[] = {
        {"stepMC.btnPlay", "MainLevelSelect"}, {"stepMC.lev1", "LevelSelect"}, {"btnNext", "GameStep1"},
        {"btnNext", "GameStep2"},              {"btnNext", "GameStep3"},       {"btnNext", "EndStep"},
        {"btnReplay", "MainLevelSelect"},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.next);
        if (stepClass() == "GameStep1") {
            runUntil([&] { return !root().getChildByName("fadeCover"); }, 90);
            ASSERT_NO_FATAL_FAILURE(playAllTools());
            ASSERT_TRUE(runUntil([&] { return driver().tappable("main.#0.btnNext"); }, 120));
        }
        if (stepClass() == "GameStep2") {
            ASSERT_TRUE(stepplay::findAllGerms(driver()));
        }
        doubleTapStep(c.button);
        ASSERT_EQ(stepClass(), c.next) << "after a double tap on " << c.button;
    }
}

class TimelineDoubleTap : public timelinetest::TimelineTest {};

// The patient choice, and the decoration's Done and the replay page's button.
TEST_F(TimelineDoubleTap, EachScreenChangeMovesOnByOneScreen) {
    toPatientChoice();
    runFrames(10);
    doubleTap(driver(), "char2");
    runFrames(10);
    ASSERT_EQ(root().currentFrame(), 12);
    root().gotoAndStop(13);
    runFrames(10);
    doubleTap(driver(), "done_btn");
    runFrames(10);
    ASSERT_EQ(root().currentFrame(), 14);
    doubleTap(driver(), "reply_btn");
    runFrames(10);
    EXPECT_EQ(root().currentFrame(), 2);
    runUntil([&] { return !root().getChildByName("fadeCover"); }, 90);
    EXPECT_EQ(stepClass(), "MainLevelSelect");
}

class TaskGameDoubleTap : public tasktest::TaskGameTest {};

// The patient panel's patient, a level's button, and the panel's back to the mode select.
TEST_F(TaskGameDoubleTap, EachScreenChangeMovesOnByOneScreen) {
    enterTaskGame();
    doubleTap(driver(), "taskGame.game.choseChar.b0");
    ASSERT_TRUE(runUntil([&] { return game()->panel()->currentFrame() == 31; }, 60)) << "the panel never closed";
    runFrames(10);
    doubleTap(driver(), "taskGame.game.gui.bt1");
    runFrames(10);
    EXPECT_TRUE(driver().isShown("taskGame.game.win")) << "the level opened";
}

}  // namespace
}  // namespace doubletaptest
