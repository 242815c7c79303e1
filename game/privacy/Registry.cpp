/*
 * Ties three art symbols to the kit's classes in the given library, and so belongs before that art
 * is created.
 */
#include "game/privacy/Registry.h"

#include "game/privacy/BtnConfig.h"
#include "game/privacy/PrivacyBottomBar.h"

namespace game::privacy {

void registerClasses(rt::art::Library& lib) {
    lib.bind<BtnConfig>("BtnConfigMc");
    lib.bind<PrivacyTxtMc>("privacyTxtMc_797");
    lib.bind<PrivacyBottomBar>(PrivacyBottomBar::SYMBOL);
}

}  // namespace game::privacy
