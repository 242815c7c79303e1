/*
 * Moves a syringe through approach, injection and withdrawal, with upd() choosing the phase from
 * _preAnim and _live. Pressing sets _drag, and while the zoom test also holds, upd() calls
 * proPlus() for one step a frame. The step that reaches 100 clears _live, after which upd() just
 * waits for the withdrawal's last frame and completes the task.
 */
#include "game/taskgame/ZubUkol.h"

#include "game/taskgame/Game.h"

namespace game::taskgame {

void ZubUkol::startGame() {
    if (!_mc || _canUpd) return;
    _canUpd = true;
    _mc->gotoAndStop(2);
    _ukl = moveToolOut("ukl");
    // _canUpd is already set, so the next upd() sees the missing syringe and completes the task.
    if (!_ukl) return;
    _ukl->setVisible(true);
    if (rotated()) {
        _ukl->setRotation(_mc->rotation());
        _ukl->setX(_ukl->x() + ROTATED_DX);
        _ukl->setY(_ukl->y() + ROTATED_DY);
    }
    _ukl->gotoAndPlay(1);
}

void ZubUkol::mDown() {
    if (_canUpd && _live && !_drag) _drag = true;
}

bool ZubUkol::offXM() const { return Game::INS && Game::INS->zx > 1; }

void ZubUkol::upd() {
    if (!_canUpd || completed()) return;
    if (!_ukl) {  // nothing may stop the game: without a syringe the tooth is done at once
        return completeOnce();
    }
    if (_preAnim) {
        if (_ukl->currentFrame() < FRAME_READY) return;
        _preAnim = false;
        _ukl->gotoAndStop(FRAME_READY);
    }
    if (_live) {
        if (_drag && _pro < 100 && offXM()) proPlus();
        return;
    }
    if (_ukl->currentFrame() >= _ukl->totalFrames()) {
        takeOff(_ukl);
        _mc->gotoAndStop(3);
        completeOnce();
    }
}

void ZubUkol::proPlus() {
    sfx(6, 5);
    _pro += STEP;
    if (_ukl) _ukl->gotoAndStop(FRAME_FIRST_STEP + int(_pro));
    barStep();
    // Steps of 3 miss 100 exactly: the 33rd gives 99 and goes on, the 34th gives 102 and ends the
    // injection.
    if (_pro < 100) return;
    if (_mc) _mc->gotoAndStop(_mc->totalFrames());
    _live = false;
    if (_ukl) _ukl->play();
}

void ZubUkol::free() {
    takeOff(_ukl);
    _ukl.reset();
    ZubBase::free();
}

}  // namespace game::taskgame
