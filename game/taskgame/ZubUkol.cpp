/*
 * Steps the syringe on live frames while the finger is held and the zoom reading stays above 1.
 * The reading is not reset here, so one spread gesture can drive many steps.
 */
#include "game/taskgame/ZubUkol.h"

#include "game/taskgame/Game.h"

namespace game::taskgame {

void ZubUkol::setUp() {
    auto ukl = tool();
    if (!ukl) return;
    ukl->setVisible(true);
    if (rotated()) {
        ukl->setRotation(_mc->rotation());
        ukl->setX(ukl->x() + ROTATED_DX);
        ukl->setY(ukl->y() + ROTATED_DY);
    }
}

void ZubUkol::mDown() {
    if (phase() == Phase::Approach || phase() == Phase::Live) hold();
}

bool ZubUkol::offXM() const { return Game::INS && Game::INS->zx > 1; }

void ZubUkol::liveStep() {
    if (held() && progress() < 100 && offXM()) proPlus();
}

void ZubUkol::proPlus() {
    sfx(6, 5);
    advance(STEP);
    // The frame follows the progress: 30 shows frame 51.
    if (tool()) tool()->gotoAndStop(FRAME_FIRST_STEP + int(progress()));
    if (progress() < 100) return;
    if (_mc) _mc->gotoAndStop(_mc->totalFrames());
    withdraw();
}

}  // namespace game::taskgame
