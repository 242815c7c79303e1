// Start-up and the loading screen: the order of frame 1, the bar that counts only after consent,
// the once-a-second move to the home frame and what holds it back.
#include "shell/ShellFixture.h"

#include <cmath>

#include "runtime/display/TextField.h"
#include "runtime/services/AdvertisingId.h"

namespace shelltest {
namespace {

using game::privacy::BootUp;

struct LoadingTrace {
    int consentTick = 0;      // first tick after which BootUp reads isInit
    int fullTick = 0;         // tick on which the 150th frame was counted
    double fullTimeMs = 0;    // clock time of that tick
    int homeTick = 0;         // tick on which the root reached frame 2
    double homeTimeMs = 0;
    std::string firstText, fullText;
};

class LoadingTest : public ShellTest {
protected:
    // Runs frame by frame from the start and notes when each stage of the loading screen came.
    LoadingTrace trace(int maxFrames = 400) {
        LoadingTrace t;
        for (int i = 0; i < maxFrames && !t.homeTick; ++i) {
            double tickTime = now();
            runFrames(1);
            int tick = int(frames());
            if (!t.consentTick && BootUp::hasInstance() && BootUp::instance()->isInit()) t.consentTick = tick;
            auto bar = root().bar_content();
            auto txt = bar ? bar->child<rt::TextField>("Loader_txt") : nullptr;
            if (root().frameLoaded == 1 && t.firstText.empty() && txt) t.firstText = txt->text();
            if (!t.fullTick && root().frameLoaded >= 150) {
                t.fullTick = tick;
                t.fullTimeMs = tickTime;
                if (txt) t.fullText = txt->text();
            }
            if (root().currentFrame() == 2) {
                t.homeTick = tick;
                t.homeTimeMs = tickTime;
            }
        }
        return t;
    }
};

// The tick on which a start without a consent service settles consent: the kit starts on the
// second frame and applies its built-in values at once; the sequence then waits only for the
// advertising identifier, which the simulated phone answers after its delay.
int offlineConsentTick() {
    return 2 + int(std::ceil(rt::services::SimAdvertisingId::DEFAULT_DELAY_MS * 30 / 1000));
}

// The bar counts 150 frames at 30 fps from the first frame after consent, shows 0 % on the first
// counted frame and 100 % on the 150th; the next once-a-second check moves the root home, on a
// first launch and on a later one alike.
TEST_F(LoadingTest, FirstAndLaterLaunchReachTheHomeFrameAtTheSameFrame) {
    int homeTicks[2] = {0, 0};
    for (int launch = 0; launch < 2; ++launch) {
        SCOPED_TRACE(launch == 0 ? "first launch" : "later launch");
        if (launch == 0)
            start();
        else
            restart();
        LoadingTrace t = trace();
        EXPECT_EQ(t.consentTick, offlineConsentTick()) << "consent waits for the advertising identifier";
        EXPECT_EQ(t.firstText, "0%");
        EXPECT_EQ(t.fullText, "100%");
        EXPECT_EQ(t.fullTick, t.consentTick + 149);
        ASSERT_GT(t.homeTick, 0);
        // The first once-a-second check is 1000 ms after the bar was full; it finds everything ready.
        EXPECT_GE(t.homeTimeMs, t.fullTimeMs + 1000);
        EXPECT_LT(t.homeTimeMs - 1000.0 / 30, t.fullTimeMs + 1000);
        EXPECT_EQ(root().preloaderActive, rt::Value(false));
        EXPECT_EQ(stepClass(), "HomeGameStep");
        EXPECT_EQ(root().m_currentStep, 0);
        // "log2" holds the three decoration flags, true, in memory (the root never flushes it).
        auto log2 = rt::SharedObject::getLocal("log2");
        for (const char* f : {"game1_design5", "game1_design6", "game1_design7"}) EXPECT_EQ(log2->data()[f], true) << f;
        EXPECT_TRUE(root().game1_design5 && root().game1_design6 && root().game1_design7);
        homeTicks[launch] = t.homeTick;
    }
    EXPECT_EQ(homeTicks[0], homeTicks[1]);
}

TEST_F(LoadingTest, FrameOneBuildsTheSharedMembersInOrder) {
    start();
    runFrames(1);
    game::GameMain& r = root();
    EXPECT_EQ(game::GameMain::instance, &r);
    EXPECT_EQ(r.currentFrame(), 1);
    EXPECT_TRUE(BootUp::hasInstance());
    EXPECT_EQ(BootUp::instance()->parent(), &r);
    EXPECT_FALSE(BootUp::instance()->isInit());
    ASSERT_TRUE(r.LOC);
    EXPECT_NE(r.LOC, game::LocalizationGAMETITLE::instance()) << "the root's catalogue is its own object";
    ASSERT_TRUE(r.adMob);
    EXPECT_TRUE(game::ads::AdMobAsV3::rewardOverwriteByInterstitial);
    ASSERT_TRUE(r.rateBox) << "ads are supported on the simulated phone";
    ASSERT_TRUE(r.leaveui);
    EXPECT_EQ(r.preloaderActive, rt::Value(true));
    EXPECT_EQ(r.stage()->align(), "TL");
    EXPECT_EQ(r.stage()->scaleMode(), "exactFit");
    EXPECT_EQ(r.stage()->displayState(), "fullScreenInteractive");
    EXPECT_EQ(r.stage()->quality(), "low");
    EXPECT_EQ(r.m_clzList.size(), 7u);
    // The player first sees the please-wait frame with its text.
    auto bar = r.bar_content();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->currentFrame(), 2);
    auto wait2 = bar->child<rt::TextField>("wait2");
    ASSERT_TRUE(wait2);
    EXPECT_EQ(wait2->text(), "Please wait...");
    // Consent puts the bar back on its frame 1 with both texts.
    ASSERT_TRUE(runUntil([&] { return BootUp::instance()->isInit(); }, offlineConsentTick()));
    EXPECT_EQ(bar->currentFrame(), 1);
    EXPECT_EQ(bar->child<rt::TextField>("loading")->text(), "LOADING...");
    EXPECT_EQ(bar->child<rt::TextField>("wait")->text(), "Please wait...");
    EXPECT_TRUE(game::publisher::VobRelix::inited()) << "the first counted frame starts the publisher client";
}

TEST_F(LoadingTest, WithoutAdsThereIsNoRatingPromptAndTheStartIsTheSame) {
    beforeStart_ = [] { rt::services::SimAdNetwork::sim().setSupported(false); };
    start();
    LoadingTrace t = trace();
    EXPECT_GT(t.homeTick, 0);
    EXPECT_FALSE(root().rateBox);
    EXPECT_TRUE(log_.contains("[AdMob] AdMob is not supported on this platform."));
    // The sequencer never starts its rate timer.
    ASSERT_TRUE(tapStep("stepMC.btnPlay"));
    EXPECT_EQ(root().m_currentStep, 1);
    EXPECT_FALSE(root().myTimerRateUs);
}

// A bar whose percentage text and fill are missing from the art still counts to its end: the fault
// is written once to the debug log and the home frame comes on time.
TEST_F(LoadingTest, MissingBarPartsAreLoggedAndTheLoadingStillEnds) {
    start();
    runFrames(1);
    auto bar = root().bar_content();
    ASSERT_TRUE(bar);
    ASSERT_TRUE(runUntil([&] { return BootUp::instance()->isInit(); }, 30));  // the bar is on its frame 1
    for (const char* part : {"Loader_txt", "loadbar"})
        if (auto c = bar->getChildByName(part)) bar->removeChild(c.get());
    ASSERT_TRUE(runUntil([&] { return root().currentFrame() == 2; }, 400));
    EXPECT_TRUE(log_.contains("loading: the bar or its percentage is missing"));
}

// Losing focus during loading opens no resume panel (the busy flag is set), but the full bar waits
// until the app is back.
TEST_F(LoadingTest, FocusLostDuringLoadingHoldsTheHomeFrameUntilFocusReturns) {
    start();
    runFrames(100);
    driver().runScript(rt::Value::parse(R"([{"deactivate": true}])"));
    EXPECT_TRUE(leaveUi()->backgroundMode);
    EXPECT_FALSE(leaveUi()->resumeOn);
    EXPECT_FALSE(dialogOnStage());
    runFrames(300);
    EXPECT_EQ(root().currentFrame(), 1) << "the app is in the background";
    EXPECT_EQ(root().percentage, 1);
    driver().runScript(rt::Value::parse(R"([{"activate": true}])"));
    ASSERT_TRUE(runUntil([&] { return root().currentFrame() == 2; }, 31));
}

// The back key during loading shows the leave panel over frame 1; "no" removes it and the loading
// goes on; the dialog does not hold the move to the home frame.
TEST_F(LoadingTest, BackKeyDuringLoadingShowsTheLeavePanelWhichDoesNotHoldTheLoading) {
    start();
    runFrames(30);
    driver().key(rt::Keyboard::BACK);
    EXPECT_FALSE(player().exitRequested());
    EXPECT_TRUE(dialogOnStage());
    EXPECT_TRUE(driver().isShown("stage.leaveui.leave_ui"));
    ASSERT_TRUE(runUntil([&] { return root().currentFrame() == 2; }, 400)) << "the open leave panel holds nothing";
    EXPECT_TRUE(dialogOnStage()) << "it stays above the home frame";
    ASSERT_TRUE(driver().tap("stage.leaveui.leave_ui.leaveui_no"));
    EXPECT_FALSE(dialogOnStage());
}

TEST(BootUpGuard, MadeOnlyThroughInitAndReadOnlyAfterIt) {
    game::privacy::BootUp::resetForTests();
    EXPECT_THROW(
        {
            try {
                BootUp::instance();
            } catch (const std::logic_error& e) {
                EXPECT_STREQ(e.what(), "Call init method first");
                throw;
            }
        },
        std::logic_error);
    EXPECT_THROW(
        {
            try {
                BootUp direct;
            } catch (const std::logic_error& e) {
                EXPECT_STREQ(e.what(), "Instantiate with init() first");
                throw;
            }
        },
        std::logic_error);
    auto a = BootUp::init();
    EXPECT_EQ(BootUp::init(), a);
    EXPECT_EQ(BootUp::instance(), a);
    game::privacy::BootUp::resetForTests();
}

// Inside a CONSENT_ACQUIRE listener isInit still reads false; after the dispatch it reads true; the
// event comes once per run.
TEST_F(LoadingTest, ConsentIsAnnouncedOnceAndIsInitTurnsTrueAfterTheDispatch) {
    start();
    runFrames(1);
    std::vector<bool> seen;
    BootUp::instance()->addEventListener(BootUp::CONSENT_ACQUIRE,
                                         [&](rt::Event&) { seen.push_back(BootUp::instance()->isInit()); });
    runFrames(30);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0]);
    EXPECT_TRUE(BootUp::instance()->isInit());
}

}  // namespace
}  // namespace shelltest
