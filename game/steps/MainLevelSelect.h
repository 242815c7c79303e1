#pragma once
// Step 1, the mode select: the first mode (stepMC.lev1) continues the step game; the third mode
// (stepMC.lev3) silences the step game's music and sends the root to the tooth-task game on frame 15.
#include "game/steps/PlaceholderStep.h"

namespace game::steps {

class MainLevelSelect : public PlaceholderStep {
public:
    MainLevelSelect();
};

}  // namespace game::steps
