/*
 * Works out the ad rights from age, region and stored consent bit strings, and drives the ad
 * network's consent form as a small state machine. init() fixes the age and region flags and reads
 * the strings. loadConsent() then moves waiting_ through Update, FormLoad and Dismissal as the
 * form's events arrive, and complete() sets it back to Nothing and dispatches COMPLETED. The
 * handlers check waiting_ first, so an answer that comes after its step timed out is dropped.
 * Rights are computed on each query, so re-reading the strings is enough to change them.
 */
#include "game/privacy/AdvertConsent.h"

#include <stdexcept>

#include "game/privacy/BootUp.h"
#include "game/privacy/PrivacyPolicy.h"
#include "runtime/core/Log.h"
#include "runtime/device/ApplicationDefaults.h"
#include "runtime/services/AdNetwork.h"
#include "runtime/services/ConsentForm.h"

namespace game::privacy {
namespace {

using rt::services::ConsentEvent;
using rt::services::ConsentForm;

// Null until init() or installForTests() fills it. instance() hands out shared copies, so a
// caller's copy keeps the object alive after resetForTests().
std::shared_ptr<AdvertConsent>& single() {
    static std::shared_ptr<AdvertConsent> s;
    return s;
}
// True just while init() is inside make_shared, which needs a public constructor; the constructor
// throws at other times.
bool s_initCalling = false;

// A missing key reads as empty text, which toList() turns into ten false entries: a string that
// was not written grants nothing.
std::string defaultsText(const char* key) {
    auto v = rt::device::ApplicationDefaults::instance().getString(key);
    return v ? *v : std::string();
}

}  // namespace

void AdvertConsent::log_trace(const std::string& msg) {
    rt::debugLine(std::string(78, '=') + " [AdvertConsent] " + msg);
}

rt::EventDispatcher& AdvertConsent::channel() {
    static auto* c = new rt::EventDispatcher();  // class-wide; lives for the process
    return *c;
}

bool AdvertConsent::isSupported() {
    return rt::services::AdNetwork::instance().isSupported() && ConsentForm::instance().isSupported();
}

std::shared_ptr<AdvertConsent> AdvertConsent::instance() { return single(); }

// A second call returns at once: the flags are not read again and no COMPLETED is dispatched.
void AdvertConsent::init() {
    if (single()) return;
    s_initCalling = true;
    std::shared_ptr<AdvertConsent> made;
    try {
        made = std::make_shared<AdvertConsent>();
    } catch (...) {
        // Lowered on the failing path too, or a later direct construction would pass the
        // constructor's check.
        s_initCalling = false;
        throw;
    }
    s_initCalling = false;
    // Recorded before anything else, so that instance() works inside COMPLETED's listeners.
    single() = made;
    bool childFlag = false, eu = false;
    // Without a start-up object both flags stay false, which makes allEnabled_ true. A child in
    // region "EU" gets ageToConsent_ false, gdprSupported_ true and allEnabled_ false.
    if (BootUp::hasInstance()) {
        auto boot = BootUp::instance();
        childFlag = boot->isCoppaWR() || boot->isCoppa() || boot->isCoppaEU();
        eu = boot->approximativeRegion() == std::optional<std::string>("EU");
    }
    made->ageToConsent_ = !childFlag;
    made->gdprSupported_ = eu;
    made->allEnabled_ = !eu && made->ageToConsent_;
    made->loadTFCSettings();
    // Listeners run inside this dispatch, so the flags and lists above must already be in place.
    if (!isSupported()) {
        rt::Event done(COMPLETED);
        channel().dispatchEvent(done);
    }
    rt::Value country = PrivacyPolicy::hasInstance() ? PrivacyPolicy::INS().getGlobalValue("str_country") : rt::Value();
    log_trace("country code : " + rt::quoteOutside(rt::toString(country)));
}

AdvertConsent::AdvertConsent() {
    if (!s_initCalling) throw std::logic_error("Instantiate with init() first");
}

AdvertConsent::~AdvertConsent() {
    // The timeout's callback captures this and must not fire after the object is gone.
    if (waitTask_) rt::clearTimeout(waitTask_);
}

// Replaces the current object. The four rights getters answer from the fixed rights before they
// look at any flag or list.
void AdvertConsent::installForTests(const Rights& rights, std::optional<std::string> trackingId) {
    auto c = std::make_shared<AdvertConsent>(rights);
    c->trackingId_ = std::move(trackingId);
    single() = c;
}

void AdvertConsent::resetForTests() {
    single().reset();
    channel().removeAllEventListeners();
}

// The result has ten entries whatever the input: "101" gives true, false, true and seven false;
// characters after the tenth are ignored.
std::vector<bool> AdvertConsent::toList(const std::string& bits) {
    std::vector<bool> out(NUMBER_PURPOSE, false);
    for (int i = 0; i < NUMBER_PURPOSE && i < int(bits.size()); ++i) out[i] = bits[i] == '1';
    return out;
}

// Where the defaults are not supported the lists keep what they held; lists that are still empty
// make pc() and li() answer false.
void AdvertConsent::loadTFCSettings() {
    if (!rt::device::ApplicationDefaults::isSupported()) return;
    setPublisherConsent(defaultsText("IABTCF_PublisherConsent"));
    setPublisherLegitimateInterest(defaultsText("IABTCF_PublisherLegitimateInterests"));
    setAdvertSpecialFeatures(defaultsText("IABTCF_SpecialFeaturesOptIns"));
}

// Purposes count from 1, so purpose 3 reads entry 2. A number outside the list is refused, not an
// error.
bool AdvertConsent::pc(int purpose) const {
    return purpose >= 1 && purpose <= int(publisherConsent_.size()) && publisherConsent_[purpose - 1];
}
bool AdvertConsent::li(int purpose) const {
    return purpose >= 1 && purpose <= int(publisherLegitimateInterest_.size()) &&
           publisherLegitimateInterest_[purpose - 1];
}

// Outside the EU a child keeps the storage right (the game's own files) but no personalised-ads
// profile is built or used for them: children are never profiled.
bool AdvertConsent::storageSupported() const {
    // An adult in the EU needs purpose 1 by consent or by legitimate interest; a child in the EU
    // meets none of the three conditions and gets false.
    if (fixed_) return fixed_->storage;
    return allEnabled_ || (gdprSupported_ && ageToConsent_ && (pc(1) || li(1))) || (!gdprSupported_ && !ageToConsent_);
}

bool AdvertConsent::createPersonalisedAdsSupported() const {
    if (fixed_) return fixed_->createPersonalisedAds;
    return allEnabled_ || (gdprSupported_ && ageToConsent_ && storageSupported() && li(3));
}

bool AdvertConsent::selectPersonalisedAdsSupported() const {
    // Example for an adult in the EU: consent "1" and interests "0010000000" give storage through
    // pc(1) and profile building through li(3), but no selection, as li(4) is false.
    if (fixed_) return fixed_->selectPersonalisedAds;
    return allEnabled_ || (gdprSupported_ && ageToConsent_ && storageSupported() && basicAdsSupported() && li(4));
}

bool AdvertConsent::measureAdPerformanceSupported() const {
    if (fixed_) return fixed_->measureAdPerformance;
    if (allEnabled_ || (gdprSupported_ && ageToConsent_ && storageSupported() && li(7))) return true;
    return BootUp::hasInstance() && BootUp::instance()->isUniqueIdAnalyticsAllowed();
}

int AdvertConsent::consentStatus() const {
    return isSupported() ? int(ConsentForm::instance().consentStatus()) : -1;
}

void AdvertConsent::registerFormHandlers() {
    auto& form = ConsentForm::instance();
    // Keyed, so a later flow's registration adds nothing.
    form.addEventListener(ConsentEvent::INFO_UPDATE_SUCCESS, rt::ListenerKey(owner_, "updateSuccess"),
                          [this](rt::Event&) { onUpdateSuccess(); });
    form.addEventListener(ConsentEvent::INFO_UPDATE_FAILURE, rt::ListenerKey(owner_, "updateFailure"),
                          [this](rt::Event& e) {
                              // An event of another type is still handled as a failure, with code
                              // 0 and an empty message.
                              auto* ce = dynamic_cast<ConsentEvent*>(&e);
                              onUpdateFailure(ce ? ce->errorCode : 0, ce ? ce->errorMessage : "");
                          });
    form.addEventListener(ConsentEvent::FORM_LOAD_SUCCESS, rt::ListenerKey(owner_, "formLoaded"),
                          [this](rt::Event&) { onFormLoaded(); });
    form.addEventListener(ConsentEvent::FORM_LOAD_FAILURE, rt::ListenerKey(owner_, "formLoadFailure"),
                          [this](rt::Event&) { onFormLoadFailure(); });
}

// Enters a step and cancels the previous step's timer, so at most one is pending. Nothing and
// Dismissal run without a timer.
void AdvertConsent::waitFor(Waiting what) {
    waiting_ = what;
    if (waitTask_) rt::clearTimeout(waitTask_);
    waitTask_ = 0;
    if (what != Waiting::Update && what != Waiting::FormLoad) return;
    waitTask_ = rt::setTimeout(
        [this, what] {
            // The task has already fired; clearing its id keeps complete() from cancelling a spent
            // timer.
            waitTask_ = 0;
            if (waiting_ != what) return;
            log_trace(what == Waiting::Update ? "no answer to the consent update; going on"
                                              : "the consent form did not load in time; going on");
            complete();
        },
        UPDATE_WAIT_MS);
}

void AdvertConsent::complete() {
    // Reset before the dispatch, so that a COMPLETED listener may start a new flow without being
    // turned away as already running.
    waitFor(Waiting::Nothing);
    rt::Event done(COMPLETED);
    channel().dispatchEvent(done);
}

void AdvertConsent::loadConsent(int wantedStatus) {
    showStatus_ = wantedStatus;
    if (!isSupported()) {
        loadTFCSettings();
        rt::Event done(COMPLETED);
        channel().dispatchEvent(done);
        return;
    }
    if (waiting_ != Waiting::Nothing) {
        // One flow at a time: the running one ends in its own COMPLETED.
        log_trace("a consent flow is already running");
        return;
    }
    rt::services::ConsentRequestParameters params;
    bool eu = BootUp::hasInstance() && BootUp::instance()->approximativeRegion() == std::optional<std::string>("EU");
    if (eu && !ageToConsent_) params.tagForUnderAgeOfConsent = true;
    // Handlers and waiting state come before the request: an answer delivered inside
    // requestInfoUpdate() would otherwise find waiting_ at Nothing and be dropped.
    registerFormHandlers();
    waitFor(Waiting::Update);
    ConsentForm::instance().requestInfoUpdate(params);
}

// The lists are not re-read here, so the rights stay as they were before the request.
void AdvertConsent::onUpdateFailure(int code, const std::string& message) {
    if (waiting_ != Waiting::Update) return;
    log_trace("ERROR: [" + std::to_string(code) + "] " + rt::quoteOutside(message));
    complete();
}

void AdvertConsent::onUpdateSuccess() {
    if (waiting_ != Waiting::Update) return;
    auto& form = ConsentForm::instance();
    if (form.isConsentFormAvailable()) {
        waitFor(Waiting::FormLoad);
        form.loadForm();
        return;
    }
    loadTFCSettings();
    complete();
}

void AdvertConsent::onFormLoaded() {
    if (waiting_ != Waiting::FormLoad) return;
    auto& form = ConsentForm::instance();
    // With any other status the form is not shown, and the flow ends below with freshly read
    // lists.
    if (int(form.consentStatus()) == showStatus_) {
        form.addEventListener(ConsentEvent::FORM_DISMISSED, rt::ListenerKey(owner_, "formDismissed"),
                              [this](rt::Event&) { onFormDismissed(); });
        // The user answers in their own time: no limit while the form is on screen.
        waitFor(Waiting::Dismissal);
        // Once the form is showing, the flow stays open until onFormDismissed() ends it.
        if (form.showForm()) return;
        log_trace("the consent form could not be shown");
        form.removeEventListener(ConsentEvent::FORM_DISMISSED, rt::ListenerKey(owner_, "formDismissed"));
    }
    loadTFCSettings();
    complete();
}

void AdvertConsent::onFormLoadFailure() {
    if (waiting_ != Waiting::FormLoad) return;
    log_trace("the consent form failed to load");
    complete();
}

void AdvertConsent::onFormDismissed() {
    if (waiting_ != Waiting::Dismissal) return;
    ConsentForm::instance().removeEventListener(ConsentEvent::FORM_DISMISSED, rt::ListenerKey(owner_, "formDismissed"));
    // Closing the form is recorded as int_agree 1; what the user chose comes from the lists,
    // re-read before COMPLETED so that its listeners see the new rights.
    if (PrivacyPolicy::hasInstance()) PrivacyPolicy::INS().setGlobalValue("int_agree", 1);
    loadTFCSettings();
    complete();
}

// Leaves waiting_ alone, so it starts no flow and brings no COMPLETED of its own.
void AdvertConsent::showConsentForm() {
    if (isSupported()) ConsentForm::instance().showForm();
}

}  // namespace game::privacy
