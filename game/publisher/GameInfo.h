#pragma once
// One entry of the more-games list: a promoted game with its icon state, read from a service answer
// or from the disk cache and written back to the cache as JSON.
#include <memory>
#include <string>

#include "runtime/core/Value.h"
#include "runtime/display/BitmapData.h"

namespace game::publisher {

struct GameInfo {
    std::shared_ptr<rt::BitmapData> icon_bmp;  // the decoded icon once present
    bool icon_loaded = false;                  // present or being read from disk
    int icon_load_try = 0;                     // download attempts made
    int icon_load_timer = 0;                   // frames left before the next attempt
    int campaign_id = 0;
    int id_game = 0;
    std::string title;
    std::string icon_url;
    std::string icon_last_update;
    std::string market_url;
    int featured = 0;
    int priority = 0;

    // From an answer's game or a cached info file: whole-number fields take the whole-number value
    // of what arrives (0 when it is not a number), texts their text ("" when absent or not a text
    // or number), icon_loaded only a true Boolean. A source that is not an object gives all defaults.
    static GameInfo fromValue(const rt::Value& source);
    // The cache form: every field by name, icon_bmp null.
    rt::Value toValue() const;

    // "<campaign_id>_<id_game>", the entry's key.
    std::string key() const;
    // Whether a text has the form of a key (two whole numbers joined by "_"), so that it can name
    // folders of the cache.
    static bool isKey(const std::string& text);
};

using GameInfoPtr = std::shared_ptr<GameInfo>;

}  // namespace game::publisher
