#pragma once
// The rating prompt over the rating service: its texts from the game catalogue, its conditions
// (launches, significant events, days), every application activation reported as a launch, and a
// per-version store ("<application id>_<version>") of how often the store's in-app review was asked
// for (reviewControllerCounter) and whether the player chose to rate (didRate, 1).
//
// showRatingDialog asks for the store's in-app review while the version has requests left (4 on the
// App Store, 2 on Google Play or an unknown store) and otherwise shows the service's own dialog;
// Amazon and other stores always get the service's dialog. While a review sheet is up the root's busy
// flag is held, until the review completes and at most 10 s.
//
// Where the rating service is not supported the prompt stops in its constructor, keeps no store and
// stays inert: its operations do nothing and its three queries answer false.
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/EventDispatcher.h"
#include "runtime/core/Timer.h"
#include "runtime/storage/SharedObject.h"

namespace game::ads {

class RateBoxExample : public rt::EventDispatcher {
public:
    static constexpr const char* DID_RATE = "didRate";
    static constexpr const char* REVIEW_LIMIT_REACHED = "reviewLimitReached";
    static constexpr int LIMIT_INAPP_REVIEW_GOOGLE = 2;
    static constexpr int LIMIT_INAPP_REVIEW_IOS = 4;
    // The longest the busy flag is held around an in-app review.
    static constexpr double REVIEW_BUSY_MS = 10000;

    // The prompt made last; null before and where the rating service is unsupported.
    static inline RateBoxExample* ins = nullptr;

    explicit RateBoxExample(const std::string& appId = "", const std::string& titleLabel = "RATE US",
                            const std::string& messageCustom = "Rate and/or Comment this game if you like it!",
                            const std::string& labelRateNow = "Rate Now", const std::string& askMeLater = "Not Now",
                            const std::string& neverAskAgain = "Don't ask again", int numberBeforeRating = 2,
                            int numberTimeAfterTriggerEvent = 1, double numberDayBeforeRating = -1,
                            double numberDayBeforeRatingAskAgain = 1);
    ~RateBoxExample() override;

    void enableInlineStoreView() {}
    bool areRatingConditionsMet() const;
    bool didRateCurrentVersion() const;
    void incrementEventCounter();
    bool isRatingControllerLimitReached() const;
    void showRatingDialog();
    void setAutoPrompt(bool useAutoPrompt = true);
    void ratingToStore();
    void resetRateBox();

    std::string Title, Message, LabelRate, AskMeLater, NeverAskAgain;

    bool supported() const { return supported_; }
    int reviewControllerCounter() const;
    // True while this prompt holds the root's busy flag for a review sheet.
    bool holdsBusyFlag() const { return holding_; }
    // Name of the per-version store: the application id and the version joined by "_".
    static std::string storeName();

private:
    void onRated();
    void holdBusyFlag();
    void releaseBusyFlag();
    bool supported_ = false;
    bool holding_ = false;
    std::shared_ptr<rt::SharedObject> _storage;
    std::shared_ptr<rt::Timer> _myTimerRateUs;
    std::vector<rt::ListenerId> serviceListeners_;
    rt::ListenerId activateListener_ = 0;
};

}  // namespace game::ads
