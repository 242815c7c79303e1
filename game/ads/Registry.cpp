#include "game/ads/Registry.h"

#include "game/ads/AdMobAsV3.h"
#include "game/ads/Loading.h"
#include "game/ads/NNetwork.h"
#include "game/ads/RateUsBtn.h"

namespace game::ads {

void registerClasses(rt::art::Library& lib) {
    lib.bind<Loading>("Loading");
    lib.bind<NNetworkDialog>(NNetworkDialog::SYMBOL);
    lib.bind<RateUsBtn>("RateUsBtn");
    // The holder is not a display object: made by that name, the class gives its dialog.
    lib.bindFactory(AdMobAsV3::NO_CONNECTION_CLASS, [&lib] { return lib.create(NNetworkDialog::SYMBOL); });
}

}  // namespace game::ads
