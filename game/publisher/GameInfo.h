#pragma once
// One entry of the more-games list, keyed by its campaign id, "_" and its game id ("12_345").
#include <memory>
#include <string>

#include "runtime/core/Value.h"

namespace rt {
class BitmapData;
}

namespace game::publisher {

struct GameInfo {
    std::shared_ptr<rt::BitmapData> icon_bmp;
    bool icon_loaded = false;
    int icon_load_try = 0;
    int icon_load_timer = 0;
    int campaign_id = 0;
    int id_game = 0;
    std::string title;
    std::string icon_url;
    std::string icon_last_update;
    std::string market_url;
    int featured = 0;
    int priority = 0;

    std::string key() const { return std::to_string(campaign_id) + "_" + std::to_string(id_game); }
    // An entry from an answer or a cached file: whole numbers from what arrives (0 when not a
    // number), texts as texts, icon_loaded true only when the source holds true.
    static GameInfo fromValue(const rt::Value& v);
};

}  // namespace game::publisher
