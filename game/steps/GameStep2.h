#pragma once
// Step 4, the germ search: Next (btnNext) asks for the next step through the interstitial pause.
#include "game/steps/PlaceholderStep.h"

namespace game::steps {

class GameStep2 : public PlaceholderStep {
public:
    GameStep2();
};

}  // namespace game::steps
