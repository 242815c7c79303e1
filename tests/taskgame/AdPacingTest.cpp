// Ad pacing of the tooth-task game: which ad moments of a run ask for which interstitial, the ad
// handler closing the level-complete window and giving the sound back, and a request that never
// gets an answer ending by itself or when the game is left.
#include "taskgame/TaskGameFixture.h"

#include "game/ads/AdMobAsV3.h"

namespace tasktest {
namespace {

using game::ads::AdMobAsV3;

// Drives the tooth-task game through its ad moments and checks who is asked for an ad and how the
// game recovers. Three reads of showAdds make one moment, which advances two static counters, and
// those decide whether AdMob, the publisher or nobody is asked. While an AdMob request is open,
// preloaderActive is 1, the music is off and listeners hang on root().adMob. The tests end that
// state by a failure event, by the time limit or by leaving the game, then check that all of it is
// undone.
class AdPacingTest : public TaskGameTest {
protected:
    // Three reads of showAdds: two without an ad moment, the third one.
    void oneAdMoment(const std::shared_ptr<Game>& g) {
        EXPECT_TRUE(g->showAdds());
        EXPECT_TRUE(g->showAdds());
        EXPECT_FALSE(g->showAdds()) << "every third read is an ad moment";
    }
    // True while even one of the two listeners is left, so an EXPECT_FALSE on it proves that both
    // were removed.
    bool adListeners() {
        return root().adMob->hasEventListener(AdMobAsV3::FAILED_LOAD) ||
               root().adMob->hasEventListener(AdMobAsV3::SCREEN_DISMISSED);
    }
    static bool taskMusicOn() { return game::taskgame::SoundManager::INS->musEnabled(); }
};

TEST_F(AdPacingTest, AdMomentsOneToTenOfARun) {
    enterTaskGame(true);
    choosePatient(0);
    auto g = game();
    std::vector<int> admob, publisher;
    for (int moment = 1; moment <= 10; ++moment) {
        SCOPED_TRACE("moment " + std::to_string(moment));
        // The banner is switched on before each moment, so finding it hidden at the end of the
        // pass marks this moment as a publisher one, not a leftover from an earlier pass.
        root().adMob->setVisibility(true);
        oneAdMoment(g);
        EXPECT_EQ(Game::_admobCounter, moment);
        EXPECT_EQ(Game::_chartboostCounter, moment);
        if (g->waitingForAd()) {
            admob.push_back(moment);
            EXPECT_EQ(root().preloaderActive, rt::Value(1));
            EXPECT_FALSE(taskMusicOn()) << "sound off around the ad";
            EXPECT_TRUE(adListeners());
            // The answer is dispatched by hand and handled within the call, so the checks below
            // need no frames to run. One answer must also remove the listener for the event that
            // did not come.
            root().adMob->dispatchEvent(rt::Event(AdMobAsV3::FAILED_LOAD));
            EXPECT_FALSE(g->waitingForAd());
            EXPECT_EQ(root().preloaderActive, rt::Value(0));
            EXPECT_FALSE(adListeners()) << "both listeners go";
            EXPECT_TRUE(taskMusicOn()) << "the music button shows on, so the music comes back";
        }
        if (!root().adMob->bannerVisibility()) publisher.push_back(moment);
    }
    // AdMob takes every third moment starting with the first; the publisher's turns here are four
    // apart, at 5 and 9.
    EXPECT_EQ(admob, (std::vector<int>{1, 4, 7, 10}));
    EXPECT_EQ(publisher, (std::vector<int>{5, 9}));
}

TEST_F(AdPacingTest, WithoutAdSupportTheCountersRunAndNoAdIsAsked) {
    enterTaskGame(false);
    choosePatient(0);
    auto g = game();
    oneAdMoment(g);
    EXPECT_EQ(Game::_admobCounter, 1);
    EXPECT_FALSE(g->waitingForAd());
    EXPECT_FALSE(game::GameMain::isBusy(root().preloaderActive));
}

TEST_F(AdPacingTest, AnAdThatFailsClosesTheWindowAndBringsBackTheOverviewAndTheMusic) {
    enterTaskGame(true, false);
    choosePatient(0);
    auto g = game();
    // The first two completions pass without an ad, which leaves the third to reach the ad moment.
    for (int k = 0; k < 2; ++k) {
        playLevel(k);
        EXPECT_FALSE(throughLevelWindow());
    }
    playLevel(2);
    ASSERT_TRUE(runUntil([&] { return driver().tappable("taskGame.game.winLoad.bt1"); }, 60));
    ASSERT_TRUE(driver().tap("taskGame.game.winLoad.bt1"));
    ASSERT_TRUE(runUntil([&] { return g->waitingForAd(); }, 30)) << "the third completion asks for an ad";
    EXPECT_EQ(root().preloaderActive, rt::Value(1));
    EXPECT_FALSE(taskMusicOn());
    ASSERT_TRUE(runUntil([&] { return !g->waitingForAd(); }, 200)) << "the wrapper gives up after 4 s";
    EXPECT_FALSE(g->winLoad()->visible()) << "the handler closes the window wherever it is";
    EXPECT_FALSE(g->winLoad()->counting()) << "and drops its count";
    EXPECT_TRUE(driver().isShown("taskGame.game.gui.winMenu")) << "the finished patient's win menu";
    EXPECT_EQ(root().preloaderActive, rt::Value(0));
    EXPECT_TRUE(taskMusicOn());
    EXPECT_EQ(savedOpenChar(), "1");
    // A window shown again later starts from its beginning, not from the cut-short count.
    g->winLoad()->showThisWin();
    EXPECT_EQ(g->winLoad()->timer(), 0);
    EXPECT_FALSE(g->winLoad()->counting());
}

TEST_F(AdPacingTest, ARequestWithoutAnswerEndsAfterABoundedWaitOrWhenTheGameIsLeft) {
    for (bool leave : {false, true}) {
        SCOPED_TRACE(leave ? "left" : "waited");
        freshInstall(leave ? "left" : "waited");
        // The counters are static and outlive a game. Without the reset, the second pass would
        // start at moment 2, which asks for no AdMob ad.
        Game::_admobCounter = Game::_chartboostCounter = 0;  // a new run
        enterTaskGame(true, false);
        choosePatient(0);
        auto g = game();
        oneAdMoment(g);
        ASSERT_TRUE(g->waitingForAd());
        // The wrapper's wait is replaced by one that outlasts the test: no answer comes.
        root().adMob->loadInterstitialAd(false, 100000);
        if (leave) {
            ASSERT_TRUE(driver().tap("taskGame.game.btnBack"));
            ASSERT_TRUE(runUntil([&] { return driver().tappable("taskGame.game.choseChar.btnReplay"); }, 60));
            ASSERT_TRUE(driver().tap("taskGame.game.choseChar.btnReplay"));
            EXPECT_EQ(root().currentFrame(), 2);
        } else {
            // The two runs bracket the limit: the request must still be open 200 ms before
            // AD_WAIT_MS and be over 200 ms after it.
            runMs(Game::AD_WAIT_MS - 200);
            EXPECT_TRUE(g->waitingForAd());
            EXPECT_EQ(root().preloaderActive, rt::Value(1));
            runMs(400);
            EXPECT_TRUE(log_.contains("no answer to the interstitial request"));
            EXPECT_TRUE(taskMusicOn());
        }
        EXPECT_FALSE(g->waitingForAd());
        EXPECT_EQ(root().preloaderActive, rt::Value(0));
        EXPECT_FALSE(adListeners());
        stop();
    }
}

}  // namespace
}  // namespace tasktest
