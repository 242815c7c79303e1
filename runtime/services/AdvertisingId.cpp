/*
 * Answers two questions asynchronously: whether tracking is authorised and which advertising id
 * applies. The status and the generated id live in a saved store, while test controls, counters
 * and the open dialog's handle live in the object. Results reach listeners as events sent from
 * delayed calls, and each such call captures generation_ and gives up if a reset has changed it
 * since. The identifier request reads the status only when its delay ends, so an answer to the
 * tracking question in between still counts.
 */
#include "runtime/services/AdvertisingId.h"

#include "runtime/core/Log.h"
#include "runtime/device/AppInfo.h"
#include "runtime/device/Capabilities.h"
#include "runtime/device/DeviceId.h"
#include "runtime/services/SimStore.h"
#include "runtime/storage/SharedObject.h"

namespace rt::services {
namespace {

constexpr std::string_view kPrefix = "[SimAdId] ";
constexpr const char* kStore = "rt.services.advertisingId";

// Empty means that nothing was installed, and instance() then falls back to the simulation.
std::shared_ptr<AdvertisingId>& installed() {
    static std::shared_ptr<AdvertisingId> p;
    return p;
}

// Gives a reference to the stored value itself, so an edit must be followed by save() to be kept.
Value& store() { return simStore(kStore); }

void save() { saveSimStore(kStore, kPrefix, "the identifier state"); }

// Must accept the spellings toString writes, since those are what the store holds. Unknown text
// gives nullopt, which makes authorisationStatus() use the platform default.
std::optional<TrackingAuthorisation> statusFromText(const std::string& s) {
    if (s == "notDetermined") return TrackingAuthorisation::NotDetermined;
    if (s == "restricted") return TrackingAuthorisation::Restricted;
    if (s == "denied") return TrackingAuthorisation::Denied;
    if (s == "authorised") return TrackingAuthorisation::Authorised;
    return std::nullopt;
}

}  // namespace

std::string toString(TrackingAuthorisation status) {
    switch (status) {
        case TrackingAuthorisation::NotDetermined:
            return "notDetermined";
        case TrackingAuthorisation::Restricted:
            return "restricted";
        case TrackingAuthorisation::Denied:
            return "denied";
        case TrackingAuthorisation::Authorised:
            return "authorised";
    }
    return "?";
}

AdvertisingId& AdvertisingId::instance() {
    auto& p = installed();
    return p ? *p : static_cast<AdvertisingId&>(SimAdvertisingId::sim());
}

// Null brings the simulation back. The previous implementation loses this owner, so don't hold a
// reference from instance() across the call.
void AdvertisingId::setInstance(std::shared_ptr<AdvertisingId> implementation) {
    installed() = std::move(implementation);
}

SimAdvertisingId& SimAdvertisingId::sim() {
    static std::shared_ptr<SimAdvertisingId> s = std::make_shared<SimAdvertisingId>();
    return *s;
}

TrackingAuthorisation SimAdvertisingId::authorisationStatus() const {
    Value& d = store();
    if (auto it = d.find("status"); it != d.end() && it->is_string())
        if (auto s = statusFromText(it->get<std::string>())) return *s;
    // Android has no tracking question: the identifier is available unless the user reset it.
    return device::isIos() ? TrackingAuthorisation::NotDetermined : TrackingAuthorisation::Authorised;
}

// Changes the stored status without sending an event; settle() is the path that also notifies.
void SimAdvertisingId::setAuthorisationStatus(std::optional<TrackingAuthorisation> status) {
    if (status)
        store()["status"] = toString(*status);
    else
        store().erase("status");
    save();
}

// An override wins and is never written to the store. A missing or malformed stored id is replaced
// by a new random one and saved at once, so later calls return the same id.
std::string SimAdvertisingId::storedId() const {
    if (!idOverride_.empty()) return idOverride_;
    Value& d = store();
    if (auto it = d.find("id"); it != d.end() && it->is_string() && device::isUuid(it->get<std::string>()))
        return it->get<std::string>();
    std::string id = device::randomUuid();
    d["id"] = id;
    save();
    return id;
}

// Stores the answer before the event goes out, so a listener that calls authorisationStatus() sees
// the new value.
void SimAdvertisingId::settle(TrackingAuthorisation status) {
    dialog_ = 0;
    setAuthorisationStatus(status);
    rt::log(kPrefix, "tracking question answered: " + toString(status));
    std::uint64_t gen = generation_;
    rt::callLater([this, gen, status] {
        if (gen != generation_) return;
        TrackingAuthorisationEvent e(TrackingAuthorisationEvent::CHANGED, status);
        dispatchEvent(e);
    });
}

void SimAdvertisingId::requestAuthorisation() {
    std::uint64_t gen = generation_;
    TrackingAuthorisation status = authorisationStatus();
    if (!supported_ || !device::isIos() || status != TrackingAuthorisation::NotDetermined) {
        // No question to ask: the current status is the answer.
        rt::callLater([this, gen, status] {
            if (gen != generation_) return;
            TrackingAuthorisationEvent e(TrackingAuthorisationEvent::CHANGED, status);
            dispatchEvent(e);
        });
        return;
    }
    // Requests made while the question is open share its single answer and don't raise the prompt
    // count.
    if (promptShowing()) return;
    ++prompts_;
    auto dialog = std::make_shared<SystemDialog>();
    dialog->kind = "tracking";
    dialog->title = std::string("Allow \u201c") + device::appInfo().name +
                    "\u201d to track your activity across other companies\u2019 apps and websites?";
    dialog->message = "Your data will be used to deliver personalised ads to you. (Simulated system question.)";
    dialog->buttons = {{"deny", "Ask App Not to Track", false, 0}, {"allow", "Allow", true, 0}};
    dialog->onButton = [this, gen](const std::string& id) {
        if (gen == generation_)
            settle(id == "allow" ? TrackingAuthorisation::Authorised : TrackingAuthorisation::Denied);
    };
    dialog_ = SystemLayer::instance().show(dialog);
}

// A nonzero handle alone is not enough, because the dialog may have left the layer without an
// answer; the question can then be asked again.
bool SimAdvertisingId::promptShowing() const { return dialog_ && SystemLayer::instance().has(dialog_); }

bool SimAdvertisingId::answerPrompt(bool allow) {
    if (!promptShowing()) {
        rt::log(kPrefix, "no tracking question shows to answer");
        return false;
    }
    return SystemLayer::instance().pressOn(dialog_, allow ? "allow" : "deny");
}

// True means the request was accepted, not that an event will come: under setNeverAnswer it is
// counted and logged only.
bool SimAdvertisingId::requestAdvertisingId() {
    if (!supported_) {
        rt::log(kPrefix, "the identifier service is not supported");
        return false;
    }
    ++idRequests_;
    if (never_) {
        rt::log(kPrefix, "identifier asked; no answer will come");
        return true;
    }
    std::uint64_t gen = generation_;
    rt::setTimeout(
        [this, gen] {
            if (gen != generation_) return;
            // With a 300 ms delay, a question allowed at 200 ms yields the real id; one still open
            // at 300 ms yields ZERO_ID with limited tracking.
            TrackingAuthorisation status = authorisationStatus();
            bool allowed = status == TrackingAuthorisation::Authorised;
            std::string id = allowed ? storedId() : std::string(ZERO_ID);
            AdvertisingIdEvent e(AdvertisingIdEvent::COMPLETE, id, !allowed || limit_);
            dispatchEvent(e);
        },
        delay_);
    return true;
}

// The saved status and id stay in the store. The dialog is dismissed while its handle is still
// known, and the new generation silences answers already scheduled.
void SimAdvertisingId::resetForTests() {
    if (dialog_) SystemLayer::instance().dismiss(dialog_);
    dialog_ = 0;
    ++generation_;
    supported_ = true;
    delay_ = DEFAULT_DELAY_MS;
    never_ = false;
    limit_ = false;
    idOverride_.clear();
    idRequests_ = 0;
    prompts_ = 0;
    removeAllEventListeners();
}

}  // namespace rt::services
