#pragma once
// The consent rights the ad network's consent form left: whether the app may store, build and use
// personalised-ads profiles and measure ads. The single object is made by the start-up sequence when
// the privacy popups close (init()); before that instance() is empty.
//
// The rights come from the publisher's IAB TCF strings in the shared application defaults, read as
// lists of ten booleans, and from the age and region flags fixed when the object is made. loadConsent
// runs the ad network's consent form and always ends in exactly one COMPLETED on the class-wide
// channel: an update or form load that never answers completes after UPDATE_WAIT_MS; only a form that
// is on screen, waiting for the user, has no time limit.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/core/EventDispatcher.h"
#include "runtime/core/Scheduler.h"

namespace game::privacy {

class AdvertConsent {
public:
    static constexpr const char* COMPLETED = "COMPLETED";
    static constexpr int NUMBER_PURPOSE = 10;
    // How long an update request or a form load may stay unanswered.
    static constexpr double UPDATE_WAIT_MS = 10000;

    struct Rights {
        bool storage = false;
        bool createPersonalisedAds = false;
        bool selectPersonalisedAds = false;
        bool measureAdPerformance = false;
    };

    // The single object; empty before init() (or installForTests()).
    static std::shared_ptr<AdvertConsent> instance();
    // Makes the single object once, reading the age and region flags of the start-up object now;
    // where ads are not supported COMPLETED is dispatched inside this call.
    static void init();
    // The class-wide channel COMPLETED is dispatched on.
    static rt::EventDispatcher& channel();
    // The ad network's SDK and its consent form exist on this device.
    static bool isSupported();

    // Only init() may make the consent object: throws std::logic_error "Instantiate with init() first".
    AdvertConsent();
    // A holder of fixed rights, for the tests of the consent's users (installForTests).
    explicit AdvertConsent(const Rights& rights) : fixed_(rights) {}
    ~AdvertConsent();

    // Runs the consent flow; the form is shown when the consent status equals `wantedStatus`.
    void loadConsent(int wantedStatus = 2);
    // Re-reads the three lists from the application defaults.
    void loadTFCSettings();
    void showConsentForm();

    void setPublisherConsent(const std::string& bits) { publisherConsent_ = toList(bits); }
    void setPublisherLegitimateInterest(const std::string& bits) { publisherLegitimateInterest_ = toList(bits); }
    void setAdvertSpecialFeatures(const std::string& bits) { advertSpecialFeatures_ = toList(bits); }
    const std::vector<bool>& publisherConsent() const { return publisherConsent_; }
    const std::vector<bool>& publisherLegitimateInterest() const { return publisherLegitimateInterest_; }
    const std::vector<bool>& advertSpecialFeatures() const { return advertSpecialFeatures_; }

    bool gdprSupported() const { return gdprSupported_; }
    bool ageToConsent() const { return ageToConsent_; }
    bool allEnabled() const { return allEnabled_; }

    bool basicAdsSupported() const { return true; }
    bool storageSupported() const;
    bool createPersonalisedAdsSupported() const;
    bool selectPersonalisedAdsSupported() const;
    bool measureAdPerformanceSupported() const;

    void setTrackingId(std::optional<std::string> id) { trackingId_ = std::move(id); }
    // The per-install tracking id; empty when there is none.
    std::optional<std::string> getTrackingId() const { return trackingId_; }
    // The consent form's status where supported, else -1.
    int consentStatus() const;

    // A purpose list from a text of "0" and "1": entry i is true when character i is "1".
    static std::vector<bool> toList(const std::string& bits);

    // Tests of the consent's users: makes the single object with these rights.
    static void installForTests(const Rights& rights, std::optional<std::string> trackingId = std::nullopt);
    static void resetForTests();

private:
    enum class Waiting { Nothing, Update, FormLoad, Dismissal };
    bool pc(int purpose) const;
    bool li(int purpose) const;
    void registerFormHandlers();
    void onUpdateSuccess();
    void onUpdateFailure(int code, const std::string& message);
    void onFormLoaded();
    void onFormLoadFailure();
    void onFormDismissed();
    void waitFor(Waiting what);
    void complete();
    static void log_trace(const std::string& msg);

    std::optional<Rights> fixed_;
    int showStatus_ = 2;
    bool gdprSupported_ = false;
    bool ageToConsent_ = true;
    bool allEnabled_ = true;
    std::optional<std::string> trackingId_;
    std::vector<bool> publisherConsent_, publisherLegitimateInterest_, advertSpecialFeatures_;
    Waiting waiting_ = Waiting::Nothing;
    rt::TaskId waitTask_ = 0;
    rt::ListenerOwner owner_;
};

}  // namespace game::privacy
