#pragma once
// The injection beside a tooth: its camera point, its share of the level bar and the number of progress steps it takes.
#include "game/taskgame/StandInTask.h"

namespace game::taskgame {

class ZubUkol : public StandInTask {
public:
    ZubUkol(std::shared_ptr<rt::MovieClip> clip, std::shared_ptr<rt::MovieClip> placeholder)
        : StandInTask(std::move(clip), std::move(placeholder), 34) {}
    int xCam() const override { return rotated() ? clipX() - 230 : clipX() + 230; }
    int yCam() const override { return rotated() ? clipY() - 50 : clipY() + 100; }
    double proStep() const override { return 3; }
};

}  // namespace game::taskgame
