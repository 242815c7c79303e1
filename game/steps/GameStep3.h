#pragma once
// Step 5, the decoration: Next (btnNext) moves on to the end step.
#include "game/steps/PlaceholderStep.h"

namespace game::steps {

class GameStep3 : public PlaceholderStep {
public:
    GameStep3();
};

}  // namespace game::steps
