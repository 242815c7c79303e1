#include "game/publisher/InterstitialAds.h"

#include "runtime/core/Log.h"

namespace game::publisher {

InterstitialAds::InterstitialAds(std::string gameKey, ClickFunction onClick)
    : gameKey_(std::move(gameKey)), onClick_(std::move(onClick)) {}

void InterstitialAds::newGamesListFromServer(const rt::Value& data, bool) {
    if (!data.is_object() || !data.contains("games") || !data["games"].is_array() || data["games"].empty()) {
        rt::log("[VOBRELIX] ", "[InterstitialAds] no games in the interstitial data; kept the old data");
        return;
    }
    data_ = data;
}

void InterstitialAds::show(const std::shared_ptr<rt::DisplayObject>&, double) {
    if (data_.is_null()) return;
    ++showCount_;
}

bool InterstitialAds::hide() { return false; }

}  // namespace game::publisher
