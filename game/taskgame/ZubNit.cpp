/*
 * Moves a floss position between 0 and 100 from the pointer's sideways travel and counts each
 * accepted movement as progress. startGame() places the container and starts its approach; upd()
 * waits for that to end, then calls saw() while the press lasts, and saw() calls proPlus(). Once
 * proPlus() clears _live, upd() only waits for the exit to play out and finishes.
 */
#include "game/taskgame/ZubNit.h"

#include <algorithm>
#include <cmath>

#include "game/taskgame/Game.h"
#include "runtime/core/Random.h"

namespace game::taskgame {

void ZubNit::startGame() {
    if (!_mc || _canUpd) return;
    _canUpd = true;
    _mc->gotoAndStop(2);
    _nitCt = moveToolOut("nit");
    if (!_nitCt) return;
    _nit = _nitCt->child<rt::MovieClip>("nit");
    grz_ = _nit ? _nit->child<rt::MovieClip>("grz") : nullptr;
    if (_nit) _nit->gotoAndStop(1);
    if (grz_) {
        // The dirt rests on frame 1 and comes back to rest there after falling.
        std::weak_ptr<rt::MovieClip> weak = grz_;
        grz_->addFrameScript(grz_->totalFrames(), [weak] {
            if (auto g = weak.lock()) g->gotoAndStop(1);
        });
        grz_->gotoAndStop(1);
    }
    if (_mc->y() > LOWER_Y) {
        mirrored_ = true;
        // A left-right mirror plus a half turn comes out as an upside-down flip with left and
        // right kept; flipping grz once more sets it upright again.
        _nitCt->setScaleX(-1);
        _nitCt->setRotation(180);
        _nitCt->setX(_nitCt->x() + 10);
        _nitCt->setY(_nitCt->y() - 300);
        if (grz_) grz_->setScaleY(-1);
    }
    _nitCt->gotoAndPlay(1);
}

void ZubNit::mDown() {
    // Only _live is tested, so a press made before the start or during the approach is kept.
    if (_drag || !_live) return;
    _drag = true;
    _xs = pointerInClip().x;
}

int ZubNit::offXM() const {
    if (!Game::INS || !Game::INS->twoFinger) return 0;
    const double dx = pointerInClip().x - _xs;
    // Zero means no movement: 5 is refused, while 5.4 passes and is cut to 5.
    return dx > MIN_MOVE || dx < -MIN_MOVE ? int(std::trunc(dx)) : 0;
}

void ZubNit::upd() {
    if (!_canUpd || completed()) return;
    if (!_nitCt) return finish();  // nothing may stop the game: without floss the gap is done at once
    if (_preAnim) {
        if (_nitCt->currentFrame() < FRAME_READY) return;
        _preAnim = false;
        _nitCt->gotoAndStop(FRAME_READY);
    }
    if (_live) {
        if (_drag && _pro < 100) saw();
        return;
    }
    if (_nitCt->currentFrame() >= _nitCt->totalFrames()) {
        _nitCt->stop();
        takeOff(_nitCt);
        _nitCt.reset();
        _nit.reset();
        grz_.reset();
        _mc->gotoAndStop(3);
        finish();
    }
}

void ZubNit::saw() {
    const int move = offXM() * (mirrored_ ? -1 : 1);
    const bool taken = (move < 0 && _nitSPro < 100) || (move > 0 && _nitSPro > 0);
    // _xs stays put on a refused movement, so the distance goes on being measured from the last
    // accepted point.
    if (!taken) return;
    // From position 20 a move of -15 gives 27 and frame 27; a move of +15 from there gives 19 and
    // frame 180.
    _nitSPro = std::clamp(int(std::trunc(_nitSPro - move / 2.0)), 0, 100);
    if (move > 0) {
        sfx(8, 20);
        if (_nit) _nit->gotoAndStop(100 + 99 * (100 - _nitSPro) / 100);
        if (rt::random() < 0.5 && grz_ && grz_->currentFrame() == 1) grz_->gotoAndPlay(2);
    } else {
        sfx(9, 20);
        if (_nit) _nit->gotoAndStop(1 + 99 * _nitSPro / 100);
    }
    _xs = pointerInClip().x;
    proPlus();
}

void ZubNit::proPlus() {
    ++steps_;
    _pro += STEP;
    // The first step shows frame 21 and the last one frame 121, from where the exit plays on.
    if (_nitCt) _nitCt->gotoAndStop(FRAME_FIRST_STEP + int(_pro));
    barStep();
    if (_pro < 100) return;
    if (_nitCt) _nitCt->play();
    _live = false;
}

void ZubNit::finish() {
    _canUpd = false;
    completeOnce();
}

void ZubNit::free() {
    takeOff(_nitCt);
    _nitCt.reset();
    _nit.reset();
    grz_.reset();
    ZubBase::free();
}

}  // namespace game::taskgame
