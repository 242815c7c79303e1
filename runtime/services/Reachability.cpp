#include "runtime/services/Reachability.h"

#include "runtime/core/Log.h"
#include "runtime/net/Http.h"

namespace rt::services {
namespace {
std::shared_ptr<Reachability>& installed() {
    static std::shared_ptr<Reachability> p;
    return p;
}
}  // namespace

Reachability& Reachability::instance() {
    auto& p = installed();
    return p ? *p : static_cast<Reachability&>(SimReachability::sim());
}

void Reachability::setInstance(std::shared_ptr<Reachability> implementation) {
    installed() = std::move(implementation);
}

SimReachability& SimReachability::sim() {
    static std::shared_ptr<SimReachability> s = std::make_shared<SimReachability>();
    return *s;
}

void SimReachability::setInitialState(bool reachable) {
    reachable_ = reachable;
    net::Http::instance().setNetworkUp(reachable);
}

void SimReachability::setReachable(bool on) {
    if (on == reachable_) return;
    reachable_ = on;
    // Requests fail from now on, not from the notice: the device has no network at once.
    net::Http::instance().setNetworkUp(on);
    rt::log("[SimNetwork] ", on ? "network reachable" : "network unreachable");
    if (!supported_) return;
    // One notice per frame at most, carrying the state at delivery; a switch back and forth before
    // it goes out still sends one notice (the platform reports the flap).
    if (pending_ && Scheduler::instance().pending(pending_)) return;
    pending_ = rt::callLater([this] {
        pending_ = 0;
        ++notices_;
        NetworkChangeEvent e(NetworkChangeEvent::NETWORK_CHANGE, reachable_);
        dispatchEvent(e);
    });
}

void SimReachability::resetForTests() {
    if (pending_) Scheduler::instance().cancel(pending_);
    pending_ = 0;
    supported_ = true;
    reachable_ = true;
    net::Http::instance().setNetworkUp(true);
    notices_ = 0;
    removeAllEventListeners();
}

}  // namespace rt::services
