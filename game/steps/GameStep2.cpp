#include "game/steps/GameStep2.h"

namespace game::steps {

GameStep2::GameStep2() {
    onTap("btnNext", [] { postMidLoading(); });
}

}  // namespace game::steps
