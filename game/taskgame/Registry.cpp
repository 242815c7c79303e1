/*
 * Maps five art names, which need not match the class names (McZatWin is Zat, McLoad is WinLoad),
 * to the types bound to them.
 */
#include "game/taskgame/Registry.h"

#include "game/taskgame/Game.h"
#include "game/taskgame/MainMenu.h"
#include "game/taskgame/Symbol11_1552.h"
#include "game/taskgame/WinLoad.h"
#include "game/taskgame/Zat.h"

namespace game::taskgame {

void registerClasses(rt::art::Library& lib) {
    lib.bind<Symbol11_1552>("Symbol11_1552");
    lib.bind<Game>("McGame");
    lib.bind<MainMenu>("McMainMenu");
    lib.bind<Zat>("McZatWin");
    lib.bind<WinLoad>("McLoad");
}

}  // namespace game::taskgame
