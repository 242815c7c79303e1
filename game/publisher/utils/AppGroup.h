#pragma once
// The app-group shared-defaults service, where the maker's games on Apple platforms share one store
// ("group.orvandi"). It is enabled once the service reports it is initialised, and only on a device
// whose manufacturer text names "Mac" or "iOS".
#include <memory>
#include <optional>
#include <string>

#include "runtime/core/EventDispatcher.h"

namespace game::publisher {

class AppGroup {
public:
    static constexpr const char* GROUP_IDENTIFIER = "group.orvandi";
    // The group's number the service is set up with: the build setting unless a test put its own
    // here. Empty: the service is never set up and the app group stays disabled.
    static std::string& groupNumber();

    // Makes the single object on the first call.
    static void init();
    // The single object; throws std::logic_error "Call init method first" before init().
    static AppGroup& instance();
    static bool hasInstance();

    // Only init() may construct (std::logic_error "Instantiate with init() first" otherwise).
    AppGroup();
    ~AppGroup();

    bool isEnabled() const { return _enable; }
    // The text stored under the key; none when absent.
    std::optional<std::string> getKeyValue(const std::string& key) const;
    // The service's success flag.
    bool setKeyValue(const std::string& key, const std::string& value);
    bool RemoveKeyValue(const std::string& key);
    bool RemoveAll();

    static void resetForTests();

private:
    bool _enable = false;
    rt::ListenerId initialisedListener_ = 0;
    std::shared_ptr<AppGroup*> self_ = std::make_shared<AppGroup*>(this);
};

}  // namespace game::publisher
