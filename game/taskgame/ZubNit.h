#pragma once
// Flossing between teeth: its camera point, its share of the level bar and the number of progress steps it takes.
#include "game/taskgame/StandInTask.h"

namespace game::taskgame {

class ZubNit : public StandInTask {
public:
    ZubNit(std::shared_ptr<rt::MovieClip> clip, std::shared_ptr<rt::MovieClip> placeholder)
        : StandInTask(std::move(clip), std::move(placeholder), 143) {}
    int xCam() const override { return clipX() - 150; }
    int yCam() const override { return clipY() + 100; }
    double proStep() const override { return 0.7; }
};

}  // namespace game::taskgame
