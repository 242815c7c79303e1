/*
 * Simulates a push-messaging client on the desktop: the permission answer and the device token sit
 * in a local saved store, and results reach listeners as events. The working order is set-up, then
 * consent if the options ask for it, then registration, and only then do notifications get
 * through. Events are raised inside later(), a timer wrapper that drops its callback when a test
 * reset has come in between. The permission question runs on its own path, and neither
 * registration nor the delivery of notifications looks at its answer.
 */
#include "runtime/services/PushNotifications.h"

#include "runtime/core/Log.h"
#include "runtime/device/AppInfo.h"
#include "runtime/device/Capabilities.h"
#include "runtime/device/DeviceId.h"
#include "runtime/device/NativeApplication.h"
#include "runtime/services/Reachability.h"
#include "runtime/services/SimStore.h"
#include "runtime/storage/SharedObject.h"

namespace rt::services {
namespace {

constexpr std::string_view kPrefix = "[SimPush] ";
constexpr const char* kStore = "rt.services.push";

// Holds the implementation set by setInstance(). A null pointer means none is set, and instance()
// then falls back to the simulation. Being a function-local static, it is built on first use, so
// it can be called during start-up of other static objects.
std::shared_ptr<PushNotifications>& installed() {
    static std::shared_ptr<PushNotifications> p;
    return p;
}

// Writes through this reference are followed by save() in each method here that changes the store;
// a new writer must do the same for its change to last across runs.
Value& store() { return simStore(kStore); }

void save() { saveSimStore(kStore, kPrefix, "the push state"); }

// Reads back what toString() wrote, so the texts must stay the same in both. An unknown text gives
// nullopt, which makes authorisationStatus() use the platform's default.
std::optional<PushAuthorisation> statusFromText(const std::string& s) {
    if (s == "notDetermined") return PushAuthorisation::NotDetermined;
    if (s == "authorised") return PushAuthorisation::Authorised;
    if (s == "denied") return PushAuthorisation::Denied;
    return std::nullopt;
}

// The install's token: made once and kept, as the messaging service keeps a device's token.
std::string storedToken() {
    Value& d = store();
    // A missing, empty or non-text token counts as no token, so damaged data leads to a new one
    // instead of a failed conversion.
    if (auto it = d.find("token"); it != d.end() && it->is_string() && !it->get<std::string>().empty())
        return it->get<std::string>();
    std::string uuid = device::randomUuid();
    std::string token = "sim-fcm-";
    // Only the dashes are dropped: an id starting "12ab-34" gives a token starting
    // "sim-fcm-12ab34".
    for (char c : uuid)
        if (c != '-') token += c;
    d["token"] = token;
    save();
    return token;
}

}  // namespace

std::string toString(PushAuthorisation status) {
    switch (status) {
        case PushAuthorisation::NotDetermined:
            return "notDetermined";
        case PushAuthorisation::Authorised:
            return "authorised";
        case PushAuthorisation::Denied:
            return "denied";
    }
    // Reached only by a value outside the enumerators. With no default case above, compilers can
    // warn when a new status is not handled.
    return "?";
}

PushNotifications& PushNotifications::instance() {
    auto& p = installed();
    return p ? *p : static_cast<PushNotifications&>(SimPushNotifications::sim());
}

// Passing null brings the simulation back. References taken earlier from instance() stay valid
// only while something still owns the replaced object.
void PushNotifications::setInstance(std::shared_ptr<PushNotifications> implementation) {
    installed() = std::move(implementation);
}

SimPushNotifications& SimPushNotifications::sim() {
    static std::shared_ptr<SimPushNotifications> s = std::make_shared<SimPushNotifications>();
    return *s;
}

// Remembers the generation at the time of posting and compares it when the timer fires. A callback
// posted in generation 1 does nothing if resetForTests() has since moved the count to 2, so one
// test's notices cannot reach the next.
void SimPushNotifications::later(std::function<void()> fn, double delayMs) {
    std::uint64_t gen = generation_;
    rt::setTimeout(
        [this, gen, fn = std::move(fn)] {
            if (gen == generation_) fn();
        },
        delayMs);
}

void SimPushNotifications::setup(const PushOptions& options) {
    if (!supported_) {
        rt::log(kPrefix, "set-up: push notifications are not supported");
        return;
    }
    // A repeated set-up replaces the options but leaves consent, registration and token as they
    // were.
    options_ = options;
    setUp_ = true;
    rt::log(kPrefix, "set up for " + options.service.substr(0, 20) +
                         (options.requiresUserPrivacyConsent ? ", waiting for the user's consent" : ""));
}

PushAuthorisation SimPushNotifications::authorisationStatus() const {
    Value& d = store();
    // A saved answer wins over the platform's default; a value of another type or with an unknown
    // text is passed over.
    if (auto it = d.find("status"); it != d.end() && it->is_string())
        if (auto s = statusFromText(it->get<std::string>())) return *s;
    return device::isIos() ? PushAuthorisation::NotDetermined : PushAuthorisation::Authorised;
}

// Clearing erases the key instead of saving a default, so the default is worked out again at each
// read. No event is raised here; requestAuthorisation() posts its own.
void SimPushNotifications::setAuthorisationStatus(std::optional<PushAuthorisation> status) {
    if (status)
        store()["status"] = toString(*status);
    else
        store().erase("status");
    save();
}

void SimPushNotifications::requestAuthorisation() {
    PushAuthorisation status = authorisationStatus();
    // With nothing to ask, the caller still gets a CHANGED event, carrying the status as it was
    // when the request was made.
    if (!supported_ || status != PushAuthorisation::NotDetermined) {
        later([this, status] {
            PushAuthorisationEvent e(PushAuthorisationEvent::CHANGED, status);
            dispatchEvent(e);
        });
        return;
    }
    // A second request while the question is up adds no dialog and no event of its own; the one
    // answer serves both.
    if (promptShowing()) return;
    auto dialog = std::make_shared<SystemDialog>();
    dialog->kind = "push";
    dialog->title = std::string("\u201c") + device::appInfo().name + "\u201d would like to send you notifications";
    dialog->message = "Notifications may include alerts, sounds and icon badges. (Simulated system question.)";
    dialog->buttons = {{"deny", "Don\u2019t Allow", false, 0}, {"allow", "Allow", true, 0}};
    std::uint64_t gen = generation_;
    dialog->onButton = [this, gen](const std::string& id) {
        if (gen != generation_) return;
        dialog_ = 0;
        // Any button id other than "allow" counts as a refusal.
        PushAuthorisation answer = id == "allow" ? PushAuthorisation::Authorised : PushAuthorisation::Denied;
        // Saved before the event is posted, so a listener that reads authorisationStatus() finds
        // the new answer.
        setAuthorisationStatus(answer);
        rt::log(kPrefix, "permission question answered: " + toString(answer));
        later([this, answer] {
            PushAuthorisationEvent e(PushAuthorisationEvent::CHANGED, answer);
            dispatchEvent(e);
        });
    };
    dialog_ = SystemLayer::instance().show(dialog);
}

// An id of 0 means no dialog was opened. A non-zero id is checked with the system layer too, as
// the dialog may no longer be there.
bool SimPushNotifications::promptShowing() const { return dialog_ && SystemLayer::instance().has(dialog_); }

bool SimPushNotifications::answerPrompt(bool allow) {
    if (!promptShowing()) {
        rt::log(kPrefix, "no permission question shows to answer");
        return false;
    }
    // Presses the real button, so the answer takes the same onButton path as a click. The ids must
    // match those given in requestAuthorisation().
    return SystemLayer::instance().pressOn(dialog_, allow ? "allow" : "deny");
}

// The refusals differ: without support or consent the call is only logged, while a call before
// set-up also raises an ERROR event.
void SimPushNotifications::registerDevice() {
    if (!supported_) {
        rt::log(kPrefix, "register: not supported");
        return;
    }
    if (!setUp_) {
        rt::log(kPrefix, "register before set-up");
        later([this] {
            RegistrationEvent e(RegistrationEvent::ERROR, "The service has not been set up.");
            dispatchEvent(e);
        });
        return;
    }
    if (options_.requiresUserPrivacyConsent && !consent_) {
        rt::log(kPrefix, "register ignored: the user's privacy consent has not been given");
        return;
    }
    // Counts attempts that passed the checks above, including those that later fail or never get a
    // result.
    ++registrations_;
    later([this] {
        RegistrationEvent e(RegistrationEvent::REGISTERING);
        dispatchEvent(e);
    });
    if (outcome_ == Outcome::Never) return;
    later(
        [this] {
            // The network and the chosen outcome are read when the timer fires, not when
            // registration starts. With a 400 ms delay, losing the network after 200 ms still ends
            // in SERVICE_NOT_AVAILABLE, and being offline overrides even a chosen success.
            bool offline = !Reachability::instance().isReachable();
            Outcome outcome = offline ? Outcome::Error : outcome_;
            if (outcome == Outcome::Succeed) {
                // Set before the event goes out, because token() returns an empty text until
                // registered_ is true and a success listener may well call it.
                registered_ = true;
                token_ = storedToken();
                RegistrationEvent e(RegistrationEvent::REGISTER_SUCCESS, token_);
                dispatchEvent(e);
            } else if (outcome == Outcome::Fail) {
                RegistrationEvent e(RegistrationEvent::REGISTER_FAILED, "The registration was refused.");
                dispatchEvent(e);
            } else {
                RegistrationEvent e(RegistrationEvent::ERROR,
                                    offline ? "SERVICE_NOT_AVAILABLE" : "INTERNAL_SERVER_ERROR");
                dispatchEvent(e);
            }
        },
        delay_);
}

bool SimPushNotifications::injectNotification(const std::string& payload, Kind kind, const std::string& identifier) {
    if (!registered_) {
        rt::log(kPrefix, "notification dropped: the device is not registered");
        return false;
    }
    // Not put back by resetForTests(), so generated identifiers do not repeat within one run of
    // the program.
    static int counter = 0;
    std::string id = identifier.empty() ? "sim-notification-" + std::to_string(++counter) : identifier;
    later([this, payload, kind, id] {
        const char* type = kind == Kind::Selected        ? NotificationEvent::NOTIFICATION_SELECTED
                           : kind == Kind::Action        ? NotificationEvent::ACTION
                           : kind == Kind::GroupSelected ? NotificationEvent::GROUP_SELECTED
                                                         : NotificationEvent::NOTIFICATION;
        NotificationEvent e(type);
        e.identifier = id;
        e.payload = payload;
        if (kind == Kind::Action) e.actionIdentifier = "open";
        if (kind == Kind::GroupSelected) e.groupKey = "default";
        // Read at delivery, so it shows the application's state when the listener runs, not when
        // the notification was injected.
        e.applicationState = device::NativeApplication::instance().isActive() ? "active" : "background";
        dispatchEvent(e);
    });
    return true;
}

bool SimPushNotifications::changeToken(const std::string& newToken) {
    // An empty token is refused because storedToken() would take it for a missing one and make
    // another.
    if (!registered_ || newToken.empty()) return false;
    token_ = newToken;
    // Saved as well as held in token_, so a later registration returns the new token and not the
    // old one.
    store()["token"] = newToken;
    save();
    later([this, newToken] {
        RegistrationEvent e(RegistrationEvent::CHANGED, newToken);
        dispatchEvent(e);
    });
    return true;
}

// Puts the object's state back but leaves the saved store alone: a stored token and permission
// answer survive. The values must be kept in step with the member initialisers in the header.
void SimPushNotifications::resetForTests() {
    if (dialog_) SystemLayer::instance().dismiss(dialog_);
    dialog_ = 0;
    // Only ever raised, never set back, so timers and dialog callbacks from before the reset can
    // no longer match.
    ++generation_;
    supported_ = true;
    setUp_ = false;
    consent_ = false;
    registered_ = false;
    options_ = PushOptions{};
    outcome_ = Outcome::Succeed;
    delay_ = DEFAULT_DELAY_MS;
    token_.clear();
    registrations_ = 0;
    removeAllEventListeners();
}

}  // namespace rt::services
