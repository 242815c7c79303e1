#pragma once
// The ad network's SDK, as the game's ad wrapper drives it: initialisation with a started notice, the
// request configuration (maximum content rating, the under-age-of-consent and child-directed tags,
// test devices), interstitial, rewarded and rewarded-interstitial ads that load and show with their
// notices, and an adaptive banner view.
//
// SimAdNetwork is the desktop simulation: loads answer after a delay with an ad or no fill (test
// controls), a shown ad is a card of the system layer that says it is a simulated advertisement and
// can be closed from its button after 3 s; a rewarded one grants its reward 5 s after it showed (or,
// under a test control, a set time after its close notice).
// The request configuration in force at each load is recorded, so tests can check the tags. Every
// answer arrives on the main loop (the runtime's delayed calls), never inside the call that asked.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/core/EventDispatcher.h"
#include "runtime/core/Scheduler.h"
#include "runtime/core/Value.h"
#include "runtime/services/SystemLayer.h"

namespace rt::services {

enum class AdFormat { Interstitial, Rewarded, RewardedInterstitial, Banner };
std::string toString(AdFormat format);

enum class MaxAdContentRating { Unspecified, G, PG, T, MA };
// "G", "PG", "T" and "MA" (any case); anything else is Unspecified.
MaxAdContentRating contentRatingFromText(std::string_view text);
std::string toString(MaxAdContentRating rating);

enum class Tag { Unspecified, False, True };

struct RequestConfiguration {
    MaxAdContentRating maxAdContentRating = MaxAdContentRating::Unspecified;
    Tag tagForUnderAgeOfConsent = Tag::Unspecified;
    Tag tagForChildDirectedTreatment = Tag::Unspecified;
    std::vector<std::string> testDeviceIds;
    bool operator==(const RequestConfiguration&) const = default;
    Value toValue() const;
};

struct AdRequest {
    bool nonPersonalisedAds = false;
    std::vector<std::string> keywords;
    bool operator==(const AdRequest&) const = default;
};

// Error codes of the notices, as the ad network numbers them.
namespace AdError {
inline constexpr int INTERNAL_ERROR = 0;
inline constexpr int INVALID_REQUEST = 1;
inline constexpr int NETWORK_ERROR = 2;
inline constexpr int NO_FILL = 3;
// Failed to show:
inline constexpr int AD_REUSED = 1;
inline constexpr int AD_NOT_READY = 2;
inline constexpr int APP_NOT_IN_FOREGROUND = 3;
}  // namespace AdError

class AdNetworkEvent : public Event {
public:
    static constexpr const char* INITIALISED = "initialised";
    using Event::Event;
    std::unique_ptr<Event> clone() const override { return std::make_unique<AdNetworkEvent>(*this); }
};

class AdEvent : public Event {
public:
    static constexpr const char* LOADED = "loaded";
    static constexpr const char* FAILED_TO_LOAD = "failedToLoad";
    static constexpr const char* SHOWN = "shown";
    static constexpr const char* FAILED_TO_SHOW = "failedToShow";
    static constexpr const char* DISMISSED = "dismissed";
    static constexpr const char* REWARD = "reward";
    static constexpr const char* OPENED = "opened";  // banner: the user opened its ad
    static constexpr const char* CLOSED = "closed";  // banner: the user came back from it
    explicit AdEvent(std::string type) : Event(std::move(type)) {}
    int errorCode = 0;
    std::string errorMessage;
    int rewardAmount = 0;
    std::string rewardType;
    std::unique_ptr<Event> clone() const override { return std::make_unique<AdEvent>(*this); }
};

// One interstitial, rewarded or rewarded-interstitial ad unit. Each load replaces what it held.
class FullScreenAd : public EventDispatcher {
public:
    virtual AdFormat format() const = 0;
    virtual const std::string& adUnitId() const = 0;
    // Starts a load; LOADED or FAILED_TO_LOAD follows. False (and the reason in *error) when the
    // load cannot start: the SDK has not started, no ad unit id.
    virtual bool load(const AdRequest& request, std::string* error = nullptr) = 0;
    virtual bool isLoaded() const = 0;
    // Shows the loaded ad: SHOWN, for rewarded kinds REWARD, then DISMISSED; or FAILED_TO_SHOW.
    // False (and the reason) when nothing is loaded.
    virtual bool show(std::string* error = nullptr) = 0;
};

class BannerView : public EventDispatcher {
public:
    enum class HAlign { Left, Centre, Right };
    enum class VAlign { Top, Bottom };
    virtual const std::string& adUnitId() const = 0;
    virtual bool load(const AdRequest& request, std::string* error = nullptr) = 0;
    virtual bool isLoaded() const = 0;
    virtual void setPosition(HAlign h, VAlign v) = 0;
    // False (and the reason) when the view was destroyed.
    virtual bool show(std::string* error = nullptr) = 0;
    virtual bool hide(std::string* error = nullptr) = 0;
    virtual void destroy() = 0;
    virtual bool isVisible() const = 0;
    virtual bool isDestroyed() const = 0;
    // The loaded ad's size in screen pixels; 0 before a load succeeded.
    virtual int widthPixels() const = 0;
    virtual int heightPixels() const = 0;
};

class AdNetwork : public EventDispatcher {
public:
    // The implementation in use: the simulation unless another was installed.
    static AdNetwork& instance();
    static void setInstance(std::shared_ptr<AdNetwork> implementation);

    virtual bool isSupported() const = 0;
    virtual bool isFormatSupported(AdFormat format) const = 0;
    // Starts the SDK; INITIALISED follows (again for each call).
    virtual void initialise() = 0;
    virtual bool isInitialised() const = 0;
    // Governs this and every later request.
    virtual void setRequestConfiguration(const RequestConfiguration& configuration) = 0;
    virtual RequestConfiguration requestConfiguration() const = 0;
    // A new ad object of a full-screen format; nullptr for Banner or an unsupported format.
    virtual std::shared_ptr<FullScreenAd> createFullScreenAd(AdFormat format, const std::string& adUnitId) = 0;
    // A new adaptive banner view (as wide as the screen); nullptr when banners are unsupported.
    virtual std::shared_ptr<BannerView> createBanner(const std::string& adUnitId) = 0;
};

class SimAdNetwork : public AdNetwork {
public:
    static constexpr double CLOSE_AFTER_MS = 3000;
    static constexpr double REWARD_AFTER_MS = 5000;
    static constexpr double DEFAULT_LOAD_DELAY_MS = 500;
    static constexpr double DEFAULT_INITIALISE_DELAY_MS = 200;
    static constexpr int REWARD_AMOUNT = 1;
    static constexpr const char* REWARD_TYPE = "reward";

    static SimAdNetwork& sim();

    bool isSupported() const override { return supported_; }
    bool isFormatSupported(AdFormat format) const override;
    void initialise() override;
    bool isInitialised() const override { return initialised_; }
    void setRequestConfiguration(const RequestConfiguration& configuration) override { config_ = configuration; }
    RequestConfiguration requestConfiguration() const override { return config_; }
    std::shared_ptr<FullScreenAd> createFullScreenAd(AdFormat format, const std::string& adUnitId) override;
    std::shared_ptr<BannerView> createBanner(const std::string& adUnitId) override;

    // --- Test controls ---
    void setSupported(bool on) { supported_ = on; }
    void setFormatSupported(AdFormat format, bool on);
    // Loads end with an ad (fill) or with NO_FILL; offline they end with NETWORK_ERROR.
    void setFill(bool on) { fill_ = on; }
    bool fill() const { return fill_; }
    void setLoadDelayMs(double ms) { loadDelay_ = ms < 0 ? 0 : ms; }
    double loadDelayMs() const { return loadDelay_; }
    void setInitialiseDelayMs(double ms) { initDelay_ = ms < 0 ? 0 : ms; }
    // The next show fails with this code (FAILED_TO_SHOW) instead of showing; 0 turns it off.
    void failNextShow(int errorCode) { failNextShow_ = errorCode; }
    // Rewarded ads send their reward this long after the close notice instead of while they show, as
    // some networks do; nullopt: while they show, REWARD_AFTER_MS after the start.
    void setRewardAfterClose(std::optional<double> delayMs) { rewardAfterClose_ = delayMs; }
    std::optional<double> rewardAfterClose() const { return rewardAfterClose_; }
    // Closes the shown ad card as its close button would, whatever the time. False when none shows.
    bool closeShownAd();
    // The format of the ad whose card is on screen.
    std::optional<AdFormat> shownFormat() const;

    struct LoadRecord {
        AdFormat format;
        std::string adUnitId;
        RequestConfiguration configuration;  // in force when the load started
        AdRequest request;
        double atMs;
    };
    const std::vector<LoadRecord>& loads() const { return loads_; }
    int initialiseCalls() const { return initCalls_; }
    int showsStarted() const { return shows_; }

    // Back to defaults: supported, fill, 500 ms loads, nothing recorded; earlier ad objects go quiet.
    void resetForTests();

    // Internal: used by the simulated ad objects.
    struct Internal;
    int failNextShowCode() const { return failNextShow_; }
    void noteShown(std::weak_ptr<FullScreenAd> ad);

private:
    friend struct Internal;
    bool supported_ = true;
    bool initialised_ = false;
    bool fill_ = true;
    bool formats_[4] = {true, true, true, true};
    double loadDelay_ = DEFAULT_LOAD_DELAY_MS;
    double initDelay_ = DEFAULT_INITIALISE_DELAY_MS;
    int failNextShow_ = 0;
    std::optional<double> rewardAfterClose_;
    int initCalls_ = 0;
    int shows_ = 0;
    std::uint64_t generation_ = 1;
    RequestConfiguration config_;
    std::vector<LoadRecord> loads_;
    std::weak_ptr<FullScreenAd> shown_;
};

}  // namespace rt::services
