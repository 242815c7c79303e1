#pragma once
// Network reachability: whether the device has a network, and a change notice when that changes.
//
// SimReachability is the desktop simulation: reachable unless --offline was given; F9 in the window
// and the Driver step {"network": false|true} switch it. A change notice is dispatched on the main
// loop after the switch (in the next timer phase), only when the state really changed. The other
// simulated services read it: ad loads and push registration fail while the network is down. It
// switches the HTTP layer with it (rt::net::Http::instance().setNetworkUp): while the network is
// down every request fails at once and nothing leaves the process, as on a phone without one.
#include <memory>

#include "runtime/core/EventDispatcher.h"
#include "runtime/core/Scheduler.h"

namespace rt::services {

class NetworkChangeEvent : public Event {
public:
    static constexpr const char* NETWORK_CHANGE = "networkChange";
    NetworkChangeEvent(std::string type, bool reachable) : Event(std::move(type)), reachable(reachable) {}
    bool reachable;
    std::unique_ptr<Event> clone() const override { return std::make_unique<NetworkChangeEvent>(*this); }
};

class Reachability : public EventDispatcher {
public:
    static Reachability& instance();
    static void setInstance(std::shared_ptr<Reachability> implementation);

    virtual bool isSupported() const = 0;
    virtual bool isReachable() const = 0;
};

class SimReachability : public Reachability {
public:
    static SimReachability& sim();

    bool isSupported() const override { return supported_; }
    bool isReachable() const override { return reachable_; }

    // --- Controls ---
    // Switches the network; the change notice follows on the main loop when the state changed.
    void setReachable(bool on);
    void toggle() { setReachable(!reachable_); }
    // Sets the state with no notice (the start-up state from --offline).
    void setInitialState(bool reachable);
    void setSupported(bool on) { supported_ = on; }
    int noticesSent() const { return notices_; }

    void resetForTests();

private:
    bool supported_ = true;
    bool reachable_ = true;
    int notices_ = 0;
    TaskId pending_ = 0;
};

}  // namespace rt::services
