#pragma once
// Step 6, the end screen: Replay (btnReplay) goes back to the mode select.
#include "game/steps/PlaceholderStep.h"

namespace game::steps {

class EndStep : public PlaceholderStep {
public:
    EndStep();
};

}  // namespace game::steps
