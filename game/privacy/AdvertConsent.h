#pragma once
// The consent rights the ad network's consent form left: whether the app may store, build and use
// personalised-ads profiles and measure ads. The single object exists once the privacy forms have
// closed; before that instance() is empty.
//
// This first version holds its four rights as given; the start-up sequence makes it.
#include <memory>
#include <optional>
#include <string>

namespace game::privacy {

class AdvertConsent {
public:
    struct Rights {
        bool storage = false;
        bool createPersonalisedAds = false;
        bool selectPersonalisedAds = false;
        bool measureAdPerformance = false;
    };

    // The single object; empty before the privacy forms have closed.
    static std::shared_ptr<AdvertConsent> instance();

    explicit AdvertConsent(const Rights& rights) : rights_(rights) {}

    bool basicAdsSupported() const { return true; }
    bool storageSupported() const { return rights_.storage; }
    bool createPersonalisedAdsSupported() const { return rights_.createPersonalisedAds; }
    bool selectPersonalisedAdsSupported() const { return rights_.selectPersonalisedAds; }
    bool measureAdPerformanceSupported() const { return rights_.measureAdPerformance; }
    // The per-install tracking id; empty when there is none.
    std::optional<std::string> getTrackingId() const { return trackingId_; }

    // Tests of the consent's users: makes the single object with these rights.
    static void installForTests(const Rights& rights, std::optional<std::string> trackingId = std::nullopt);
    static void resetForTests();

private:
    Rights rights_;
    std::optional<std::string> trackingId_;
};

}  // namespace game::privacy
