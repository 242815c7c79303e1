#include "game/steps/GameStep1.h"

namespace game::steps {

GameStep1::GameStep1() {
    onTap("btnNext", [] { postMidLoading(); });
}

}  // namespace game::steps
