#pragma once
// Tapping the tartar off a tooth: its camera point, its share of the level bar and the number of progress steps it takes.
#include "game/taskgame/StandInTask.h"

namespace game::taskgame {

class ZubStone : public StandInTask {
public:
    ZubStone(std::shared_ptr<rt::MovieClip> clip, std::shared_ptr<rt::MovieClip> placeholder)
        : StandInTask(std::move(clip), std::move(placeholder), 60) {}
    double proStep() const override { return 1.666; }
};

}  // namespace game::taskgame
