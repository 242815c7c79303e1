// The simulated ad network: start-up, loads with fill, no fill and delay, showing with its notices
// in order, the reward of rewarded kinds, the recorded request configuration and the banner.
#include <gtest/gtest.h>

#include "device/PlatformFixture.h"
#include "runtime/device/Capabilities.h"
#include "runtime/device/NativeApplication.h"
#include "runtime/display/InputEvents.h"
#include "runtime/services/AdNetwork.h"
#include "runtime/services/Reachability.h"
#include "runtime/services/SystemLayer.h"

using namespace rt;
using namespace rt::services;

namespace {

// Drives the simulated ad network through the public AdNetwork interface, with time moved on by
// hand so that each delay can be checked just before and just after it ends. A test starts the
// SDK, creates an ad that reports into the shared events_ list, loads it, waits out the delay and
// shows it. Results reach the test by two routes: the return value tells whether a call was
// accepted, and later events tell how it ended. Comparing the whole of events_ therefore checks
// both the order of notices and the absence of extra ones.
class AdNetworkTest : public rt::test::PlatformTest {
protected:
    SimAdNetwork& ads() { return SimAdNetwork::sim(); }

    // Recording starts before initialise() so that the initialised notice is caught and becomes
    // the first entry of events_. A failed ASSERT leaves only this helper, not the test that
    // called it.
    void startSdk() {
        record(AdNetwork::instance(), {AdNetworkEvent::INITIALISED});
        AdNetwork::instance().initialise();
        ASSERT_TRUE(driver().runUntil([&] { return AdNetwork::instance().isInitialised(); }, 30));
    }

    // Gives back null when the network refuses the format, so listeners are attached only to a
    // real ad. The unit id is built from the format's text, for example "unit-interstitial", which
    // the load record is later compared with.
    std::shared_ptr<FullScreenAd> make(AdFormat format) {
        auto ad = AdNetwork::instance().createFullScreenAd(format, "unit-" + toString(format));
        if (ad)
            record(*ad, {AdEvent::LOADED, AdEvent::FAILED_TO_LOAD, AdEvent::SHOWN, AdEvent::FAILED_TO_SHOW,
                         AdEvent::DISMISSED, AdEvent::REWARD});
        return ad;
    }
};

TEST_F(AdNetworkTest, InterstitialLoadsShowsAndClosesAfterThreeSeconds) {
    startSdk();
    auto ad = make(AdFormat::Interstitial);
    ASSERT_TRUE(ad);
    ASSERT_TRUE(ad->load(AdRequest{}));
    // Stops 100 ms short of the delay; the next 200 ms then end 100 ms past it, so the answer must
    // fall in between.
    runMs(SimAdNetwork::DEFAULT_LOAD_DELAY_MS - 100);
    EXPECT_FALSE(ad->isLoaded()) << "answers come after the load delay, never inside the call";
    runMs(200);
    ASSERT_TRUE(ad->isLoaded());

    ASSERT_TRUE(ad->show());
    // Showing uses up the loaded ad. This is why the second show below is refused, and why another
    // show needs a new load.
    EXPECT_FALSE(ad->isLoaded());
    EXPECT_EQ(SystemLayer::instance().currentKind(), "interstitial");
    EXPECT_EQ(ads().shownFormat(), AdFormat::Interstitial);
    std::string error;
    EXPECT_FALSE(ad->show(&error)) << "nothing is loaded any more";
    driver().runFrames(1);

    // The card takes the pointer and only closes from its button, once 3 s have passed.
    EXPECT_TRUE(systemLayerTakesPointer({host::PointerInput::Kind::Down, 10, 700}));
    EXPECT_TRUE(systemLayerTakesKey({Keyboard::BACK, true}));
    // Both ways to the button, the direct press and the driver's script, are tried too early, and
    // both must report failure without closing the card.
    EXPECT_FALSE(SystemLayer::instance().press("close"));
    EXPECT_FALSE(run(R"([{"dialog": "close"}])"));
    runMs(SimAdNetwork::CLOSE_AFTER_MS);
    ASSERT_TRUE(run(R"([{"dialog": "close"}])"));
    EXPECT_FALSE(SystemLayer::instance().isShowing());
    // Waits out the reward time as well, so that the exact list below also proves that an
    // interstitial gives no reward, even late.
    runMs(SimAdNetwork::REWARD_AFTER_MS);
    EXPECT_EQ(events_, (std::vector<std::string>{"initialised", "loaded", "shown", "dismissed"}));
    // With the card gone, the same pointer position as before is no longer taken.
    EXPECT_FALSE(systemLayerTakesPointer({host::PointerInput::Kind::Down, 10, 700}));
}

TEST_F(AdNetworkTest, CloseButtonByPointer) {
    startSdk();
    auto ad = make(AdFormat::Interstitial);
    ad->load(AdRequest{});
    runMs(600);
    ASSERT_TRUE(ad->show());
    runMs(SimAdNetwork::CLOSE_AFTER_MS + 100);
    // The button is laid out for a 1365 by 768 screen, and the pointer calls below use coordinates
    // of that same space. The size check must stop the test here, because rects[0] is read next.
    auto rects = SystemLayer::instance().buttonRects(1365, 768);
    ASSERT_EQ(rects.size(), 1u);
    const Rect& r = rects[0].second;
    double x = r.x + r.width / 2, y = r.y + r.height / 2;
    // Down elsewhere, up on the button: not a press.
    SystemLayer::instance().handlePointer(host::PointerInput::Kind::Down, 5, 5);
    // The release lands on the button but the press began at (5, 5), so the card stays. A press
    // needs both halves on the button, as the next pair shows.
    SystemLayer::instance().handlePointer(host::PointerInput::Kind::Up, x, y);
    EXPECT_TRUE(SystemLayer::instance().isShowing());
    SystemLayer::instance().handlePointer(host::PointerInput::Kind::Down, x, y);
    SystemLayer::instance().handlePointer(host::PointerInput::Kind::Up, x, y);
    EXPECT_FALSE(SystemLayer::instance().isShowing());
    driver().runFrames(1);
    EXPECT_EQ(events_.back(), "dismissed");
}

TEST_F(AdNetworkTest, NoFillOfflineAndLoadsThatCannotStart) {
    // An ad may be created before the SDK has started; it is load() that refuses, returning false
    // with a reason instead of sending an event.
    auto early = AdNetwork::instance().createFullScreenAd(AdFormat::Interstitial, "unit");
    std::string error;
    EXPECT_FALSE(early->load(AdRequest{}, &error)) << "the SDK has not started";
    EXPECT_EQ(error, "the SDK has not been initialised");
    startSdk();
    auto ad = make(AdFormat::Interstitial);
    ads().setFill(false);
    // Having no fill does not stop a load from starting. The call returns true and the failure
    // follows as an event.
    ASSERT_TRUE(ad->load(AdRequest{}));
    int code = -1;
    // Adding the listener after load() is early enough, since the answer comes only once time
    // moves on. It stays attached, so the same code variable also receives the result of the
    // second load.
    ad->addEventListener(AdEvent::FAILED_TO_LOAD, [&](Event& e) { code = static_cast<AdEvent&>(e).errorCode; });
    runMs(600);
    EXPECT_EQ(code, AdError::NO_FILL);
    EXPECT_FALSE(ad->isLoaded());

    ads().setFill(true);
    // Fill is back on, so only the lost connection can explain this failure. It also shows that an
    // ad whose load failed can be loaded again.
    SimReachability::sim().setReachable(false);
    ASSERT_TRUE(ad->load(AdRequest{}));
    runMs(600);
    EXPECT_EQ(code, AdError::NETWORK_ERROR);

    auto noId = AdNetwork::instance().createFullScreenAd(AdFormat::Rewarded, "");
    EXPECT_FALSE(noId->load(AdRequest{}, &error));
    EXPECT_EQ(error, "no ad unit id");
    // Banners have their own creation call, so the full-screen one answers null for that format.
    // An unsupported format gets the same null two lines below.
    EXPECT_FALSE(AdNetwork::instance().createFullScreenAd(AdFormat::Banner, "x"));
    ads().setFormatSupported(AdFormat::RewardedInterstitial, false);
    EXPECT_FALSE(AdNetwork::instance().createFullScreenAd(AdFormat::RewardedInterstitial, "x"));
    // The line names an interstitial, so it belongs to the load tried before the SDK had started,
    // not to the rewarded ad without an id.
    EXPECT_TRUE(log_.contains("[SimAds] interstitial load cannot start"));
}

TEST_F(AdNetworkTest, RewardComesFiveSecondsAfterShowingOnlyForRewardedKinds) {
    startSdk();
    for (AdFormat format : {AdFormat::Rewarded, AdFormat::RewardedInterstitial}) {
        SCOPED_TRACE(toString(format));
        // Drops what came before, "initialised" on the first pass and the previous format's
        // notices on the second, so that both passes can compare against the same list.
        events_.clear();
        auto ad = make(format);
        ad->load(AdRequest{});
        runMs(600);
        int amount = 0;
        ad->addEventListener(AdEvent::REWARD, [&](Event& e) { amount = static_cast<AdEvent&>(e).rewardAmount; });
        ASSERT_TRUE(ad->show());
        // Stops 200 ms before the reward is due, and the 400 ms after it end 200 ms past. The
        // amount must go from 0 to REWARD_AMOUNT in that window while the ad is still open.
        runMs(SimAdNetwork::REWARD_AFTER_MS - 200);
        EXPECT_EQ(amount, 0);
        runMs(400);
        EXPECT_EQ(amount, SimAdNetwork::REWARD_AMOUNT);
        ASSERT_TRUE(ads().closeShownAd());
        driver().runFrames(1);
        EXPECT_EQ(events_, (std::vector<std::string>{"loaded", "shown", "reward", "dismissed"}));
    }

    // Closed before the five seconds: no reward, ever.
    events_.clear();
    auto ad = make(AdFormat::Rewarded);
    ad->load(AdRequest{});
    runMs(600);
    ad->show();
    // With closing allowed at 3 s and the reward due at 5 s, the ad is closed at about 3.5 s. The
    // further 5000 ms reach about 8.5 s, well past the moment a reward still pending would have
    // come.
    runMs(SimAdNetwork::CLOSE_AFTER_MS + 500);
    ASSERT_TRUE(run(R"([{"dialog": "close"}])"));
    runMs(5000);
    EXPECT_EQ(events_, (std::vector<std::string>{"loaded", "shown", "dismissed"}));
}

TEST_F(AdNetworkTest, EachLoadRecordsTheRequestConfigurationInForce) {
    startSdk();
    auto ad = make(AdFormat::Interstitial);
    RequestConfiguration config;
    config.maxAdContentRating = contentRatingFromText("pg");
    config.tagForUnderAgeOfConsent = Tag::True;
    config.testDeviceIds = {"TEST-DEVICE-1"};
    // The configuration belongs to the network and not to the ad, so changing it between two loads
    // of one ad must show in the second record only.
    AdNetwork::instance().setRequestConfiguration(config);
    AdRequest npa;
    npa.nonPersonalisedAds = true;
    ad->load(npa);
    config.tagForChildDirectedTreatment = Tag::True;
    config.maxAdContentRating = contentRatingFromText("X");
    AdNetwork::instance().setRequestConfiguration(config);
    // No time passes between the two loads, so what is recorded must be taken at the call and not
    // when the answer arrives.
    ad->load(AdRequest{});

    const auto& loads = ads().loads();
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0].format, AdFormat::Interstitial);
    EXPECT_EQ(loads[0].adUnitId, "unit-interstitial");
    // The first record keeps the values of its own moment although the configuration was replaced
    // afterwards. Lower-case "pg" was understood as PG.
    EXPECT_EQ(loads[0].configuration.maxAdContentRating, MaxAdContentRating::PG);
    EXPECT_EQ(loads[0].configuration.tagForUnderAgeOfConsent, Tag::True);
    EXPECT_EQ(loads[0].configuration.tagForChildDirectedTreatment, Tag::Unspecified);
    EXPECT_EQ(loads[0].configuration.testDeviceIds, std::vector<std::string>{"TEST-DEVICE-1"});
    EXPECT_TRUE(loads[0].request.nonPersonalisedAds);
    EXPECT_EQ(loads[1].configuration.tagForChildDirectedTreatment, Tag::True);
    // "X" is not a known rating and becomes Unspecified, replacing the earlier PG instead of
    // leaving it in place.
    EXPECT_EQ(loads[1].configuration.maxAdContentRating, MaxAdContentRating::Unspecified);
    EXPECT_FALSE(loads[1].request.nonPersonalisedAds);
    EXPECT_EQ(loads[1].configuration.toValue()["tagForChildDirectedTreatment"], "true");
}

TEST_F(AdNetworkTest, DriverControlsFillAndDelay) {
    startSdk();
    // One script carries both controls, and both are set before the load they are meant to affect.
    // With a delay of 2000 ms, nothing has arrived at 1900 ms and the failure is there at 2100 ms.
    ASSERT_TRUE(run(R"([{"ads": {"delay": 2000}}, {"ads": "nofill"}])"));
    auto ad = make(AdFormat::Interstitial);
    ad->load(AdRequest{});
    runMs(1900);
    EXPECT_EQ(events_, std::vector<std::string>{"initialised"});
    runMs(200);
    EXPECT_EQ(events_, (std::vector<std::string>{"initialised", "failedToLoad"}));
    ASSERT_TRUE(run(R"([{"ads": "fill"}])"));
    EXPECT_TRUE(ads().fill());

    EXPECT_FALSE(run(R"([{"ads": "plenty"}])"));
    EXPECT_TRUE(log_.contains("[Services] unknown ads control 'plenty'"));
    // "close" is a known control but fails here because no ad is showing. The next script fails
    // because fill is given as text.
    EXPECT_FALSE(run(R"([{"ads": "close"}])"));
    EXPECT_FALSE(run(R"([{"ads": {"fill": "yes"}}])"));
}

TEST_F(AdNetworkTest, ShowFailures) {
    startSdk();
    auto ad = make(AdFormat::Interstitial);
    ad->load(AdRequest{});
    runMs(600);
    ads().failNextShow(AdError::AD_NOT_READY);
    // A forced failure still lets show() return true; the refusal arrives as an event, and no card
    // is left on the screen.
    ASSERT_TRUE(ad->show());
    driver().runFrames(1);
    EXPECT_EQ(events_.back(), "failedToShow");
    EXPECT_FALSE(SystemLayer::instance().isShowing());

    // In the background an ad cannot be shown.
    ad->load(AdRequest{});
    runMs(600);
    // The app is deactivated only after the load has finished, so the failure comes from showing
    // in the background and not from a missing ad.
    ASSERT_TRUE(run(R"([{"deactivate": true}])"));
    int code = 0;
    ad->addEventListener(AdEvent::FAILED_TO_SHOW, [&](Event& e) { code = static_cast<AdEvent&>(e).errorCode; });
    ad->show();
    driver().runFrames(1);
    EXPECT_EQ(code, AdError::APP_NOT_IN_FOREGROUND);
}

TEST_F(AdNetworkTest, AdaptiveBannerShowsHidesAndDestroys) {
    startSdk();
    auto banner = AdNetwork::instance().createBanner("banner-unit");
    ASSERT_TRUE(banner);
    record(*banner, {AdEvent::LOADED, AdEvent::FAILED_TO_LOAD});
    // The request to show is remembered: once the load completes, the banner appears below without
    // a second call to show().
    EXPECT_TRUE(banner->show()) << "an unloaded view may be shown; nothing appears";
    EXPECT_FALSE(SystemLayer::instance().banner());
    banner->setPosition(BannerView::HAlign::Centre, BannerView::VAlign::Top);
    ASSERT_TRUE(banner->load(AdRequest{}));
    runMs(600);
    ASSERT_TRUE(banner->isLoaded());
    EXPECT_EQ(banner->widthPixels(), device::screenResolutionX());
    // Density is counted from 160 dpi, so at 320 dpi it is 2 and the height must lie between 100
    // and 181 pixels. The added 1 leaves room for rounding up.
    double density = device::screenDPI() / 160.0;
    EXPECT_GE(banner->heightPixels(), int(50 * density));
    EXPECT_LE(banner->heightPixels(), int(90 * density) + 1);
    ASSERT_TRUE(SystemLayer::instance().banner());
    EXPECT_TRUE(SystemLayer::instance().banner()->top);
    EXPECT_FALSE(systemLayerTakesPointer({host::PointerInput::Kind::Down, 600, 10})) << "the banner takes no input";

    EXPECT_TRUE(banner->hide());
    EXPECT_FALSE(SystemLayer::instance().banner());
    // The banner is made visible again first, so that its disappearance can only be the work of
    // destroy().
    banner->show();
    banner->destroy();
    EXPECT_FALSE(SystemLayer::instance().banner());
    std::string error;
    EXPECT_FALSE(banner->show(&error));
    EXPECT_EQ(error, "the banner view was destroyed");
    // Hiding and showing again caused no further load: a single "loaded" covers the banner's whole
    // life.
    EXPECT_EQ(events_, (std::vector<std::string>{"initialised", "loaded"}));
}

TEST_F(AdNetworkTest, UnsupportedSdkNeverStarts) {
    // Support is withdrawn before initialise() is called. The call is then harmless but has no
    // effect, however long the test waits, and creating an ad gives null.
    ads().setSupported(false);
    EXPECT_FALSE(AdNetwork::instance().isSupported());
    AdNetwork::instance().initialise();
    runMs(1000);
    EXPECT_FALSE(AdNetwork::instance().isInitialised());
    EXPECT_FALSE(AdNetwork::instance().createFullScreenAd(AdFormat::Interstitial, "x"));
}

}  // namespace
