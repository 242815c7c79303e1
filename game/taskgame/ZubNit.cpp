/*
 * Turns sideways pointer movement into a floss position between 0 and 100 and counts each accepted
 * movement as progress. mDown sets the reference point, offXM measures from it, and saw moves both
 * the position and the reference before calling proPlus. The position picks the frame of `nit`,
 * while the progress picks the frame of its container.
 */
#include "game/taskgame/ZubNit.h"

#include <algorithm>
#include <cmath>

#include "game/taskgame/Game.h"
#include "runtime/core/Random.h"

namespace game::taskgame {

void ZubNit::setUp() {
    auto ct = tool();
    if (!ct) return;
    _nit = ct->child<rt::MovieClip>("nit");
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
        ct->setScaleX(-1);
        // Together with the scale of -1 this half turn amounts to a vertical flip; the dirt's own
        // scaleY of -1 turns it upright again.
        ct->setRotation(180);
        ct->setX(ct->x() + 10);
        ct->setY(ct->y() - 300);
        if (grz_) grz_->setScaleY(-1);
    }
}

void ZubNit::mDown() {
    if (held() || phase() > Phase::Live) return;
    hold();
    _xs = pointerInClip().x;
}

int ZubNit::offXM() const {
    if (!Game::INS || !Game::INS->twoFinger) return 0;
    const double dx = pointerInClip().x - _xs;
    // Exactly 5 units is still too little; 5.9 passes and is cut to 5.
    return dx > MIN_MOVE || dx < -MIN_MOVE ? int(std::trunc(dx)) : 0;
}

void ZubNit::liveStep() {
    if (held() && progress() < 100) saw();
}

void ZubNit::saw() {
    const int move = offXM() * (mirrored_ ? -1 : 1);
    const bool taken = (move < 0 && _nitSPro < 100) || (move > 0 && _nitSPro > 0);
    if (!taken) return;
    // A negative move raises the position: at 40, a move of -12 gives 46 and frame 1 + 45 = 46. A
    // move of 7 then gives 42.5, cut to 42, and frame 100 + 57 = 157.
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
    advance(STEP);
    if (tool()) tool()->gotoAndStop(FRAME_FIRST_STEP + int(progress()));
    if (progress() < 100) return;
    withdraw();
}

void ZubNit::free() {
    _nit.reset();
    grz_.reset();
    ZubBase::free();
}

}  // namespace game::taskgame
