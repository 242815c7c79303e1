// Play-throughs of the application shell through real input: the loading screen, every step slot
// of the step game with its interstitial, the tooth-task game and back, both dialogs, and the end
// of the app through the leave dialog's yes.
#include "shell/ShellFixture.h"
#include "steps/StepPlay.h"
#include "steps/TreatmentFixture.h"

#include "game/webgame/common/GameType.h"
#include "runtime/media/Audio.h"

namespace shelltest {
namespace {

class ShellPlayThrough : public steptest::TreatmentTest {
protected:
    bool script(const char* json) { return driver().runScript(rt::Value::parse(json)); }
    // The treatment played through; its Next slides in at the end.
    bool treat() {
        runUntil([&] { return !root().getChildByName("fadeCover"); }, 60);
        playAllTools();
        if (HasFailure()) return false;
        return runUntil([&] { return driver().find("main.#0.btnNext")->x() == game::steps::GameStep1::kNextX; }, 90);
    }
    // After an interstitial's close the overlay and then the black cover fade, about 2 s.
    bool adCoversGone() {
        return runUntil(
            [&] {
                auto& st = player().stage();
                return !st.getChildByName(game::ads::AdMobAsV3::OVERLAY_NAME) && !st.getChildByName("transitionRec");
            },
            90);
    }
};

TEST_F(ShellPlayThrough, FromTheLoadingScreenThroughEveryStepToTheEndOfTheApp) {
    beforeStart_ = [] { game::GameMain::adUnitIds() = testAdUnits(); };
    start();
    auto& ads = rt::services::SimAdNetwork::sim();

    // Loading: the bar, then the title step on the home frame.
    ASSERT_TRUE(script(R"([{"wait": 90}])"));
    EXPECT_EQ(root().currentFrame(), 1);
    EXPECT_TRUE(driver().isShown("bar_content.loadbar.bar"));
    ASSERT_TRUE(script(R"([{"waitUntil": "main.#0.stepMC.btnPlay", "frames": 200}, {"wait": 50}])"));
    EXPECT_EQ(stepClass(), "HomeGameStep");

    // The title's Play shows an interstitial with the sound off and the busy flag set; its close
    // moves on to the mode select.
    ASSERT_TRUE(tapStep("stepMC.btnPlay"));
    EXPECT_EQ(root().preloaderActive, rt::Value(1));
    ASSERT_TRUE(runUntil([&] { return ads.shownFormat().has_value(); }, 200));
    runMs(3100);
    ASSERT_TRUE(script(R"([{"dialog": "close"}])"));
    runFrames(1);
    EXPECT_EQ(root().preloaderActive, rt::Value(0));
    EXPECT_EQ(stepClass(), "MainLevelSelect");
    ASSERT_TRUE(adCoversGone());
    const int showsAfterTitle = ads.showsStarted();

    // The step slots, each reached by its own button.
    struct Slot {
        const char* tap;
        const char* next;
        int index;
    } slots[] = {
        {"stepMC.lev1", "LevelSelect", 2},
        {"btnNext", "GameStep1", 3},
        {"btnNext", "GameStep2", 4},
    };
    for (const Slot& s : slots) {
        SCOPED_TRACE(s.next);
        if (stepClass() == "GameStep1") {
            ASSERT_TRUE(treat());
        }
        ASSERT_TRUE(tapStep(s.tap));
        EXPECT_EQ(stepClass(), s.next);
        EXPECT_EQ(root().m_currentStep, s.index);
    }
    EXPECT_EQ(ads.showsStarted(), showsAfterTitle) << "the treatment's Next is the odd MID_LOADING";

    // Every germ found with its own tool shows the germ search's Next.
    ASSERT_TRUE(stepplay::findAllGerms(driver()));
    // The germ search's Next: the decoration step is built at once behind the ad's overlay; the
    // interstitial shows with the sound off and the busy flag set until it closes.
    ASSERT_TRUE(tapStep("btnNext"));
    EXPECT_EQ(stepClass(), "GameStep3");
    EXPECT_EQ(root().preloaderActive, rt::Value(1));
    EXPECT_TRUE(stepMusicMuted());
    ASSERT_TRUE(runUntil([&] { return ads.shownFormat().has_value(); }, 120));
    runMs(3100);
    ASSERT_TRUE(script(R"([{"dialog": "close"}])"));
    EXPECT_EQ(root().preloaderActive, rt::Value(0));
    EXPECT_FALSE(stepMusicMuted());
    ASSERT_TRUE(adCoversGone());

    ASSERT_TRUE(tapStep("btnNext"));
    EXPECT_EQ(stepClass(), "EndStep");
    ASSERT_TRUE(tapStep("btnReplay"));
    EXPECT_EQ(stepClass(), "MainLevelSelect");
    EXPECT_TRUE(root().myTimerRateUs && root().myTimerRateUs->running());

    // The tooth-task game on frame 15 and back to the mode select.
    ASSERT_TRUE(tapStep("stepMC.lev3"));
    ASSERT_TRUE(script(R"([{"waitUntil": "taskGame.game.choseChar.btnReplay", "frames": 120, "tappable": true},
                           {"tap": "taskGame.game.choseChar.btnReplay"}, {"wait": 2}])"));
    EXPECT_EQ(root().currentFrame(), 2);
    EXPECT_EQ(stepClass(), "MainLevelSelect");
    EXPECT_FALSE(stepMusicMuted());

    // The resume dialog, then the leave dialog; its yes ends the app.
    ASSERT_TRUE(script(R"([{"deactivate": true}, {"activate": true},
                           {"tap": "stage.leaveui.resume_ui"}, {"key": "menu"},
                           {"tap": "stage.leaveui.leave_ui.leaveui_no"}, {"key": "back"}])"));
    EXPECT_FALSE(player().exitRequested());
    ASSERT_TRUE(script(R"([{"tap": "stage.leaveui.leave_ui.leaveui_yes"}])"));
    EXPECT_TRUE(player().exitRequested());
}

// Faults of the platform on the way: no ads, network down, focus lost during loading; the game
// reaches the home frame, walks the slots and never waits on an ad.
TEST_F(ShellPlayThrough, NoAdsNoNetworkAndALostFocusNeverHoldTheGame) {
    options_.offline = true;
    beforeStart_ = [] { rt::services::SimAdNetwork::sim().setSupported(false); };
    start();
    ASSERT_TRUE(script(R"([{"wait": 60}, {"deactivate": true}, {"wait": 200}, {"activate": true},
                           {"waitUntil": "main.#0.stepMC.btnPlay", "frames": 100}])"));
    for (const char* tap : {"stepMC.btnPlay", "stepMC.lev1", "btnNext", "btnNext", "btnNext", "btnNext"}) {
        if (stepClass() == "GameStep1") {
            ASSERT_TRUE(treat());
        }
        if (stepClass() == "GameStep2") {
            ASSERT_TRUE(stepplay::findAllGerms(driver()));
        }
        ASSERT_TRUE(tapStep(tap)) << tap;
        EXPECT_FALSE(game::GameMain::isBusy(root().preloaderActive));
    }
    EXPECT_EQ(stepClass(), "EndStep");
    send(game::webgame::GameType::MORE_GAME);
    EXPECT_TRUE(driver().isShown("stage.nnetworkDialog"));
}

}  // namespace
}  // namespace shelltest
