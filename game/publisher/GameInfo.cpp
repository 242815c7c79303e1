/*
 * Converts a promoted game's record to and from a loosely typed value, and builds and checks the
 * text key that joins its campaign and game ids. Reading is tolerant: missing or unsuitable text
 * becomes empty and missing numbers become 0, so a partial record still loads.
 */
#include "game/publisher/GameInfo.h"

#include <cctype>

namespace game::publisher {
namespace {

int wholeNumber(const rt::Value& source, const char* field) {
    auto it = source.find(field);
    return it == source.end() ? 0 : rt::toInt(*it);
}

std::string text(const rt::Value& source, const char* field) {
    auto it = source.find(field);
    if (it == source.end()) return "";
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number()) return rt::toString(*it);
    return "";
}

// Tests the form only: an optional minus followed by one to ten digits. "-12" passes, while "-",
// "" and "1a" fail.
bool isWhole(const std::string& s) {
    std::size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
    if (i >= s.size() || s.size() - i > 10) return false;
    for (; i < s.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

}  // namespace

GameInfo GameInfo::fromValue(const rt::Value& source) {
    GameInfo out;
    GameInfo* info = &out;
    // Anything but an object gives a default record, not an error.
    if (!source.is_object()) return out;
    auto loaded = source.find("icon_loaded");
    // Only a real boolean true counts; a 1 or "true" reads as false.
    info->icon_loaded = loaded != source.end() && loaded->is_boolean() && loaded->get<bool>();
    info->icon_load_try = wholeNumber(source, "icon_load_try");
    info->icon_load_timer = wholeNumber(source, "icon_load_timer");
    info->campaign_id = wholeNumber(source, "campaign_id");
    info->id_game = wholeNumber(source, "id_game");
    info->title = text(source, "title");
    info->icon_url = text(source, "icon_url");
    info->icon_last_update = text(source, "icon_last_update");
    info->market_url = text(source, "market_url");
    info->featured = wholeNumber(source, "featured");
    info->priority = wholeNumber(source, "priority");
    return out;
}

rt::Value GameInfo::toValue() const {
    // The picture is written as null and fromValue does not read it.
    return rt::Value{{"icon_bmp", nullptr},
                     {"icon_loaded", icon_loaded},
                     {"icon_load_try", icon_load_try},
                     {"icon_load_timer", icon_load_timer},
                     {"campaign_id", campaign_id},
                     {"id_game", id_game},
                     {"title", title},
                     {"icon_url", icon_url},
                     {"icon_last_update", icon_last_update},
                     {"market_url", market_url},
                     {"featured", featured},
                     {"priority", priority}};
}

std::string GameInfo::key() const { return std::to_string(campaign_id) + "_" + std::to_string(id_game); }

bool GameInfo::isKey(const std::string& text) {
    // Cuts at the first underscore: "12_7" passes, but "1_2_3" fails because "2_3" is not a whole
    // number.
    auto cut = text.find('_');
    if (cut == std::string::npos) return false;
    return isWhole(text.substr(0, cut)) && isWhole(text.substr(cut + 1));
}

}  // namespace game::publisher
