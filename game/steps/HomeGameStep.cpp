#include "game/steps/HomeGameStep.h"

namespace game::steps {

HomeGameStep::HomeGameStep() {
    onTap("stepMC.btnPlay", [] { postNextGame(); });
}

}  // namespace game::steps
