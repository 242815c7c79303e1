// The root's sound switch, the start of the push client on consent, the relays of the publisher
// client's events, the more-games action and the way back from the tooth-task game.
#include "game/ads/AdMobAsV3.h"
#include "game/ads/NNetwork.h"
#include "game/privacy/NPushNotification.h"
#include "game/publisher/VobRelix.h"
#include "game/shell/GameMain.h"
#include "game/shell/LeaveUi.h"
#include "game/taskgame/Main.h"
#include "game/taskgame/SoundManager.h"
#include "game/webgame/common/MusicController.h"
#include "runtime/device/NativeApplication.h"
#include "runtime/display/Stage.h"
#include "runtime/services/Reachability.h"

namespace game {

// The current frame picks the sound owner: frames 2 to 14 use the MusicController, frame 15 the
// SoundManager, and on frame 1 the call does nothing.
void GameMain::activateSound(bool on) {
    const int frame = currentFrame();
    if (frame >= 2 && frame <= 14) {
        // Despite the method's name, 1 is the value for sound on and 0 for off.
        webgame::MusicController::getInstance().muteSound(on ? 1 : 0);
    } else if (frame == 15) {
        if (!on) {
            sound_ctrl3_off();
        } else if (sound_form) {
            // Sound returns on frame 15 only if sound_form was set, and clearing it uses it up: a
            // second activateSound(true) changes nothing until it is set again.
            sound_form = false;
            sound_ctrl3_on();
        }
    }
}

void GameMain::sound_ctrl3_on() {
    if (taskgame::SoundManager::INS) taskgame::SoundManager::INS->setMusEnabled(true);
}

void GameMain::sound_ctrl3_off() {
    if (taskgame::SoundManager::INS) taskgame::SoundManager::INS->setMusEnabled(false);
}

void GameMain::startFirebase() {
    privacy::NPushNotification push(selfAs<rt::DisplayObjectContainer>());
    push.askAuthorisation();
}

// A tap in a publisher screen sends the player out of the app: the sound goes off until the app
// is back, and the loss of focus that follows raises no resume dialog.
void GameMain::vobMoreAppsClicked() {
    VobRelixOutClick = true;
    activateSound(false);
    vobrelixInterstitial = true;
    std::weak_ptr<GameMain> weak = weakSelf();
    // The key of root and name lets vobrelixOnActivate remove this listener without a stored id,
    // and the weak pointer keeps the listener from extending the root's life.
    rt::device::NativeApplication::instance().addEventListener(
        rt::Event::ACTIVATE, rt::ListenerKey{this, "vobrelixOnActivate"}, [weak](rt::Event&) {
            if (auto s = weak.lock()) s->vobrelixOnActivate();
        });
}

void GameMain::vobBannerClicked() { vobMoreAppsClicked(); }

void GameMain::vobInterstitialsClicked() { vobMoreAppsClicked(); }

// Unlike a tap, showing the ad leaves VobRelixOutClick alone, so a return to the app without a tap
// only removes the listener and does not touch the sound.
void GameMain::vobInterstitialsDisplayed() {
    vobrelixInterstitial = true;
    std::weak_ptr<GameMain> weak = weakSelf();
    rt::device::NativeApplication::instance().addEventListener(
        rt::Event::ACTIVATE, rt::ListenerKey{this, "vobrelixOnActivate"}, [weak](rt::Event&) {
            if (auto s = weak.lock()) s->vobrelixOnActivate();
        });
}

void GameMain::vobMoreAppsDismissed() {
    // Dismissal and reactivation can come in either order; whichever finds the flag set handles
    // the sound and clears it, so the other does not repeat it.
    if (VobRelixOutClick) {
        activateSound(true);
        VobRelixOutClick = false;
    }
    if (adMob) adMob->setVisibility(true);
}

void GameMain::vobInterstitialsDismissed() {
    VobRelixOutClick = false;
    if (adMob) adMob->setVisibility(true);
    vobrelixInterstitial = false;
}

void GameMain::vobrelixOnActivate() {
    rt::device::NativeApplication::instance().removeEventListener(rt::Event::ACTIVATE,
                                                                  rt::ListenerKey{this, "vobrelixOnActivate"});
    if (VobRelixOutClick) {
        // While the resume dialog is open the sound stays off here, yet the flag is still cleared.
        if (!(leaveui && leaveui->resumeOn)) activateSound(true);
        VobRelixOutClick = false;
    }
}

void GameMain::btnLinkHandler(rt::Event* event) {
    if (event) event->stopPropagation();
    auto& net = rt::services::Reachability::instance();
    // Only a supported check that reports no connection stops the action; where reachability is
    // unsupported, the more-games screen opens anyway.
    if (net.isSupported() && !net.isReachable()) {
        if (auto* st = stage()) ads::NNetwork::create(std::static_pointer_cast<rt::Stage>(st->self()))->showDialog();
        return;
    }
    vobrelixMoreGames();
}

void GameMain::vobrelixMoreGames() {
    // The ads hidden here are shown again by vobMoreAppsDismissed.
    if (adMob) adMob->setVisibility(false);
    publisher::VobRelix::showMoreGamesApp(self());
}

void GameMain::nextbaby_func() {
    gotoAndStop(2);
    removeclass1();
}

void GameMain::removeclass1() {
    countPlay = 0;
    webgame::MusicController::getInstance().muteSound(1);
    sound_ctrl3_off();
    // The parent check makes a repeated call harmless; mn1 keeps its reference after leaving the
    // display list.
    if (mn1 && mn1->parent() == this) removeChild(mn1.get());
}

}  // namespace game
