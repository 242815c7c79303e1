/*
 * Plays the intro up to its last frame, where endScript() stops it, wires Play and updates the
 * rating prompt and the play count. Play either moves on at once or first shows an interstitial,
 * whose closing or failure to load leads to playNow(). While the ad is pending the sound is off
 * and preloaderActive is 1; playNow() or dispose() puts both back.
 */
#include "game/steps/HomeGameStep.h"

#include <string>

#include "game/ads/AdMobAsV3.h"
#include "game/ads/RateBoxExample.h"
#include "game/shell/GameMain.h"
#include "game/webgame/API.h"
#include "game/webgame/common/BusEventListener.h"
#include "game/webgame/common/GameType.h"
#include "game/webgame/common/MusicController.h"
#include "runtime/core/Log.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/Sprite.h"

namespace game::steps {

using webgame::API;
using webgame::GameType;

namespace {
const char* const kLog = "[HomeGameStep] ";
// Owner and name together identify the ad listeners, so playNow() and dispose() can remove them
// without keeping an id or the lambda.
rt::ListenerKey kPlayNow(const rt::EventDispatcher* owner) { return rt::ListenerKey{owner, "playNow"}; }
}  // namespace

HomeGameStep::HomeGameStep() {
    addFrameScript(1, [] {});
    m_stepMC = child<rt::MovieClip>("stepMC");
    if (!m_stepMC) {
        rt::log(kLog, "no stepMC; skipped");
        return;
    }
    const int last = m_stepMC->totalFrames();
    m_stepMC->addFrameScript(last, [this] { endScript(); });
    if (auto rate = m_stepMC->getChildByName("rateus_btn")) rate->setVisible(false);
}

void HomeGameStep::endScript() {
    if (disposed_ || !m_stepMC) return;
    m_stepMC->stop();
    if (auto play = m_stepMC->getChildByName("btnPlay")) {
        // Keeps Play at one click listener if the last frame is reached again.
        if (playId_ == 0) {
            if (auto* sp = dynamic_cast<rt::Sprite*>(play.get())) {
                sp->setButtonMode(true);
                sp->setMouseChildren(false);
            }
            playId_ = play->addEventListener(rt::MouseEvent::CLICK, [this](rt::Event&) { playClick(); });
            btnPlay_ = play;
        }
    } else {
        rt::log(kLog, "no btnPlay on the intro's last frame; skipped");
    }
    auto* root = GameMain::instance;
    if (!root) return;
    const bool ads = root->adMob && root->adMob->isSupported();
    if (ads) root->adMob->destroyAd();
    if (ads && root->rateBox) {
        // Asked before the counter goes up, so this visit counts towards the next check and not
        // this one.
        if (root->rateBox->areRatingConditionsMet() && !root->rateBox->didRateCurrentVersion())
            root->rateBox->showRatingDialog();
        root->rateBox->incrementEventCounter();
    }
    // Raised before the button is decided: a count going from 0 to 1 keeps rate-us hidden, and
    // from 1 to 2 lets it show if the other two conditions agree.
    root->countPlay += 1;
    rt::log("", "count Play : " + std::to_string(root->countPlay));
    if (root->rateBox) {
        if (auto rate = m_stepMC->getChildByName("rateus_btn"))
            rate->setVisible(root->countPlay > 1 && !root->rateBox->didRateCurrentVersion() &&
                             !root->rateBox->isRatingControllerLimitReached());
    }
}

void HomeGameStep::playClick() {
    if (disposed_) return;
    auto* root = GameMain::instance;
    if (root && root->adMob && root->adMob->isSupported()) {
        root->activateSound(false);
        root->preloaderActive = rt::Value(1);
        auto cont = [this](rt::Event&) { playNow(); };
        // Both listeners are in place before the ad is requested, so an outcome reported during
        // that call is heard too.
        root->adMob->addEventListener(ads::AdMobAsV3::SCREEN_DISMISSED, kPlayNow(this), cont);
        root->adMob->addEventListener(ads::AdMobAsV3::FAILED_LOAD, kPlayNow(this), cont);
        root->adMob->showInterstitialAd(true);
        return;
    }
    playNow();
}

void HomeGameStep::playNow() {
    auto* root = GameMain::instance;
    if (root && root->adMob && root->adMob->isSupported() &&
        root->adMob->hasEventListener(ads::AdMobAsV3::SCREEN_DISMISSED)) {
        root->preloaderActive = rt::Value(0);
        root->adMob->removeEventListener(ads::AdMobAsV3::SCREEN_DISMISSED, kPlayNow(this));
        root->adMob->removeEventListener(ads::AdMobAsV3::FAILED_LOAD, kPlayNow(this));
        root->activateSound(true);
    }
    // A second continuation (the ad both failing and closing) must not move on twice.
    if (disposed_) return;
    // Nothing after this send reads a member, so it does not matter if a listener disposes of the
    // step meanwhile.
    API::eventListener().send(GameType::NEXT_GAME);
    webgame::MusicController::getInstance().playSound("pop", 1);
}

void HomeGameStep::dispose() {
    disposed_ = true;
    // An ad still pending holds listeners that point at this step: drop them and leave the
    // busy flag and the sound as the continuation would have.
    auto* root = GameMain::instance;
    // Tests for this step's own key, so a listener that someone else has on the event does not set
    // off the clean-up. A second dispose() finds no key and playId_ at 0.
    if (root && root->adMob && root->adMob->hasListenerKey(ads::AdMobAsV3::SCREEN_DISMISSED, kPlayNow(this))) {
        root->adMob->removeEventListener(ads::AdMobAsV3::SCREEN_DISMISSED, kPlayNow(this));
        root->adMob->removeEventListener(ads::AdMobAsV3::FAILED_LOAD, kPlayNow(this));
        root->preloaderActive = rt::Value(0);
        root->activateSound(true);
    }
    // btnPlay_ is weak and does not keep the button alive; if the button is gone, there is no
    // listener left to remove.
    if (auto play = btnPlay_.lock(); play && playId_) play->removeEventListener(playId_);
    playId_ = 0;
}

}  // namespace game::steps
