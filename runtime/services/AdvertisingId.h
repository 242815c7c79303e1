#pragma once
// The advertising-identifier service with tracking authorisation: whether it exists, its version,
// the tracking-authorisation status and the system's question that asks for it, and the identifier
// with the limit-ad-tracking answer.
//
// SimAdvertisingId is the desktop simulation. On the android profile the status is authorised (there
// is no question; asking answers at once with the status). On the ios profile it starts not
// determined and the question is a system-layer dialog ("Ask App Not to Track" / "Allow"); the
// answer is kept across runs. The identifier is a random id kept for the install, answered after a
// delay (default 300 ms), or never (a control); a denied or restricted status answers the all-zero id
// with limited tracking, as the platforms do.
#include <memory>
#include <optional>
#include <string>

#include "runtime/core/EventDispatcher.h"
#include "runtime/core/Scheduler.h"
#include "runtime/services/SystemLayer.h"

namespace rt::services {

enum class TrackingAuthorisation { NotDetermined, Restricted, Denied, Authorised };
std::string toString(TrackingAuthorisation status);

class AdvertisingIdEvent : public Event {
public:
    static constexpr const char* COMPLETE = "advertisingIdComplete";
    AdvertisingIdEvent(std::string type, std::string id, bool limitAdTracking)
        : Event(std::move(type)), advertisingId(std::move(id)), isLimitAdTrackingEnabled(limitAdTracking) {}
    std::string advertisingId;
    bool isLimitAdTrackingEnabled;
    std::unique_ptr<Event> clone() const override { return std::make_unique<AdvertisingIdEvent>(*this); }
};

class TrackingAuthorisationEvent : public Event {
public:
    static constexpr const char* CHANGED = "trackingAuthorisationChanged";
    TrackingAuthorisationEvent(std::string type, TrackingAuthorisation status)
        : Event(std::move(type)), status(status) {}
    TrackingAuthorisation status;
    std::unique_ptr<Event> clone() const override { return std::make_unique<TrackingAuthorisationEvent>(*this); }
};

class AdvertisingId : public EventDispatcher {
public:
    static AdvertisingId& instance();
    static void setInstance(std::shared_ptr<AdvertisingId> implementation);

    virtual bool isSupported() const = 0;
    virtual std::string version() const = 0;
    virtual TrackingAuthorisation authorisationStatus() const = 0;
    // Asks the system's tracking question where there is one; TrackingAuthorisationEvent::CHANGED
    // carries the answer (at once with the current status where no question is needed).
    virtual void requestAuthorisation() = 0;
    // Asks for the identifier; AdvertisingIdEvent::COMPLETE follows. False when unsupported.
    virtual bool requestAdvertisingId() = 0;
};

class SimAdvertisingId : public AdvertisingId {
public:
    static constexpr double DEFAULT_DELAY_MS = 300;
    static constexpr const char* ZERO_ID = "00000000-0000-0000-0000-000000000000";

    static SimAdvertisingId& sim();

    bool isSupported() const override { return supported_; }
    std::string version() const override { return "1.0.0-sim"; }
    TrackingAuthorisation authorisationStatus() const override;
    void requestAuthorisation() override;
    bool requestAdvertisingId() override;

    // --- Test controls ---
    void setSupported(bool on) { supported_ = on; }
    // Overrides the status (kept across runs like a real answer); nullopt: the platform's default.
    void setAuthorisationStatus(std::optional<TrackingAuthorisation> status);
    // Delay of the identifier's answer; never: no answer ever comes.
    void setAnswerDelayMs(double ms) { delay_ = ms < 0 ? 0 : ms; }
    void setNeverAnswer(bool on) { never_ = on; }
    void setLimitAdTracking(bool on) { limit_ = on; }
    // Replaces the install's identifier (empty: the stored random one).
    void setAdvertisingId(std::string id) { idOverride_ = std::move(id); }
    // The install's identifier (made on first use and kept).
    std::string storedId() const;
    // Answers the shown tracking question; false when none shows.
    bool answerPrompt(bool allow);
    bool promptShowing() const;
    int idRequests() const { return idRequests_; }
    int promptsShown() const { return prompts_; }

    void resetForTests();

private:
    void settle(TrackingAuthorisation status);
    bool supported_ = true;
    double delay_ = DEFAULT_DELAY_MS;
    bool never_ = false;
    bool limit_ = false;
    std::string idOverride_;
    SystemLayer::DialogId dialog_ = 0;
    std::uint64_t generation_ = 1;
    int idRequests_ = 0;
    int prompts_ = 0;
};

}  // namespace rt::services
