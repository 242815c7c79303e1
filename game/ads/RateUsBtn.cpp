/*
 * Connects a clickable clip to the rating prompt: the constructor wires the click and stage
 * events, the first placement subscribes to the prompt and sets the starting visibility, and the
 * destructor ends those subscriptions.
 */
#include "game/ads/RateUsBtn.h"

#include "game/ads/AdMobAsV3.h"
#include "game/ads/AppAds.h"
#include "game/ads/RateBoxExample.h"
#include "runtime/core/Log.h"
#include "runtime/display/InputEvents.h"

namespace game::ads {

RateUsBtn::RateUsBtn() {
    setButtonMode(true);
    addFrameScript(1, [this] { stop(); });
    addEventListener(rt::MouseEvent::CLICK, [this](rt::Event&) { displayRating(); });
    addEventListener(rt::Event::ADDED_TO_STAGE, [this](rt::Event& e) {
        // Ignores events targeted at another object, and later placements, which would subscribe
        // again and overwrite the ids the destructor needs.
        if (e.target() == this && !placed_) firstOnStage();
    });
}

RateUsBtn::~RateUsBtn() {
    if (auto box = rateBox_.lock())
        for (rt::ListenerId id : listeners_) box->removeEventListener(id);
}

void RateUsBtn::firstOnStage() {
    placed_ = true;
    AppAds* app = AppAds::installed();
    auto rateBox = app ? app->appRateBox() : nullptr;
    if (rateBox) {
        // Captured weakly so that the listeners held by the prompt do not keep the button alive.
        std::weak_ptr<RateUsBtn> weak = selfAs<RateUsBtn>();
        auto hide = [weak](rt::Event&) {
            if (auto b = weak.lock()) b->setVisible(false);
        };
        // Removed when the button goes, so the prompt does not gather the listeners of old screens.
        rateBox_ = rateBox;
        listeners_ = {rateBox->addEventListener(RateBoxExample::DID_RATE, hide),
                      rateBox->addEventListener(RateBoxExample::REVIEW_LIMIT_REACHED, hide)};
    }
    setVisible(false);
    auto adMob = app ? app->appAdMob() : nullptr;
    const bool adsSupported = adMob && adMob->isSupported();
    // Without ad support the prompt is not consulted; with it, a missing prompt, a rated version
    // or a reached limit each keep the button hidden.
    if (!adsSupported)
        setVisible(true);
    else
        setVisible(rateBox && !rateBox->didRateCurrentVersion() && !rateBox->isRatingControllerLimitReached());
}

void RateUsBtn::displayRating() {
    AppAds* app = AppAds::installed();
    auto rateBox = app ? app->appRateBox() : nullptr;
    if (!rateBox) return;
    rt::log("[RateBox] ", std::string("did rate version ") + (rateBox->didRateCurrentVersion() ? "true" : "false"));
    rateBox->showRatingDialog();
}

}  // namespace game::ads
