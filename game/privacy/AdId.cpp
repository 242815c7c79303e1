/*
 * Obtains the device's advertising identifier where permission allows and announces the outcome as
 * IDFA_RECEIVED on a class-wide channel. init() must come before instance(), and listeners belong
 * on the channel before loadIDFA(), because the unsupported and denied routes dispatch before it
 * returns. loadIDFA() picks a route from the authorisation status: ask the player, request the
 * identifier under a time limit, or give up. The event carries no data; the outcome is stored in
 * the object before each dispatch.
 */
#include "game/privacy/AdId.h"

#include <stdexcept>

#include "game/privacy/BootUp.h"
#include "game/privacy/PrivacyPolicy.h"
#include "game/privacy/Redact.h"
#include "runtime/core/Log.h"
#include "runtime/services/AdvertisingId.h"

namespace game::privacy {
namespace {

using rt::services::AdvertisingId;
using rt::services::AdvertisingIdEvent;
using rt::services::TrackingAuthorisation;
using rt::services::TrackingAuthorisationEvent;

std::unique_ptr<AdId>& single() {
    static std::unique_ptr<AdId> s;
    return s;
}
// True only while init() runs the constructor, which throws otherwise. It is cleared on a throw
// too, so a failed init() doesn't leave the constructor open.
bool s_initCalling = false;

// Without a policy object every flag reads as unset, which makes questionAllowed() false.
bool globalSet(const char* name) {
    return PrivacyPolicy::hasInstance() && rt::truthy(PrivacyPolicy::INS().getGlobalValue(name));
}

}  // namespace

void AdId::log_trace(const std::string& msg) { rt::log("[AdId] ", msg); }

rt::EventDispatcher& AdId::channel() {
    // Kept apart from the single object, so listeners can be added before init() and outlast that
    // object; resetForTests() drops them explicitly.
    static auto* c = new rt::EventDispatcher();  // class-wide; lives for the process
    return *c;
}

void AdId::init() {
    if (single()) return;
    s_initCalling = true;
    try {
        single().reset(new AdId());
    } catch (...) {
        s_initCalling = false;
        throw;
    }
    s_initCalling = false;
}

AdId& AdId::instance() {
    if (!single()) throw std::logic_error("Call init method first");
    return *single();
}

bool AdId::hasInstance() { return single() != nullptr; }

bool AdId::isSupported() { return AdvertisingId::instance().isSupported(); }

AdId::AdId() {
    if (!s_initCalling) throw std::logic_error("Instantiate with init() first");
    log_trace("AdId called Constructor");
}

AdId::~AdId() {
    // The timer's listener holds a bare this, so it must not fire once the object is gone.
    if (_timer) _timer->stop();
}

void AdId::resetForTests() {
    single().reset();
    channel().removeAllEventListeners();
}

void AdId::noIdentifier() {
    _id.reset();
    _trackingEnabled = true;
    rt::Event e(IDFA_RECEIVED);
    channel().dispatchEvent(e);
}

bool AdId::questionAllowed() const {
    if (!BootUp::hasInstance()) return false;
    auto boot = BootUp::instance();
    if (boot->os() != "IOS") return false;
    if (!globalSet("int_skip_fundingchoice") && !globalSet("int_skip_fundingchoice_idfa_form")) return false;
    // Any one of the three makes a child: on IOS with int_skip_fundingchoice set and isCoppa()
    // true, the question also needs int_ask_idfa; with all three false it doesn't.
    bool child = boot->isCoppaEU() || boot->isCoppa() || boot->isCoppaWR();
    return !child || globalSet("int_ask_idfa");
}

void AdId::askIdentifier(bool withLimit) {
    auto& service = AdvertisingId::instance();
    service.addEventListener(AdvertisingIdEvent::COMPLETE, rt::ListenerKey(owner_, "identifier"), [this](rt::Event& e) {
        if (auto* ae = dynamic_cast<AdvertisingIdEvent*>(&e)) onIdentifier(ae->advertisingId, ae->isLimitAdTrackingEnabled);
    });
    // Started before the request, so one that fails or is never answered still ends in
    // timerHandlerStopped().
    if (withLimit && !_timer) {
        _timer = std::make_shared<rt::Timer>(TICK_MS, TIME_LIMIT_TICKS);
        _timer->addEventListener(rt::TimerEvent::TIMER_COMPLETE, [this](rt::Event&) { timerHandlerStopped(); });
        _timer->start();
        log_trace("wait for idfa complete");
    }
    if (!service.requestAdvertisingId()) log_trace("the identifier could not be requested");
}

void AdId::loadIDFA() {
    auto& service = AdvertisingId::instance();
    if (!service.isSupported()) {
        log_trace("IDFA not supported");
        noIdentifier();
        return;
    }
    log_trace("supported: true, version: " + service.version());
    TrackingAuthorisation status = service.authorisationStatus();
    log_trace("tracking authorisation: " + rt::services::toString(status));
    switch (status) {
        case TrackingAuthorisation::NotDetermined:
            if (!questionAllowed()) {
                noIdentifier();
                return;
            }
            log_trace("Ask For Authorization we skip funding choice");
            // The listener goes on before the request, so an answer given during the call isn't
            // missed. No time limit runs here while the player decides; it starts in
            // askIdentifier().
            service.addEventListener(TrackingAuthorisationEvent::CHANGED, rt::ListenerKey(owner_, "authorisation"),
                                     [this](rt::Event& e) {
                                         if (auto* te = dynamic_cast<TrackingAuthorisationEvent*>(&e))
                                             onAuthorisation(int(te->status));
                                     });
            service.requestAuthorisation();
            return;
        case TrackingAuthorisation::Denied:
            noIdentifier();
            return;
        case TrackingAuthorisation::Authorised:
        case TrackingAuthorisation::Restricted:
        default:
            // Whatever the status, an awaited identifier has a time limit: start-up never hangs on it.
            askIdentifier(true);
            return;
    }
}

void AdId::onAuthorisation(int status) {
    // Dropped at the first answer, so a later change of status doesn't request the identifier
    // again.
    AdvertisingId::instance().removeEventListener(TrackingAuthorisationEvent::CHANGED, rt::ListenerKey(owner_, "authorisation"));
    auto s = TrackingAuthorisation(status);
    log_trace("Authorization received : " + rt::services::toString(s));
    if (s == TrackingAuthorisation::Authorised || s == TrackingAuthorisation::Restricted)
        askIdentifier(true);
    else
        noIdentifier();
}

void AdId::onIdentifier(const std::string& id, bool limit) {
    log_trace("identifier " + redact(id) + ", limit ad tracking: " + (limit ? "true" : "false"));
    _id = id.empty() ? std::nullopt : std::optional<std::string>(id);
    _trackingEnabled = limit || !_id;
    rt::Event e(IDFA_RECEIVED);
    channel().dispatchEvent(e);
}

void AdId::timerHandlerStopped() {
    log_trace("Timer stopped");
    // A stored identifier was already announced by onIdentifier(). One that arrives after the
    // limit is still stored and announced, so listeners can hear the event twice.
    if (_id) return;
    log_trace("Timer triggered, IDFA is still NULL FORCE DISPATCH event");
    noIdentifier();
}

}  // namespace game::privacy
