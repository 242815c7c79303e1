#pragma once
// Watches network reachability from the end of start-up on. The first change notice is only
// recorded; a later notice that finds the network back after a loss reloads the ads (an interstitial
// preloaded, a rewarded ad) and repeats the publisher client's authentication (through the installed
// PublisherLink), in that order. While the app is in the background the reload waits for the ads'
// next ACTIVATE_ON, once however many regains came meanwhile.
#include <memory>

#include "game/privacy/ServiceLinks.h"
#include "runtime/core/EventDispatcher.h"

namespace game::privacy {

class NetworkInfoState {
public:
    explicit NetworkInfoState(const std::shared_ptr<ReloadableAds>& ads);
    ~NetworkInfoState();
    NetworkInfoState(const NetworkInfoState&) = delete;
    NetworkInfoState& operator=(const NetworkInfoState&) = delete;

    // The reachability service's answer now; false where there is no such service.
    bool isConnected() const;

    // Reloads done in this run (for tests and the debug summary).
    int reloads() const { return reloads_; }

private:
    void changed();
    void reload();
    static void log_trace(const std::string& msg);

    bool previousNetworkState_ = false;
    bool inited_ = false;
    int reloads_ = 0;
    std::weak_ptr<ReloadableAds> ads_;
    rt::ListenerOwner owner_;
};

}  // namespace game::privacy
