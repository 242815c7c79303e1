#pragma once
// The rating prompt over the rating service: its texts from the game catalogue, its conditions
// (launches, significant events, days), every application activation reported as a launch, and a
// per-version store of how often the store's in-app review was asked for and whether the user rated.
//
// Where the rating service is not supported the prompt stops in its constructor and keeps no store;
// its queries then answer that the conditions are not met, the version is not rated and the review
// limit is reached, so that nothing offers a prompt that cannot show.
#include <memory>
#include <string>

#include "runtime/core/EventDispatcher.h"
#include "runtime/core/Scheduler.h"
#include "runtime/storage/SharedObject.h"

namespace game::ads {

class RateBoxExample : public rt::EventDispatcher {
public:
    static constexpr const char* DID_RATE = "didRate";
    static constexpr const char* REVIEW_LIMIT_REACHED = "reviewLimitReached";
    // How long the busy flag stays set around an in-app review request.
    static constexpr double REVIEW_BUSY_MS = 10000;

    explicit RateBoxExample(const std::string& applicationId = "", const std::string& title = "RATE US",
                            const std::string& message = "Rate and/or Comment this game if you like it!",
                            const std::string& rateNow = "Rate Now", const std::string& notNow = "Not Now",
                            const std::string& dontAsk = "Don't ask again", int launchesBeforePrompt = 2,
                            int eventsBeforePrompt = 1, double daysBeforePrompt = -1, double daysBeforeReminding = 1);
    ~RateBoxExample() override;

    void enableInlineStoreView() {}
    bool areRatingConditionsMet() const;
    bool didRateCurrentVersion() const;
    void incrementEventCounter();
    bool isRatingControllerLimitReached() const;
    void showRatingDialog();

    bool supported() const { return supported_; }
    int reviewControllerCounter() const;
    // Name of the per-version store: the application id and the version joined by "_".
    static std::string storeName();

private:
    void onRated();
    bool supported_ = false;
    std::shared_ptr<rt::SharedObject> store_;
    rt::ListenerId activateListener_ = 0, rateListener_ = 0;
    rt::TaskId busyTask_ = 0;
};

}  // namespace game::ads
