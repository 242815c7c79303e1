#pragma once
// A tooth task that is finished by one press: started, the first press after startGame() fills its
// share of the level bar (as many progress steps as the real task takes), shows the treated frame
// and completes. The six kinds stand on it until their full gestures take over.
#include "game/taskgame/ZubBase.h"

namespace game::taskgame {

class StandInTask : public ZubBase {
public:
    StandInTask(std::shared_ptr<rt::MovieClip> clip, std::shared_ptr<rt::MovieClip> placeholder, int stepsToFinish)
        : ZubBase(std::move(clip), std::move(placeholder)), steps_(stepsToFinish) {}
    void startGame() override;
    void mDown() override;
    bool started() const { return started_; }
    int stepsToFinish() const { return steps_; }

private:
    int steps_;
    bool started_ = false;
    bool done_ = false;
};

}  // namespace game::taskgame
