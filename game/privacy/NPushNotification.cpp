#include "game/privacy/NPushNotification.h"

#include "game/privacy/AdvertConsent.h"
#include "game/privacy/BootUp.h"
#include "game/privacy/NetworkInfoState.h"
#include "game/privacy/Redact.h"
#include "game/privacy/ServiceLinks.h"
#include "runtime/core/Log.h"
#include "runtime/device/OpenUrl.h"
#include "runtime/services/PushNotifications.h"

namespace game::privacy {
namespace {

using rt::services::NotificationEvent;
using rt::services::PushAuthorisation;
using rt::services::PushAuthorisationEvent;
using rt::services::PushNotifications;
using rt::services::RegistrationEvent;

constexpr const char* kLog = "[NPushNotification] ";
void log_trace(const std::string& msg) { rt::log(kLog, msg); }

// The comparison is exact and case-sensitive, so the scheme must come in lower case and without
// its colon: "market" passes, "Market" or "market:" does not.
bool storeOrWebScheme(const std::string& scheme) {
    return scheme == "http" || scheme == "https" || scheme == "market" || scheme == "itms-apps" ||
           scheme == "itms-appss";
}

}  // namespace

struct NPushNotification::Client : std::enable_shared_from_this<Client> {
    std::weak_ptr<rt::DisplayObjectContainer> root;
    bool handlersOn = false;

    void busy(int value) {
        if (auto r = root.lock())
            if (auto* app = dynamic_cast<AppRoot*>(r.get())) app->setBusyFlag(value);
    }

    // Runs both as the first step of askAuthorisation() and on each CHANGED event, so it reads the
    // current status afresh rather than relying on the event. From NotDetermined the path is
    // busy(1), the system's question, CHANGED, then this method again with Authorised or Denied,
    // which both end the busy state.
    void authorisationChanged() {
        auto& push = PushNotifications::instance();
        PushAuthorisation status = push.authorisationStatus();
        log_trace("Authorization Changed " + rt::services::toString(status));
        switch (status) {
            case PushAuthorisation::Authorised:
                log_trace("authorized");
                busy(0);
                // The handlers go on before registerDevice(), so that events raised during the
                // registration find their listeners.
                registerHandlers();
                push.registerDevice();
                break;
            case PushAuthorisation::NotDetermined:
                log_trace("not determined");
                busy(1);
                push.requestAuthorisation();
                break;
            case PushAuthorisation::Denied:
                log_trace("denied");
                busy(0);
                break;
        }
    }

    void registerHandlers() {
        if (handlersOn) return;
        handlersOn = true;
        auto& push = PushNotifications::instance();
        auto self = shared_from_this();
        // The registrations hold the client: nothing else keeps it after the root's call.
        for (const char* kind : {NotificationEvent::NOTIFICATION, NotificationEvent::NOTIFICATION_SELECTED,
                                 NotificationEvent::ACTION, NotificationEvent::GROUP_SELECTED})
            push.addEventListener(kind, [self](rt::Event& e) {
                if (auto* n = dynamic_cast<NotificationEvent*>(&e)) self->notification(*n);
            });
        push.addEventListener(RegistrationEvent::REGISTERING, [self](rt::Event&) { log_trace("Registration started"); });
        push.addEventListener(RegistrationEvent::REGISTER_SUCCESS, [self](rt::Event& e) {
            self->busy(0);
            auto* r = dynamic_cast<RegistrationEvent*>(&e);
            log_trace("Registration succeeded with ID: " + rt::quoteOutside(redact(r ? r->data : std::string())));
        });
        push.addEventListener(RegistrationEvent::CHANGED, [self](rt::Event& e) {
            self->busy(0);
            auto* r = dynamic_cast<RegistrationEvent*>(&e);
            log_trace("Registration ID has changed: " + rt::quoteOutside(redact(r ? r->data : std::string())));
        });
        push.addEventListener(RegistrationEvent::REGISTER_FAILED, [self](rt::Event&) {
            self->busy(0);
            log_trace("Registration failed");
        });
        push.addEventListener(RegistrationEvent::ERROR, [self](rt::Event& e) {
            self->busy(0);
            auto* r = dynamic_cast<RegistrationEvent*>(&e);
            log_trace("Registration error: " + rt::quoteOutside(r ? r->data : std::string()));
        });
    }

    void notification(const NotificationEvent& n) {
        log_trace(n.type() + " id " + rt::quoteOutside(n.identifier) + " state " + n.applicationState +
                  (n.startup ? " (started the app)" : ""));
        if (n.type() == NotificationEvent::NOTIFICATION) {
            std::string url = marketUrlOf(n.payload);
            if (!url.empty()) rt::device::openUrl(url);
        }
        // A payload comes from outside and may be of any size: quoted and cut.
        log_trace("payload: " + rt::quoteOutside(n.payload));
    }
};

std::string NPushNotification::marketUrlOf(const std::string& payload) {
    // The false argument turns parse exceptions off: malformed text comes back as a discarded
    // value, which the next test catches together with valid JSON that is no object, such as a
    // bare number or a list.
    rt::Value data = rt::Value::parse(payload, nullptr, false);
    if (data.is_discarded() || !data.is_object()) {
        log_trace("the payload is not a JSON object; nothing opened");
        return {};
    }
    auto it = data.find("market_url");
    // A missing or null market_url is an ordinary payload that asks for nothing, so it ends here
    // without a log line. {"market_url": 5} gets past this test and is refused by the next one.
    if (it == data.end() || it->is_null()) return {};
    if (!it->is_string()) {
        log_trace("market_url is not a text; nothing opened");
        return {};
    }
    std::string url = it->get<std::string>();
    auto check = rt::device::checkAddress(url);
    // Both tests must pass: the device layer has to allow the address, and its scheme has to be on
    // the list above. The caller opens whatever non-empty text is returned, so this is the last
    // gate before the system.
    if (!check.allowed || !storeOrWebScheme(check.scheme)) {
        log_trace("market_url is not a web or store address; nothing opened");
        return {};
    }
    return url;
}

NPushNotification::NPushNotification(const std::shared_ptr<rt::DisplayObjectContainer>& root)
    : client_(std::make_shared<Client>()) {
    client_->root = root;
    auto& push = PushNotifications::instance();
    if (!push.isSupported()) {
        log_trace("push notifications are not supported on this device");
        return;
    }
    log_trace("service push notification set");
    rt::services::PushOptions options;
    options.service = "fcm";
    options.showNotificationsWhenActive = false;
    options.requiresUserPrivacyConsent = true;
    push.setup(options);
}

bool NPushNotification::isSupported() const { return PushNotifications::instance().isSupported(); }

void NPushNotification::askAuthorisation() {
    bool connected = false;
    // BootUp may not exist yet or may not have made its network state; both cases count as not
    // connected. As connected can only be true when BootUp exists, the code after the early return
    // can use its instance without another test.
    if (BootUp::hasInstance() && BootUp::instance()->networkState)
        connected = BootUp::instance()->networkState->isConnected();
    log_trace(std::string("askAuthorisation : is connected  : ") + (connected ? "true" : "false"));
    if (!isSupported() || !connected) {
        log_trace("Firebase not supported");
        return;
    }
    auto consent = AdvertConsent::instance();
    bool select = consent && consent->selectPersonalisedAdsSupported();
    auto boot = BootUp::instance();
    log_trace(std::string("isInit ") + (boot->isInit() ? "true" : "false") + ", isIBA " +
              (boot->isIBA() ? "true" : "false") + ", selectPersonalisedAds " + (select ? "true" : "false"));
    if (!select) return;
    auto& push = PushNotifications::instance();
    // The lambda copies the shared pointer, not the handle's this, so the client stays alive and
    // answers later changes after the handle is destroyed.
    push.addEventListener(PushAuthorisationEvent::CHANGED, [c = client_](rt::Event&) {
        c->authorisationChanged();
    });
    // The setup in the constructor requires the user's privacy consent, so it is given here before
    // any authorisation or registration call is made.
    push.setUserPrivacyConsent(true);
    client_->busy(1);
    // Called directly because a status decided in an earlier run need not raise CHANGED; waiting
    // for the event alone could leave the busy state on.
    client_->authorisationChanged();
}

}  // namespace game::privacy
