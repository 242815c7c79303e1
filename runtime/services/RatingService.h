#pragma once
// The app-rating service: support, the installer store, the application id with its store
// implementation, launch and significant-event counters with the conditions for prompting, its own
// three-button rating dialog, opening the store's rating page, and the store's in-app review.
//
// SimRatingService is the desktop simulation. The counters are kept across runs; "days" follow the
// system date unless a test sets the day. The rating dialog and the review sheet are system-layer
// dialogs. Choosing "rate" opens the store's page for the app (market:// or itms-apps://) and stops
// the prompting for this version; "later" waits the reminding time; "never" stops it for good. The
// review sheet completes whichever button is pressed, as a store never tells whether a review was
// written. A saved value of the wrong type is reset, after a copy of the file is kept as damaged.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "runtime/core/EventDispatcher.h"
#include "runtime/device/Capabilities.h"
#include "runtime/services/SystemLayer.h"

namespace rt::services {

enum class RatingImplementation { Android, Ios };

class RatingEvent : public Event {
public:
    static constexpr const char* SELECTED_RATE = "selectedRate";
    static constexpr const char* SELECTED_LATER = "selectedLater";
    static constexpr const char* SELECTED_NEVER = "selectedNever";
    static constexpr const char* DIALOG_DISPLAYED = "dialogDisplayed";
    static constexpr const char* REVIEW_COMPLETE = "reviewComplete";
    using Event::Event;
    std::unique_ptr<Event> clone() const override { return std::make_unique<RatingEvent>(*this); }
};

struct RatingTexts {
    std::string title = "Rate us";
    std::string message = "If you enjoy this game, please take a moment to rate it.";
    std::string rate = "Rate now";
    std::string later = "Not now";
    std::string never = "Don't ask again";
};

class RatingService : public EventDispatcher {
public:
    static RatingService& instance();
    static void setInstance(std::shared_ptr<RatingService> implementation);

    virtual bool isSupported() const = 0;
    virtual device::InstallerStore installerStore() const = 0;
    virtual void setApplicationId(const std::string& id, RatingImplementation implementation) = 0;
    // Takes the application id from the platform (the running app's own id).
    virtual void retrieveApplicationId() = 0;
    virtual std::string applicationId() const = 0;
    virtual void setAutoPrompt(bool on) = 0;
    virtual void setLaunchesUntilPrompt(int n) = 0;
    // Days since the first launch; below 0: no waiting.
    virtual void setDaysUntilPrompt(double days) = 0;
    virtual void setTimeBeforeReminding(double days) = 0;
    virtual void setSignificantEventsUntilPrompt(int n) = 0;
    virtual void setDialogTexts(const RatingTexts& texts) = 0;
    virtual void applicationLaunched() = 0;
    virtual void userDidSignificantEvent() = 0;
    virtual bool areConditionsMet() const = 0;
    // The service's own dialog; DIALOG_DISPLAYED, then SELECTED_RATE, SELECTED_LATER or SELECTED_NEVER.
    virtual void showRatingDialog() = 0;
    virtual void openStoreRating() = 0;
    // Counters and answers back to a fresh install.
    virtual void reset() = 0;
    virtual bool isInAppReviewSupported() const = 0;
    // The store's review sheet; REVIEW_COMPLETE follows.
    virtual void requestInAppReview() = 0;
};

class SimRatingService : public RatingService {
public:
    static SimRatingService& sim();

    bool isSupported() const override { return supported_; }
    device::InstallerStore installerStore() const override;
    void setApplicationId(const std::string& id, RatingImplementation implementation) override;
    void retrieveApplicationId() override;
    std::string applicationId() const override { return appId_; }
    void setAutoPrompt(bool on) override { autoPrompt_ = on; }
    void setLaunchesUntilPrompt(int n) override { launchesUntil_ = n; }
    void setDaysUntilPrompt(double days) override { daysUntil_ = days; }
    void setTimeBeforeReminding(double days) override { remindDays_ = days; }
    void setSignificantEventsUntilPrompt(int n) override { eventsUntil_ = n; }
    void setDialogTexts(const RatingTexts& texts) override { texts_ = texts; }
    void applicationLaunched() override;
    void userDidSignificantEvent() override;
    bool areConditionsMet() const override;
    void showRatingDialog() override;
    void openStoreRating() override;
    void reset() override;
    bool isInAppReviewSupported() const override { return supported_ && inAppReview_; }
    void requestInAppReview() override;

    // --- Test controls ---
    void setSupported(bool on) { supported_ = on; }
    // nullopt: the profile's store.
    void setInstallerStore(std::optional<device::InstallerStore> store) { store_ = store; }
    void setInAppReviewSupported(bool on) { inAppReview_ = on; }
    // When false the store decides not to show the sheet (its quota): the request completes at once.
    void setInAppReviewShows(bool on) { reviewShows_ = on; }
    // The day number "today" (days since 1970); nullopt: the system date.
    void setDayForTests(std::optional<double> day) { day_ = day; }
    enum class Answer { Rate, Later, Never };
    // Answers the shown rating dialog; false when none shows.
    bool answerDialog(Answer answer);
    // Completes the shown review sheet; false when none shows.
    bool completeReview();
    bool dialogShowing() const;
    bool reviewShowing() const;
    // The saved counters; wide, and they stop at the largest value instead of wrapping.
    std::int64_t launches() const;
    std::int64_t significantEvents() const;
    int dialogsShown() const { return dialogs_; }
    int reviewRequests() const { return reviews_; }
    // The store page openStoreRating() opens for the current application id and implementation.
    std::string storeAddress() const;
    const RatingTexts& texts() const { return texts_; }

    void resetForTests();

private:
    double today() const;
    void maybeAutoPrompt();
    void onAnswer(const std::string& id);
    bool supported_ = true;
    bool inAppReview_ = true;
    bool reviewShows_ = true;
    std::optional<device::InstallerStore> store_;
    std::optional<double> day_;
    std::string appId_;
    RatingImplementation impl_ = RatingImplementation::Android;
    bool autoPrompt_ = true;
    int launchesUntil_ = 3;
    double daysUntil_ = 3;
    double remindDays_ = 1;
    int eventsUntil_ = 3;
    RatingTexts texts_;
    SystemLayer::DialogId dialog_ = 0, sheet_ = 0;
    std::uint64_t generation_ = 1;
    int dialogs_ = 0;
    int reviews_ = 0;
};

}  // namespace rt::services
