#include "game/privacy/NPushNotification.h"

#include "runtime/core/Log.h"
#include "runtime/services/PushNotifications.h"
#include "runtime/services/Reachability.h"

namespace game::privacy {
namespace {
constexpr const char* kLog = "[NPushNotification] ";
}

NPushNotification::NPushNotification(const std::shared_ptr<rt::DisplayObjectContainer>& root) : root_(root) {
    auto& push = rt::services::PushNotifications::instance();
    if (!push.isSupported()) {
        rt::log(kLog, "push notifications are not supported on this device");
        return;
    }
    rt::services::PushOptions options;
    options.service = "fcm";
    options.showNotificationsWhenActive = false;
    options.requiresUserPrivacyConsent = true;
    push.setup(options);
}

bool NPushNotification::isSupported() const { return rt::services::PushNotifications::instance().isSupported(); }

void NPushNotification::askAuthorisation() {
    if (!isSupported()) return;
    auto& net = rt::services::Reachability::instance();
    if (net.isSupported() && !net.isReachable()) {
        rt::log(kLog, "no connection; authorisation not asked");
        return;
    }
    // The consent to select personalised ads is not known yet: nothing is asked.
    rt::log(kLog, "no consent to personalised ads yet; authorisation not asked");
}

}  // namespace game::privacy
