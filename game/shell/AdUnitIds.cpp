/*
 * Copies six build settings into the matching fields by name, because the fields are all strings
 * and a swap by position would still compile.
 */
#include "game/shell/AdUnitIds.h"

#include "game/config.h"

namespace game {

AdUnitIds AdUnitIds::fromBuildSettings() {
    AdUnitIds ids;
    ids.bannerAndroid = config::AD_BANNER_ANDROID;
    ids.interstitialAndroid = config::AD_INTERSTITIAL_ANDROID;
    ids.bannerIos = config::AD_BANNER_IOS;
    ids.interstitialIos = config::AD_INTERSTITIAL_IOS;
    ids.rewardedAndroid = config::AD_REWARDED_ANDROID;
    ids.rewardedIos = config::AD_REWARDED_IOS;
    return ids;
}

}  // namespace game
