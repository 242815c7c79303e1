#pragma once
// The publisher client's conversation with the publisher's service: the ten requests and the
// answers the client reads. Every request goes to Path::url() followed by its route and parameters;
// parameter values are percent-encoded, absent optional ones are left out whole. Without a service
// address or a game key nothing is sent.
#include <string>

#include "runtime/core/Value.h"

namespace game::publisher::requests {

// Authentication; its answer fills the banner, the more-games list and the interstitial.
void getAuth();
// The more-games list and the next banner campaign.
void getMoreApps();
void getCampaign();
// Reports.
void moreAppSendImpressions();
void moreAppSendClick(int campaignId, int gameId);
void interstitialSendImpressions(const rt::Value& game);
void interstitialClick(const rt::Value& game);
// Banner impressions: the list form ("12_3,12_4") of a version-1 build, the single form of the game
// a version-2 banner presents.
void impressionBannerV1(const std::string& idCampaigns);
void impressionBannerV2(int campaignId, int gameId);
// Banner click (a form POST): the icon's game id as received, its campaign id and the master id at
// the icon's making.
void bannerClick(const std::string& idGame, int creativeId, int masterId);

}  // namespace game::publisher::requests
