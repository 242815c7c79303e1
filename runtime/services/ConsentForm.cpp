/*
 * Plays the whole consent flow in the process: an information update decides whether consent is
 * needed and a form is on offer, a load makes that form showable once, and a button press stores
 * the answer and announces the dismissal. The status is not kept as a field but worked out from
 * the last update and the consent string in the shared defaults, so an answer from an earlier run
 * still counts. Delayed work carries the generation number it started with and does nothing once
 * resetForTests() has moved on.
 */
#include "runtime/services/ConsentForm.h"

#include "runtime/core/Log.h"
#include "runtime/core/Scheduler.h"
#include "runtime/device/AppInfo.h"
#include "runtime/device/ApplicationDefaults.h"

namespace rt::services {
namespace {

constexpr std::string_view kPrefix = "[SimConsent] ";

std::shared_ptr<ConsentForm>& installed() {
    static std::shared_ptr<ConsentForm> p;
    return p;
}

using device::ApplicationDefaults;
constexpr auto kShared = ApplicationDefaults::Scope::Shared;

// A missing string and an empty one both mean that no answer is stored.
bool hasStoredAnswer() {
    auto tc = ApplicationDefaults::instance().getString(kShared, "IABTCF_TCString");
    return tc && !tc->empty();
}

}  // namespace

ConsentForm& ConsentForm::instance() {
    auto& p = installed();
    return p ? *p : static_cast<ConsentForm&>(SimConsentForm::sim());
}

// Passing null makes instance() fall back to the simulation again.
void ConsentForm::setInstance(std::shared_ptr<ConsentForm> implementation) { installed() = std::move(implementation); }

SimConsentForm& SimConsentForm::sim() {
    static std::shared_ptr<SimConsentForm> s = std::make_shared<SimConsentForm>();
    return *s;
}

// reset() removes exactly these keys, so a key added to writeTcfValues() must be added here too,
// or it would outlive a reset.
const std::vector<std::string>& SimConsentForm::tcfKeys() {
    static const std::vector<std::string> keys = {"IABTCF_CmpSdkID",
                                                  "IABTCF_CmpSdkVersion",
                                                  "IABTCF_PolicyVersion",
                                                  "IABTCF_gdprApplies",
                                                  "IABTCF_PublisherCC",
                                                  "IABTCF_PurposeOneTreatment",
                                                  "IABTCF_UseNonStandardTexts",
                                                  "IABTCF_TCString",
                                                  "IABTCF_VendorConsents",
                                                  "IABTCF_VendorLegitimateInterests",
                                                  "IABTCF_PurposeConsents",
                                                  "IABTCF_PurposeLegitimateInterests",
                                                  "IABTCF_SpecialFeaturesOptIns",
                                                  "IABTCF_PublisherConsent",
                                                  "IABTCF_PublisherLegitimateInterests",
                                                  "IABTCF_PublisherCustomPurposesConsents",
                                                  "IABTCF_PublisherCustomPurposesLegitimateInterests"};
    return keys;
}

// Overwrites every key in tcfKeys(), so nothing of an earlier answer is left mixed in. The consent
// string is non-empty for a rejection as well, which is why both answers lead to the status
// Obtained.
void SimConsentForm::writeTcfValues(bool accept) {
    auto& d = ApplicationDefaults::instance();
    const std::string all = accept ? ALL_CONSENT : NO_CONSENT;
    d.setInt(kShared, "IABTCF_CmpSdkID", 300);
    d.setInt(kShared, "IABTCF_CmpSdkVersion", 2);
    d.setInt(kShared, "IABTCF_PolicyVersion", 4);
    d.setInt(kShared, "IABTCF_gdprApplies", 1);
    d.setString(kShared, "IABTCF_PublisherCC", "DE");
    d.setInt(kShared, "IABTCF_PurposeOneTreatment", 0);
    d.setInt(kShared, "IABTCF_UseNonStandardTexts", 0);
    // A marker text in the place of the encoded consent record: nothing decodes it here.
    d.setString(kShared, "IABTCF_TCString", accept ? "CQSIMULATED.ACCEPTALL" : "CQSIMULATED.REJECTALL");
    d.setString(kShared, "IABTCF_VendorConsents", all);
    d.setString(kShared, "IABTCF_VendorLegitimateInterests", all);
    d.setString(kShared, "IABTCF_PurposeConsents", all);
    d.setString(kShared, "IABTCF_PurposeLegitimateInterests", all);
    d.setString(kShared, "IABTCF_SpecialFeaturesOptIns", accept ? "11" : "00");
    d.setString(kShared, "IABTCF_PublisherConsent", all);
    d.setString(kShared, "IABTCF_PublisherLegitimateInterests", all);
    d.setString(kShared, "IABTCF_PublisherCustomPurposesConsents", "");
    d.setString(kShared, "IABTCF_PublisherCustomPurposesLegitimateInterests", "");
}

// The order of the tests decides the result. Before any update a stored answer gives Obtained and
// its absence Unknown, never Required. After an update that needs no consent the status is
// NotRequired even if an answer is stored: a player who accepted and is then asked about with the
// under-age tag moves from Obtained to NotRequired.
ConsentStatus SimConsentForm::consentStatus() const {
    if (!supported_) return ConsentStatus::Unknown;
    if (!updated_) return hasStoredAnswer() ? ConsentStatus::Obtained : ConsentStatus::Unknown;
    if (!required_) return ConsentStatus::NotRequired;
    return hasStoredAnswer() ? ConsentStatus::Obtained : ConsentStatus::Required;
}

void SimConsentForm::requestInfoUpdate(const ConsentRequestParameters& parameters) {
    requests_.push_back(parameters);
    rt::log(kPrefix, std::string("consent information update") +
                         (parameters.tagForUnderAgeOfConsent ? " (under the age of consent)" : ""));
    std::uint64_t gen = generation_;
    // The parameters are copied into the callback because the caller's object may be gone when it
    // runs. Support, region and failure settings are read only then, so changing them during the
    // delay still affects this request.
    rt::setTimeout(
        [this, gen, parameters] {
            if (gen != generation_) return;
            if (!supported_ || updateFailure_) {
                ConsentEvent e(ConsentEvent::INFO_UPDATE_FAILURE);
                // A code that was set wins even when the service is unsupported: with 7 set the
                // event carries 7, and with none set it carries 1. The message depends on support
                // alone.
                e.errorCode = updateFailure_.value_or(1);
                e.errorMessage = supported_ ? "The consent information could not be updated." : "Not supported.";
                dispatchEvent(e);
                return;
            }
            updated_ = true;
            // Both conditions must hold: in the region without the tag gives true, while the tag
            // or a place outside the region gives false and so no form either.
            required_ = inRegion_ && !parameters.tagForUnderAgeOfConsent;
            formAvailable_ = required_ && formOffered_;
            // Each successful update drops a form loaded earlier, so loadForm() has to be called
            // again before showForm().
            formLoaded_ = false;
            ApplicationDefaults::instance().setInt(kShared, "IABTCF_gdprApplies", inRegion_ ? 1 : 0);
            ConsentEvent e(ConsentEvent::INFO_UPDATE_SUCCESS);
            dispatchEvent(e);
        },
        delay_);
}

void SimConsentForm::loadForm() {
    std::uint64_t gen = generation_;
    rt::setTimeout(
        [this, gen] {
            if (gen != generation_) return;
            // Availability is judged when the delay ends, not when loadForm() is called. Code 1
            // means that no form is on offer, code 2 that one is but its loading was made to fail.
            if (!formAvailable_ || formLoadFails_) {
                ConsentEvent e(ConsentEvent::FORM_LOAD_FAILURE);
                e.errorCode = formAvailable_ ? 2 : 1;
                e.errorMessage =
                    formAvailable_ ? "The consent form could not be loaded." : "No consent form is available.";
                dispatchEvent(e);
                return;
            }
            formLoaded_ = true;
            ConsentEvent e(ConsentEvent::FORM_LOAD_SUCCESS);
            dispatchEvent(e);
        },
        delay_);
}

bool SimConsentForm::showForm() {
    if (!formLoaded_) {
        rt::log(kPrefix, "no consent form is loaded");
        return false;
    }
    // A second form loaded while the first still shows is not opened: the call reports true and
    // the loaded flag stays set for a later call.
    if (formShowing()) return true;
    formLoaded_ = false;  // a loaded form shows once
    ++formsShown_;
    auto dialog = std::make_shared<SystemDialog>();
    dialog->kind = "consent";
    dialog->style = SystemDialog::Style::Alert;
    dialog->title = device::appInfo().name + " asks for your consent";
    dialog->message =
        "We and our partners would use data for personalised ads and ad measurement. "
        "This is a simulated consent form: nothing is sent anywhere.";
    // The ids "accept" and "reject" are what the button handler compares and what answer()
    // presses, so the three places must change together.
    dialog->buttons = {{"reject", "Reject all", false, 0}, {"accept", "Accept all", true, 0}};
    std::uint64_t gen = generation_;
    dialog->onButton = [this, gen](const std::string& id) {
        if (gen == generation_) finishForm(id == "accept");
    };
    dialog_ = SystemLayer::instance().show(dialog);
    if (autoAnswer_) {
        bool accept = *autoAnswer_;
        // Answering later lets showForm() return before the form is answered. If the form has
        // closed by then, answer() finds nothing showing and only logs.
        rt::callLater([this, gen, accept] {
            if (gen == generation_) answer(accept);
        });
    }
    return true;
}

void SimConsentForm::finishForm(bool accept) {
    // Cleared first, so formShowing() is already false when the dismissal is announced and a
    // listener may show another loaded form.
    dialog_ = 0;
    rt::log(kPrefix, accept ? "consent form: accepted" : "consent form: rejected");
    writeTcfValues(accept);
    std::uint64_t gen = generation_;
    // The values are written before this is queued, so a listener to the dismissal reads the new
    // answer.
    rt::callLater([this, gen] {
        if (gen != generation_) return;
        ConsentEvent e(ConsentEvent::FORM_DISMISSED);
        dispatchEvent(e);
    });
}

// Zero stands for no dialog. The system layer is asked as well, so a dialog that it no longer
// holds does not count as showing.
bool SimConsentForm::formShowing() const { return dialog_ && SystemLayer::instance().has(dialog_); }

bool SimConsentForm::answer(bool accept) {
    if (!formShowing()) {
        rt::log(kPrefix, "no consent form shows to answer");
        return false;
    }
    return SystemLayer::instance().pressOn(dialog_, accept ? "accept" : "reject");
}

// Returns to the state before the first update; the test controls, recorded requests and listeners
// stay.
void SimConsentForm::reset() {
    for (const auto& key : tcfKeys()) ApplicationDefaults::instance().remove(kShared, key);
    updated_ = false;
    required_ = false;
    formAvailable_ = false;
    formLoaded_ = false;
}

void SimConsentForm::resetForTests() {
    // Must come before dialog_ is zeroed, or the id needed to close the dialog would be lost.
    // Stored TCF values are not touched here; only reset() removes them.
    if (dialog_) SystemLayer::instance().dismiss(dialog_);
    ++generation_;
    supported_ = true;
    inRegion_ = true;
    updateFailure_.reset();
    formLoadFails_ = false;
    formOffered_ = true;
    delay_ = DEFAULT_DELAY_MS;
    autoAnswer_.reset();
    updated_ = required_ = formAvailable_ = formLoaded_ = false;
    dialog_ = 0;
    requests_.clear();
    formsShown_ = 0;
    removeAllEventListeners();
}

}  // namespace rt::services
