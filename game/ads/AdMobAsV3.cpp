#include "game/ads/AdMobAsV3.h"

#include <sstream>

#include "game/ads/NNetwork.h"
#include "game/config.h"
#include "game/privacy/BootUp.h"
#include "game/shell/GameMain.h"
#include "runtime/art/Library.h"
#include "runtime/core/Clock.h"
#include "runtime/core/Log.h"
#include "runtime/device/Capabilities.h"
#include "runtime/device/NativeApplication.h"
#include "runtime/services/Reachability.h"
#include "runtime/tween/Tween.h"

namespace game::ads {
namespace {

constexpr const char* kLog = "[AdMob] ";

using rt::services::AdEvent;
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

void setRootBusy() {
    if (GameMain::instance) GameMain::instance->preloaderActive = 1;
}

}  // namespace

AdMobAsV3::AdMobAsV3(const std::shared_ptr<rt::Stage>& stage, const std::string& bannerAndroid,
                     const std::string& interstitialAndroid, const std::string& bannerIos,
                     const std::string& interstitialIos, double, double, bool childDirected, bool testAds,
                     bool preloadInterstitial, const std::string&, const std::string& rewardedAndroid,
                     const std::string& rewardedIos, const std::string& /*rewardedInterstitialAndroid*/,
                     const std::string& /*rewardedInterstitialIos*/)
    : stage_(stage),
      overlayWidth_(stage ? stage->stageWidth() : 1365),
      overlayHeight_(stage ? stage->stageHeight() : 768),
      rewardedFormat_(rewardOverwriteByInterstitial ? AdFormat::RewardedInterstitial : AdFormat::Rewarded),
      childDirected_(childDirected),
      testAds_(testAds),
      preload_(preloadInterstitial) {
    const bool ios = rt::device::manufacturer().find("iOS") != std::string::npos;
    const SampleIds& sample = ios ? kSampleIos : kSampleAndroid;
    if (testAds_) {
        bannerId_ = sample.banner;
        interstitialId_ = sample.interstitial;
        rewardedId_ = rewardOverwriteByInterstitial ? sample.rewardedInterstitial : sample.rewarded;
    } else {
        bannerId_ = ios ? bannerIos : bannerAndroid;
        interstitialId_ = ios ? interstitialIos : interstitialAndroid;
        // Rewarded ads served as rewarded interstitials still use the rewarded unit.
        rewardedId_ = ios ? rewardedIos : rewardedAndroid;
    }

    supported_ = AdNetwork::instance().isSupported();
    if (!supported_) {
        rt::log(kLog, "AdMob is not supported on this platform.");
        return;
    }

    // The ad network's request configuration: the child-directed tag and the test devices.
    rt::services::RequestConfiguration rc = AdNetwork::instance().requestConfiguration();
    rc.tagForChildDirectedTreatment = childDirected_ ? rt::services::Tag::True : rt::services::Tag::Unspecified;
    rc.testDeviceIds = testDevices();
    AdNetwork::instance().setRequestConfiguration(rc);

    auto& app = rt::device::NativeApplication::instance();
    deactivateListener_ = app.addEventListener(rt::Event::DEACTIVATE, [this](rt::Event&) {
        off_ = true;
        deactivateMode = true;
    });
    activateListener_ = app.addEventListener(rt::Event::ACTIVATE, [this](rt::Event&) {
        off_ = false;
        deactivateMode = false;
        lastActivationMs_ = rt::clock().nowMs();
        dispatchEvent(rt::Event(ACTIVATE_ON));
    });

    if (!privacy::BootUp::hasInstance()) {
        rt::log(kLog, "no start-up object; the SDK starts at once");
        startSdk();
    } else if (privacy::BootUp::instance()->isInit()) {
        startSdk();
    } else {
        consentListener_ = privacy::BootUp::instance()->addEventListener(privacy::BootUp::CONSENT_ACQUIRE, [this](rt::Event&) {
            if (privacy::BootUp::hasInstance()) privacy::BootUp::instance()->removeEventListener(consentListener_);
            consentListener_ = 0;
            startSdk();
        });
    }
}

AdMobAsV3::~AdMobAsV3() {
    auto& app = rt::device::NativeApplication::instance();
    app.removeEventListener(activateListener_);
    app.removeEventListener(deactivateListener_);
    if (initListener_) AdNetwork::instance().removeEventListener(initListener_);
    if (consentListener_ && privacy::BootUp::hasInstance())
        privacy::BootUp::instance()->removeEventListener(consentListener_);
    if (waitTask_) rt::clearTimeout(waitTask_);
}

bool AdMobAsV3::isSupported() const { return supported_ && AdNetwork::instance().isSupported(); }

void AdMobAsV3::startSdk() {
    if (started_) return;
    started_ = true;
    initListener_ = AdNetwork::instance().addEventListener(rt::services::AdNetworkEvent::INITIALISED,
                                                           [this](rt::Event&) { onInitialised(); });
    AdNetwork::instance().initialise();
}

void AdMobAsV3::onInitialised() {
    AdNetwork::instance().removeEventListener(initListener_);
    initListener_ = 0;
    makeInterstitial();
    makeRewarded();
    if (preload_) loadInterstitialNow();
    loadRewardedNow();
}

void AdMobAsV3::makeInterstitial() {
    interstitial_ = AdNetwork::instance().createFullScreenAd(AdFormat::Interstitial, interstitialId_);
    if (!interstitial_) return;
    interstitial_->addEventListener(AdEvent::FAILED_TO_LOAD, [](rt::Event& e) {
        auto* ae = dynamic_cast<AdEvent*>(&e);
        rt::log(kLog, "interstitial failed to load" + (ae ? ": " + std::to_string(ae->errorCode) : std::string()));
    });
    interstitial_->addEventListener(AdEvent::DISMISSED, [this](rt::Event&) {
        removeOverlay(false);
        dispatchEvent(rt::Event(SCREEN_DISMISSED));
        loadInterstitialNow();
    });
    interstitial_->addEventListener(AdEvent::FAILED_TO_SHOW, [this](rt::Event&) {
        removeOverlay(false);
        failLoad();
    });
}

void AdMobAsV3::makeRewarded() {
    rewarded_ = AdNetwork::instance().createFullScreenAd(rewardedFormat_, rewardedId_);
    if (!rewarded_) return;
    rewarded_->addEventListener(AdEvent::FAILED_TO_LOAD, [](rt::Event&) { rt::log(kLog, "rewarded ad failed to load"); });
    rewarded_->addEventListener(AdEvent::SHOWN, [this](rt::Event&) { reward_ = false; });
    rewarded_->addEventListener(AdEvent::REWARD, [this](rt::Event&) { reward_ = true; });
    rewarded_->addEventListener(AdEvent::DISMISSED, [this](rt::Event&) {
        dispatchEvent(rt::Event(REWARDED_CLOSED));
        loadRewardedNow();
    });
    rewarded_->addEventListener(AdEvent::FAILED_TO_SHOW, [this](rt::Event&) {
        reward_ = false;
        failLoad();
    });
}

void AdMobAsV3::loadInterstitialNow() {
    if (!interstitial_ || interstitial_->isLoaded()) return;
    std::string err;
    if (!interstitial_->load({}, &err)) rt::log(kLog, "interstitial not requested: " + err);
}

void AdMobAsV3::rewardVideoLoadNewOne() { loadRewardedNow(); }

void AdMobAsV3::loadRewardedNow() {
    if (!rewarded_ || rewarded_->isLoaded()) return;
    std::string err;
    if (!rewarded_->load({}, &err)) rt::log(kLog, "rewarded ad not requested: " + err);
}

bool AdMobAsV3::interstitialReady(bool afterActivationOnly) const {
    if (!interstitial_ || !interstitial_->isLoaded()) return false;
    return !afterActivationOnly || rt::clock().nowMs() - lastActivationMs_ > INTERSTITIAL_AFTER_ACTIVATION_MS;
}

bool AdMobAsV3::showInterstitialNow(bool afterActivationOnly) {
    if (!interstitialReady(afterActivationOnly)) return false;
    setRootBusy();
    ++interstitialsShown_;
    std::string err;
    if (!interstitial_->show(&err)) {
        rt::log(kLog, "interstitial not shown: " + err);
        return false;
    }
    return true;
}

void AdMobAsV3::failLoad() { dispatchEvent(rt::Event(FAILED_LOAD)); }

void AdMobAsV3::setVisibility(bool visible) {
    bannerVisible_ = visible;
    if (!banner_ || banner_->isDestroyed()) {
        rt::log(kLog, "cant change visibility - do you have an ad loaded?");
        return;
    }
    std::string err;
    bool ok = visible ? banner_->show(&err) : banner_->hide(&err);
    if (!ok) rt::log(kLog, "cant change visibility - do you have an ad loaded?");
}

void AdMobAsV3::destroyAd() {
    if (banner_) {
        banner_->destroy();
        banner_.reset();
    }
    dispatchEvent(rt::Event(DESTROY_BANNER));
}

void AdMobAsV3::showInterstitialAd(bool displayLoadMc) {
    if (off_) return;
    if (!isSupported() || !AdNetwork::instance().isFormatSupported(AdFormat::Interstitial)) {
        failLoad();
        return;
    }
    destroyAd();
    if (displayLoadMc) {
        startOverlay();
        return;
    }
    if (!showInterstitialNow()) failLoad();
}

void AdMobAsV3::startOverlay() {
    removeOverlay(false);
    auto stage = stage_.lock();
    overlay_ = rt::art::Library::instance().createAs<rt::MovieClip>("Loading");
    if (!stage || !overlay_) {
        overlay_.reset();
        rt::log(kLog, "no loading overlay; the interstitial is asked for at once");
        if (!showInterstitialNow()) failLoad();
        return;
    }
    overlay_->setName(OVERLAY_NAME);
    overlay_->setWidth(overlayWidth_);
    overlay_->setHeight(overlayHeight_);
    stage->addChild(overlay_);
    overlayFrames_ = 0;
    if (auto pb = overlay_->child<rt::DisplayObjectContainer>("progress_bar"))
        if (auto bar = pb->getChildByName("bar")) bar->setScaleX(0);
    overlayFrameListener_ = overlay_->addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event&) { countOverlayFrame(); });
}

void AdMobAsV3::countOverlayFrame() {
    if (off_ || !overlay_) return;
    auto stage = stage_.lock();
    const double total = (stage ? stage->frameRate() : 30) * OVERLAY_SECONDS;
    overlayFrames_ += 1;
    double pct = std::min(1.0, overlayFrames_ / total);
    if (auto pb = overlay_->child<rt::DisplayObjectContainer>("progress_bar"))
        if (auto bar = pb->getChildByName("bar")) bar->setScaleX(pct);
    if (pct < 1) return;
    overlay_->removeEventListener(overlayFrameListener_);
    overlayFrameListener_ = 0;
    if (showInterstitialNow()) return;  // the overlay goes when the ad closes
    failLoad();
    dispatchEvent(rt::Event(TIMER_ENDED));
    removeOverlay(true);
}

void AdMobAsV3::removeOverlay(bool fade) {
    if (!overlay_) return;
    auto overlay = overlay_;
    overlay_.reset();
    if (overlayFrameListener_) overlay->removeEventListener(overlayFrameListener_);
    overlayFrameListener_ = 0;
    auto drop = [overlay] {
        if (overlay->parent()) overlay->parent()->removeChild(overlay.get());
    };
    if (!fade) {
        drop();
        return;
    }
    // The overlay stays 900 ms, then fades out over 0.1 s.
    rt::setTimeout([overlay, drop] { rt::tween::Tween::to(overlay, 0.1, {{"alpha", 0}}, {.onComplete = drop}); },
                   900);
}

void AdMobAsV3::loadInterstitialAd(bool /*autoDisplay*/, int maxDelaySecond, bool preload) {
    if (!isSupported()) {
        failLoad();
        return;
    }
    if (interstitialsShown_ >= MAX_INTERSTITIALS_PER_RUN) {
        failLoad();
        return;
    }
    const bool wasLoaded = interstitial_ && interstitial_->isLoaded();
    if (!wasLoaded) loadInterstitialNow();
    if (preload) return;
    if (waitTask_) rt::clearTimeout(waitTask_);
    waitTask_ = 0;
    auto showOrFail = [this] {
        if (!showInterstitialNow(false)) {
            failLoad();
            dispatchEvent(rt::Event(TIMER_ENDED));
        }
    };
    if (wasLoaded) {
        // One already loaded is shown after 3 s.
        waitTask_ = rt::setTimeout(
            [this, showOrFail] {
                waitTask_ = 0;
                showOrFail();
            },
            3000);
        return;
    }
    // Otherwise a check once a second, showing it as soon as it is loaded, until the time runs out.
    waitedSeconds_ = 0;
    waitTask_ = rt::setInterval(
        [this, maxDelaySecond, showOrFail] {
            ++waitedSeconds_;
            const bool loaded = interstitial_ && interstitial_->isLoaded();
            if (!loaded && waitedSeconds_ < maxDelaySecond) return;
            rt::clearInterval(waitTask_);
            waitTask_ = 0;
            if (loaded) {
                showOrFail();
            } else {
                failLoad();
                dispatchEvent(rt::Event(TIMER_ENDED));
            }
        },
        1000);
}

void AdMobAsV3::showRewardAd() {
    if (off_) return;
    if (!isSupported() || !AdNetwork::instance().isFormatSupported(rewardedFormat_)) {
        failLoad();
        return;
    }
    if (rewarded_ && rewarded_->isLoaded() && rt::clock().nowMs() - lastActivationMs_ > REWARDED_AFTER_ACTIVATION_MS) {
        std::string err;
        if (rewarded_->show(&err)) return;
        rt::log(kLog, "rewarded ad not shown: " + err);
    }
    reward_ = false;
    failLoad();
    auto& net = rt::services::Reachability::instance();
    if (net.isSupported() && !net.isReachable()) {
        if (auto stage = stage_.lock()) NNetwork::create(stage)->showDialog();
    }
}

}  // namespace game::ads
