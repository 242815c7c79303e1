#pragma once
// The push-notification client (cloud messaging): support, set-up options, the user's privacy
// consent (the client does nothing before it is given when the options ask for it), the
// notification authorisation status and the system's question with its change notice, device
// registration with its notices (registering, succeeded with a token, changed, failed, error), and
// received notifications carrying a payload text.
//
// SimPushNotifications is the desktop simulation. On the android profile notifications are
// authorised; on ios the status starts not determined and the question is a system-layer dialog
// (the answer is kept across runs). Registration succeeds after a delay with a token kept for the
// install, unless a control makes it fail; it fails while the network is down. Tests inject
// notifications with a payload; they reach a registered client only.
#include <memory>
#include <optional>
#include <string>

#include "runtime/core/EventDispatcher.h"
#include "runtime/core/Scheduler.h"
#include "runtime/services/SystemLayer.h"

namespace rt::services {

enum class PushAuthorisation { NotDetermined, Authorised, Denied };
std::string toString(PushAuthorisation status);

struct PushOptions {
    std::string service = "fcm";
    bool showNotificationsWhenActive = false;
    bool requiresUserPrivacyConsent = true;
};

class PushAuthorisationEvent : public Event {
public:
    static constexpr const char* CHANGED = "authorisationChanged";
    PushAuthorisationEvent(std::string type, PushAuthorisation status) : Event(std::move(type)), status(status) {}
    PushAuthorisation status;
    std::unique_ptr<Event> clone() const override { return std::make_unique<PushAuthorisationEvent>(*this); }
};

class RegistrationEvent : public Event {
public:
    static constexpr const char* REGISTERING = "registering";
    static constexpr const char* REGISTER_SUCCESS = "registerSuccess";
    static constexpr const char* CHANGED = "registrationChanged";
    static constexpr const char* REGISTER_FAILED = "registerFailed";
    static constexpr const char* ERROR = "registrationError";
    explicit RegistrationEvent(std::string type, std::string data = "")
        : Event(std::move(type)), data(std::move(data)) {}
    // The token (success, changed) or the error's text (failed, error).
    std::string data;
    std::unique_ptr<Event> clone() const override { return std::make_unique<RegistrationEvent>(*this); }
};

class NotificationEvent : public Event {
public:
    static constexpr const char* NOTIFICATION = "notification";
    static constexpr const char* NOTIFICATION_SELECTED = "notificationSelected";
    static constexpr const char* ACTION = "notificationAction";
    static constexpr const char* GROUP_SELECTED = "groupSelected";
    explicit NotificationEvent(std::string type) : Event(std::move(type)) {}
    std::string identifier;
    std::string payload;           // the notification's data as JSON text
    std::string actionIdentifier;  // ACTION only
    std::string groupKey;          // GROUP_SELECTED only
    std::string applicationState;  // "active", "inactive" or "background"
    bool startup = false;          // the notification started the app
    std::unique_ptr<Event> clone() const override { return std::make_unique<NotificationEvent>(*this); }
};

class PushNotifications : public EventDispatcher {
public:
    static PushNotifications& instance();
    static void setInstance(std::shared_ptr<PushNotifications> implementation);

    virtual bool isSupported() const = 0;
    virtual void setup(const PushOptions& options) = 0;
    virtual bool isSetUp() const = 0;
    virtual void setUserPrivacyConsent(bool given) = 0;
    virtual bool userPrivacyConsent() const = 0;
    virtual PushAuthorisation authorisationStatus() const = 0;
    // The system's question where one is needed; PushAuthorisationEvent::CHANGED follows the answer.
    virtual void requestAuthorisation() = 0;
    // REGISTERING, then REGISTER_SUCCESS, REGISTER_FAILED or ERROR. Ignored (logged) before set-up
    // or, where the options require it, before the user's privacy consent.
    virtual void registerDevice() = 0;
    virtual std::string token() const = 0;
};

class SimPushNotifications : public PushNotifications {
public:
    static constexpr double DEFAULT_DELAY_MS = 400;
    enum class Outcome { Succeed, Fail, Error, Never };
    enum class Kind { Received, Selected, Action, GroupSelected };

    static SimPushNotifications& sim();

    bool isSupported() const override { return supported_; }
    void setup(const PushOptions& options) override;
    bool isSetUp() const override { return setUp_; }
    void setUserPrivacyConsent(bool given) override { consent_ = given; }
    bool userPrivacyConsent() const override { return consent_; }
    PushAuthorisation authorisationStatus() const override;
    void requestAuthorisation() override;
    void registerDevice() override;
    std::string token() const override { return registered_ ? token_ : std::string(); }

    // --- Test controls ---
    void setSupported(bool on) { supported_ = on; }
    // Overrides the status (kept across runs); nullopt: the platform's default.
    void setAuthorisationStatus(std::optional<PushAuthorisation> status);
    void setRegistrationOutcome(Outcome outcome) { outcome_ = outcome; }
    void setDelayMs(double ms) { delay_ = ms < 0 ? 0 : ms; }
    // Answers the shown permission question; false when none shows.
    bool answerPrompt(bool allow);
    bool promptShowing() const;
    // Delivers a notification to the registered client on the main loop; false (logged) when the
    // client is not registered (a real device would not get it either).
    bool injectNotification(const std::string& payload, Kind kind = Kind::Received, const std::string& identifier = "");
    // The service gives the device a new token (CHANGED); false when not registered.
    bool changeToken(const std::string& newToken);
    bool registered() const { return registered_; }
    int registrations() const { return registrations_; }
    const PushOptions& options() const { return options_; }

    void resetForTests();

private:
    void later(std::function<void()> fn, double delayMs = 0);
    bool supported_ = true;
    bool setUp_ = false;
    bool consent_ = false;
    bool registered_ = false;
    PushOptions options_;
    Outcome outcome_ = Outcome::Succeed;
    double delay_ = DEFAULT_DELAY_MS;
    std::string token_;
    SystemLayer::DialogId dialog_ = 0;
    std::uint64_t generation_ = 1;
    int registrations_ = 0;
};

}  // namespace rt::services
