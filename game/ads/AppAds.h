#pragma once
// The app's ad wrapper and rating prompt as the ads' own screens reach them. The root makes both on
// its first frame, implements this and installs itself when it is made, so the rate-us button finds
// them without knowing the root.
#include <memory>

namespace game::ads {

class AdMobAsV3;
class RateBoxExample;

class AppAds {
public:
    virtual ~AppAds() = default;
    // Null before the root made them (and the rating prompt on a device without ads).
    virtual std::shared_ptr<AdMobAsV3> appAdMob() const = 0;
    virtual std::shared_ptr<RateBoxExample> appRateBox() const = 0;

    // The installed one; null before the root is made and after it is gone.
    static AppAds* installed();
    static void install(AppAds* ads);
    // Clears the installed one when it is this one.
    static void uninstall(const AppAds* ads);
};

}  // namespace game::ads
