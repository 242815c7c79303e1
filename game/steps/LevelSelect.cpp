#include "game/steps/LevelSelect.h"

namespace game::steps {

LevelSelect::LevelSelect() {
    onTap("btnNext", [] { postNextGame(); });
    onTap("stepMC.level_select_btn", [] { postNextGame(1, "stay"); });
}

}  // namespace game::steps
