#include "game/publisher/GameInfo.h"

namespace game::publisher {
namespace {
std::string text(const rt::Value& v, const char* name) {
    if (!v.is_object() || !v.contains(name) || v[name].is_null()) return "";
    return rt::toString(v[name]);
}
int whole(const rt::Value& v, const char* name) {
    if (!v.is_object() || !v.contains(name)) return 0;
    return rt::toInt(v[name]);
}
}  // namespace

GameInfo GameInfo::fromValue(const rt::Value& v) {
    GameInfo g;
    g.campaign_id = whole(v, "campaign_id");
    g.id_game = whole(v, "id_game");
    g.title = text(v, "title");
    g.icon_url = text(v, "icon_url");
    g.icon_last_update = text(v, "icon_last_update");
    g.market_url = text(v, "market_url");
    g.priority = whole(v, "priority");
    g.featured = whole(v, "featured");
    g.icon_loaded = v.is_object() && v.contains("icon_loaded") && v["icon_loaded"].is_boolean() &&
                    v["icon_loaded"].get<bool>();
    return g;
}

}  // namespace game::publisher
