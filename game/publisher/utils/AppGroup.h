#pragma once
// The app-group shared-defaults service of Apple platforms, where the maker's games share one store.
// This first version is never enabled.
#include <memory>
#include <string>

namespace game::publisher {

class AppGroup {
public:
    static constexpr const char* GROUP_IDENTIFIER = "group.orvandi";

    // Makes the single object on the first call.
    static void init();
    // The single object; throws std::logic_error "Call init method first" before init().
    static AppGroup& instance();
    static bool hasInstance();

    bool isEnabled() const { return _enable; }

    static void resetForTests();

private:
    bool _enable = false;
};

}  // namespace game::publisher
