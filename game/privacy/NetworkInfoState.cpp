/*
 * Turns reachability notices into ad reloads by comparing each notice with the state remembered
 * from the one before. Only a step from unreachable to reachable counts, and it either reloads at
 * once or leaves a listener on the ad wrapper for its next activation. The wrapper is held weakly,
 * so it may disappear at any time and is locked before each use.
 */
#include "game/privacy/NetworkInfoState.h"

#include "game/ads/AdMobAsV3.h"
#include "game/publisher/VobRelix.h"
#include "runtime/core/Log.h"
#include "runtime/services/Reachability.h"

namespace game::privacy {
namespace {
using rt::services::NetworkChangeEvent;
using rt::services::Reachability;
}  // namespace

void NetworkInfoState::log_trace(const std::string& msg) { rt::log("[NetworkInfoState] ", msg); }

NetworkInfoState::NetworkInfoState(const std::shared_ptr<ads::AdMobAsV3>& admob) : admob_(admob) {
    auto& net = Reachability::instance();
    if (net.isSupported())
        net.addEventListener(NetworkChangeEvent::NETWORK_CHANGE, rt::ListenerKey(owner_, "changed"),
                             [this](rt::Event&) { changed(); });
}

// Both listeners capture this, so they must be removed before the object goes. They are found
// again by the same owner and name they were added with.
NetworkInfoState::~NetworkInfoState() {
    Reachability::instance().removeEventListener(NetworkChangeEvent::NETWORK_CHANGE, rt::ListenerKey(owner_, "changed"));
    if (auto ad = admob_.lock()) ad->removeEventListener(ads::AdMobAsV3::ACTIVATE_ON, rt::ListenerKey(owner_, "activated"));
}

bool NetworkInfoState::isConnected() const {
    auto& net = Reachability::instance();
    return net.isSupported() && net.isReachable();
}

void NetworkInfoState::changed() {
    bool now = isConnected();
    log_trace("inApp_networkInfo_changeHandler calle");
    log_trace(std::string("now ") + (now ? "reachable" : "unreachable") + ", before " +
              (previousNetworkState_ ? "reachable" : "unreachable"));
    // The starting value of previousNetworkState_ is no real observation, so the first notice just
    // replaces it. For example, the notices unreachable, reachable, reachable give: recorded,
    // reload, nothing.
    if (!inited_) {
        inited_ = true;
        previousNetworkState_ = now;
        log_trace("network null");
        return;
    }
    if (now && !previousNetworkState_) {
        log_trace("connection is back on");
        auto ad = admob_.lock();
        if (ad && ad->deactivateMode) {
            // Keyed: several regains in the background reload once at the next activation.
            ad->addEventListener(ads::AdMobAsV3::ACTIVATE_ON, rt::ListenerKey(owner_, "activated"), [this](rt::Event&) {
                log_trace("reload admobActivateBackOn");
                // Removing itself makes the listener one-shot; otherwise every later activation
                // would reload again.
                if (auto a = admob_.lock()) a->removeEventListener(ads::AdMobAsV3::ACTIVATE_ON, rt::ListenerKey(owner_, "activated"));
                reload();
            });
        } else {
            log_trace("reload admob now");
            reload();
        }
    }
    // Updated after the comparison, and also on a loss, since the next regain is recognised by it.
    previousNetworkState_ = now;
}

void NetworkInfoState::reload() {
    ++reloads_;
    if (auto ad = admob_.lock()) {
        ad->loadInterstitialAd(false, 0, true);
        ad->rewardVideoLoadNewOne();
    } else {
        log_trace("no ad wrapper; only the publisher client is asked again");
    }
    publisher::VobRelix::hndNewWork();
}

}  // namespace game::privacy
