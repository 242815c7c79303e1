#include "game/steps/GameStep3.h"

namespace game::steps {

GameStep3::GameStep3() {
    onTap("btnNext", [] { postNextGame(); });
}

}  // namespace game::steps
