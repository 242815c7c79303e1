// The banner's strips at a stage half as tall in units as the screen is in pixels, at the top and at
// the bottom, and the banner calls on a wrapper whose view never loaded or was never made.
#include "ads/AdsFixture.h"

#include "runtime/device/Capabilities.h"

namespace adstest {
namespace {

TEST_F(AdsTest, StripsAtHalfScaleTopAndBottom) {
    beforeStart_ = [] {
        game::GameMain::adUnitIds() = shelltest::testAdUnits();
        auto p = rt::device::profile();
        p.screenResolutionY = 2 * 768;  // the stage is 768 units high: 0.5 units per pixel
        p.screenDPI = 160;
        rt::device::setProfile(p);
    };
    start();
    // Before the title step's intro destroys the banner view.
    ASSERT_TRUE(runUntil([&] { return root().adMob && ad().adView != nullptr; }, 60));
    for (bool top : {true, false}) {
        SCOPED_TRACE(top ? "top" : "bottom");
        auto earlier = ad().secondBanner();
        if (top)
            ad().showAdTop();
        else
            ad().showAdBottom();
        ASSERT_TRUE(runUntil([&] { return ad().secondBanner() != earlier && ad().secondBanner()->stage(); }, 60));
        EXPECT_EQ(ad().bannerPosition(), top ? "top" : "bottom");
        const double h = ad().adView->heightPixels();
        ASSERT_GT(h, 0);
        const rt::Rect strip = ad().subBanner()->contentBounds();
        const rt::Rect line = ad().secondBanner()->contentBounds();
        EXPECT_DOUBLE_EQ(strip.height, h * 0.5 + 8) << "the banner and 16 pixels of space";
        EXPECT_DOUBLE_EQ(line.height, 4);
        EXPECT_DOUBLE_EQ(strip.width, 1365);
        if (top) {
            EXPECT_DOUBLE_EQ(strip.y, 0);
            EXPECT_DOUBLE_EQ(line.y, strip.bottom());
        } else {
            EXPECT_DOUBLE_EQ(strip.bottom(), 768);
            EXPECT_DOUBLE_EQ(line.bottom(), strip.y);
        }
        auto& st = player().stage();
        EXPECT_EQ(st.getChildIndex(ad().secondBanner().get()), st.getChildIndex(ad().subBanner().get()) + 1);
        ad().setVisibility(false);
        EXPECT_FALSE(ad().subBanner()->stage());
        ad().toggleAdVisibility();
        EXPECT_TRUE(ad().subBanner()->stage() && ad().secondBanner()->stage());
    }
    int destroyed = 0;
    ad().addEventListener(AdMobAsV3::DESTROY_BANNER, [&](rt::Event&) { ++destroyed; });
    ad().destroyAd();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(ad().bannerPosition(), "");
    EXPECT_FALSE(ad().subBanner()->stage());
    // A destroyed view cannot show: the toggle is taken back.
    const bool before = ad().adIsVisible;
    ad().toggleAdVisibility();
    EXPECT_EQ(ad().adIsVisible, before);
    EXPECT_FALSE(ad().subBanner()->stage());
}

// No ids (the default build): no view is ever made, and every banner call is safe and logged.
TEST_F(AdsTest, BannerCallsWithoutAnyView) {
    beforeStart_ = nullptr;
    startToHome();
    EXPECT_FALSE(ad().adView);
    int destroyed = 0;
    ad().addEventListener(AdMobAsV3::DESTROY_BANNER, [&](rt::Event&) { ++destroyed; });
    ad().destroyAd();
    EXPECT_EQ(destroyed, 1);
    log_.clear();
    ad().showAdTop();
    EXPECT_TRUE(log_.contains("[WARNING] no banner Id set in constructor!"));
    ad().setVisibility(true);
    EXPECT_TRUE(log_.contains("cant change visibility - do you have an ad loaded?"));
    EXPECT_FALSE(ad().subBanner()->stage());
    ad().refreshAd();
    background();
    log_.clear();
    ad().showAdBottom();
    EXPECT_FALSE(log_.contains("no banner Id")) << "switched off: nothing at all";
}

}  // namespace
}  // namespace adstest
