// The step sequencer: the index rules, refused indexes, the other messages, the interstitial
// pacing of MID_LOADING and the rate timer.
#include "shell/ShellFixture.h"

#include "game/ads/RateBoxExample.h"
#include "game/steps/BaseGameStep.h"
#include "game/steps/EndStep.h"
#include "game/steps/GameStep1.h"
#include "game/steps/GameStep3.h"
#include "game/steps/HomeGameStep.h"
#include "game/webgame/common/GameType.h"
#include "runtime/services/RatingService.h"

namespace shelltest {
namespace {

using game::webgame::GameType;

const char* const kSteps[] = {"HomeGameStep", "MainLevelSelect", "LevelSelect", "GameStep1",
                              "GameStep2",    "GameStep3",       "EndStep"};

class SequencerTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        startToHome();
    }
    // Puts the sequencer on an index the way a sender would.
    void goTo(int index) {
        send(GameType::NEXT_GAME, index, std::string("stay"));
        ASSERT_EQ(root().m_currentStep, index);
    }
    std::shared_ptr<rt::DisplayObject> current() {
        return std::dynamic_pointer_cast<rt::DisplayObject>(root().m_gameStep);
    }
    // Whether the sequencer has disposed the step, whichever kind of step it is.
    static bool isDisposed(const std::shared_ptr<rt::DisplayObject>& step) {
        if (auto b = std::dynamic_pointer_cast<game::steps::BaseGameStep>(step)) return b->disposed();
        if (auto h = std::dynamic_pointer_cast<game::steps::HomeGameStep>(step)) return h->disposed();
        if (auto t = std::dynamic_pointer_cast<game::steps::GameStep1>(step)) return t->disposed();
        if (auto d = std::dynamic_pointer_cast<game::steps::GameStep3>(step)) return d->disposed();
        if (auto e = std::dynamic_pointer_cast<game::steps::EndStep>(step)) return e->disposed();
        return false;
    }
    bool inMain(const std::shared_ptr<rt::DisplayObject>& step) {
        return step && root().m_mainContainer && step->parent() == root().m_mainContainer.get();
    }
    bool fadeShows() { return root().getChildByName("fadeCover") != nullptr; }
};

TEST_F(SequencerTest, TheHomeFrameShowsTheTitleStepInsideMain) {
    EXPECT_EQ(root().m_currentStep, 0);
    EXPECT_EQ(stepClass(), "HomeGameStep");
    ASSERT_TRUE(root().m_mainContainer);
    EXPECT_EQ(root().m_mainContainer, root().child<rt::DisplayObjectContainer>("main"));
    EXPECT_TRUE(inMain(current()));
    EXPECT_EQ(root().m_mainContainer->numChildren(), 1);
    EXPECT_FALSE(root().myTimerRateUs) << "no rate timer at the title step";
}

// One row per step change: where it starts, the message, where it goes (or the refusal).
TEST_F(SequencerTest, IndexRules) {
    struct Case {
        const char* what;
        int from;
        bool plain;  // a message without data type
        int data;
        const char* dataType;
        bool afterReplayPage;  // in_level_to_normol ran before the message
        int expected;          // -100: refused
        const char* error;
    };
    const Case cases[] = {
        {"plain moves one on", 0, true, 0, "", false, 1, ""},
        {"plain from patient select", 2, true, 0, "", false, 3, ""},
        {"add", 1, false, 2, "add", false, 3, ""},
        {"remove", 3, false, 2, "remove", false, 1, ""},
        {"stay", 6, false, 1, "stay", false, 1, ""},
        {"stay on the first index", 4, false, 0, "stay", false, 0, ""},
        {"after the replay page a plain message shows mode select", 0, true, 0, "", true, 1, ""},
        {"past the end", 6, true, 0, "", false, -100, "m_currentStep: length7"},
        {"add past the end", 5, false, 3, "add", false, -100, "m_currentStep: length8"},
        {"below zero", 0, false, 1, "remove", false, -100, "m_currentStep: length-1"},
        {"stay out of range", 2, false, 9, "stay", false, -100, "m_currentStep: length9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        goTo(c.from);
        if (c.afterReplayPage) root().in_level_to_normol();
        const int indexBefore = root().m_currentStep;
        auto before = current();
        log_.clear();
        if (c.plain)
            send(GameType::NEXT_GAME);
        else
            send(GameType::NEXT_GAME, c.data, std::string(c.dataType));
        if (c.expected == -100) {
            EXPECT_TRUE(log_.contains(c.error)) << c.error;
            EXPECT_EQ(root().m_currentStep, indexBefore);
            // The current step is neither disposed nor replaced, and still shows.
            EXPECT_EQ(current(), before);
            EXPECT_FALSE(isDisposed(before));
            EXPECT_TRUE(inMain(before));
        } else {
            EXPECT_EQ(root().m_currentStep, c.expected);
            EXPECT_EQ(stepClass(), kSteps[c.expected]);
            EXPECT_TRUE(isDisposed(before));
            EXPECT_FALSE(inMain(before));
            EXPECT_TRUE(inMain(current()));
            EXPECT_EQ(root().m_mainContainer->numChildren(), 1);
            EXPECT_TRUE(fadeShows());
            EXPECT_FALSE(root().check_nrom);
        }
    }
}

TEST_F(SequencerTest, OtherMessages) {
    goTo(2);
    runMs(1600);
    // NEXT_GAME_SHOW: one on, no fading cover.
    send(GameType::NEXT_GAME_SHOW);
    EXPECT_EQ(root().m_currentStep, 3);
    EXPECT_EQ(stepClass(), "GameStep1");
    EXPECT_FALSE(fadeShows());
    // SKIP to the current index changes nothing; to another shows it with the cover.
    auto step = current();
    send(GameType::SKIP, 3);
    EXPECT_EQ(current(), step);
    send(GameType::SKIP, 5);
    EXPECT_EQ(root().m_currentStep, 5);
    EXPECT_TRUE(fadeShows());
    log_.clear();
    send(GameType::SKIP, 12);
    EXPECT_EQ(root().m_currentStep, 5) << "a refused target leaves the index";
    EXPECT_TRUE(log_.contains("m_currentStep: length12"));
    // NEXT_LEVEL: the step is disposed, the index stays, the root goes to frame 11.
    step = current();
    send(GameType::NEXT_LEVEL);
    EXPECT_TRUE(isDisposed(step));
    EXPECT_FALSE(root().m_gameStep);
    EXPECT_EQ(root().m_currentStep, 5);
    EXPECT_EQ(root().currentFrame(), 11);
    // "main" is not on frames 11 to 15, and the same object comes back on frame 2.
    auto main = root().m_mainContainer;
    EXPECT_FALSE(root().getChildByName("main"));
    root().gotoAndStop(2);
    EXPECT_EQ(root().child<rt::DisplayObjectContainer>("main"), main);
}

// The first MID_LOADING shows no interstitial; the second sets the busy flag, silences the music and
// asks for the interstitial behind the loading overlay; both send NEXT_GAME at once. The ad's close
// ends the pattern.
TEST_F(SequencerTest, EveryEvenMidLoadingAsksForAnInterstitial) {
    // This run has ad units the simulated network fills.
    stop();
    beforeStart_ = [] { game::GameMain::adUnitIds() = testAdUnits(); };
    startToHome();
    auto& ads = rt::services::SimAdNetwork::sim();
    goTo(3);
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE("MID_LOADING " + std::to_string(n));
        if (root().m_currentStep >= 5) goTo(3);
        const int index = root().m_currentStep;
        send(GameType::MID_LOADING, {}, std::nullopt, std::string(GameType::NEXT_GAME));
        EXPECT_EQ(root().admobCounter, n);
        EXPECT_EQ(root().m_currentStep, index + 1) << "the next step is built at once";
        auto overlay = player().stage().getChildByName(game::ads::AdMobAsV3::OVERLAY_NAME);
        if (n % 2 == 1) {
            EXPECT_FALSE(game::GameMain::isBusy(root().preloaderActive));
            EXPECT_FALSE(stepMusicMuted());
            EXPECT_FALSE(overlay);
            continue;
        }
        EXPECT_EQ(root().preloaderActive, rt::Value(1));
        EXPECT_TRUE(stepMusicMuted());
        ASSERT_TRUE(overlay);
        // The overlay counts three seconds, then the interstitial shows; the flag holds meanwhile.
        ASSERT_TRUE(runUntil([&] { return ads.shownFormat().has_value(); }, 120));
        EXPECT_EQ(root().preloaderActive, rt::Value(1));
        EXPECT_TRUE(stepMusicMuted());
        ASSERT_TRUE(ads.closeShownAd());
        runFrames(2);
        EXPECT_EQ(root().preloaderActive, rt::Value(0));
        EXPECT_FALSE(stepMusicMuted());
        EXPECT_FALSE(root().adMob->hasEventListener(game::ads::AdMobAsV3::SCREEN_DISMISSED));
        // The overlay fades 900 ms after the close, the black cover 900 ms after that.
        EXPECT_TRUE(player().stage().getChildByName(game::ads::AdMobAsV3::OVERLAY_NAME));
        runMs(2100);
        EXPECT_FALSE(player().stage().getChildByName(game::ads::AdMobAsV3::OVERLAY_NAME));
        EXPECT_FALSE(player().stage().getChildByName("transitionRec"));
    }
    EXPECT_EQ(root().adMob->interstitialsShown(), 2);
}

// No fill: the overlay runs out and FAILED_LOAD ends the pattern as a close does.
TEST_F(SequencerTest, AnInterstitialThatCannotShowEndsThePatternThroughFailedLoad) {
    rt::services::SimAdNetwork::sim().setFill(false);
    goTo(3);
    send(GameType::MID_LOADING, {}, std::nullopt, std::string(GameType::NEXT_GAME));
    send(GameType::MID_LOADING, {}, std::nullopt, std::string(GameType::NEXT_GAME));
    EXPECT_EQ(root().preloaderActive, rt::Value(1));
    EXPECT_TRUE(stepMusicMuted());
    ASSERT_TRUE(runUntil([&] { return root().preloaderActive == rt::Value(0); }, 120));
    EXPECT_FALSE(stepMusicMuted());
    EXPECT_EQ(root().m_currentStep, 5);
    runMs(1200);
    EXPECT_FALSE(player().stage().getChildByName(game::ads::AdMobAsV3::OVERLAY_NAME)) << "the overlay fades out";
}

TEST_F(SequencerTest, WithoutAdsMidLoadingStillCountsAndMovesOn) {
    stop();
    beforeStart_ = [] { rt::services::SimAdNetwork::sim().setSupported(false); };
    startToHome();
    goTo(3);
    for (int n = 1; n <= 2; ++n) send(GameType::MID_LOADING, {}, std::nullopt, std::string(GameType::NEXT_GAME));
    EXPECT_EQ(root().admobCounter, 2);
    EXPECT_EQ(root().m_currentStep, 5);
    EXPECT_FALSE(game::GameMain::isBusy(root().preloaderActive));
    EXPECT_FALSE(stepMusicMuted());
}

// The rate timer: started on entering index 1, kept at 2 to 4, stopped at 0, 5 and 6; one at a time.
TEST_F(SequencerTest, RateTimerRules) {
    struct Step {
        const char* what;
        int to;
        bool running;
        bool newTimer;  // a timer other than the one before
    };
    const Step walk[] = {
        {"mode select starts one", 1, true, true},     {"patient select keeps it", 2, true, false},
        {"treatment keeps it", 3, true, false},        {"germ search keeps it", 4, true, false},
        {"decoration stops it", 5, false, false},      {"mode select again starts a new one", 1, true, true},
        {"mode select once more replaces it", 1, true, true}, {"the title stops it", 0, false, false},
        {"mode select", 1, true, true},                {"the end stops it", 6, false, false},
    };
    std::shared_ptr<rt::Timer> last;
    std::vector<std::shared_ptr<rt::Timer>> all;
    for (const Step& s : walk) {
        SCOPED_TRACE(s.what);
        goTo(s.to);
        auto t = root().myTimerRateUs;
        ASSERT_TRUE(t);
        EXPECT_EQ(t->running(), s.running);
        EXPECT_EQ(t != last, s.newTimer);
        if (s.newTimer) {
            EXPECT_EQ(t->delay(), 240000);
            EXPECT_EQ(t->repeatCount(), 1);
            all.push_back(t);
        }
        last = t;
        int runningTimers = 0;
        for (auto& x : all) runningTimers += x->running();
        EXPECT_LE(runningTimers, 1) << "rate timers never pile up";
    }
}

// Two entries to mode select less than the period apart: the prompt comes once, a period after
// the last entry; with the busy flag set it does not come.
TEST_F(SequencerTest, RateTimerOffersThePromptOnceWhenNothingIsBusy) {
    auto& rating = rt::services::SimRatingService::sim();
    root().delay = 2000;
    goTo(1);
    runMs(1000);
    goTo(2);
    goTo(1);
    runMs(1500);
    EXPECT_EQ(rating.reviewRequests(), 0) << "the first entry's timer was replaced";
    runMs(700);
    EXPECT_EQ(rating.reviewRequests(), 1);
    EXPECT_EQ(root().preloaderActive, rt::Value(1)) << "the review sheet is busy for 10 s";
    runMs(5000);
    EXPECT_EQ(rating.reviewRequests(), 1) << "offered once";

    // The store's review limit is reached now (Google Play allows one request): entering mode
    // select again starts no timer.
    EXPECT_TRUE(root().rateBox->isRatingControllerLimitReached());
    goTo(0);
    goTo(1);
    EXPECT_FALSE(root().myTimerRateUs->running());
}

TEST_F(SequencerTest, RateTimerEndingWhileBusyOffersNothing) {
    auto& rating = rt::services::SimRatingService::sim();
    root().delay = 1000;
    goTo(1);
    root().preloaderActive = 1;
    runMs(1500);
    EXPECT_EQ(rating.reviewRequests(), 0);
    EXPECT_EQ(rating.dialogsShown(), 0);
    EXPECT_FALSE(root().myTimerRateUs->running());
}

}  // namespace
}  // namespace shelltest
