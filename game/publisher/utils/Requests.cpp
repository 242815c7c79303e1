#include "game/publisher/utils/Requests.h"

namespace game::publisher::requests {

void getAuth() {}
void getMoreApps() {}
void getCampaign() {}
void moreAppSendImpressions() {}
void moreAppSendClick(int, int) {}
void interstitialSendImpressions(const rt::Value&) {}
void interstitialClick(const rt::Value&) {}
void impressionBannerV1(const std::string&) {}
void impressionBannerV2(int, int) {}
void bannerClick(const std::string&, int, int) {}

}  // namespace game::publisher::requests
