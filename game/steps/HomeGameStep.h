#pragma once
// Step 0, the title screen: Play (stepMC.btnPlay) moves on to the mode-select step.
#include "game/steps/PlaceholderStep.h"

namespace game::steps {

class HomeGameStep : public PlaceholderStep {
public:
    HomeGameStep();
};

}  // namespace game::steps
