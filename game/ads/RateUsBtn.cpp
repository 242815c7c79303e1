/*
 * Shows a rate button whose visibility is settled at its first placement on the stage; later the
 * handlers added here can only hide it. The button keeps the prompt weakly and the prompt's
 * listeners keep the button weakly, so either may be destroyed first. A click looks the prompt up
 * again through the root instead of using the stored pointer.
 */
#include "game/ads/RateUsBtn.h"

#include "game/ads/AdMobAsV3.h"
#include "game/ads/RateBoxExample.h"
#include "game/shell/GameMain.h"
#include "runtime/core/Log.h"
#include "runtime/display/InputEvents.h"

namespace game::ads {

RateUsBtn::RateUsBtn() {
    setButtonMode(true);
    addFrameScript(1, [this] { stop(); });
    addEventListener(rt::MouseEvent::CLICK, [this](rt::Event&) { displayRating(); });
    addEventListener(rt::Event::ADDED_TO_STAGE, [this](rt::Event& e) {
        // The target test skips events meant for another object; placed_ keeps a return to the
        // stage from adding the listeners twice.
        if (e.target() == this && !placed_) firstOnStage();
    });
}

RateUsBtn::~RateUsBtn() {
    if (auto box = rateBox_.lock())
        for (rt::ListenerId id : listeners_) box->removeEventListener(id);
}

void RateUsBtn::firstOnStage() {
    placed_ = true;
    GameMain* root = GameMain::instance;
    auto rateBox = root ? root->rateBox : nullptr;
    if (rateBox) {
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
    const bool adsSupported = root && root->adMob && root->adMob->isSupported();
    // Without supported ads the button shows whatever the prompt's state; with them it needs a
    // prompt still unrated for this version and below its review limit.
    if (!adsSupported)
        setVisible(true);
    else
        setVisible(rateBox && !rateBox->didRateCurrentVersion() && !rateBox->isRatingControllerLimitReached());
}

void RateUsBtn::displayRating() {
    GameMain* root = GameMain::instance;
    if (!root || !root->rateBox) return;
    rt::log("[RateBox] ", std::string("did rate version ") + (root->rateBox->didRateCurrentVersion() ? "true" : "false"));
    root->rateBox->showRatingDialog();
}

}  // namespace game::ads
