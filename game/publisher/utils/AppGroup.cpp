/*
 * Wraps the shared-defaults service in a single object that init() builds under a flag the
 * constructor checks. The constructor listens for the service's initialised notice and then starts
 * the setup; the notice decides whether the object is enabled. The key methods pass straight to
 * the service without consulting that flag, so callers check isEnabled() themselves.
 */
#include "game/publisher/utils/AppGroup.h"

#include <memory>
#include <stdexcept>

#include "game/config.h"
#include "runtime/core/Log.h"
#include "runtime/device/Capabilities.h"
#include "runtime/services/AppGroup.h"

namespace game::publisher {
namespace {

std::unique_ptr<AppGroup>& single() {
    static std::unique_ptr<AppGroup> s;
    return s;
}
bool& initCalling() {
    static bool b = false;
    return b;
}

rt::services::AppGroupDefaults& service() { return rt::services::AppGroupDefaults::instance(); }

}  // namespace

void AppGroup::init() {
    if (single()) return;
    initCalling() = true;
    try {
        single() = std::make_unique<AppGroup>();
    } catch (...) {
        // Lowered on failure as well, so a direct construction still throws and a later init() can
        // try again.
        initCalling() = false;
        throw;
    }
    initCalling() = false;
}

AppGroup& AppGroup::instance() {
    if (!single()) throw std::logic_error("Call init method first");
    return *single();
}

bool AppGroup::hasInstance() { return single() != nullptr; }

AppGroup::AppGroup() {
    if (!initCalling()) throw std::logic_error("Instantiate with init() first");
    // The notice may come after this object is gone (a test's reset): it reaches it only while alive.
    std::weak_ptr<AppGroup*> weak = self_;
    // Registered before setup(), so a notice raised during that call is not missed.
    initialisedListener_ =
        service().addEventListener(rt::services::AppGroupEvent::INITIALISED, [weak](rt::Event&) {
            auto self = weak.lock();
            if (!self) return;
            // The search is case-sensitive: a text holding "iOS" enables the group, one holding
            // only "ios" does not.
            const std::string& maker = rt::device::manufacturer();
            (*self)->_enable = maker.find("Mac") != std::string::npos || maker.find("iOS") != std::string::npos;
            rt::log("[AppGroup] ", (*self)->_enable ? "enabled" : "initialised; not used on this device");
        });
    if (groupNumber().empty()) {
        rt::log("[AppGroup] ", "no group number is set; the app group stays disabled");
        return;
    }
    service().setup(groupNumber(), GROUP_IDENTIFIER, rt::services::AppGroupSharing::ContentProvider);
}

std::string& AppGroup::groupNumber() {
    static std::string number = config::APP_GROUP_NUMBER;
    return number;
}

// The service outlives no static order we could rely on at exit, so the listener is not removed
// here; it holds this object only weakly.
AppGroup::~AppGroup() = default;

std::optional<std::string> AppGroup::getKeyValue(const std::string& key) const { return service().getString(key); }

bool AppGroup::setKeyValue(const std::string& key, const std::string& value) { return service().setString(key, value); }

bool AppGroup::RemoveKeyValue(const std::string& key) { return service().remove(key); }

bool AppGroup::RemoveAll() { return service().removeAll(); }

void AppGroup::resetForTests() {
    // The listener id lives in the object, so it is removed before the object is reset.
    if (single()) service().removeEventListener(single()->initialisedListener_);
    single().reset();
    groupNumber() = config::APP_GROUP_NUMBER;
}

}  // namespace game::publisher
