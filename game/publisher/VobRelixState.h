#pragma once
// The facade's static state, shared by the facade and the request protocol (not for other callers:
// they use VobRelix's public members).
#include <memory>
#include <optional>
#include <string>

#include "game/publisher/BannerState.h"
#include "game/publisher/InterstitialAds.h"
#include "game/publisher/MoreGamesApp.h"
#include "game/publisher/VobRelix.h"
#include "runtime/core/Timer.h"

namespace rt {
class Stage;
}

namespace game::publisher {

// What the start-up sequence settled, read once per request or at the start.
struct StartUpValues {
    std::string contentRating;
    std::optional<std::string> trackingId;
    std::optional<std::string> advertiserId;
    bool iba = true;
};

struct FacadeState {
    std::weak_ptr<rt::DisplayObjectContainer> holder;
    // Start data given to init.
    std::string gameKey;
    int startBannerVersion = 2;
    int startBannerAlign = 0;

    bool inited = false;
    bool online = false;  // a service address and a valid game key: requests may go out
    std::string age = "-1";
    BannerParams params;
    int getAuthLoaded = 0;
    std::shared_ptr<rt::Timer> getAuthLoadTimer;
    int moreGameListloaded = -1;
    std::shared_ptr<rt::Timer> moreGameListloadTimer;
    int master_id = 0;
    std::optional<std::string> udid;
    std::string moreGamesAppList;
    int bannerVersion = 2;
    int bannerAlign = 0;
    bool appDeactivatedNow = false;
    BannerState banner;
    std::optional<VobRelix::BannerArea> bannerArea;
    rt::TaskId showTask = 0;

    std::unique_ptr<InterstitialAds> interstitial;
    std::unique_ptr<MoreGamesApp> moreGames;

    std::weak_ptr<rt::Stage> keyStage;
    rt::ListenerId keyListener = 0;
    rt::ListenerId networkListener = 0;
    rt::ListenerId activateListener = 0;
    rt::ListenerId deactivateListener = 0;
};

FacadeState& facade();

// The start-up sequence's values (content rating, tracking and advertiser ids, the IBA flag); a test
// may put its own in place.
StartUpValues startUpValues();
void setStartUpValuesForTests(std::optional<StartUpValues> values);

// An id for debug output: its last 4 characters at most ("none" when absent).
std::string maskId(const std::optional<std::string>& id);
// An address for debug output with the values of udid and device_id masked.
std::string maskAddress(const std::string& address);

// Opens the authentication gate's timer (used by the answer when it was taken with no timer running).
void armAuthTimer();

}  // namespace game::publisher
