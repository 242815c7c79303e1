// Binds the game's classes to their art symbols.
#include "game/GameRegistry.h"

#include "game/shell/GameMain.h"
#include "game/webgame/Registry.h"

namespace game {
void registerClasses(rt::art::Library& lib) {
    webgame::registerClasses(lib);
    lib.bind<GameMain>("GameMain");
}
}  // namespace game
