#pragma once
// Step 2, the patient select: Next (btnNext) moves on to the treatment; the back button
// (stepMC.level_select_btn) goes back to the mode select.
#include "game/steps/PlaceholderStep.h"

namespace game::steps {

class LevelSelect : public PlaceholderStep {
public:
    LevelSelect();
};

}  // namespace game::steps
