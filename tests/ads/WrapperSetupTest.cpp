// Wrappers built after consent: they start the network at once. Test mode takes the network's sample
// units; a separately configured rewarded interstitial loads with its own id and reports with its
// own events while the rewarded unit is served as a rewarded video.
#include "ads/AdsFixture.h"

namespace adstest {
namespace {

using rt::services::AdFormat;

TEST_F(AdsTest, TestModeTakesTheSampleUnits) {
    startToHome();
    auto stage = std::static_pointer_cast<rt::Stage>(player().stage().self());
    auto w = std::make_shared<AdMobAsV3>(stage, "b", "i", "b", "i", 700, 500, false, /*testEnabled=*/true);
    EXPECT_EQ(w->interstitialUnitId(), "ca-app-pub-3940256099942544/1033173712");
    EXPECT_EQ(w->rewardedUnitId(), "ca-app-pub-3940256099942544/5224354917");
    EXPECT_TRUE(w->started()) << "consent was settled before it was built";
}

TEST_F(AdsTest, ASeparateRewardedInterstitialHasItsOwnEvents) {
    startToHome();
    AdMobAsV3::rewardOverwriteByInterstitial = false;
    auto stage = std::static_pointer_cast<rt::Stage>(player().stage().self());
    auto w = std::make_shared<AdMobAsV3>(stage, "", "", "", "", 700, 500, false, false, false, "", "video-unit", "",
                                         "rewarded-int-unit", "");
    std::vector<std::string> events;
    for (const char* t : {AdMobAsV3::REWARDED_RECEIVED, AdMobAsV3::REWARDED_INT_RECEIVED,
                          AdMobAsV3::REWARDED_INT_OPENED, AdMobAsV3::REWARDED_INT_CLOSED})
        w->addEventListener(t, [&events](rt::Event& e) { events.push_back(e.type()); });
    ASSERT_TRUE(runUntil([&] { return w->didRewardAdLoaded() && w->didRewardIntAdLoaded(); }, 60));
    ASSERT_TRUE(w->rewardedVideoAd && w->rewardedInterstitialAd);
    EXPECT_EQ(w->rewardedVideoAd->format(), AdFormat::Rewarded);
    EXPECT_EQ(w->rewardedInterstitialAd->adUnitId(), "rewarded-int-unit");
    EXPECT_TRUE(w->isRewardIntAdLoaded());
    EXPECT_EQ(events.size(), 2u);
    // Nothing offers to show it; shown by the network, it reports with its own events.
    ASSERT_TRUE(w->rewardedInterstitialAd->show());
    runFrames(1);
    EXPECT_FALSE(w->didRewardIntAdLoaded());
    net().closeShownAd();
    runFrames(1);
    EXPECT_EQ(events.back(), AdMobAsV3::REWARDED_INT_CLOSED);
    EXPECT_FALSE(w->didReceiveRewardInt()) << "closed before its reward";
    runMs(600);
    EXPECT_TRUE(w->didRewardIntAdLoaded()) << "the next one loads after the close";
}

}  // namespace
}  // namespace adstest
