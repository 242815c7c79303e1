#include "game/ads/RateBoxExample.h"

#include <cctype>

#include "game/localization/LocalizationGAMETITLE.h"
#include "game/shell/GameMain.h"
#include "runtime/core/Log.h"
#include "runtime/core/Scheduler.h"
#include "runtime/device/NativeApplication.h"
#include "runtime/services/RatingService.h"

namespace game::ads {
namespace {

constexpr const char* kLog = "[RateBox] ";
using rt::device::InstallerStore;
using rt::services::RatingService;

// The catalogue's text for the key, or the default when it is empty; first letter upper-cased.
std::string textOr(const std::string& key, const std::string& fallback) {
    std::string t;
    if (auto& loc = LocalizationGAMETITLE::instance()) t = loc->getTxt(key);
    if (t.empty()) t = fallback;
    if (!t.empty() && static_cast<unsigned char>(t[0]) < 0x80) t[0] = char(std::toupper(static_cast<unsigned char>(t[0])));
    return t;
}

}  // namespace

std::string RateBoxExample::storeName() {
    auto& app = rt::device::NativeApplication::instance();
    return app.applicationId() + "_" + app.applicationVersion();
}

RateBoxExample::RateBoxExample(const std::string& applicationId, const std::string& title, const std::string& message,
                               const std::string& rateNow, const std::string& notNow, const std::string& dontAsk,
                               int launchesBeforePrompt, int eventsBeforePrompt, double daysBeforePrompt,
                               double daysBeforeReminding) {
    auto& service = RatingService::instance();
    supported_ = service.isSupported();
    if (!supported_) {
        rt::log(kLog, "rating is not supported on this device");
        return;
    }
    rt::services::RatingTexts texts;
    texts.title = textOr(LocalizationGAMETITLE::IDS_TR_RATE_US, title);
    texts.message = textOr(LocalizationGAMETITLE::IDS_TR_RATE_AND_COMMENT, message);
    texts.rate = textOr(LocalizationGAMETITLE::IDS_TR_RATE_NOW, rateNow);
    texts.later = textOr(LocalizationGAMETITLE::IDS_TR_NOT_NOW, notNow);
    texts.never = textOr(LocalizationGAMETITLE::IDS_TR_DO_NOT_ASK_AGAIN, dontAsk);

    // The application id by installer store: the App Store takes the iOS implementation.
    const auto impl = service.installerStore() == InstallerStore::AppStore ? rt::services::RatingImplementation::Ios
                                                                           : rt::services::RatingImplementation::Android;
    if (applicationId.empty())
        service.retrieveApplicationId();
    else
        service.setApplicationId(applicationId, impl);
    service.setAutoPrompt(false);
    service.setLaunchesUntilPrompt(launchesBeforePrompt);
    service.setSignificantEventsUntilPrompt(eventsBeforePrompt);
    service.setDaysUntilPrompt(daysBeforePrompt);
    service.setTimeBeforeReminding(daysBeforeReminding);
    service.setDialogTexts(texts);

    activateListener_ = rt::device::NativeApplication::instance().addEventListener(
        rt::Event::ACTIVATE, [](rt::Event&) { RatingService::instance().applicationLaunched(); });
    rateListener_ = service.addEventListener(rt::services::RatingEvent::SELECTED_RATE, [this](rt::Event&) { onRated(); });

    store_ = rt::SharedObject::getLocal(storeName());
    rt::Value& d = store_->data();
    if (!d.contains("reviewControllerCounter") || !d["reviewControllerCounter"].is_number())
        d["reviewControllerCounter"] = 0;
}

RateBoxExample::~RateBoxExample() {
    rt::device::NativeApplication::instance().removeEventListener(activateListener_);
    if (rateListener_) RatingService::instance().removeEventListener(rateListener_);
    if (busyTask_) rt::clearTimeout(busyTask_);
}

int RateBoxExample::reviewControllerCounter() const {
    if (!store_) return 0;
    return rt::toInt(store_->data().value("reviewControllerCounter", rt::Value(0)));
}

bool RateBoxExample::areRatingConditionsMet() const {
    return supported_ && RatingService::instance().areConditionsMet();
}

bool RateBoxExample::didRateCurrentVersion() const {
    return store_ && store_->data().value("didRate", rt::Value(false)) == rt::Value(true);
}

void RateBoxExample::incrementEventCounter() {
    if (supported_) RatingService::instance().userDidSignificantEvent();
}

bool RateBoxExample::isRatingControllerLimitReached() const {
    if (!supported_) return true;
    switch (RatingService::instance().installerStore()) {
        case InstallerStore::AppStore:
            return reviewControllerCounter() > 3;
        case InstallerStore::GooglePlay:
            return reviewControllerCounter() > 0;
        default:
            return false;
    }
}

void RateBoxExample::showRatingDialog() {
    if (!supported_) return;
    auto& service = RatingService::instance();
    const int limit = service.installerStore() == InstallerStore::AppStore ? 4 : 2;
    const int counter = reviewControllerCounter();
    if (!service.isInAppReviewSupported() || counter >= limit) {
        service.showRatingDialog();
        return;
    }
    if (GameMain::instance) GameMain::instance->preloaderActive = 1;
    if (busyTask_) rt::clearTimeout(busyTask_);
    busyTask_ = rt::setTimeout(
        [this] {
            busyTask_ = 0;
            if (GameMain::instance) GameMain::instance->preloaderActive = 0;
        },
        REVIEW_BUSY_MS);
    service.requestInAppReview();
    store_->data()["reviewControllerCounter"] = counter + 1;
    if (counter + 1 >= 4) dispatchEvent(rt::Event(REVIEW_LIMIT_REACHED));
    store_->flush();
}

void RateBoxExample::onRated() {
    if (!store_) return;
    store_->data()["didRate"] = true;
    store_->flush();
    dispatchEvent(rt::Event(DID_RATE));
}

}  // namespace game::ads
