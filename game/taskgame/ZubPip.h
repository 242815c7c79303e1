#pragma once
// Squeezing a gum spot: its camera point, its share of the level bar and the number of progress steps it takes.
#include "game/taskgame/StandInTask.h"

namespace game::taskgame {

class ZubPip : public StandInTask {
public:
    ZubPip(std::shared_ptr<rt::MovieClip> clip, std::shared_ptr<rt::MovieClip> placeholder)
        : StandInTask(std::move(clip), std::move(placeholder), 6) {}
    int xCam() const override { return rotated() ? clipX() - 230 : clipX() + 280; }
    int yCam() const override { return rotated() ? clipY() - 50 : clipY() - 200; }
    double proStep() const override { return 100.0 / 6; }
};

}  // namespace game::taskgame
