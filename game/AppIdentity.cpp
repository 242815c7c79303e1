/*
 * Builds the same fixed identity afresh on each call; registerClasses installs it before binding
 * the first class to its symbol.
 */
#include "game/AppIdentity.h"

namespace game {

rt::device::AppInfo appIdentity() {
    rt::device::AppInfo info;
    info.id = "air.com.orvandi.toothclinic";
    info.version = "1.0.0";
    info.name = "Tooth Clinic";
    info.appStoreId = "1000000001";
    info.dataFolder = "dentist";
    return info;
}

void installAppIdentity() { rt::device::setAppInfo(appIdentity()); }

}  // namespace game
