#include "game/publisher/utils/StorageInstalledGames.h"

#include "game/privacy/AdvertConsent.h"
#include "game/publisher/utils/AppGroup.h"
#include "runtime/core/Log.h"

namespace game::publisher {

void StorageInstalledGames::loadStorageRights() {
    constexpr const char* kLog = "[StorageInstalledGames] ";
    if (AppGroup::hasInstance() && AppGroup::instance().isEnabled()) {
        _enabledAppGroup = true;
        rt::log(kLog, "AppGroup ENABLED");
    }
    auto consent = privacy::AdvertConsent::instance();
    if (!consent) {
        rt::log(kLog, "no consent yet; rights stay as they are");
        return;
    }
    _enabledWrite = consent->createPersonalisedAdsSupported();
    rt::log(kLog, _enabledWrite ? "Writing Enabled!" : "Writing Disabled!");
    _enabledRead = consent->selectPersonalisedAdsSupported();
    rt::log(kLog, _enabledRead ? "Reading Enabled" : "Reading Disabled");
}

}  // namespace game::publisher
