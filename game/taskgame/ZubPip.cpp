/*
 * Runs a small cycle of filling and bursting on live frames. While _airPhase is false, liveStep
 * changes the fill and shows it; a full spot calls burst, which lets the clip play by itself.
 * liveStep then only waits for the burst's end frame, and either returns to the empty spot or
 * starts the closing.
 */
#include "game/taskgame/ZubPip.h"

#include <algorithm>

#include "game/taskgame/Game.h"

namespace game::taskgame {

void ZubPip::setUp() {
    _prsh = _mc->child<rt::MovieClip>("prsh");
    if (_prsh) {
        // The squeeze plays once a burst and rests on its last frame.
        std::weak_ptr<rt::MovieClip> weak = _prsh;
        _prsh->addFrameScript(_prsh->totalFrames(), [weak] {
            if (auto p = weak.lock()) p->stop();
        });
        _prsh->gotoAndStop(_prsh->totalFrames());
    }
}

void ZubPip::mDown() {
    if (phase() == Phase::Approach || phase() == Phase::Live) hold();
}

bool ZubPip::updM() const { return held() && Game::INS && Game::INS->zy < 1; }

void ZubPip::liveStep() {
    auto pip = tool();
    if (_airPhase) {
        if (pip->currentFrame() < FRAME_BURST_END) return;
        _airPhase = false;
        if (bursts_ >= BURSTS) withdraw(FRAME_CLOSE);
        else pip->gotoAndStop(FRAME_EMPTY);
        return;
    }
    if (updM()) _pipFrm = std::min(FILL_FULL, _pipFrm + FILL_STEP);
    else if (_pipFrm > 0) _pipFrm = std::max(0, _pipFrm - 1);
    // Integer division picks the frame: a fill of 54 gives 15 + 486 / 100 = 19. From empty, the
    // twelfth squeezed frame would reach 108 and is capped at 100.
    pip->gotoAndStop(FRAME_EMPTY + (FRAME_FULL - FRAME_EMPTY) * _pipFrm / FILL_FULL);
    if (_pipFrm == FILL_FULL) burst();
}

void ZubPip::burst() {
    sfx(7);
    letGo();  // the finger must be lifted and pressed again
    _pipFrm = 0;
    tool()->gotoAndPlay(FRAME_FULL);
    _airPhase = true;
    if (_prsh) _prsh->play();
    ++bursts_;
    advance(_proMySt);
}

void ZubPip::free() {
    _prsh.reset();
    ZubBase::free();
}

}  // namespace game::taskgame
