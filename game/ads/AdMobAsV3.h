#pragma once
// The ad wrapper over the ad network: the SDK's start once consent is settled, the lifecycle
// notices (switched off in the background and while exiting), the tagging of every request from the
// consent flags, a preloaded interstitial shown at once, after a timed wait or behind the loading
// overlay, rewarded ads (served as rewarded interstitials when the class switch says so), the banner
// and its two backing strips, and plain events named as their constants.
//
// Every full-screen request of a caller ends in exactly one awaited event: SCREEN_DISMISSED or
// FAILED_LOAD for an interstitial, REWARDED_CLOSED or FAILED_LOAD for a rewarded ad. A request made
// while the wrapper is switched off is answered with FAILED_LOAD at the next activation, so its
// caller is never left muted and busy.
#include <memory>
#include <string>

#include "game/privacy/ServiceLinks.h"
#include "runtime/core/EventDispatcher.h"
#include "runtime/core/Scheduler.h"
#include "runtime/core/Timer.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Stage.h"
#include "runtime/services/AdNetwork.h"
#include "runtime/tween/Tween.h"

namespace game::ads {

class AdMobAsV3 : public rt::EventDispatcher, public privacy::ReloadableAds {
public:
    // --- Events, each named as its constant ---
    static constexpr const char* DESTROY_BANNER = "DESTROY_BANNER";
    static constexpr const char* FAILED_LOAD = "FAILED_LOAD";
    static constexpr const char* SCREEN_DISMISSED = "SCREEN_DISMISSED";
    static constexpr const char* LEAVE_APPLICATION = "LEAVE_APPLICATION";  // never dispatched
    static constexpr const char* TIMER_ENDED = "TIMER_ENDED";
    static constexpr const char* SCREEN_PRESENTED = "SCREEN_PRESENTED";
    static constexpr const char* REWARDED_RECEIVED = "REWARDED_RECEIVED";
    static constexpr const char* REWARDED_OPENED = "REWARDED_OPENED";
    static constexpr const char* REWARDED_STARTED = "REWARDED_STARTED";  // never dispatched
    static constexpr const char* REWARDED_REWARDED = "REWARDED_REWARDED";
    static constexpr const char* REWARDED_CLOSED = "REWARDED_CLOSED";
    static constexpr const char* REWARDED_INT_RECEIVED = "REWARDED_INT_RECEIVED";
    static constexpr const char* REWARDED_INT_CLOSED = "REWARDED_INT_CLOSED";
    static constexpr const char* REWARDED_INT_REWARDED = "REWARDED_INT_REWARDED";
    static constexpr const char* REWARDED_INT_OPENED = "REWARDED_INT_OPENED";
    static constexpr const char* REWARDED_INT_FAILED_LOAD = "REWARDED_INT_FAILED_LOAD";
    // Dispatched at the end of every activation notice, after a running wait has been cut.
    static constexpr const char* ACTIVATE_ON = privacy::ReloadableAds::ACTIVATE_ON;

    static constexpr const char* OVERLAY_NAME = "loadingMessageAd";
    // The qualified name under which the no-connection dialog answers the optional-class test.
    static constexpr const char* NO_CONNECTION_CLASS = "com.nnetwork.NNetwork";
    // How long the close of a rewarded ad waits for a reward notice that comes after it.
    static constexpr double REWARD_AFTER_CLOSE_MS = 1000;

    // --- Class-wide values, one set per run ---
    static inline int interstialShowedUp = 0;  // interstitials shown in this run
    static inline int interstialShowedUpMax = 8;
    // Rewarded ads are served as rewarded interstitials with the rewarded unit id.
    static inline bool rewardOverwriteByInterstitial = false;
    // True once a wrapper has been constructed.
    static bool isInit() { return _isInit; }
    // The class-wide values back to a fresh run's.
    static void resetClassForTests();

    AdMobAsV3(const std::shared_ptr<rt::Stage>& stage, const std::string& androidBannerId = "",
              const std::string& androidInterstitialId = "", const std::string& iosBannerId = "",
              const std::string& iosInterstitialId = "", double stageWidth = 700, double stageHeight = 500,
              bool isChildDirected = false, bool testEnabled = false, bool preloadInterstital = true,
              const std::string& ios_app_id = "", const std::string& androidRewardId = "",
              const std::string& iosRewardId = "", const std::string& androidRewardIntId = "",
              const std::string& iosRewardIntId = "");
    ~AdMobAsV3() override;

    bool isSupported() const;
    bool isTablet() const;
    double getScreenInche() const;
    void setPreloadInterstitial(bool value) { _preloadInterstitial = value; }

    // --- Interstitials and the loading overlay ---
    void showInterstitialAd(bool displayLoadMc = false);
    void loadInterstitialAd(bool autoDisplay = true, int maxDelaySecond = 0, bool preload = false);
    bool isInterstitialReady();
    void closeMcLoading(rt::Event* e = nullptr);
    void timerHandlerEndShowInterstitial(rt::Event& event);
    void timerHandlerEndShowInterstitialStopped(rt::Event& event);

    // --- Rewarded ads ---
    void showRewardAd();
    // Starts the next rewarded load unless one is loaded.
    void rewardVideoLoadNewOne();
    bool didReceiveReward() const { return _rewardReceived; }
    bool didRewardAdLoaded() const { return _rewardAdLoaded; }
    bool isRewardAdLoaded() const;
    void rewardIntLoadNewOne();
    bool didReceiveRewardInt() const { return _rewardIntReceived; }
    bool didRewardIntAdLoaded() const { return _rewardIntAdLoaded; }
    bool isRewardIntAdLoaded() const;

    // --- Banner ---
    void setVisibility(bool visibility);
    void toggleAdVisibility();
    void destroyAd();
    void showAdTop();
    void showAdBottom();
    void refreshAd();

    // A fresh request, with the request configuration set from the consent flags (see the .cpp).
    rt::services::AdRequest buildAdRequest();

    // The consent flags a request is tagged from, as the start-up object gives them.
    struct ConsentFlags {
        bool iba = true, coppa = false, coppaEU = false, coppaWR = false;
        bool fundingChoice = false, skipFundingChoice = false;
        std::string contentRating = {};
    };
    // The first consent rule that holds, in order.
    enum class ConsentRule { UnderAgeOfConsent, ChildDirected, NpaWorld, NpaOldConsent, Normal };
    static ConsentRule consentRule(const ConsentFlags& flags);
    // The rating in effect after a request: the consent rating when one of "G", "PG", "T", "MA"
    // (any case), "G" for any other text, the previous one when the consent gives none.
    static std::string nextContentRating(const std::string& previous, const std::string& consentRating);

    // --- What the network watcher reloads (ReloadableAds) ---
    bool inBackground() const override { return deactivateMode; }
    rt::EventDispatcher& activationNotices() override { return *this; }
    // An interstitial preloaded, then a rewarded ad.
    void reloadAfterRegain() override;

    // --- State, for the dialogs and tests ---
    bool bannerVisibility() const { return adIsVisible; }
    // The SDK has been told to start.
    bool started() const { return sdkStarted_; }
    int interstitialsShown() const { return interstialShowedUp; }
    const std::string& interstitialUnitId() const { return _interstitialId; }
    const std::string& rewardedUnitId() const { return _rewardId; }
    const std::string& contentRating() const { return _contentRating; }
    const std::shared_ptr<rt::Shape>& subBanner() const { return _subBanner; }
    const std::shared_ptr<rt::Shape>& secondBanner() const { return _secondBanner; }
    const std::shared_ptr<rt::Shape>& transitionRec() const { return _transitionRec; }
    const std::string& bannerPosition() const { return _bannerPosition; }
    double frameLoaded() const { return _frameLoaded; }
    double percentage() const { return _percentage; }

    bool adIsVisible = false;
    std::shared_ptr<rt::services::BannerView> adView;
    std::shared_ptr<rt::services::FullScreenAd> interstitial, rewardedVideoAd, rewardedInterstitialAd;
    std::shared_ptr<rt::Timer> timer;             // the running interstitial wait
    std::shared_ptr<rt::Timer> timerBlackScreen;  // the safety close of the overlay and the cover
    int timerLastActivate = 0;                    // ms since start at the last activation notice
    static constexpr int ACTIVATE_TIME_DELAY = 7000;
    static constexpr int ACTIVATE_TIME_DELAY_REWARD = 2000;
    bool deactivateMode = false;  // in the background: from a deactivation to the next activation
    bool showAds = true;          // requests are accepted
    std::shared_ptr<rt::MovieClip> loadingMc;
    static constexpr int SUB_BANNER_SPACE = 16;
    std::shared_ptr<rt::tween::Tween> myTween;

private:
    void initAdmob();
    void initialisedHandler();
    void onDeactivate();
    void onExiting();
    void onActivate();

    void subscribeInterstitial();
    void subscribeRewarded(const std::shared_ptr<rt::services::FullScreenAd>& ad);
    void subscribeRewardedInt(const std::shared_ptr<rt::services::FullScreenAd>& ad);
    // The rewarded object that showRewardAd serves, and whether it is the rewarded-interstitial kind.
    std::shared_ptr<rt::services::FullScreenAd> servingReward() const;
    bool rewardAsInterstitial() const { return rewardOverwriteByInterstitial; }

    // The show test and the show: loaded, switched on, more than 7000 ms after the last activation.
    bool interstitialShowTest() const;
    bool showInterstitialNow();
    void startWait(double delayMs, int ticks);
    void stopWait();
    void overlayStep();
    void overlayRefused();
    void fadeOverlayThenClose(double pauseMs);
    // The overlay's teardown: its step handler removed, taken off the stage and let go.
    void dropOverlay();
    void fadeCover(double pauseMs, bool logRemoval = false);
    void finishRewardClose();
    void drawStrips();
    void addStrips();
    void removeStrips();
    void showBanner(bool top);
    void failedLoad() { dispatchEvent(rt::Event(FAILED_LOAD)); }
    // A request given up while switched off: answered with FAILED_LOAD at the next activation.
    void dropRequest();
    rt::Stage* stage() const;

    static inline bool _isInit = false;

    std::string _interstitialId, _bannerId, _rewardId, _rewardIntId;
    bool _rewardReceived = false, _rewardIntReceived = false;
    bool _preloadInterstitial = true;
    std::weak_ptr<rt::Stage> _stage;
    int _stageWidth = 0, _stageHeight = 0;
    double _frameLoaded = 0, _percentage = 0;
    std::shared_ptr<rt::Shape> _secondBanner;
    std::string _bannerPosition;
    int _additionalHeight = 8;
    unsigned _additionalColor = 16047656;  // #F4DE28
    unsigned _subBannerColor = 0;
    double _transitionDelay = 0.1;          // seconds, every fade
    unsigned _transitionStartDelay = 900;   // ms, the pause before each fade
    std::string _contentRating = "G";
    bool _rewardAdLoaded = false, _rewardIntAdLoaded = false;
    std::shared_ptr<rt::Shape> _subBanner;
    std::shared_ptr<rt::Shape> _transitionRec;

    bool supported_ = false;
    bool sdkStarted_ = false;
    bool droppedRequest_ = false;
    bool bannerListening_ = false;
    int waitLimit_ = 0;
    rt::ListenerId consentListener_ = 0, initListener_ = 0, activateListener_ = 0, deactivateListener_ = 0,
                   exitingListener_ = 0, overlayListener_ = 0;
    rt::TaskId rewardCloseHold_ = 0;
};

}  // namespace game::ads
