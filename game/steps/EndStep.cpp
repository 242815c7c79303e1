#include "game/steps/EndStep.h"

namespace game::steps {

EndStep::EndStep() {
    onTap("btnReplay", [] { postNextGame(1, "stay"); });
}

}  // namespace game::steps
