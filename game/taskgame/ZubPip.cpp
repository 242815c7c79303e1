/*
 * Runs one gum spot as a small state machine stepped by upd(): appearance, filling, burst, and,
 * after the last burst, closing. startGame() must come first, since presses and frames are ignored
 * until it sets _canUpd. mDown() and mUp() merely set or clear _drag; the fill itself changes in
 * upd(), so its speed follows displayed frames and not pointer events.
 */
#include "game/taskgame/ZubPip.h"

#include <algorithm>

#include "game/taskgame/Game.h"

namespace game::taskgame {

void ZubPip::startGame() {
    if (!_mc || _canUpd) return;
    _canUpd = true;
    _preAnim = true;
    _mc->gotoAndStop(2);
    _pip = moveToolOut("pip");
    if (_pip) _pip->gotoAndPlay(FRAME_APPEAR);
    _prsh = _mc->child<rt::MovieClip>("prsh");
    if (_prsh) {
        // The squeeze plays once a burst and rests on its last frame.
        std::weak_ptr<rt::MovieClip> weak = _prsh;
        // The clip stores this script, so a strong pointer captured here would make the clip keep
        // itself alive.
        _prsh->addFrameScript(_prsh->totalFrames(), [weak] {
            if (auto p = weak.lock()) p->stop();
        });
        _prsh->gotoAndStop(_prsh->totalFrames());
    }
}

void ZubPip::mDown() {
    if (_canUpd && _live && !_drag) _drag = true;
}

bool ZubPip::updM() const { return _drag && Game::INS && Game::INS->zy < 1; }

void ZubPip::upd() {
    if (!_canUpd || completed()) return;
    // Nothing may stop the game: a spot without its swelling clip is done at once.
    if (!_pip) return finish();
    if (_preAnim) {
        if (_pip->currentFrame() < FRAME_EMPTY) return;
        _preAnim = false;
        _pip->gotoAndStop(FRAME_EMPTY);
    }
    if (_airPhase) {
        if (_pip->currentFrame() < FRAME_BURST_END) return;
        _airPhase = false;
        // burst() has already counted this burst, so the closing starts once the last burst's
        // frames have played out.
        if (bursts_ >= BURSTS) {
            _live = false;
            _pip->gotoAndPlay(FRAME_CLOSE);
        } else {
            _pip->gotoAndStop(FRAME_EMPTY);
        }
        return;
    }
    if (_live) {
        if (updM()) _pipFrm = std::min(FILL_FULL, _pipFrm + FILL_STEP);
        else if (_pipFrm > 0) _pipFrm = std::max(0, _pipFrm - 1);
        // Multiply before the integer division: fill 45 gives 15 + 9 * 45 / 100 = 19, while frame
        // 24 needs the full 100.
        _pip->gotoAndStop(FRAME_EMPTY + (FRAME_FULL - FRAME_EMPTY) * _pipFrm / FILL_FULL);
        if (_pipFrm == FILL_FULL) burst();
        return;
    }
    if (_pip->currentFrame() >= _pip->totalFrames()) {
        takeOff(_pip);
        _mc->gotoAndStop(3);
        finish();
    }
}

void ZubPip::burst() {
    sfx(7);
    _drag = false;  // the finger must be lifted and pressed again
    _pipFrm = 0;
    _pip->gotoAndPlay(FRAME_FULL);
    _airPhase = true;
    if (_prsh) _prsh->play();
    _pro += _proMySt;
    ++bursts_;
    barStep();
}

void ZubPip::finish() {
    _canUpd = false;
    completeOnce();
}

void ZubPip::free() {
    takeOff(_pip);
    _pip.reset();
    _prsh.reset();
    ZubBase::free();
}

}  // namespace game::taskgame
