#pragma once
// The ad wrapper over the ad network: the SDK's start on consent, a preloaded interstitial shown at
// once or behind the loading overlay, rewarded ads (served as rewarded interstitials when the class
// switch says so), the banner's visibility, and plain events named as their constants.
//
// The wrapper is switched off from the application's deactivation until its next activation: then
// the show calls do nothing, and the overlay's count stands still. Interstitials are shown only
// more than 7000 ms after the last activation, rewarded ads more than 2000 ms after it.
#include <memory>
#include <string>

#include "runtime/core/EventDispatcher.h"
#include "runtime/core/Scheduler.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Stage.h"
#include "runtime/services/AdNetwork.h"

namespace game::ads {

class AdMobAsV3 : public rt::EventDispatcher {
public:
    static constexpr const char* FAILED_LOAD = "FAILED_LOAD";
    static constexpr const char* SCREEN_DISMISSED = "SCREEN_DISMISSED";
    static constexpr const char* REWARDED_CLOSED = "REWARDED_CLOSED";
    static constexpr const char* TIMER_ENDED = "TIMER_ENDED";
    static constexpr const char* DESTROY_BANNER = "DESTROY_BANNER";
    // Dispatched at the end of every activation notice.
    static constexpr const char* ACTIVATE_ON = "ACTIVATE_ON";

    static constexpr int MAX_INTERSTITIALS_PER_RUN = 8;
    static constexpr double INTERSTITIAL_AFTER_ACTIVATION_MS = 7000;
    static constexpr double REWARDED_AFTER_ACTIVATION_MS = 2000;
    static constexpr double OVERLAY_SECONDS = 3;
    static constexpr const char* OVERLAY_NAME = "loadingMessageAd";

    // Rewarded ads are served as rewarded interstitials with the rewarded unit id.
    static inline bool rewardOverwriteByInterstitial = false;

    AdMobAsV3(const std::shared_ptr<rt::Stage>& stage, const std::string& bannerAndroid,
              const std::string& interstitialAndroid, const std::string& bannerIos, const std::string& interstitialIos,
              double stageWidth = 700, double stageHeight = 500, bool childDirected = false, bool testAds = false,
              bool preloadInterstitial = true, const std::string& iosAppId = "", const std::string& rewardedAndroid = "",
              const std::string& rewardedIos = "", const std::string& rewardedInterstitialAndroid = "",
              const std::string& rewardedInterstitialIos = "");
    ~AdMobAsV3() override;

    bool isSupported() const;
    void setVisibility(bool visible);
    bool bannerVisibility() const { return bannerVisible_; }
    void destroyAd();
    void showInterstitialAd(bool displayLoadMc = false);
    void loadInterstitialAd(bool autoDisplay = true, int maxDelaySecond = 0, bool preload = false);
    void showRewardAd();
    bool didReceiveReward() const { return reward_; }
    // Starts the next rewarded load unless one is loaded.
    void rewardVideoLoadNewOne();

    // True from a deactivation notice to the next activation notice.
    bool deactivateMode = false;

    // State, for the dialogs and tests.
    bool switchedOff() const { return off_; }
    bool started() const { return started_; }
    int interstitialsShown() const { return interstitialsShown_; }
    const std::string& interstitialUnitId() const { return interstitialId_; }
    const std::string& rewardedUnitId() const { return rewardedId_; }

private:
    void startSdk();
    void onInitialised();
    void makeInterstitial();
    void makeRewarded();
    void loadInterstitialNow();
    void loadRewardedNow();
    bool interstitialReady(bool afterActivationOnly) const;
    // Shows the loaded interstitial (with afterActivationOnly, only more than 7000 ms after the last
    // activation); false, with nothing shown, otherwise.
    bool showInterstitialNow(bool afterActivationOnly = true);
    void startOverlay();
    void countOverlayFrame();
    void removeOverlay(bool fade);
    void failLoad();

    std::weak_ptr<rt::Stage> stage_;
    double overlayWidth_, overlayHeight_;
    std::string bannerId_, interstitialId_, rewardedId_;
    rt::services::AdFormat rewardedFormat_;
    bool childDirected_, testAds_, preload_;
    bool supported_ = false;
    bool started_ = false;
    bool off_ = false;
    double lastActivationMs_ = 0;
    bool reward_ = false;
    bool bannerVisible_ = false;
    int interstitialsShown_ = 0;

    std::shared_ptr<rt::services::FullScreenAd> interstitial_, rewarded_;
    std::shared_ptr<rt::services::BannerView> banner_;
    std::shared_ptr<rt::MovieClip> overlay_;
    double overlayFrames_ = 0;
    rt::ListenerId overlayFrameListener_ = 0;
    rt::TaskId waitTask_ = 0;
    int waitedSeconds_ = 0;

    rt::ListenerId consentListener_ = 0, initListener_ = 0, activateListener_ = 0, deactivateListener_ = 0;
};

}  // namespace game::ads
