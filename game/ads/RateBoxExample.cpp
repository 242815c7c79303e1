/*
 * Drives the runtime's rating service for the game. The constructor hands it texts and limits,
 * listens to its notices and opens a local store with a request counter and a rated mark.
 * showRatingDialog() then chooses between the platform's in-app review and the service's own
 * dialog by store and counter. An in-app request also holds the app root's busy flag until the
 * review completes or a timer ends. Where the service is unsupported, construction stops early and
 * no store is opened, so the other methods test supported_ or _storage before relying on them.
 */
#include "game/ads/RateBoxExample.h"

#include "game/localization/LocalizationGAMETITLE.h"
#include "game/privacy/ServiceLinks.h"
#include "runtime/core/Log.h"
#include "runtime/device/NativeApplication.h"
#include "runtime/services/RatingService.h"

namespace game::ads {
namespace {

using rt::device::InstallerStore;
using rt::services::RatingEvent;
using rt::services::RatingService;

void rateLog(std::string_view line) { rt::log("[RateBox] ", line); }

// The text's first character upper-cased (a whole UTF-8 character), the rest unchanged.
std::string upperFirst(const std::string& text) {
    if (text.empty()) return text;
    // Bytes of the form 10xxxxxx continue a UTF-8 character. For "é", stored as C3 A9, the second
    // byte matches, n becomes 2 and the whole character is upper-cased instead of being cut in
    // half.
    size_t n = 1;
    while (n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) ++n;
    return LocalizationBase::changeCase(text.substr(0, n), LocalizationBase::CASE_UP) + text.substr(n);
}

// The catalogue's text for the key, or the default when the catalogue has none or an empty one.
std::string textOr(const std::string& key, const std::string& fallback) {
    std::string t;
    // The shared catalogue can be null; t then stays empty and the fallback is used.
    if (auto& loc = LocalizationGAMETITLE::instance()) t = loc->getTxt(key);
    return upperFirst(t.empty() ? fallback : t);
}

std::string yesNo(bool b) { return b ? "true" : "false"; }

}  // namespace

// The version is part of the name, so each app version has its own counter and rated mark: id
// "a.b" with version 1.2 gives "a.b_1.2", and an update to 1.3 starts afresh.
std::string RateBoxExample::storeName() {
    auto& app = rt::device::NativeApplication::instance();
    return app.applicationId() + "_" + app.applicationVersion();
}

RateBoxExample::RateBoxExample(const std::string& appId, const std::string& titleLabel,
                               const std::string& messageCustom, const std::string& labelRateNow,
                               const std::string& askMeLater, const std::string& neverAskAgain,
                               int numberBeforeRating, int numberTimeAfterTriggerEvent, double numberDayBeforeRating,
                               double numberDayBeforeRatingAskAgain) {
    auto& service = RatingService::instance();
    supported_ = service.isSupported();
    if (!supported_) {
        rateLog("RateBox is not supported on this platform (not android or ios!)");
        // Leaves ins, the listeners and _storage unset; the destructor and the getters allow for
        // that.
        return;
    }
    Title = textOr(LocalizationGAMETITLE::IDS_TR_RATE_US, titleLabel);
    Message = textOr(LocalizationGAMETITLE::IDS_TR_RATE_AND_COMMENT, messageCustom);
    LabelRate = textOr(LocalizationGAMETITLE::IDS_TR_RATE_NOW, labelRateNow);
    AskMeLater = textOr(LocalizationGAMETITLE::IDS_TR_NOT_NOW, askMeLater);
    NeverAskAgain = textOr(LocalizationGAMETITLE::IDS_TR_DO_NOT_ASK_AGAIN, neverAskAgain);

    // The App Store and an unknown store take the iOS implementation, every other store Android's.
    const InstallerStore store = service.installerStore();
    const bool ios = store == InstallerStore::AppStore || store == InstallerStore::Unknown;
    service.setApplicationId(appId, ios ? rt::services::RatingImplementation::Ios
                                        : rt::services::RatingImplementation::Android);
    // The service is not to prompt by itself; the dialog is left to showRatingDialog() unless
    // setAutoPrompt() turns this on later.
    service.setAutoPrompt(false);
    service.retrieveApplicationId();

    // The limits do not follow the parameter order: numberBeforeRating counts launches, while
    // numberTimeAfterTriggerEvent counts the significant events reported through
    // incrementEventCounter().
    service.setLaunchesUntilPrompt(numberBeforeRating);
    service.setDaysUntilPrompt(numberDayBeforeRating);
    service.setTimeBeforeReminding(numberDayBeforeRatingAskAgain);
    service.setSignificantEventsUntilPrompt(numberTimeAfterTriggerEvent);
    service.setDialogTexts({Title, Message, LabelRate, AskMeLater, NeverAskAgain});

    // Every activation is reported as a launch, so returning to the app from the background counts
    // too, not just a cold start.
    activateListener_ = rt::device::NativeApplication::instance().addEventListener(
        rt::Event::ACTIVATE, [](rt::Event&) { RatingService::instance().applicationLaunched(); });
    // Some of these listeners capture this, so their ids are kept for the destructor to remove
    // them.
    serviceListeners_ = {
        service.addEventListener(RatingEvent::SELECTED_RATE, [this](rt::Event&) { onRated(); }),
        service.addEventListener(RatingEvent::SELECTED_LATER, [](rt::Event&) { rateLog("user declined to rate."); }),
        service.addEventListener(RatingEvent::SELECTED_NEVER, [](rt::Event&) { rateLog("user will never rate!"); }),
        service.addEventListener(RatingEvent::DIALOG_DISPLAYED, [](rt::Event&) { rateLog("Prompt is showing"); }),
        service.addEventListener(RatingEvent::REVIEW_COMPLETE,
                                 [this](rt::Event&) {
                                     rateLog("We displayed the rating dialog");
                                     releaseBusyFlag();
                                 }),
    };

    _storage = rt::SharedObject::getLocal(storeName());
    rateLog("rateBox storage file name : " + storeName());
    rt::Value& d = _storage->data();
    // Stored data that is not an object is replaced by an empty one, since the keyed access below
    // needs an object.
    if (!d.is_object()) d = rt::Value::object();
    // A missing or non-numeric counter starts again at 0. A didRate mark beside it is left
    // untouched.
    if (!d.contains("reviewControllerCounter") || !d["reviewControllerCounter"].is_number()) {
        if (d.contains("reviewControllerCounter"))
            rateLog("reviewControllerCounter was not a number (" + d["reviewControllerCounter"].dump() + "): 0");
        d["reviewControllerCounter"] = 0;
    }
    ins = this;
}

// The service and the application object can outlive this one, so the listeners are removed and
// the timer stopped before their captured pointer goes stale. ins is cleared only if no later
// instance has taken it over.
RateBoxExample::~RateBoxExample() {
    if (ins == this) ins = nullptr;
    if (activateListener_) rt::device::NativeApplication::instance().removeEventListener(activateListener_);
    for (rt::ListenerId id : serviceListeners_) RatingService::instance().removeEventListener(id);
    if (_myTimerRateUs) _myTimerRateUs->stop();
}

int RateBoxExample::reviewControllerCounter() const {
    if (!_storage) return 0;
    return rt::toInt(_storage->data().value("reviewControllerCounter", rt::Value(0)));
}

bool RateBoxExample::areRatingConditionsMet() const {
    return supported_ && RatingService::instance().areConditionsMet();
}

// A missing mark or a stored 0 reads as not rated; onRated() writes 1. Because the store is named
// after the version, the answer covers the running version only.
bool RateBoxExample::didRateCurrentVersion() const {
    if (!_storage) return false;
    const rt::Value& d = _storage->data();
    return d.contains("didRate") && rt::truthy(d["didRate"]);
}

void RateBoxExample::incrementEventCounter() {
    if (!supported_) return;
    RatingService::instance().userDidSignificantEvent();
    rateLog("incremented event count.");
}

// On the App Store the test amounts to counter >= LIMIT_INAPP_REVIEW_IOS: with a limit of 3, say,
// 2 is not yet reached and 3 is. On Google Play a single request is enough. Other stores, Unknown
// included, report no limit.
bool RateBoxExample::isRatingControllerLimitReached() const {
    if (!supported_) return false;
    const int counter = reviewControllerCounter();
    rateLog("rating counter isRatingControllerLimitReached : " + std::to_string(counter));
    switch (RatingService::instance().installerStore()) {
        case InstallerStore::AppStore:
            return counter > LIMIT_INAPP_REVIEW_IOS - 1;
        case InstallerStore::GooglePlay:
            return counter > 0;
        default:
            return false;
    }
}

void RateBoxExample::setAutoPrompt(bool useAutoPrompt) {
    if (supported_) RatingService::instance().setAutoPrompt(useAutoPrompt);
}

void RateBoxExample::ratingToStore() {
    if (supported_) RatingService::instance().openStoreRating();
}

// Resets the service's own state; the counter and the rated mark in _storage are not touched here.
void RateBoxExample::resetRateBox() {
    if (!supported_) return;
    RatingService::instance().reset();
    rateLog("Reset.");
}

void RateBoxExample::showRatingDialog() {
    if (!supported_) return;
    auto& service = RatingService::instance();
    const InstallerStore store = service.installerStore();
    const int counter = reviewControllerCounter();
    rateLog("Showing dialog...");
    rateLog("review is Supported : " + yesNo(service.isInAppReviewSupported()));
    rateLog("installer store : " + rt::device::toString(store));
    rateLog("reviewControllerCounter : " + std::to_string(counter));

    // In-app review needs the platform's support and a counter still under the store's limit, with
    // an unknown store counted as Google Play. Everything else gets the service's own dialog,
    // which neither raises the counter nor holds the busy flag.
    const bool inApp = service.isInAppReviewSupported() &&
                       ((counter < LIMIT_INAPP_REVIEW_IOS && store == InstallerStore::AppStore) ||
                        (counter < LIMIT_INAPP_REVIEW_GOOGLE &&
                         (store == InstallerStore::GooglePlay || store == InstallerStore::Unknown)));
    if (!inApp) {
        rateLog("Showing Legacy Review...");
        service.showRatingDialog();
        return;
    }
    rateLog("Showing In-App Review...");
    rateLog("Timer started");
    // The flag is taken before the request, so a completion that arrives during the call finds it
    // held and can release it. In the other order the flag would stay set until the timer ended.
    holdBusyFlag();
    service.requestInAppReview();
    // Counts requests, not finished reviews. It is raised before the event below, so a listener
    // reading reviewControllerCounter() gets the new value. _storage exists here because
    // supported_ is true.
    _storage->data()["reviewControllerCounter"] = counter + 1;
    if (counter + 1 >= LIMIT_INAPP_REVIEW_IOS) dispatchEvent(rt::Event(REVIEW_LIMIT_REACHED));
    _storage->flush();
    rateLog("rating counter : " + std::to_string(counter + 1));
}

// The busy flag is held from the request until the review completes, at most 10 s after the latest
// request. A flag that another part holds already (truthy at the request) is left to that part.
void RateBoxExample::holdBusyFlag() {
    privacy::AppRoot* root = privacy::AppRoot::installed();
    // The holding_ test comes first because on a repeated request the flag is truthy through this
    // object's own hold, which must not be mistaken for another part's.
    if (!holding_ && root && rt::truthy(root->busyFlag())) {
        rateLog("busy flag held elsewhere; left as it is");
    } else if (root) {
        holding_ = true;
        root->setBusyFlag(1);
    }
    // A new request restarts the wait: with requests at 0 s and 6 s and no completion, the release
    // comes at 16 s, not at 10 s.
    if (_myTimerRateUs) _myTimerRateUs->stop();
    _myTimerRateUs = std::make_shared<rt::Timer>(REVIEW_BUSY_MS, 1);
    _myTimerRateUs->addEventListener(rt::TimerEvent::TIMER_COMPLETE, [this](rt::Event&) {
        rateLog("Timer stopped");
        releaseBusyFlag();
    });
    _myTimerRateUs->start();
}

// Called both on completion and by the timer, so it must bear being called twice. The second call
// stops at holding_, which also keeps it from clearing a flag that another part set.
void RateBoxExample::releaseBusyFlag() {
    if (_myTimerRateUs) _myTimerRateUs->stop();
    if (!holding_) return;
    holding_ = false;
    if (auto* root = privacy::AppRoot::installed()) root->setBusyFlag(0);
}

void RateBoxExample::onRated() {
    rateLog("User did rate!");
    if (!_storage) return;
    // Dispatched before the write: a listener asking didRateCurrentVersion() still gets false.
    dispatchEvent(rt::Event(DID_RATE));
    // Stored at once with flush(), so the mark does not depend on a later write.
    _storage->data()["didRate"] = 1;
    _storage->flush();
}

}  // namespace game::ads
