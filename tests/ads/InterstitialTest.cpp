// Interstitials on the simulated network: the strict 7000 ms rule, the loading overlay in the
// background, the covers' fades after a close, the wait cut by an activation, failed shows and the
// cap, and requests made in the background.
#include "ads/AdsFixture.h"

#include "runtime/display/TextField.h"

namespace adstest {
namespace {

using rt::services::AdFormat;

// Past the 7000 ms after the app's start, with both kinds loaded.
class InterstitialTest : public AdsTest {
protected:
    void ready() {
        startToHome();
        ASSERT_TRUE(untilLoaded());
        if (now() < 7100) runMs(7100 - now());
        record();
    }
};

TEST_F(InterstitialTest, ShowTestIsStrictAt7000ms) {
    ready();
    const int t = static_cast<int>(now());
    ad().timerLastActivate = t - 7000;
    ad().showInterstitialAd();
    EXPECT_EQ(outcomes(), std::vector<std::string>{AdMobAsV3::FAILED_LOAD});
    EXPECT_FALSE(net().shownFormat());
    events_.clear();
    ad().timerLastActivate = t - 7001;
    ad().showInterstitialAd();
    runFrames(1);
    EXPECT_EQ(net().shownFormat(), AdFormat::Interstitial);
    EXPECT_EQ(outcomes(), std::vector<std::string>{AdMobAsV3::SCREEN_PRESENTED});
    EXPECT_NE(root().preloaderActive, rt::Value(1)) << "without the overlay the caller sets the flag";
}

// In the background the bar stands still; back in front it fills the rest, and the show test then
// falls inside 7000 ms of that activation: refused, and the overlay fades 900 ms later.
TEST_F(InterstitialTest, OverlayStandsStillInTheBackgroundAndRefusesAfterTheActivation) {
    ready();
    root().preloaderActive = 1;  // as the caller does
    ad().showInterstitialAd(true);
    ASSERT_TRUE(onStage(AdMobAsV3::OVERLAY_NAME));
    runFrames(30);
    const double filled = ad().frameLoaded();
    EXPECT_NEAR(ad().percentage(), filled / 90, 1e-9);
    background();
    runFrames(60);
    EXPECT_EQ(ad().frameLoaded(), filled) << "no frames counted in the background";
    foreground();
    EXPECT_EQ(outcomes(), std::vector<std::string>{AdMobAsV3::ACTIVATE_ON});
    events_.clear();
    ASSERT_TRUE(runUntil([&] { return !outcomes().empty(); }, 90));
    EXPECT_EQ(outcomes(), (std::vector<std::string>{AdMobAsV3::FAILED_LOAD, AdMobAsV3::TIMER_ENDED}));
    EXPECT_FALSE(net().shownFormat()) << "a loaded ad, but inside 7000 ms of the activation";
    auto overlay = player().stage().getChildByName(AdMobAsV3::OVERLAY_NAME);
    ASSERT_TRUE(overlay);
    runMs(850);
    EXPECT_EQ(overlay->alpha(), 1) << "the overlay stays 900 ms";
    runMs(300);
    EXPECT_FALSE(overlay->parent());
    EXPECT_FALSE(ad().loadingMc);
}

// A shown ad: the black cover above the overlay, whose texts and bar hide behind it; after the close
// the overlay fades at 900 ms and goes at 1000 ms, then the cover fades at 1900 ms and goes at 2000.
TEST_F(InterstitialTest, CloseFadesTheOverlayThenTheCover) {
    ready();
    root().preloaderActive = 0;
    ad().showInterstitialAd(true);
    ASSERT_TRUE(runUntil([&] { return net().shownFormat().has_value(); }, 100));
    EXPECT_EQ(root().preloaderActive, rt::Value(1)) << "the overlay's show sets the busy flag";
    runFrames(1);
    auto& st = player().stage();
    auto overlay = st.getChildByName(AdMobAsV3::OVERLAY_NAME);
    auto cover = st.getChildByName("transitionRec");
    ASSERT_TRUE(overlay && cover);
    EXPECT_GT(st.getChildIndex(cover.get()), st.getChildIndex(overlay.get()));
    auto mc = std::static_pointer_cast<rt::MovieClip>(overlay);
    EXPECT_FALSE(mc->getChildByName("loading")->visible());
    EXPECT_FALSE(mc->getChildByName("progress_bar")->visible());
    EXPECT_FALSE(mc->getChildByName("wait")->visible());

    ASSERT_TRUE(net().closeShownAd());
    double overlayFades = -1, overlayGone = -1, coverFades = -1, coverGone = -1;
    runUntil(
        [&] {
            if (overlayFades < 0 && overlay->alpha() < 1) overlayFades = now();
            if (overlayGone < 0 && !overlay->parent()) overlayGone = now();
            if (coverFades < 0 && cover->alpha() < 1) coverFades = now();
            if (coverGone < 0 && !cover->parent()) coverGone = now();
            return coverGone >= 0;
        },
        120);
    const double closed = timeOf(AdMobAsV3::SCREEN_DISMISSED);
    ASSERT_GE(closed, 0);
    // Seen a frame late at most: a fade moves the alpha at the first frame after its start.
    const double frame = 1000.0 / 30;
    EXPECT_NEAR(overlayFades - closed, 900 + frame, 1.5 * frame);
    EXPECT_NEAR(overlayGone - closed, 1000 + frame, 1.5 * frame);
    EXPECT_NEAR(coverFades - closed, 1900 + frame, 1.5 * frame);
    EXPECT_NEAR(coverGone - closed, 2000 + frame, 1.5 * frame);
    EXPECT_EQ(AdMobAsV3::interstialShowedUp, 1);
    // The safety close comes 2000 ms after the overlay's fade and finds both gone.
    runMs(1200);
    EXPECT_TRUE(log_.contains("forcing close"));
    EXPECT_FALSE(onStage("transitionRec"));
}

TEST_F(InterstitialTest, AWaitCutByAnActivationEndsThere) {
    beforeStart_ = [] {
        game::GameMain::adUnitIds() = shelltest::testAdUnits();
        SimAdNetwork::sim().setFill(false);
    };
    startToHome();
    record();
    ad().loadInterstitialAd(false, 4);
    runMs(1500);
    background();
    runMs(6000);
    EXPECT_TRUE(outcomes().empty()) << "time in the background extends the wait";
    EXPECT_TRUE(log_.contains("timer is extended"));
    foreground();
    EXPECT_EQ(outcomes(),
              (std::vector<std::string>{AdMobAsV3::FAILED_LOAD, AdMobAsV3::TIMER_ENDED, AdMobAsV3::ACTIVATE_ON}));
    EXPECT_FALSE(ad().timer);
}

// A failed show leaves the run's allowance alone and loads the next ad; at the cap every load is
// refused at once and the overlay runs its three seconds before refusing.
TEST_F(InterstitialTest, FailedShowsDoNotCountAndTheCapRefuses) {
    ready();
    net().failNextShow(rt::services::AdError::AD_NOT_READY);
    const size_t loads = net().loads().size();
    ad().showInterstitialAd();
    runFrames(1);
    EXPECT_EQ(outcomes(), std::vector<std::string>{AdMobAsV3::FAILED_LOAD});
    EXPECT_EQ(AdMobAsV3::interstialShowedUp, 0);
    ASSERT_GT(net().loads().size(), loads) << "the emptied object loads again";
    EXPECT_EQ(net().loads().back().format, AdFormat::Interstitial);
    ASSERT_TRUE(runUntil([&] { return ad().interstitial->isLoaded(); }, 60));

    AdMobAsV3::interstialShowedUp = 7;
    events_.clear();
    ad().showInterstitialAd();
    runFrames(1);
    ASSERT_TRUE(net().shownFormat());
    EXPECT_EQ(AdMobAsV3::interstialShowedUp, 8);
    net().closeShownAd();
    runFrames(1);
    EXPECT_EQ(outcomes(), (std::vector<std::string>{AdMobAsV3::SCREEN_PRESENTED, AdMobAsV3::SCREEN_DISMISSED,
                                                    AdMobAsV3::FAILED_LOAD}))
        << "the preload after the close is refused after the dismissal";
    events_.clear();
    ad().loadInterstitialAd(false, 4);
    EXPECT_EQ(outcomes(), std::vector<std::string>{AdMobAsV3::FAILED_LOAD});
    events_.clear();
    ad().showInterstitialAd(true);
    runFrames(89);
    EXPECT_TRUE(outcomes().empty());
    runFrames(1);
    EXPECT_EQ(outcomes(), (std::vector<std::string>{AdMobAsV3::FAILED_LOAD, AdMobAsV3::TIMER_ENDED}));
}

// Requests given up in the background are answered at the next activation, once, before ACTIVATE_ON;
// a preload has nobody waiting and is not answered.
TEST_F(InterstitialTest, RequestsMadeInTheBackgroundAreAnsweredAtTheActivation) {
    ready();
    background();
    ad().showInterstitialAd(true);
    ad().loadInterstitialAd(false, 4);
    ad().showRewardAd();
    EXPECT_FALSE(onStage(AdMobAsV3::OVERLAY_NAME));
    EXPECT_TRUE(outcomes().empty());
    foreground();
    EXPECT_EQ(outcomes(), (std::vector<std::string>{AdMobAsV3::FAILED_LOAD, AdMobAsV3::ACTIVATE_ON}));
    events_.clear();
    background();
    ad().loadInterstitialAd(false, 0, true);
    foreground();
    EXPECT_EQ(outcomes(), std::vector<std::string>{AdMobAsV3::ACTIVATE_ON});
    // Exiting switches the wrapper off and leaves the background flag as it was.
    rt::device::NativeApplication::instance().dispatchEvent(rt::Event(rt::Event::EXITING));
    EXPECT_FALSE(ad().showAds);
    EXPECT_FALSE(ad().deactivateMode);
}

TEST_F(InterstitialTest, UnsupportedKindsRefuseAtOnce) {
    ready();
    net().setFormatSupported(AdFormat::Interstitial, false);
    ad().showInterstitialAd(true);
    EXPECT_FALSE(onStage(AdMobAsV3::OVERLAY_NAME));
    ad().loadInterstitialAd(false, 4);
    ad().loadInterstitialAd(false, 0, true);
    EXPECT_EQ(outcomes(), std::vector<std::string>(3, AdMobAsV3::FAILED_LOAD));
}

}  // namespace
}  // namespace adstest
