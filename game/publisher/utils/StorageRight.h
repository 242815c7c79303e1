#pragma once
// Whether the publisher client may keep files (its caches, its pictures, the stored device id):
// the storage right of the consent in force, and none while no consent object exists yet.
#include "game/privacy/AdvertConsent.h"

namespace game::publisher {

inline bool storageAllowed() {
    auto consent = privacy::AdvertConsent::instance();
    return consent && consent->storageSupported();
}

}  // namespace game::publisher
