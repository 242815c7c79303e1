#pragma once
// Brushing the plaque off a tooth: its camera point, its share of the level bar and the number of progress steps it takes.
#include "game/taskgame/StandInTask.h"

namespace game::taskgame {

class ZubLet : public StandInTask {
public:
    ZubLet(std::shared_ptr<rt::MovieClip> clip, std::shared_ptr<rt::MovieClip> placeholder)
        : StandInTask(std::move(clip), std::move(placeholder), 38) {}
    double proStep() const override { return 100.0 / 38; }
};

}  // namespace game::taskgame
