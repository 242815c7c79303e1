// Rewarded ads on the simulated network: the strict 2000 ms rule, the reward and the close in either
// order as a caller's handler sees them, a failed show followed by a rewarded ad, and the offline
// refusal with its no-connection dialog.
#include "ads/AdsFixture.h"

#include "runtime/services/Reachability.h"

namespace adstest {
namespace {

using rt::services::AdFormat;

class RewardedTest : public AdsTest {
protected:
    void ready() {
        startToHome();
        ASSERT_TRUE(untilLoaded());
        record();
    }
    // The screens' pattern: one handler for both ending events, reading the reward flag.
    void request() {
        auto handler = std::make_shared<std::function<void(rt::Event&)>>();
        auto ids = std::make_shared<std::vector<rt::ListenerId>>();
        *handler = [this, ids](rt::Event& e) {
            for (rt::ListenerId id : *ids) ad().removeEventListener(id);
            ended_.push_back(e.type());
            unlocked_.push_back(ad().didReceiveReward());
            dialogDuringHandler_ = onStage("nnetworkDialog");
        };
        ids->push_back(ad().addEventListener(AdMobAsV3::FAILED_LOAD, [handler](rt::Event& e) { (*handler)(e); }));
        ids->push_back(ad().addEventListener(AdMobAsV3::REWARDED_CLOSED, [handler](rt::Event& e) { (*handler)(e); }));
        ad().showRewardAd();
    }
    std::vector<std::string> ended_;
    std::vector<bool> unlocked_;
    bool dialogDuringHandler_ = false;
};

TEST_F(RewardedTest, ShowTestIsStrictAt2000ms) {
    ready();
    const int t = static_cast<int>(now());
    ad().timerLastActivate = t - 2000;
    request();
    EXPECT_EQ(ended_, std::vector<std::string>{AdMobAsV3::FAILED_LOAD});
    ad().timerLastActivate = t - 2001;
    request();
    runFrames(1);
    EXPECT_EQ(net().shownFormat(), AdFormat::RewardedInterstitial);
}

// The reward before the close, the close before any reward, and a reward that comes after the close
// notice: within 1 s it still counts, later it does not.
TEST_F(RewardedTest, RewardAndCloseInEitherOrder) {
    ready();
    struct Case {
        const char* what;
        std::optional<double> rewardAfterClose;
        double closeAfterMs;
        bool unlocked;
        double closedAfterMs;  // from the close notice to REWARDED_CLOSED
    } cases[] = {
        {"reward while it shows", std::nullopt, 5200, true, 0},
        {"closed before the reward", std::nullopt, 3100, false, 1000},
        {"reward 300 ms after the close", 300, 3100, true, 300},
        {"reward 1500 ms after the close", 1500, 3100, false, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(untilLoaded());
        net().setRewardAfterClose(c.rewardAfterClose);
        ended_.clear();
        unlocked_.clear();
        request();
        runFrames(1);
        ASSERT_TRUE(net().shownFormat());
        runMs(c.closeAfterMs);
        ASSERT_TRUE(net().closeShownAd());
        const double closeCalled = now();
        ASSERT_TRUE(runUntil([&] { return !ended_.empty(); }, 60));
        EXPECT_EQ(ended_, std::vector<std::string>{AdMobAsV3::REWARDED_CLOSED});
        EXPECT_EQ(unlocked_, std::vector<bool>{c.unlocked});
        EXPECT_NEAR(now() - closeCalled, c.closedAfterMs, 70);
        // The next one loads after the close.
        EXPECT_EQ(net().loads().back().format, AdFormat::RewardedInterstitial);
        runMs(1000);  // a late reward lands on nobody
    }
    // After an ad that rewarded, a refused request reads no reward.
    ASSERT_TRUE(untilLoaded());
    net().setRewardAfterClose(std::nullopt);
    ended_.clear();
    request();
    runFrames(1);
    runMs(5200);
    ASSERT_TRUE(net().closeShownAd());
    ASSERT_TRUE(runUntil([&] { return ended_.size() == 1; }, 10));
    ended_.clear();
    unlocked_.clear();
    request();
    EXPECT_EQ(ended_, std::vector<std::string>{AdMobAsV3::FAILED_LOAD});
    EXPECT_EQ(unlocked_, std::vector<bool>{false});
}

// A failed show empties the object; the wrapper loads again, so the next request shows an ad.
TEST_F(RewardedTest, AFailedShowIsFollowedByARewardedAd) {
    ready();
    net().failNextShow(rt::services::AdError::AD_NOT_READY);
    request();
    runFrames(1);
    EXPECT_EQ(ended_, std::vector<std::string>{AdMobAsV3::FAILED_LOAD});
    EXPECT_FALSE(ad().didRewardAdLoaded());
    ASSERT_TRUE(runUntil([&] { return ad().didRewardAdLoaded(); }, 60));
    request();
    runFrames(1);
    EXPECT_EQ(net().shownFormat(), AdFormat::RewardedInterstitial);
}

// Offline with nothing loaded: FAILED_LOAD reaches the caller first, then the dialog opens; online
// the refusal comes alone.
TEST_F(RewardedTest, OfflineRefusalOpensTheNoConnectionDialogAfterTheCallerHeard) {
    beforeStart_ = [] {
        game::GameMain::adUnitIds() = shelltest::testAdUnits();
        SimAdNetwork::sim().setFill(false);
    };
    startToHome();
    record();
    request();
    EXPECT_EQ(ended_, std::vector<std::string>{AdMobAsV3::FAILED_LOAD});
    EXPECT_FALSE(onStage("nnetworkDialog"));
    rt::services::SimReachability::sim().setReachable(false);
    runFrames(1);
    request();
    EXPECT_EQ(ended_, (std::vector<std::string>{AdMobAsV3::FAILED_LOAD, AdMobAsV3::FAILED_LOAD}));
    EXPECT_FALSE(dialogDuringHandler_);
    EXPECT_TRUE(onStage("nnetworkDialog"));
}

// The network watcher's call on a reconnection loads only while nothing is loaded.
TEST_F(RewardedTest, TheNextLoadStartsOnlyWhileNothingIsLoaded) {
    ready();
    const size_t loads = net().loads().size();
    ad().rewardVideoLoadNewOne();
    EXPECT_EQ(net().loads().size(), loads);
    request();
    runFrames(1);
    ASSERT_TRUE(net().shownFormat());
    EXPECT_FALSE(ad().didRewardAdLoaded()) << "shown: no longer loaded";
    ad().rewardVideoLoadNewOne();
    ad().rewardVideoLoadNewOne();
    EXPECT_EQ(net().loads().size(), loads + 2) << "each call starts a load while none has arrived";
}

}  // namespace
}  // namespace adstest
