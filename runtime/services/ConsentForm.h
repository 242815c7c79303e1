#pragma once
// The ad network's user-messaging consent form: the consent information update (with the
// under-age-of-consent tag), the consent status, whether a form is available, loading and showing
// the form, and its dismissal. The form's answer is written as IAB TCF values into the shared default
// preferences of the application defaults store, where the game reads "IABTCF_PublisherConsent",
// "IABTCF_PublisherLegitimateInterests" and "IABTCF_SpecialFeaturesOptIns".
//
// SimConsentForm is the desktop simulation: inside the consent region (the default) consent is
// required until the form has been answered; the form is a system-layer dialog with "Accept all"
// and "Reject all". Accepting writes all-consent strings ("1111111111"), rejecting all zeros; either
// makes the status "obtained". A request tagged as under the age of consent, or made outside the
// region, needs no consent and offers no form. Answers arrive on the main loop after a short delay.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/core/EventDispatcher.h"
#include "runtime/services/SystemLayer.h"

namespace rt::services {

// Numbered as the SDK's Android numbering.
enum class ConsentStatus : int { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
    std::vector<std::string> testDeviceIds;
    bool operator==(const ConsentRequestParameters&) const = default;
};

class ConsentEvent : public Event {
public:
    static constexpr const char* INFO_UPDATE_SUCCESS = "consentInfoUpdateSuccess";
    static constexpr const char* INFO_UPDATE_FAILURE = "consentInfoUpdateFailure";
    static constexpr const char* FORM_LOAD_SUCCESS = "consentFormLoadSuccess";
    static constexpr const char* FORM_LOAD_FAILURE = "consentFormLoadFailure";
    static constexpr const char* FORM_DISMISSED = "consentFormDismissed";
    explicit ConsentEvent(std::string type) : Event(std::move(type)) {}
    int errorCode = 0;  // failures; 0 otherwise
    std::string errorMessage;
    std::unique_ptr<Event> clone() const override { return std::make_unique<ConsentEvent>(*this); }
};

class ConsentForm : public EventDispatcher {
public:
    static ConsentForm& instance();
    static void setInstance(std::shared_ptr<ConsentForm> implementation);

    virtual bool isSupported() const = 0;
    // INFO_UPDATE_SUCCESS or INFO_UPDATE_FAILURE follows.
    virtual void requestInfoUpdate(const ConsentRequestParameters& parameters) = 0;
    virtual ConsentStatus consentStatus() const = 0;
    virtual bool isConsentFormAvailable() const = 0;
    // FORM_LOAD_SUCCESS or FORM_LOAD_FAILURE follows.
    virtual void loadForm() = 0;
    // Shows the loaded form; FORM_DISMISSED follows when the user has answered. False when no form
    // is loaded (nothing follows).
    virtual bool showForm() = 0;
    // Forgets the answer (the TCF values and the status), as the SDK's reset does.
    virtual void reset() = 0;
};

class SimConsentForm : public ConsentForm {
public:
    static constexpr double DEFAULT_DELAY_MS = 300;
    // The strings an answer writes: ten purposes for the publisher, two special features.
    static constexpr const char* ALL_CONSENT = "1111111111";
    static constexpr const char* NO_CONSENT = "0000000000";

    static SimConsentForm& sim();

    bool isSupported() const override { return supported_; }
    void requestInfoUpdate(const ConsentRequestParameters& parameters) override;
    ConsentStatus consentStatus() const override;
    bool isConsentFormAvailable() const override { return formAvailable_; }
    void loadForm() override;
    bool showForm() override;
    void reset() override;

    // --- Test controls ---
    void setSupported(bool on) { supported_ = on; }
    // Inside the region consent is required until answered (default); outside it is not required.
    void setInConsentRegion(bool on) { inRegion_ = on; }
    // The next updates fail with this code (nullopt: they succeed).
    void setUpdateFailure(std::optional<int> errorCode) { updateFailure_ = errorCode; }
    void setFormLoadFails(bool on) { formLoadFails_ = on; }
    // Whether a form is offered where consent is needed (default true).
    void setFormOffered(bool on) { formOffered_ = on; }
    void setDelayMs(double ms) { delay_ = ms < 0 ? 0 : ms; }
    // Answers the shown form (accept: all consent; reject: none). False when no form shows.
    bool answer(bool accept);
    // Answers every form as soon as it shows, until cleared with nullopt.
    void setAutoAnswer(std::optional<bool> accept) { autoAnswer_ = accept; }
    bool formShowing() const;
    const std::vector<ConsentRequestParameters>& requests() const { return requests_; }
    int formsShown() const { return formsShown_; }

    // Writes the TCF values of an answer into the shared defaults (also used by answer()).
    static void writeTcfValues(bool accept);
    // The IAB TCF keys this form writes.
    static const std::vector<std::string>& tcfKeys();

    void resetForTests();

private:
    void finishForm(bool accept);
    bool supported_ = true;
    bool inRegion_ = true;
    std::optional<int> updateFailure_;
    bool formLoadFails_ = false;
    bool formOffered_ = true;
    double delay_ = DEFAULT_DELAY_MS;
    std::optional<bool> autoAnswer_;
    bool updated_ = false;
    bool required_ = false;  // consent is needed for the last update's request
    bool formAvailable_ = false;
    bool formLoaded_ = false;
    SystemLayer::DialogId dialog_ = 0;
    std::uint64_t generation_ = 1;
    std::vector<ConsentRequestParameters> requests_;
    int formsShown_ = 0;
};

}  // namespace rt::services
