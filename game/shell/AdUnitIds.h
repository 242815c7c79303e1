#pragma once
// The ad unit ids the root hands to the ad wrapper. They come from the build settings (empty by
// default, so the game then asks the ad network for nothing it could fill); tests put their own
// ids here before the root's first frame runs.
#include <string>

namespace game {

struct AdUnitIds {
    std::string bannerAndroid, interstitialAndroid, bannerIos, interstitialIos;
    std::string rewardedAndroid, rewardedIos;
    // The ids of the build settings.
    static AdUnitIds fromBuildSettings();
};

}  // namespace game
