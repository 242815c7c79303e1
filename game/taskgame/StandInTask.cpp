/*
 * Takes a tooth task from waiting to finished, with clip frame 2 as started and 3 as treated.
 */
#include "game/taskgame/StandInTask.h"

#include "game/taskgame/Game.h"
#include "game/taskgame/LevelProCtrl.h"

namespace game::taskgame {

void StandInTask::startGame() {
    started_ = true;
    if (clip()) clip()->gotoAndStop(2);
}

void StandInTask::mDown() {
    if (!started_ || done_) return;
    // Set first, so a further press cannot fill the bar twice.
    done_ = true;
    auto self = shared_from_this();
    if (auto bar = LevelProCtrl::INS.lock())
        for (int i = 0; i < steps_; ++i) bar->proPlus();
    if (clip()) clip()->gotoAndStop(3);
    if (Game::INS) Game::INS->completeZub(self);
}

}  // namespace game::taskgame
