// The treatment screen's level flow: opening a level, selecting and completing tasks, the level
// check, closing the level window, the patient's completion and unlock, and the ad pacing.
#include <algorithm>

#include "game/ads/AdMobAsV3.h"
#include "game/publisher/VobRelix.h"
#include "game/shell/GameMain.h"
#include "game/taskgame/Game.h"
#include "game/taskgame/LevelProCtrl.h"
#include "game/taskgame/WinLoad.h"
#include "game/taskgame/WinZbAllMovement.h"
#include "game/taskgame/ZubBase.h"
#include "runtime/core/Log.h"
#include "runtime/storage/SharedObject.h"

namespace game::taskgame {

// Works on the level held in _lvl, so _lvl has to be set before the call; a value outside 0 to 5
// makes it do nothing.
void Game::glowLevel(bool on) {
    if (_lvl < 0 || _lvl >= 6) return;
    // A copy: a glow may not change the list, but a tap during it may.
    TaskList tasks = _zbArrLevel[_lvl];
    for (auto& t : tasks) t->glow(on);
}

// Opens the level window for one kind. A kind outside 0 to 5 or a missing window returns before
// anything changes, so the current level stays as it was. No task starts here; the player first
// sees the whole mouth with the tasks of this kind glowing.
void Game::newLevelStart(int kind) {
    if (kind < 0 || kind >= 6) return;
    auto w = win();
    if (!w) return;
    if (auto zat = w->child<rt::MovieClip>("zat")) zat->gotoAndPlay(1);
    showPart(*w);
    if (auto g = getChildByName("gui")) {
        g->setVisible(false);
        g->setX(HIDE_X);
    }
    if (auto dog = getChildByName("dog")) hidePart(*dog);
    if (auto bg = child<rt::MovieClip>("bg")) bg->gotoAndStop(2);
    // Has to come before glowLevel() at the end, which picks its list by _lvl; zubStart() and
    // checkWinLvl() go by it later too.
    _lvl = kind;
    if (_levelProCtrl) _levelProCtrl->changeProStep(kind);
    // The hint rests hidden on its last frame until zubStart() has a task to explain.
    if (auto hint = w->child<rt::MovieClip>("hintBox")) {
        hint->gotoAndStop(hint->totalFrames());
        hint->setVisible(false);
    }
    // Puts the mouth back in its whole-mouth position and scale, whatever zoom it was left in.
    if (auto zb = zbAll()) {
        zb->setX(WinZbAllMovement::PANEL_X);
        zb->setY(WinZbAllMovement::PANEL_Y);
        zb->setScaleX(WinZbAllMovement::PANEL_SCALE);
        zb->setScaleY(WinZbAllMovement::PANEL_SCALE);
    }
    placeSoundButtons(true);
    glowLevel(true);
}

// Only selects the task and starts the move towards it; zubStart() later starts whatever _zbNow
// holds. The glow ends first because the whole level is no longer on offer. The second argument is
// not used.
void Game::nextZub(const std::shared_ptr<ZubBase>& task, bool) {
    glowLevel(false);
    _zbNow = task;
    if (_winMove && task) _winMove->toNextZub(*task);
}

// Handles two cases by _zbNow. With a task set, play begins on it. With none, as after
// completeZub(), the whole mouth is in view again, so the hint goes and the level is checked for
// completion.
void Game::zubStart() {
    auto w = win();
    auto hint = w ? w->child<rt::MovieClip>("hintBox") : nullptr;
    if (auto task = _zbNow) {
        task->startGame();
        if (hint) {
            hint->setVisible(true);
            // Each kind has its own hint frame: kind 0 shows frame 8 and kind 5 shows frame 13.
            hint->gotoAndStop(8 + _lvl);
        }
    } else {
        if (hint) {
            hint->gotoAndStop(hint->totalFrames());
            hint->setVisible(false);
        }
        checkWinLvl();
    }
}

void Game::completeZub(const std::shared_ptr<ZubBase>& task) {
    if (!task) return;
    sfx(3);
    // Cleared before the move back to the whole mouth, so that a zubStart() after it takes the
    // branch without a task and reaches checkWinLvl().
    _zbNow.reset();
    // The lists hold only unfinished tasks: an empty list is what marks a kind as done in
    // checkWinLvl(), hideWin() and showGuiAndDog(). Once the task is out, the glow below reaches
    // only the tasks still left.
    for (auto& list : _zbArrLevel) list.erase(std::remove(list.begin(), list.end(), task), list.end());
    task->free();
    if (_winMove) _winMove->toAllZubPanel();
    glowLevel(true);
}

// Does nothing while the open level still has tasks. The patient count is not raised here; that
// waits for hideWin(), when all six lists are empty.
void Game::checkWinLvl() {
    if (_lvl < 0 || _lvl >= 6 || !_zbArrLevel[_lvl].empty()) return;
    _doneLevels[_lvl] = 1;
    save();
    if (_winLoad) _winLoad->showThisWin();
    sfx(2);
}

// A missing or already hidden window ends the call at once, so nothing is closed twice. The gui
// comes back before hideWin(), because hideWin() may put the win menu into that same bar.
void Game::closeBtnWin() {
    auto w = win();
    if (!w || !w->visible()) return;
    sfx(0);
    _zbNow.reset();
    glowLevel(false);
    if (_winMove) _winMove->toZubPanelInstant();
    showGuiAndDog();
    hideWin();
    // Shares the bar out again among the tasks left, since changeProStep() restarts it at zero on
    // the next opening. If proStep() is 100, four tasks add 25 each; with one done, the other
    // three add 33.3 each and can still fill the bar.
    for (int k = 0; k < 6; ++k) {
        const auto& list = _zbArrLevel[k];
        if (!list.empty() && _levelProCtrl) _levelProCtrl->changePro(k, list.front()->proStep() / double(list.size()));
    }
}

void Game::showBtnClose(bool visible) {
    if (auto w = win())
        if (auto b = w->getChildByName("btnClose")) b->setVisible(visible);
}

void Game::hideWin() {
    if (auto w = win()) hidePart(*w);
    redrawMiniMouth();
    // A kind that got no tasks in the plan has an empty list and so counts as finished.
    const bool finished = std::all_of(_zbArrLevel.begin(), _zbArrLevel.end(), [](const TaskList& l) { return l.empty(); });
    if (!finished) return;
    // Only the newest open patient unlocks another; treating an earlier one again changes nothing.
    // With both values at 2, _openChar becomes 3, and a second call finds 2 against 3 and leaves
    // it there.
    if (_charNow == _openChar) {
        ++_openChar;
        save();
    }
    if (_gui) _gui->winCongratulations();
    if (auto back = getChildByName("btnBack")) {
        back->setVisible(false);
        back->setX(HIDE_X);
    }
}

void Game::showGuiAndDog() {
    for (int k = 0; k < 6; ++k)
        if (_zbArrLevel[k].empty() && _gui) _gui->btnDisable(k);
    if (auto g = getChildByName("gui")) {
        g->setVisible(true);
        g->setX(0);
    }
    if (auto dog = getChildByName("dog")) showPart(*dog);
    if (auto bg = child<rt::MovieClip>("bg")) bg->gotoAndStop(1);
    placeSoundButtons(false);
}

// Goes by the marks that checkWinLvl() sets, whereas hideWin() judges by empty lists.
bool Game::winGame() const {
    return std::all_of(_doneLevels.begin(), _doneLevels.end(), [](int v) { return v == 1; });
}

void Game::save() {
    auto so = rt::SharedObject::getLocal(STORE);
    if (!so) return;
    so->data()["openChar"] = std::to_string(_openChar);
    // A failed write is only logged; play goes on with the value in memory.
    if (!so->flush()) rt::log("[TaskGame] ", "could not save openChar");
}

bool Game::showAdds() {
    // With the delay at 3, two calls return true and the third returns false and starts the count
    // again. That third call returns false even when no ad is requested below.
    if (--_addsDelayNow != 0) return true;
    _addsDelayNow = _addsDelay;
    ++_admobCounter;
    ++_chartboostCounter;
    GameMain* root = GameMain::instance;
    const bool supported = root && root->adMob && root->adMob->isSupported();
    // Both counters rise together, so moments 1, 4 and 7 take this branch. The other branch gets
    // moments 5 and 9, but not 13, which this one takes first. Moments 2 and 3 request nothing.
    if (supported && _admobCounter % 3 == 1) {
        requestInterstitial();
    } else if (supported && _chartboostCounter % 4 == 1) {
        root->adMob->setVisibility(false);
        publisher::VobRelix::showInterstitialAds(root->self());
    }
    return false;
}

void Game::requestInterstitial() {
    GameMain* root = GameMain::instance;
    if (!root || !root->adMob) return;
    // Clears an earlier request first, so its listeners and timer cannot end the new one. It has
    // to come before preloaderActive is set, because it resets that flag.
    dropAdRequest();
    root->activateSound(false);
    root->preloaderActive = 1;
    adWaiting_ = true;
    // adWaitOver() compares against this count to tell whether an ad has come up since the
    // request.
    adShownAtRequest_ = root->adMob->interstitialsShown();
    // The handlers hold the screen weakly, so a pending ad does not keep a discarded screen alive.
    std::weak_ptr<Game> weak = selfAs<Game>();
    auto handler = [weak](rt::Event&) {
        if (auto g = weak.lock()) g->onAdEvent();
    };
    adDismissId_ = root->adMob->addEventListener(ads::AdMobAsV3::SCREEN_DISMISSED, handler);
    adFailId_ = root->adMob->addEventListener(ads::AdMobAsV3::FAILED_LOAD, handler);
    // A request dropped without an answer (the app sent to the background, say) must not keep the
    // sound off and the busy flag up for good: after a bounded wait with no ad on screen the flow
    // ends as if the ad had failed.
    armAdWait();
    root->adMob->loadInterstitialAd(false, 4);
}

void Game::armAdWait() {
    std::weak_ptr<Game> weak = selfAs<Game>();
    adWaitTask_ = rt::setTimeout(
        [weak] {
            if (auto g = weak.lock()) g->adWaitOver();
        },
        AD_WAIT_MS);
}

void Game::adWaitOver() {
    // This timer has already fired, so its id is dropped before armAdWait() may store a new one.
    adWaitTask_ = 0;
    if (!adWaiting_) return;
    GameMain* root = GameMain::instance;
    if (root && root->adMob && root->adMob->interstitialsShown() > adShownAtRequest_) {
        armAdWait();  // the ad is on screen: its dismissal ends the flow
        return;
    }
    rt::log("[TaskGame] ", "no answer to the interstitial request; going on without it");
    onAdEvent();
}

// The common end for a dismissed ad, a failed load and a wait that ran out. It closes the
// level-complete window, turns the sound back on and drops the request last, which removes both
// listeners so that one request ends once.
void Game::onAdEvent() {
    GameMain* root = GameMain::instance;
    if (_winLoad) {
        showGuiAndDog();
        _winLoad->hideThisWin();
        hideWin();
    }
    if (root) {
        // The music button may sit on the screen or inside the level window, so both places are
        // searched.
        auto mus = child<rt::MovieClip>("btnMus");
        if (!mus)
            if (auto w = win()) mus = w->child<rt::MovieClip>("btnMus");
        if (mus && (mus->currentFrame() == 1 || mus->currentFrame() == 2)) root->sound_form = true;
        root->activateSound(true);
    }
    dropAdRequest();
}

void Game::stopAdWait() {
    if (adWaitTask_) rt::clearTimeout(adWaitTask_);
    adWaitTask_ = 0;
}

// Can be called with nothing pending: zero ids are skipped, and preloaderActive is reset only if
// this screen was waiting. That is why adWaiting_ is cleared after the test.
void Game::dropAdRequest() {
    stopAdWait();
    GameMain* root = GameMain::instance;
    if (root && root->adMob) {
        if (adDismissId_) root->adMob->removeEventListener(adDismissId_);
        if (adFailId_) root->adMob->removeEventListener(adFailId_);
    }
    adDismissId_ = adFailId_ = 0;
    if (adWaiting_ && root) root->preloaderActive = 0;
    adWaiting_ = false;
}

}  // namespace game::taskgame
