/*
 * Keeps the installed AppAds as one plain pointer: the latest install replaces it, and nothing
 * here owns it.
 */
#include "game/ads/AppAds.h"

namespace game::ads {
namespace {
AppAds* s_installed = nullptr;
}

AppAds* AppAds::installed() { return s_installed; }
void AppAds::install(AppAds* ads) { s_installed = ads; }
void AppAds::uninstall(const AppAds* ads) {
    if (s_installed == ads) s_installed = nullptr;
}

}  // namespace game::ads
