#include "game/steps/MainLevelSelect.h"

#include "game/shell/GameMain.h"
#include "game/webgame/common/MusicController.h"

namespace game::steps {

MainLevelSelect::MainLevelSelect() {
    onTap("stepMC.lev1", [] { postNextGame(); });
    onTap("stepMC.lev3", [] {
        webgame::MusicController::getInstance().muteSound(0);
        if (GameMain::instance) GameMain::instance->gotoAndStop(15);
    });
}

}  // namespace game::steps
