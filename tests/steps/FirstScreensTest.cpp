// The title, mode-select and patient-select screens played headless through the Driver over the
// real screens: the intro and Play with and without ads, each mode's way, the rewarded unlocks
// and the patient gallery's drag, glide, arrows and tap rule.
#include "steps/StepsFixture.h"

#include "game/steps/HomeGameStep.h"

namespace steptest {
namespace {

using game::webgame::GameType;
using rt::host::PointerInput;

TEST_F(StepsTest, TheIntroArmsPlayAtItsEndAndPlayMovesOnAtOnceWithoutAds) {
    // Has to be set before startToHome, which brings the game up; ads are then unsupported from
    // the start.
    beforeStart_ = [] { rt::services::SimAdNetwork::sim().setSupported(false); };
    startToHome();
    EXPECT_EQ(stepClass(), "HomeGameStep");
    EXPECT_FALSE(driver().find("main.#0.stepMC.btnPlay")) << "Play comes with the intro's last frame";
    EXPECT_EQ(root().countPlay, 0);
    ASSERT_TRUE(runUntil([&] { return shown("stepMC.btnPlay"); }, 200));
    // The count goes from 0 to 1 by the time the button shows, which ties it to the intro's end
    // and not to the start of the screen.
    EXPECT_EQ(root().countPlay, 1);
    EXPECT_TRUE(log_.contains("count Play : 1"));
    auto intro = std::dynamic_pointer_cast<rt::MovieClip>(driver().find("main.#0.stepMC"));
    ASSERT_TRUE(intro);
    // A clip that was still playing would wrap round to its first frames within these five, so
    // staying on the last one proves it stopped.
    runFrames(5);
    EXPECT_EQ(intro->currentFrame(), intro->totalFrames()) << "the intro stops on its last frame";

    ASSERT_TRUE(tapStep("stepMC.btnPlay"));
    EXPECT_EQ(stepClass(), "MainLevelSelect");
    EXPECT_FALSE(game::GameMain::isBusy(root().preloaderActive));
}

TEST_F(StepsTest, PlayShowsAnInterstitialThenMovesOnWhenItClosesOrFails) {
    for (bool fill : {true, false}) {
        SCOPED_TRACE(fill ? "ad shows" : "ad fails to show");
        // Each round gets its own install and ends with stop(), so both see the first title of a
        // run and neither inherits ad state.
        freshInstall(fill ? "fill" : "nofill");
        startToTitle(true);
        auto& ads = rt::services::SimAdNetwork::sim();
        // Armed before the tap, because the tap is what asks for the ad.
        if (!fill) ads.failNextShow(1);
        EXPECT_FALSE(shown("stepMC.rateus_btn")) << "the first title of a run hides the rate-us button";
        // Kept here because the root's step changes when the game moves on, and the old title must
        // still be asked whether it was disposed.
        auto title = std::dynamic_pointer_cast<game::steps::HomeGameStep>(root().m_gameStep);
        ASSERT_TRUE(tapStep("stepMC.btnPlay"));
        EXPECT_EQ(root().preloaderActive, rt::Value(1));
        EXPECT_TRUE(stepMusicMuted());
        EXPECT_EQ(stepClass(), "HomeGameStep") << "the title waits for the ad";
        // Only a shown ad has to be watched and closed. In the other round the failure alone must
        // move the game on, so the test goes straight to the wait below.
        if (fill) {
            ASSERT_TRUE(runUntil([&] { return ads.shownFormat().has_value(); }, 200));
            runMs(3100);
            ASSERT_TRUE(ads.closeShownAd());
        }
        ASSERT_TRUE(runUntil([&] { return stepClass() == "MainLevelSelect"; }, 300));
        EXPECT_EQ(root().preloaderActive, rt::Value(0));
        EXPECT_FALSE(stepMusicMuted());
        EXPECT_TRUE(title->disposed());
        // The adMob object outlives the title, so a listener left on it would still hear the
        // dismissal of a later ad.
        EXPECT_FALSE(root().adMob->hasEventListener(game::ads::AdMobAsV3::SCREEN_DISMISSED));
        stop();
    }
}

TEST_F(StepsTest, EachModeGoesItsWay) {
    struct Case {
        const char* button;
        int rootFrame;
        // Modes 2 and 3 change only the root's frame, to 11 and 15; the sequencer still reports
        // MainLevelSelect. Mode 1 is the reverse: the root stays on frame 2 and the step changes.
        const char* step;  // the sequencer's step afterwards
        bool musicMuted;
    } cases[] = {
        {"stepMC.lev1", 2, "LevelSelect", false},
        {"stepMC.lev2", 11, "MainLevelSelect", false},
        {"stepMC.lev3", 15, "MainLevelSelect", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        freshInstall(std::string("mode") + std::to_string(c.rootFrame));
        startToTitle();
        ASSERT_TRUE(tapStep("stepMC.btnPlay"));
        ASSERT_EQ(stepClass(), "MainLevelSelect");
        EXPECT_EQ(root().countPlay, 2) << "the title and the mode select each count a play";
        ASSERT_TRUE(tapStep(c.button));
        EXPECT_EQ(root().currentFrame(), c.rootFrame);
        EXPECT_EQ(stepClass(), c.step);
        EXPECT_EQ(stepMusicMuted(), c.musicMuted);
        stop();
    }
}

TEST_F(StepsTest, BadgesHideAfterATenthOfASecondOnAFreshInstall) {
    startToTitle();
    goToStep(1);
    auto mode = modeSelect();
    ASSERT_TRUE(mode);
    // True means unlocked, so on a fresh install both modes are open and neither badge should
    // remain.
    EXPECT_TRUE(mode->game2_add);
    EXPECT_TRUE(mode->game3_add);
    EXPECT_FALSE(shown("stepMC.ad1"));
    EXPECT_FALSE(shown("stepMC.ad2"));
    // A new visit: both badges show as placed until the 100 ms call has run.
    send(GameType::NEXT_GAME, 1, std::string("stay"));
    EXPECT_TRUE(shown("stepMC.ad1"));
    EXPECT_TRUE(shown("stepMC.ad2"));
    // Runs just past the 100 ms call. The checks above come straight after the send, with no
    // frames run between, so they still see the badges as placed.
    runMs(120);
    EXPECT_FALSE(shown("stepMC.ad1"));
    EXPECT_FALSE(shown("stepMC.ad2"));
}

// Mode 2 stored as locked: its badge plays a rewarded ad; only a granted reward unlocks it for
// good and opens it.
TEST_F(StepsTest, ARewardedAdUnlocksModeTwoOnlyWhenTheRewardIsGranted) {
    // The two watch times lie on either side of the point where the simulated ad grants its
    // reward: 3100 ms is too short, 5100 ms is enough.
    struct Case {
        double watchMs;
        bool rewarded;
    } cases[] = {{3100, false}, {5100, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.watchMs);
        freshInstall(c.rewarded ? "rewarded" : "unrewarded");
        startToTitle(true);
        auto store = rt::SharedObject::getLocal("level_log");
        store->data()["game2_add"] = false;
        // Written out before the ad plays, because the end of the test reads the store afresh. In
        // the unrewarded round the stored false must still be found there.
        ASSERT_TRUE(store->flush());
        // The mode select comes after the store change, so that it finds mode 2 locked; mode 3 was
        // left alone and its badge stays hidden.
        goToStep(1);
        ASSERT_TRUE(shown("stepMC.ad1"));
        EXPECT_FALSE(shown("stepMC.ad2"));
        auto& ads = rt::services::SimAdNetwork::sim();
        ASSERT_TRUE(driver().tap("main.#0.stepMC.ad1"));
        EXPECT_EQ(root().preloaderActive, rt::Value(1));
        EXPECT_TRUE(stepMusicMuted());
        ASSERT_TRUE(runUntil([&] { return ads.shownFormat().has_value(); }, 200));
        runMs(c.watchMs);
        ASSERT_TRUE(ads.closeShownAd());
        // A close before the reward waits up to 1 s for a reward notice that may follow it.
        ASSERT_TRUE(runUntil([&] { return root().preloaderActive == rt::Value(0); }, 45));
        EXPECT_FALSE(stepMusicMuted());
        // Frame 11 is mode 2 opened by the reward; frame 2 means the player is still on the mode
        // select.
        EXPECT_EQ(root().currentFrame(), c.rewarded ? 11 : 2);
        EXPECT_EQ(modeSelect()->game2_add, c.rewarded);
        // What a new start reads from the store.
        rt::storage::resetForTests();
        // The default is true, so a lost key would read as unlocked. The unrewarded round
        // therefore passes only if the false is really in the store.
        EXPECT_EQ(rt::SharedObject::getLocal("level_log")->data().value("game2_add", true), c.rewarded);
        stop();
    }
}

TEST_F(StepsTest, ALockedModeWithoutAdsOpensOnlyFromItsButton) {
    startToTitle(false);
    auto store = rt::SharedObject::getLocal("level_log");
    // No flush is needed here, since the mode select reads the same shared object in this run and
    // nothing reloads it from storage.
    store->data()["game2_add"] = false;
    goToStep(1);
    ASSERT_TRUE(shown("stepMC.ad1"));
    ASSERT_TRUE(driver().tap("main.#0.stepMC.ad1"));
    runFrames(1);
    // Without ads the badge must neither open the mode nor leave the game busy, or the button
    // tapped next could be blocked.
    EXPECT_EQ(root().currentFrame(), 2);
    EXPECT_FALSE(game::GameMain::isBusy(root().preloaderActive));
    // The stored flag is still false at this point, so the button opens mode 2 whether or not it
    // is unlocked.
    ASSERT_TRUE(tapStep("stepMC.lev2"));
    EXPECT_EQ(root().currentFrame(), 11);
}

}  // namespace
}  // namespace steptest
