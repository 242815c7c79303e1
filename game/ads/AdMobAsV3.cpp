// The ad wrapper's construction, the SDK's start, the lifecycle notices and the request tagging.
// Interstitials are in AdMobInterstitial.cpp, rewarded ads in AdMobRewarded.cpp, the banner in
// AdMobBanner.cpp.
#include "game/ads/AdMobAsV3.h"

#include <sstream>

#include "game/ads/AdMobShared.h"
#include "game/config.h"
#include "game/privacy/BootUp.h"
#include "runtime/core/Clock.h"
#include "runtime/device/Capabilities.h"
#include "runtime/device/NativeApplication.h"

namespace game::ads {
namespace {

using rt::services::AdFormat;
using rt::services::AdNetwork;

// The ad network's public sample units, used when test ads are on.
struct SampleIds {
    const char* banner;
    const char* interstitial;
    const char* rewarded;
    const char* rewardedInterstitial;
};
constexpr SampleIds kSampleAndroid{"ca-app-pub-3940256099942544/6300978111", "ca-app-pub-3940256099942544/1033173712",
                                   "ca-app-pub-3940256099942544/5224354917", "ca-app-pub-3940256099942544/5354046379"};
constexpr SampleIds kSampleIos{"ca-app-pub-3940256099942544/2934735716", "ca-app-pub-3940256099942544/4411468910",
                               "ca-app-pub-3940256099942544/1712485313", "ca-app-pub-3940256099942544/6978759866"};

std::vector<std::string> testDevices() {
    std::vector<std::string> out;
    std::stringstream ss(config::AD_TEST_DEVICES);
    std::string id;
    while (std::getline(ss, id, ',')) {
        auto b = id.find_first_not_of(' ');
        auto e = id.find_last_not_of(' ');
        if (b != std::string::npos) out.push_back(id.substr(b, e - b + 1));
    }
    return out;
}

}  // namespace

void AdMobAsV3::resetClassForTests() {
    interstialShowedUp = 0;
    interstialShowedUpMax = 8;
    rewardOverwriteByInterstitial = false;
    _isInit = false;
}

AdMobAsV3::AdMobAsV3(const std::shared_ptr<rt::Stage>& stage, const std::string& androidBannerId,
                     const std::string& androidInterstitialId, const std::string& iosBannerId,
                     const std::string& iosInterstitialId, double /*stageWidth*/, double /*stageHeight*/,
                     bool /*isChildDirected: the consent flags decide*/, bool testEnabled, bool preloadInterstital,
                     const std::string& /*ios_app_id*/, const std::string& androidRewardId,
                     const std::string& iosRewardId, const std::string& androidRewardIntId,
                     const std::string& iosRewardIntId)
    : _subBanner(std::make_shared<rt::Shape>()), _transitionRec(std::make_shared<rt::Shape>()) {
    // 1. The stage and its size, read once.
    _stage = stage;
    _stageWidth = stage ? stage->stageWidth() : 0;
    _stageHeight = stage ? stage->stageHeight() : 0;
    _isInit = true;

    // 2. This platform's ids, or the network's sample units in test mode.
    const bool ios = rt::device::manufacturer().find("iOS") != std::string::npos;
    if (testEnabled) {
        const SampleIds& s = ios ? kSampleIos : kSampleAndroid;
        _bannerId = s.banner;
        _interstitialId = s.interstitial;
        _rewardId = s.rewarded;
        _rewardIntId = s.rewardedInterstitial;
    } else {
        _bannerId = ios ? iosBannerId : androidBannerId;
        _interstitialId = ios ? iosInterstitialId : androidInterstitialId;
        _rewardId = ios ? iosRewardId : androidRewardId;
        _rewardIntId = ios ? iosRewardIntId : androidRewardIntId;
    }

    // 3. The device-capabilities facility needs nothing set up here; the banner is wanted visible.
    _preloadInterstitial = preloadInterstital;
    adIsVisible = true;

    // 4. Inert where the platform has no ad network.
    supported_ = AdNetwork::instance().isSupported();
    if (!supported_) {
        adLog("AdMob is not supported on this platform.");
        return;
    }

    // 5-6. The SDK starts once consent is settled.
    if (!privacy::BootUp::hasInstance()) {
        adLog("no start-up object: the SDK starts at once");
        initAdmob();
    } else if (privacy::BootUp::instance()->isInit()) {
        initAdmob();
    } else {
        consentListener_ = privacy::BootUp::instance()->addEventListener(
            privacy::BootUp::CONSENT_ACQUIRE, [this](rt::Event&) { initAdmob(); });
    }
}

AdMobAsV3::~AdMobAsV3() {
    auto& app = rt::device::NativeApplication::instance();
    for (rt::ListenerId id : {activateListener_, deactivateListener_, exitingListener_})
        if (id) app.removeEventListener(id);
    if (initListener_) AdNetwork::instance().removeEventListener(initListener_);
    if (consentListener_ && privacy::BootUp::hasInstance())
        privacy::BootUp::instance()->removeEventListener(consentListener_);
    if (rewardCloseHold_) rt::clearTimeout(rewardCloseHold_);
    stopWait();
    if (timerBlackScreen) timerBlackScreen->stop();
    dropOverlay();
}

bool AdMobAsV3::isSupported() const { return supported_; }

bool AdMobAsV3::isTablet() const { return rt::device::isTablet(); }

double AdMobAsV3::getScreenInche() const { return rt::device::screenInches(); }

rt::Stage* AdMobAsV3::stage() const {
    auto s = _stage.lock();
    return s.get();
}

void AdMobAsV3::initAdmob() {
    if (sdkStarted_) return;
    sdkStarted_ = true;
    const bool iba = privacy::BootUp::hasInstance() && privacy::BootUp::instance()->isIBA();
    adLog(std::string("consent acquired with IBA value : ") + (iba ? "true" : "false"));
    if (consentListener_ && privacy::BootUp::hasInstance())
        privacy::BootUp::instance()->removeEventListener(consentListener_);
    consentListener_ = 0;

    adLog("Init AdMob...");
    initListener_ = AdNetwork::instance().addEventListener(rt::services::AdNetworkEvent::INITIALISED,
                                                           [this](rt::Event&) { initialisedHandler(); });
    AdNetwork::instance().initialise();

    auto& app = rt::device::NativeApplication::instance();
    deactivateListener_ = app.addEventListener(rt::Event::DEACTIVATE, [this](rt::Event&) { onDeactivate(); });
    exitingListener_ = app.addEventListener(rt::Event::EXITING, [this](rt::Event&) { onExiting(); });
    activateListener_ = app.addEventListener(rt::Event::ACTIVATE, [this](rt::Event&) { onActivate(); });
}

void AdMobAsV3::initialisedHandler() {
    auto& net = AdNetwork::instance();
    // The network reports every start; the objects are made once.
    net.removeEventListener(initListener_);
    initListener_ = 0;
    const bool interstitials = net.isFormatSupported(AdFormat::Interstitial);
    adLog(std::string("initialisedHandler() called [interstitial support] : ") + (interstitials ? "true" : "false") +
          " id: " + _interstitialId);

    // 1. Interstitial.
    if (interstitials) {
        interstitial = net.createFullScreenAd(AdFormat::Interstitial, _interstitialId);
        if (interstitial) subscribeInterstitial();
        if (_preloadInterstitial) {
            adLog("preloading interstitial");
            loadInterstitialAd(false, 0, true);
        }
    }
    // 2. Rewarded video.
    if (!_rewardId.empty() && !rewardOverwriteByInterstitial && net.isFormatSupported(AdFormat::Rewarded)) {
        rewardedVideoAd = net.createFullScreenAd(AdFormat::Rewarded, _rewardId);
        adLog("constructor() init Reward Video Ad");
        if (rewardedVideoAd) subscribeRewarded(rewardedVideoAd);
        rewardVideoLoadNewOne();
    }
    // 3. Banner view: made, nothing loaded.
    if (!_bannerId.empty()) adView = net.createBanner(_bannerId);
    // 4. Rewarded interstitial: serving the rewarded unit, or its own.
    const bool rewardedInts = net.isFormatSupported(AdFormat::RewardedInterstitial);
    if (!_rewardId.empty() && rewardOverwriteByInterstitial && rewardedInts) {
        rewardedInterstitialAd = net.createFullScreenAd(AdFormat::RewardedInterstitial, _rewardId);
        adLog("constructor() init Reward Interstitial Ad with same callback than Reward Video Ads with id " +
              _rewardId);
        if (rewardedInterstitialAd) subscribeRewarded(rewardedInterstitialAd);
        rewardVideoLoadNewOne();
    } else if (!_rewardIntId.empty() && !rewardOverwriteByInterstitial && rewardedInts) {
        rewardedInterstitialAd = net.createFullScreenAd(AdFormat::RewardedInterstitial, _rewardIntId);
        adLog("constructor() init Reward Interstitial Ad Normally");
        if (rewardedInterstitialAd) subscribeRewardedInt(rewardedInterstitialAd);
        rewardIntLoadNewOne();
    }
}

void AdMobAsV3::onDeactivate() {
    adLog("onDeactivate AdMob");
    showAds = false;
    deactivateMode = true;
}

void AdMobAsV3::onExiting() {
    adLog("onExiting AdMob");
    showAds = false;
}

void AdMobAsV3::onActivate() {
    adLog("onActivate AdMob");
    timerLastActivate = adNowMs();
    showAds = true;
    deactivateMode = false;
    if (timer && timer->running()) {
        stopWait();
        failedLoad();
        dispatchEvent(rt::Event(TIMER_ENDED));
    }
    if (droppedRequest_) {
        droppedRequest_ = false;
        adLog("a request made in the background is answered now");
        failedLoad();
    }
    dispatchEvent(rt::Event(ACTIVATE_ON));
}

void AdMobAsV3::reloadAfterRegain() {
    loadInterstitialAd(false, 0, true);
    rewardVideoLoadNewOne();
}

void AdMobAsV3::dropRequest() {
    adLog("switched off: the request is answered at the next activation");
    droppedRequest_ = true;
}

// The consent flags decide the request, read afresh for every load of every format:
//  - the maximum content rating: the consent rating when it is one of "G", "PG", "T", "MA" (it then
//    stays for later requests without one); "G" at first and for any other text, as this is a
//    children's game;
//  - the first of these that holds: under the age of consent (tag set), child-directed in the USA
//    (tag set), non-personalised for the rest of the world, non-personalised under the old consent
//    set-up (no interest-based ads, and no funding-choice form or one that was skipped);
//  - the configured test devices.
// The tags are only ever set true: one set for an earlier request stays in the SDK's configuration.
AdMobAsV3::ConsentRule AdMobAsV3::consentRule(const ConsentFlags& f) {
    if (f.coppaEU) return ConsentRule::UnderAgeOfConsent;
    if (f.coppa) return ConsentRule::ChildDirected;
    if (f.coppaWR) return ConsentRule::NpaWorld;
    if (!f.iba && (!f.fundingChoice || f.skipFundingChoice)) return ConsentRule::NpaOldConsent;
    return ConsentRule::Normal;
}

std::string AdMobAsV3::nextContentRating(const std::string& previous, const std::string& consentRating) {
    if (consentRating.empty()) return previous;
    auto r = rt::services::contentRatingFromText(consentRating);
    return r == rt::services::MaxAdContentRating::Unspecified ? "G" : rt::services::toString(r);
}

rt::services::AdRequest AdMobAsV3::buildAdRequest() {
    using rt::services::Tag;
    ConsentFlags flags;
    auto boot = privacy::BootUp::hasInstance() ? privacy::BootUp::instance() : nullptr;
    if (boot) {
        flags = {boot->isIBA(),           boot->isCoppa(),
                 boot->isCoppaEU(),       boot->isCoppaWR(),
                 boot->isFundingChoice(), boot->isSkipFundingChoice(),
                 boot->getContentRating()};
    } else {
        // Nothing known of the user: the most careful request.
        adLog("no start-up object: the request is tagged as for a child");
        flags.coppa = true;
    }
    _contentRating = nextContentRating(_contentRating, flags.contentRating);
    adLog("Content Rating : " + _contentRating);

    auto& net = AdNetwork::instance();
    rt::services::RequestConfiguration rc = net.requestConfiguration();
    rc.maxAdContentRating = rt::services::contentRatingFromText(_contentRating);
    rt::services::AdRequest request;
    switch (consentRule(flags)) {
        case ConsentRule::UnderAgeOfConsent:
            rc.tagForUnderAgeOfConsent = Tag::True;
            adLog("tag for under age for consent ads served");
            break;
        case ConsentRule::ChildDirected:
            rc.tagForChildDirectedTreatment = Tag::True;
            adLog("child directed ads served for USA");
            break;
        case ConsentRule::NpaWorld:
            request.nonPersonalisedAds = true;
            adLog("NPA served for world");
            break;
        case ConsentRule::NpaOldConsent:
            request.nonPersonalisedAds = true;
            adLog("NPA Old Consent Setup");
            break;
        case ConsentRule::Normal:
            adLog("normal ads served");
            break;
    }
    rc.testDeviceIds = testDevices();
    net.setRequestConfiguration(rc);
    return request;
}

}  // namespace game::ads
