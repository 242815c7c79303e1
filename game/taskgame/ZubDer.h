#pragma once
// Pulling a bad tooth by tilting: its camera point, its share of the level bar and the number of progress steps it takes.
#include "game/taskgame/StandInTask.h"

namespace game::taskgame {

class ZubDer : public StandInTask {
public:
    ZubDer(std::shared_ptr<rt::MovieClip> clip, std::shared_ptr<rt::MovieClip> placeholder)
        : StandInTask(std::move(clip), std::move(placeholder), 50) {}
    int xCam() const override { return rotated() ? clipX() : clipX(); }
    int yCam() const override { return rotated() ? clipY() - 370 : clipY() + 240; }
    double proStep() const override { return 2; }
};

}  // namespace game::taskgame
