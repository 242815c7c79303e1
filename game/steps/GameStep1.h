#pragma once
// Step 3, the treatment: Next (btnNext) asks for the next step through the interstitial pause.
#include "game/steps/PlaceholderStep.h"

namespace game::steps {

class GameStep1 : public PlaceholderStep {
public:
    GameStep1();
};

}  // namespace game::steps
