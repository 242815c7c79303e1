/*
 * Simulates an ad network: loads, shows and rewards are played out with timers and a system card
 * or banner strip instead of real ads. SimAdNetwork holds the settings a host or test can change,
 * and creates ad objects stamped with the current generation_. Loading needs initialise() to have
 * finished, and show() needs a finished load. The methods return false for a call that cannot
 * start; what comes of a started one arrives later as an event. Delayed work holds ads by weak
 * pointer and checks the generation, so dropped ads and those from before resetForTests() stay
 * silent.
 */
#include "runtime/services/AdNetwork.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "runtime/core/Clock.h"
#include "runtime/core/Log.h"
#include "runtime/device/Capabilities.h"
#include "runtime/device/NativeApplication.h"
#include "runtime/services/Reachability.h"

namespace rt::services {
namespace {

constexpr std::string_view kPrefix = "[SimAds] ";

// The replacement set by setInstance(), or null. As a function static it is built on first use, so
// it can be used while other statics are still being initialised.
std::shared_ptr<AdNetwork>& installed() {
    static std::shared_ptr<AdNetwork> p;
    return p;
}

int formatIndex(AdFormat f) { return static_cast<int>(f); }

std::string tagText(Tag t) { return t == Tag::True ? "true" : t == Tag::False ? "false" : "unspecified"; }

bool isRewardedKind(AdFormat f) { return f == AdFormat::Rewarded || f == AdFormat::RewardedInterstitial; }

}  // namespace

std::string toString(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
        case AdFormat::RewardedInterstitial:
            return "rewardedInterstitial";
        case AdFormat::Banner:
            return "banner";
    }
    // Reached just for a value outside the enum, for example one made by a cast.
    return "?";
}

MaxAdContentRating contentRatingFromText(std::string_view text) {
    std::string t;
    // The cast matters: toupper() is undefined for negative values, which a plain char can have.
    // Case is ignored, so "pg" gives PG, but spaces are not trimmed and " PG" is Unspecified.
    for (char c : text) t += char(std::toupper(static_cast<unsigned char>(c)));
    if (t == "G") return MaxAdContentRating::G;
    if (t == "PG") return MaxAdContentRating::PG;
    if (t == "T") return MaxAdContentRating::T;
    if (t == "MA") return MaxAdContentRating::MA;
    return MaxAdContentRating::Unspecified;
}

std::string toString(MaxAdContentRating rating) {
    switch (rating) {
        case MaxAdContentRating::G:
            return "G";
        case MaxAdContentRating::PG:
            return "PG";
        case MaxAdContentRating::T:
            return "T";
        case MaxAdContentRating::MA:
            return "MA";
        case MaxAdContentRating::Unspecified:
            break;
    }
    return "";
}

Value RequestConfiguration::toValue() const {
    return Value{{"maxAdContentRating", toString(maxAdContentRating)},
                 {"tagForUnderAgeOfConsent", tagText(tagForUnderAgeOfConsent)},
                 {"tagForChildDirectedTreatment", tagText(tagForChildDirectedTreatment)},
                 {"testDeviceIds", testDeviceIds}};
}

// Without an installed implementation the simulation answers. The reference is not owning, so it
// should not be kept across a setInstance().
AdNetwork& AdNetwork::instance() {
    auto& p = installed();
    return p ? *p : static_cast<AdNetwork&>(SimAdNetwork::sim());
}

// Passing null goes back to the simulation.
void AdNetwork::setInstance(std::shared_ptr<AdNetwork> implementation) { installed() = std::move(implementation); }

// --- The simulated ad objects ---

struct SimAdNetwork::Internal {
    // Whether an object made in `generation` still belongs to the live simulation.
    static bool live(std::uint64_t generation) { return sim().generation_ == generation; }

    // Checks that a load can start and records it. Returns false with the reason otherwise.
    static bool startLoad(AdFormat format, const std::string& adUnitId, const AdRequest& request,
                          std::uint64_t generation, std::string* error) {
        SimAdNetwork& n = sim();
        // Stores the reason if the caller asked for one, logs it and returns false, so that a
        // check can end in a single return statement.
        auto fail = [&](const std::string& why) {
            if (error) *error = why;
            rt::log(kPrefix, toString(format) + " load cannot start: " + why);
            return false;
        };
        if (!live(generation)) return fail("the ad object belongs to an earlier session");
        if (!n.supported_) return fail("ads are not supported on this device");
        // The ad objects can be created before initialise() has finished; it is the load that has
        // to wait for it.
        if (!n.initialised_) return fail("the SDK has not been initialised");
        if (adUnitId.empty()) return fail("no ad unit id");
        // Recorded when the load starts, so loads that later end in an error are in the list as
        // well.
        n.loads_.push_back({format, adUnitId, n.config_, request, rt::clock().nowMs()});
        rt::log(kPrefix, "loading " + toString(format) + (request.nonPersonalisedAds ? " (non-personalised)" : "") +
                             ", content rating '" + toString(n.config_.maxAdContentRating) + "', under age " +
                             tagText(n.config_.tagForUnderAgeOfConsent) + ", child directed " +
                             tagText(n.config_.tagForChildDirectedTreatment));
        return true;
    }

    // The outcome of a load as the network would give it now: 0 for an ad, else an error code.
    static int outcome() {
        // Being offline wins over the fill setting, so a load without a connection reports
        // NETWORK_ERROR even when fill_ is false.
        if (!Reachability::instance().isReachable()) return AdError::NETWORK_ERROR;
        return sim().fill_ ? 0 : AdError::NO_FILL;
    }

    static std::string errorText(int code) {
        switch (code) {
            case AdError::NETWORK_ERROR:
                return "Network error.";
            case AdError::NO_FILL:
                return "No fill.";
            default:
                return "Internal error.";
        }
    }
};

namespace {

// One full-screen ad of any kind but banner. Its cycle is load, show, close, and a show uses up
// the loaded ad, so another load is needed before the next one. It must be owned by a shared_ptr,
// because load(), show() and closeCard() call shared_from_this().
class SimFullScreenAd : public FullScreenAd {
public:
    SimFullScreenAd(AdFormat format, std::string adUnitId, std::uint64_t generation)
        : format_(format), adUnitId_(std::move(adUnitId)), generation_(generation) {}

    AdFormat format() const override { return format_; }
    const std::string& adUnitId() const override { return adUnitId_; }
    bool isLoaded() const override { return loaded_; }

    bool load(const AdRequest& request, std::string* error) override {
        if (!SimAdNetwork::Internal::startLoad(format_, adUnitId_, request, generation_, error)) return false;
        // The timer must not keep the ad alive. If the owner lets go of it before the delay is
        // over, the load ends without an event.
        std::weak_ptr<SimFullScreenAd> weak = std::static_pointer_cast<SimFullScreenAd>(shared_from_this());
        rt::setTimeout(
            [weak] {
                auto self = weak.lock();
                if (!self || !SimAdNetwork::Internal::live(self->generation_)) return;
                // Asked when the delay is over and not when load() was called, so a connection
                // lost in between makes this load fail.
                int code = SimAdNetwork::Internal::outcome();
                if (code == 0) {
                    // Set before the event goes out, so a listener can call show() straight from
                    // LOADED.
                    self->loaded_ = true;
                    AdEvent e(AdEvent::LOADED);
                    self->dispatchEvent(e);
                } else {
                    AdEvent e(AdEvent::FAILED_TO_LOAD);
                    e.errorCode = code;
                    e.errorMessage = SimAdNetwork::Internal::errorText(code);
                    self->dispatchEvent(e);
                }
            },
            SimAdNetwork::sim().loadDelayMs());
        // Means that the load has started. Whether there is an ad is known from the event.
        return true;
    }

    bool show(std::string* error) override;
    void closeCard();

    AdFormat format_;
    std::string adUnitId_;
    std::uint64_t generation_;
    bool loaded_ = false;
    // True from a successful show() until closeCard(). It guards against a second show, a second
    // close and a late reward.
    bool showing_ = false;
    // Set when the reward is granted; the card's status text reads it. show() resets it for the
    // next round.
    bool rewarded_ = false;
    double shownAt_ = 0;
    SystemLayer::DialogId card_ = 0;
    // The pending reward timer, or 0 when there is none. closeCard() uses it to cancel a reward
    // that was not yet earned.
    TaskId rewardTask_ = 0;
};

}  // namespace

// Pieces of the show and close paths that need the simulation's private state.
namespace {

// Runs fn from the later-call queue, so listeners are not called from inside show() or
// closeCard(). The ad and its generation are checked when the call runs, as both may have changed
// since it was queued.
void dispatchLater(std::weak_ptr<SimFullScreenAd> weak, std::function<void(SimFullScreenAd&)> fn) {
    rt::callLater([weak, fn] {
        auto self = weak.lock();
        if (self && SimAdNetwork::Internal::live(self->generation_)) fn(*self);
    });
}

}  // namespace

bool SimFullScreenAd::show(std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        rt::log(kPrefix, toString(format_) + " cannot show: " + why);
        return false;
    };
    if (!SimAdNetwork::Internal::live(generation_)) return fail("the ad object belongs to an earlier session");
    if (!loaded_) return fail("no ad is loaded");
    // loaded_ was cleared by the running show, so this is reached when another load finished while
    // the card was up.
    if (showing_) return fail("the ad is already showing");
    // Cleared before the failure cases below, so a show that ends in FAILED_TO_SHOW has used up
    // the ad too.
    loaded_ = false;
    std::weak_ptr<SimFullScreenAd> weak = std::static_pointer_cast<SimFullScreenAd>(shared_from_this());
    SimAdNetwork& net = SimAdNetwork::sim();
    const auto& app = device::NativeApplication::instance();
    // An application that has not started yet does not count as being in the background.
    bool background = app.started() && !app.isActive();
    if (int code = background ? AdError::APP_NOT_IN_FOREGROUND : net.failNextShowCode()) {
        // The forced failure applies to one show. A failure caused by the background leaves it set
        // for the next attempt.
        if (!background) net.failNextShow(0);
        dispatchLater(weak, [code](SimFullScreenAd& self) {
            AdEvent e(AdEvent::FAILED_TO_SHOW);
            e.errorCode = code;
            e.errorMessage = "The ad could not be shown.";
            self.dispatchEvent(e);
        });
        // The call itself was accepted, so the result is true; the failure reaches the caller as
        // an event.
        return true;
    }
    net.noteShown(weak);
    showing_ = true;
    rewarded_ = false;
    shownAt_ = rt::clock().nowMs();
    bool rewardedKind = isRewardedKind(format_);

    auto card = std::make_shared<SystemDialog>();
    card->kind = toString(format_);
    card->style = SystemDialog::Style::AdCard;
    card->badge = "Ad";
    card->title = "Simulated advertisement";
    card->message = rewardedKind ? "A rewarded ad would play here. Stay until the reward is granted to earn it."
                                 : "A full-screen ad would play here. Nothing is being sold.";
    // The last value is the clock time at which the countdown in the status text reaches zero.
    card->buttons.push_back({"close", "Close  \u2715", true, shownAt_ + SimAdNetwork::CLOSE_AFTER_MS});
    double shownAt = shownAt_;
    // Computes the text from the time passed in, so the countdown needs no timer. The handlers of
    // the card hold the ad weakly, so the card alone does not keep it alive.
    card->status = [weak, shownAt, rewardedKind](double now) -> std::string {
        auto self = weak.lock();
        double t = now - shownAt;
        // Rounds up and stops at 0: 4200 ms left reads 5, 1 ms left reads 1, and a time already
        // past reads 0.
        auto secs = [](double ms) { return std::to_string(int(std::ceil(std::max(0.0, ms) / 1000))); };
        std::string line;
        if (rewardedKind) {
            if (self && self->rewarded_)
                line = "Reward granted";
            else
                line = "Reward in " + secs(SimAdNetwork::REWARD_AFTER_MS - t) + " s";
        }
        if (t < SimAdNetwork::CLOSE_AFTER_MS)
            line += (line.empty() ? "" : "   \u00b7   ") + std::string("You can close this in ") +
                    secs(SimAdNetwork::CLOSE_AFTER_MS - t) + " s";
        return line;
    };
    card->onButton = [weak](const std::string&) {
        if (auto self = weak.lock()) self->closeCard();
    };
    card_ = SystemLayer::instance().show(card);

    dispatchLater(weak, [](SimFullScreenAd& self) {
        AdEvent e(AdEvent::SHOWN);
        self.dispatchEvent(e);
    });
    // Without a delay set by rewardAfterClose() the reward comes while the card is up, and closing
    // earlier forfeits it. With one, closeCard() schedules the reward instead.
    if (rewardedKind && !net.rewardAfterClose()) {
        rewardTask_ = rt::setTimeout(
            [weak] {
                auto self = weak.lock();
                if (!self || !self->showing_ || !SimAdNetwork::Internal::live(self->generation_)) return;
                // The timer has fired, so closeCard() has nothing left to cancel.
                self->rewardTask_ = 0;
                self->rewarded_ = true;
                AdEvent e(AdEvent::REWARD);
                e.rewardAmount = SimAdNetwork::REWARD_AMOUNT;
                e.rewardType = SimAdNetwork::REWARD_TYPE;
                self->dispatchEvent(e);
            },
            SimAdNetwork::REWARD_AFTER_MS);
    }
    return true;
}

// The common end of a show, for the card's button and for closeShownAd(). It takes down the card,
// cancels a reward not yet earned and queues DISMISSED.
void SimFullScreenAd::closeCard() {
    if (!showing_) return;
    // Cleared first, so that a second call arriving during the dismissal returns at the check
    // above.
    showing_ = false;
    if (card_) SystemLayer::instance().dismiss(card_);  // no-op when its button closed it
    card_ = 0;
    if (rewardTask_) rt::clearTimeout(rewardTask_);
    rewardTask_ = 0;
    std::weak_ptr<SimFullScreenAd> weak = std::static_pointer_cast<SimFullScreenAd>(shared_from_this());
    // Read at the time of closing. Other formats get no value here and so no reward.
    const std::optional<double> rewardAfter = isRewardedKind(format_) ? SimAdNetwork::sim().rewardAfterClose() : std::nullopt;
    dispatchLater(weak, [weak, rewardAfter](SimFullScreenAd& self) {
        AdEvent e(AdEvent::DISMISSED);
        self.dispatchEvent(e);
        if (!rewardAfter) return;
        // Started after DISMISSED has gone out, so the delay counts from that event and the reward
        // follows it.
        rt::setTimeout(
            [weak] {
                auto ad = weak.lock();
                if (!ad || !SimAdNetwork::Internal::live(ad->generation_)) return;
                ad->rewarded_ = true;
                AdEvent r(AdEvent::REWARD);
                r.rewardAmount = SimAdNetwork::REWARD_AMOUNT;
                r.rewardType = SimAdNetwork::REWARD_TYPE;
                ad->dispatchEvent(r);
            },
            *rewardAfter);
    });
}

namespace {

// A banner that can be loaded, shown and moved in any order: the calls change flags, and
// updateStrip() derives from them whether the strip is on screen. Destroying it is final, as
// load(), show() and hide() then return false.
class SimBanner : public BannerView {
public:
    SimBanner(std::string adUnitId, std::uint64_t generation)
        : adUnitId_(std::move(adUnitId)), generation_(generation) {}

    const std::string& adUnitId() const override { return adUnitId_; }
    bool isLoaded() const override { return loaded_; }
    bool isVisible() const override { return visible_; }
    bool isDestroyed() const override { return destroyed_; }
    int widthPixels() const override { return loaded_ ? width_ : 0; }
    int heightPixels() const override { return loaded_ ? height_ : 0; }
    // The strip spans the screen's width, so the horizontal alignment has no effect. VAlign values
    // other than Top put it at the bottom.
    void setPosition(HAlign, VAlign v) override {
        top_ = v == VAlign::Top;
        updateStrip();
    }

    bool load(const AdRequest& request, std::string* error) override {
        if (destroyed_) {
            if (error) *error = "the banner view was destroyed";
            return false;
        }
        if (!SimAdNetwork::Internal::startLoad(AdFormat::Banner, adUnitId_, request, generation_, error)) return false;
        std::weak_ptr<SimBanner> weak = std::static_pointer_cast<SimBanner>(shared_from_this());
        rt::setTimeout(
            [weak] {
                auto self = weak.lock();
                // The banner may have been destroyed while the load was running; it then stays
                // silent even though the object still exists.
                if (!self || self->destroyed_ || !SimAdNetwork::Internal::live(self->generation_)) return;
                int code = SimAdNetwork::Internal::outcome();
                if (code != 0) {
                    AdEvent e(AdEvent::FAILED_TO_LOAD);
                    e.errorCode = code;
                    e.errorMessage = SimAdNetwork::Internal::errorText(code);
                    self->dispatchEvent(e);
                    return;
                }
                self->loaded_ = true;
                // updateStrip() passes on height_, so measuring comes first. The size is taken
                // anew on each successful load.
                self->measure();
                self->updateStrip();
                AdEvent e(AdEvent::LOADED);
                self->dispatchEvent(e);
            },
            SimAdNetwork::sim().loadDelayMs());
        return true;
    }

    bool show(std::string* error) override { return setVisible(true, error); }
    bool hide(std::string* error) override { return setVisible(false, error); }

    void destroy() override {
        if (destroyed_) return;
        destroyed_ = true;
        visible_ = false;
        // Runs after the flags are set, so it takes down a strip this banner has put up.
        updateStrip();
    }

private:
    bool setVisible(bool on, std::string* error) {
        if (destroyed_) {
            if (error) *error = "the banner view was destroyed";
            return false;
        }
        // Showing before the load has finished is allowed: the wish is kept, and the strip appears
        // when the load succeeds.
        visible_ = on;
        updateStrip();
        return true;
    }

    // The adaptive size: the screen's width, and 15% of its height in device-independent pixels,
    // kept between 50 and 90 of them.
    void measure() {
        // At 320 dpi the density is 2. A screen 720 pixels high is then 360 units, 15% of that is
        // 54, and the strip becomes 108 pixels high. Below 160 dpi the density stays at 1.
        double density = std::max(1.0, device::screenDPI() / 160.0);
        double heightDp = device::screenResolutionY() / density;
        double bannerDp = std::clamp(std::round(heightDp * 0.15), 50.0, 90.0);
        width_ = device::screenResolutionX();
        height_ = int(std::round(bannerDp * density));
    }

    // Brings the layer's banner strip in line with the flags. It is called after each change to a
    // flag or the position, and calling it again without a change does no harm.
    void updateStrip() {
        if (!SimAdNetwork::Internal::live(generation_)) return;
        SystemLayer& layer = SystemLayer::instance();
        if (loaded_ && visible_ && !destroyed_) {
            layer.setBanner(SystemLayer::BannerStrip{top_, height_, "Simulated banner ad"});
            owner_ = true;
        } else if (owner_) {
            layer.setBanner(std::nullopt);
            owner_ = false;
        }
    }

    std::string adUnitId_;
    std::uint64_t generation_;
    bool loaded_ = false, visible_ = false, destroyed_ = false, top_ = false, owner_ = false;
    int width_ = 0, height_ = 0;
};

}  // namespace

// --- The simulation ---

SimAdNetwork& SimAdNetwork::sim() {
    static std::shared_ptr<SimAdNetwork> s = std::make_shared<SimAdNetwork>();
    return *s;
}

// Two switches have to agree: support on the device as a whole and support for this format. The
// format's enum value is the index, so formats_ needs a slot for each one.
bool SimAdNetwork::isFormatSupported(AdFormat format) const { return supported_ && formats_[formatIndex(format)]; }

void SimAdNetwork::setFormatSupported(AdFormat format, bool on) { formats_[formatIndex(format)] = on; }

void SimAdNetwork::initialise() {
    // Counts calls, including those that end at once because ads are not supported.
    ++initCalls_;
    if (!supported_) {
        rt::log(kPrefix, "initialise: ads are not supported on this device");
        return;
    }
    // Remembered so that a start still pending when resetForTests() runs cannot initialise the
    // next session.
    std::uint64_t gen = generation_;
    rt::setTimeout(
        [this, gen] {
            if (gen != generation_) return;
            initialised_ = true;
            rt::log(kPrefix, "SDK started");
            AdNetworkEvent e(AdNetworkEvent::INITIALISED);
            dispatchEvent(e);
        },
        initDelay_);
}

std::shared_ptr<FullScreenAd> SimAdNetwork::createFullScreenAd(AdFormat format, const std::string& adUnitId) {
    // Banners have their own interface and come from createBanner(). A null result means that the
    // format is not available, so callers have to check for it.
    if (format == AdFormat::Banner || !isFormatSupported(format)) {
        rt::log(kPrefix, toString(format) + " ads are not available");
        return nullptr;
    }
    return std::make_shared<SimFullScreenAd>(format, adUnitId, generation_);
}

std::shared_ptr<BannerView> SimAdNetwork::createBanner(const std::string& adUnitId) {
    if (!isFormatSupported(AdFormat::Banner)) {
        rt::log(kPrefix, "banners are not available");
        return nullptr;
    }
    return std::make_shared<SimBanner>(adUnitId, generation_);
}

// Closes the card as its button would, with the same events, but without waiting for the close
// countdown. Returns false if no ad is on screen.
bool SimAdNetwork::closeShownAd() {
    auto ad = std::static_pointer_cast<SimFullScreenAd>(shown_.lock());
    // shown_ still points to an ad after it was closed, so showing_ decides. The cast relies on
    // show() in this class of ads being what calls noteShown().
    if (!ad || !ad->showing_) return false;
    ad->closeCard();
    return true;
}

std::optional<AdFormat> SimAdNetwork::shownFormat() const {
    auto ad = std::static_pointer_cast<SimFullScreenAd>(shown_.lock());
    if (!ad || !ad->showing_) return std::nullopt;
    return ad->format_;
}

void SimAdNetwork::noteShown(std::weak_ptr<FullScreenAd> ad) {
    shown_ = std::move(ad);
    ++shows_;
}

// Puts the settings and records back to their defaults and cuts off the ads made so far. Those
// objects may live on, but they can no longer load, show or send delayed events.
void SimAdNetwork::resetForTests() {
    // Has to come before shown_ is reset, as that is the way to the card on screen.
    if (auto ad = std::static_pointer_cast<SimFullScreenAd>(shown_.lock()); ad && ad->card_)
        SystemLayer::instance().dismiss(ad->card_);
    // An ad made in generation 3 keeps that number, so once this reads 4 its queued calls and
    // timers find live(3) false and return.
    ++generation_;
    supported_ = true;
    initialised_ = false;
    fill_ = true;
    for (bool& f : formats_) f = true;
    loadDelay_ = DEFAULT_LOAD_DELAY_MS;
    initDelay_ = DEFAULT_INITIALISE_DELAY_MS;
    failNextShow_ = 0;
    rewardAfterClose_.reset();
    initCalls_ = 0;
    shows_ = 0;
    config_ = RequestConfiguration{};
    loads_.clear();
    shown_.reset();
    // Concerns listeners on the network object itself; listeners on the ad objects are left in
    // place.
    removeAllEventListeners();
}

}  // namespace rt::services
