#include "game/privacy/NetworkInfoState.h"

#include "runtime/core/Log.h"
#include "runtime/services/Reachability.h"

namespace game::privacy {
namespace {
using rt::services::NetworkChangeEvent;
using rt::services::Reachability;
}  // namespace

void NetworkInfoState::log_trace(const std::string& msg) { rt::log("[NetworkInfoState] ", msg); }

NetworkInfoState::NetworkInfoState(const std::shared_ptr<ReloadableAds>& ads) : ads_(ads) {
    auto& net = Reachability::instance();
    if (net.isSupported())
        net.addEventListener(NetworkChangeEvent::NETWORK_CHANGE, rt::ListenerKey(owner_, "changed"),
                             [this](rt::Event&) { changed(); });
}

NetworkInfoState::~NetworkInfoState() {
    Reachability::instance().removeEventListener(NetworkChangeEvent::NETWORK_CHANGE, rt::ListenerKey(owner_, "changed"));
    if (auto ad = ads_.lock())
        ad->activationNotices().removeEventListener(ReloadableAds::ACTIVATE_ON, rt::ListenerKey(owner_, "activated"));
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
    if (!inited_) {
        inited_ = true;
        previousNetworkState_ = now;
        log_trace("network null");
        return;
    }
    if (now && !previousNetworkState_) {
        log_trace("connection is back on");
        auto ad = ads_.lock();
        if (ad && ad->inBackground()) {
            // Keyed: several regains in the background reload once at the next activation.
            const rt::ListenerKey key(owner_, "activated");
            ad->activationNotices().addEventListener(ReloadableAds::ACTIVATE_ON, key, [this, key](rt::Event&) {
                log_trace("reload admobActivateBackOn");
                if (auto a = ads_.lock()) a->activationNotices().removeEventListener(ReloadableAds::ACTIVATE_ON, key);
                reload();
            });
        } else {
            log_trace("reload admob now");
            reload();
        }
    }
    previousNetworkState_ = now;
}

void NetworkInfoState::reload() {
    ++reloads_;
    if (auto ad = ads_.lock())
        ad->reloadAfterRegain();
    else
        log_trace("no ad wrapper; only the publisher client is asked again");
    if (auto* publisher = PublisherLink::installed())
        publisher->renewAfterRegain();
    else
        log_trace("no publisher client to ask again");
}

}  // namespace game::privacy
