/*
 * Ties C++ classes to symbol names in the library it is given and keeps no state of its own, so
 * the bindings live in that library alone.
 */
#include "game/webgame/Registry.h"

#include "game/webgame/commonLink/BtnMoreGame.h"
#include "game/webgame/commonLink/MusicButton.h"
#include "game/webgame/commonLink/ProgressBar.h"
#include "game/webgame/commonLink/component/GoldTxtMC.h"
#include "game/webgame/component/Slider.h"

namespace game::webgame {

void registerClasses(rt::art::Library& lib) {
    lib.bind<MusicButton>("MusicButton");
    lib.bind<ProgressBar>("ProgressBar");
    lib.bind<BtnMoreGame>("BtnMoreGame");
    lib.bind<GoldTxtMC>("GoldTxtMC");
    lib.bind<Slider>("Slider");
}

}  // namespace game::webgame
