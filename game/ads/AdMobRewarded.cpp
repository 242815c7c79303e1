// Rewarded ads: the serving object (a rewarded video, or the rewarded unit served as a rewarded
// interstitial), the 2000 ms rule after an activation, the next load, the reward flag, and the
// no-connection dialog after an offline refusal. The separately configured rewarded interstitial
// has its own handlers and events and no show operation.
//
// The close of a rewarded ad is held until its reward notice comes, for at most 1 s: networks may
// send the reward just after the close, and the callers read the reward flag when REWARDED_CLOSED
// arrives.
#include "game/ads/AdMobAsV3.h"
#include "game/ads/AdMobShared.h"
#include "game/ads/NNetwork.h"
#include "runtime/core/Clock.h"
#include "runtime/device/Definitions.h"
#include "runtime/services/Reachability.h"

namespace game::ads {
namespace {

using rt::services::AdEvent;
using rt::services::AdFormat;
using rt::services::AdNetwork;

// The cast gives null for a notice that is not an AdEvent, which is then logged as amount 0 with
// an empty type.
void logReward(rt::Event& e) {
    auto* ae = dynamic_cast<AdEvent*>(&e);
    adLog("Reward amount " + std::to_string(ae ? ae->rewardAmount : 0) + " won for type " +
          rt::quoteOutside(ae ? ae->rewardType : std::string()));
}

}  // namespace

// The result can be null, so callers test it. The interstitial object returned here is the same
// one that the separately configured rewarded interstitial loads and queries.
std::shared_ptr<rt::services::FullScreenAd> AdMobAsV3::servingReward() const {
    return rewardAsInterstitial() ? rewardedInterstitialAd : rewardedVideoAd;
}

// A request passes three gates in turn: showAds, format support, then a loaded ad outside the
// activation delay. The first refusal ends in dropRequest(), the later ones in failedLoad(). A
// successful show returns early, and the listeners from subscribeRewarded carry on from there.
void AdMobAsV3::showRewardAd() {
    if (!showAds) {
        dropRequest();
        return;
    }
    const bool asInt = rewardAsInterstitial();
    adLog(asInt ? "ShowRewardAd() Interstitial Ad will be shown" : "ShowRewardAd() Video Ad will be shown");
    const AdFormat kind = asInt ? AdFormat::RewardedInterstitial : AdFormat::Rewarded;
    if (!supported_ || !AdNetwork::instance().isFormatSupported(kind)) {
        adLog(asInt ? "Reward Interstitial Ad not supported" : "Reward Ad not supported");
        _rewardReceived = false;
        failedLoad();
        return;
    }
    auto ad = servingReward();
    // The comparison is strict: with an activation at 10000 ms, a request at 12000 ms is still
    // refused and one at 12001 ms goes through.
    if (ad && ad->isLoaded() && showAds && adNowMs() - timerLastActivate > ACTIVATE_TIME_DELAY_REWARD) {
        adLog(asInt ? "Show Reward Interstitial Ad" : "Show Reward Ad");
        std::string err;
        // A show that returns false falls through to the same refusal as an ad that is not loaded.
        if (ad->show(&err)) return;
        adLog("the rewarded ad cannot be shown: " + rt::quoteOutside(err));
    }
    // Cleared before failedLoad(), so a handler that reads the flag during the refusal does not
    // see the reward of an earlier ad.
    _rewardReceived = false;
    failedLoad();
    adLog(asInt ? "The rewarded interstitial is not yet preloaded!" : "The rewarded video is not yet preloaded!");
    // The caller's handler has run (and cleared its busy flag) before the dialog opens.
    auto& net = rt::services::Reachability::instance();
    // The dialog needs a platform that can tell reachability, a device that is offline and the
    // dialog's class. A refusal while online, for example because the ad is still loading, opens
    // nothing.
    if (net.isSupported() && !net.isReachable() && rt::device::hasDefinition(NO_CONNECTION_CLASS)) {
        if (auto st = _stage.lock()) {
            NNetwork::create(st);
            NNetwork::INS->showDialog();
        }
    }
}

void AdMobAsV3::subscribeRewarded(const std::shared_ptr<rt::services::FullScreenAd>& ad) {
    const bool asInt = ad->format() == AdFormat::RewardedInterstitial;
    // The flag is set before the event goes out, so a listener that calls rewardVideoLoadNewOne()
    // returns at once instead of loading a second ad.
    ad->addEventListener(AdEvent::LOADED, [this, asInt](rt::Event&) {
        _rewardAdLoaded = true;
        adLog(asInt ? "Reward Interstitial Received" : "Reward Received");
        dispatchEvent(rt::Event(REWARDED_RECEIVED));
    });
    // A video that fails to load is only logged, with no event and no new attempt from here. The
    // interstitial form also clears its reward flag and reports REWARDED_INT_FAILED_LOAD.
    ad->addEventListener(AdEvent::FAILED_TO_LOAD, [this, asInt](rt::Event& e) {
        if (!asInt) {
            adLog("Reward Ad failed to load, error code: '" + adErrorCode(e) + "'");
            return;
        }
        adLog("ERROR receiving Reward Interstitial Ad, error code: '" + adErrorCode(e) + "'");
        _rewardIntReceived = false;
        dispatchEvent(rt::Event(REWARDED_INT_FAILED_LOAD));
    });
    ad->addEventListener(AdEvent::FAILED_TO_SHOW, [this](rt::Event& e) {
        adLog("ERROR receiving Reward Ad, error code: '" + adErrorCode(e) + "'");
        _rewardReceived = false;
        failedLoad();
        // The failed show emptied the object: load the next one, or no rewarded ad would show again.
        _rewardAdLoaded = false;
        rewardVideoLoadNewOne();
    });
    ad->addEventListener(AdEvent::SHOWN, [this](rt::Event&) {
        // If the previous ad's close is still held, it is finished first. Its REWARDED_CLOSED then
        // comes before this ad's REWARDED_OPENED, and before the reward flag is cleared below.
        if (rewardCloseHold_) finishRewardClose();
        adLog("Reward Opened");
        dispatchEvent(rt::Event(REWARDED_OPENED));
        _rewardReceived = false;
        _rewardAdLoaded = false;
    });
    // The flag is set before either event, and a held close is finished last, so listeners get
    // REWARDED_REWARDED and then REWARDED_CLOSED even when the network sends the two notices the
    // other way round.
    ad->addEventListener(AdEvent::REWARD, [this](rt::Event& e) {
        logReward(e);
        _rewardReceived = true;
        dispatchEvent(rt::Event(REWARDED_REWARDED));
        if (rewardCloseHold_) finishRewardClose();
    });
    ad->addEventListener(AdEvent::DISMISSED, [this](rt::Event&) {
        adLog("Rewarded video closed.");
        // With the reward already in, the close goes out at once. Otherwise it waits: a reward 300
        // ms after the close sends REWARDED_CLOSED at 300 ms with the flag true, and no reward
        // sends it after 1 s with the flag false.
        if (_rewardReceived) {
            finishRewardClose();
            return;
        }
        adLog("waiting for a reward notice after the close");
        // The timer holds only a weak pointer, so a pending close neither keeps the wrapper alive
        // nor touches it once it is gone.
        std::weak_ptr<AdMobAsV3> weak = std::static_pointer_cast<AdMobAsV3>(shared_from_this());
        // A second close notice restarts the wait, so a single timer is pending and one
        // REWARDED_CLOSED results.
        if (rewardCloseHold_) rt::clearTimeout(rewardCloseHold_);
        rewardCloseHold_ = rt::setTimeout(
            [weak] {
                if (auto self = weak.lock()) {
                    // The timer has already fired, so its id is dropped first and
                    // finishRewardClose() has nothing to cancel.
                    self->rewardCloseHold_ = 0;
                    self->finishRewardClose();
                }
            },
            REWARD_AFTER_CLOSE_MS);
    });
}

// Reached from the close notice, a late reward, the timer or the next ad's opening. The hold is
// cancelled before the event, so the timer cannot send a second close. _rewardReceived is left
// alone for the listeners to read; the next show or refusal clears it.
void AdMobAsV3::finishRewardClose() {
    if (rewardCloseHold_) rt::clearTimeout(rewardCloseHold_);
    rewardCloseHold_ = 0;
    dispatchEvent(rt::Event(REWARDED_CLOSED));
    // Must come before the load below, which returns at once while this flag is true.
    _rewardAdLoaded = false;
    showAds = true;
    adLog("Preloading next reward");
    rewardVideoLoadNewOne();
}

// Only starts a load. The result arrives through the LOADED and FAILED_TO_LOAD listeners, and
// _rewardAdLoaded turns true in LOADED, not here. An empty ad id means there is nothing to
// request.
void AdMobAsV3::rewardVideoLoadNewOne() {
    if (_rewardAdLoaded) return;
    const bool asInt = rewardAsInterstitial();
    const std::string kind = asInt ? "Reward Interstitial Ad" : "Reward Video Ad";
    adLog("rewardVideoLoadNewOne() " + kind + " interstitial reward id : " + _rewardId);
    if (_rewardId.empty()) return;
    adLog("rewardVideoLoadNewOne() " + kind);
    auto ad = servingReward();
    std::string err;
    if (!ad || !ad->load(buildAdRequest(), &err))
        adLog(asInt ? "rewardVideoLoadNewOne() Reward Interstitial Ad ERROR" : "rewardVideoLoadNewOne() Reward Video  Ad ERROR");
}

// Asks the ad object itself rather than _rewardAdLoaded, which only guards against repeated loads.
// Without an ad object the answer is false.
bool AdMobAsV3::isRewardAdLoaded() const {
    adLog(rewardAsInterstitial() ? "isRewardAdLoaded() Interstitial Ad" : "isRewardAdLoaded() Video Ad");
    auto ad = servingReward();
    return ad && ad->isLoaded();
}

// --- The separately configured rewarded interstitial ---

void AdMobAsV3::subscribeRewardedInt(const std::shared_ptr<rt::services::FullScreenAd>& ad) {
    ad->addEventListener(AdEvent::LOADED, [this](rt::Event&) {
        _rewardIntAdLoaded = true;
        adLog("Reward Interstitial Received");
        dispatchEvent(rt::Event(REWARDED_INT_RECEIVED));
    });
    // A failed show and a failed load both reach listeners as REWARDED_INT_FAILED_LOAD; only the
    // log lines tell them apart.
    ad->addEventListener(AdEvent::FAILED_TO_SHOW, [this](rt::Event& e) {
        adLog("ERROR receiving Reward Interstitial Ad, error code: '" + adErrorCode(e) + "'");
        _rewardIntReceived = false;
        dispatchEvent(rt::Event(REWARDED_INT_FAILED_LOAD));
    });
    ad->addEventListener(AdEvent::FAILED_TO_LOAD, [this](rt::Event& e) {
        adLog("ERROR dispatch Reward Interstitial Ad, error code: '" + adErrorCode(e) + "'");
        _rewardIntReceived = false;
        dispatchEvent(rt::Event(REWARDED_INT_FAILED_LOAD));
    });
    ad->addEventListener(AdEvent::SHOWN, [this](rt::Event&) {
        adLog("Reward Interstitial Opened");
        dispatchEvent(rt::Event(REWARDED_INT_OPENED));
        _rewardIntReceived = _rewardIntAdLoaded = false;
    });
    ad->addEventListener(AdEvent::REWARD, [this](rt::Event& e) {
        logReward(e);
        _rewardIntReceived = true;
        dispatchEvent(rt::Event(REWARDED_INT_REWARDED));
    });
    // REWARDED_INT_CLOSED goes out immediately, with no wait for a late reward. The loaded flag is
    // cleared before rewardIntLoadNewOne(), which would otherwise do nothing.
    ad->addEventListener(AdEvent::DISMISSED, [this](rt::Event&) {
        adLog("Rewarded interstitial closed.");
        dispatchEvent(rt::Event(REWARDED_INT_CLOSED));
        _rewardIntAdLoaded = false;
        showAds = true;
        adLog("Preloading next reward interstitial");
        rewardIntLoadNewOne();
    });
}

// The return value of load() is not used; success or failure is taken from the listeners.
void AdMobAsV3::rewardIntLoadNewOne() {
    if (_rewardIntAdLoaded || _rewardIntId.empty() || !rewardedInterstitialAd) return;
    rewardedInterstitialAd->load(buildAdRequest());
}

bool AdMobAsV3::isRewardIntAdLoaded() const { return rewardedInterstitialAd && rewardedInterstitialAd->isLoaded(); }

}  // namespace game::ads
