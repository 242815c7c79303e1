/*
 * Steers the window by scripts on its own timeline: each stop waits for a button or the loading
 * bar, and play() carries it on. showThisWin() starts the run from frame 1 and the last frame
 * hides the window again. Button listeners sit in one list, emptied before new ones are added and
 * when the window is shown, hidden or freed.
 */
#include "game/taskgame/WinLoad.h"

#include <algorithm>

#include "game/taskgame/Game.h"
#include "game/taskgame/Main.h"
#include "game/taskgame/SoundManager.h"
#include "runtime/display/InputEvents.h"

namespace game::taskgame {
namespace {

void click() {
    if (SoundManager::INS) SoundManager::INS->sfx(0);
}

}  // namespace

WinLoad::WinLoad() {
    setName("winLoad");
    if (auto m = Main::INS.lock()) _timerMax = m->loadingTime;
    stop();
    setVisible(false);
    addFrameScript(CONTINUE_FRAME, [this] {
        stop();
        armContinue();
        if (Game::INS) Game::INS->hideWin();
    });
    addFrameScript(DECISION_FRAME, [this] {
        if (!Game::INS) return;
        // winGame() is asked first, so showAdds() is not called when it is true.
        if (Game::INS->winGame() || Game::INS->showAdds()) {
            _updateBar = false;
            gotoAndPlay(SKIP_TO);
        }
    });
    addFrameScript(BAR_FRAME, [this] {
        stop();
        _timer = 0;
        _updateBar = true;
    });
    addFrameScript(NEXT_FRAME, [this] {
        stop();
        armNext();
    });
    addFrameScript(OVERVIEW_FRAME, [] {
        if (Game::INS) Game::INS->showGuiAndDog();
    });
    addFrameScript(totalFrames(), [this] { hideThisWin(); });
    frameId_ = addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event&) { onFrame(); });
}

WinLoad::~WinLoad() { disarm(); }

void WinLoad::free() {
    disarm();
    if (frameId_) removeEventListener(frameId_);
    frameId_ = 0;
    _updateBar = false;
}

void WinLoad::showThisWin() {
    disarm();
    gotoAndPlay(1);
    play();
    setVisible(true);
    setX(0);
}

void WinLoad::hideThisWin() {
    stop();
    setVisible(false);
    // Well beyond the 1365-unit design width; showThisWin() brings it back to 0.
    setX(5000);
    disarm();
    _updateBar = false;
    _timer = 0;
}

void WinLoad::onFrame() {
    if (!visible() || !_updateBar) return;
    ++_timer;
    auto pro = child<rt::MovieClip>("pro");
    if (!pro) return;
    const int frames = pro->totalFrames();
    // With 270 counts and a 100-frame bar, count 135 gives frame 50; count 1 gives 0 and is raised
    // to 1. The cast matters: whole-number division would stay 0 until the last count.
    const int f = std::max(1, int(double(_timer) / _timerMax * frames));
    pro->gotoAndStop(std::min(f, frames));
    if (pro->currentFrame() == frames) {
        _updateBar = false;
        play();
    }
}

void WinLoad::disarm() {
    for (auto& [obj, id] : buttons_) obj->removeEventListener(id);
    buttons_.clear();
}

void WinLoad::armContinue() {
    disarm();
    auto bt1 = getChildByName("bt1");
    auto bt2 = getChildByName("bt2");
    if (bt1)
        buttons_.emplace_back(bt1, bt1->addEventListener(rt::MouseEvent::CLICK, [this](rt::Event&) {
            click();
            // Disarmed before playing on, so a second click cannot push the window past a later
            // stop.
            disarm();
            play();
        }));
    if (bt2)
        buttons_.emplace_back(bt2, bt2->addEventListener(rt::MouseEvent::CLICK, [](rt::Event&) {
            // Both buttons stay armed here, so the player can still continue afterwards.
            if (auto m = Main::INS.lock()) m->moreGamesBtn();
        }));
}

void WinLoad::armNext() {
    disarm();
    if (auto bt1 = getChildByName("bt1"))
        buttons_.emplace_back(bt1, bt1->addEventListener(rt::MouseEvent::CLICK, [this](rt::Event&) {
            click();
            disarm();
            play();
        }));
}

}  // namespace game::taskgame
