/*
 * Keeps the clips' tag records in one static table, from which the records of dead clips are
 * cleared only when a new one joins more than 256 entries.
 */
#include "game/taskgame/ClipTags.h"

#include <map>
#include <memory>

namespace game::taskgame {
namespace {

using Key = std::weak_ptr<const void>;
// owner_less orders keys by ownership, which stays the same after a clip dies, so expired keys do
// not upset the map's order.
std::map<Key, ClipTags, std::owner_less<Key>>& table() {
    static std::map<Key, ClipTags, std::owner_less<Key>> t;
    return t;
}

void dropExpired() {
    auto& t = table();
    for (auto it = t.begin(); it != t.end();) it = it->first.expired() ? t.erase(it) : std::next(it);
}

}  // namespace

ClipTags& tagsOf(const rt::DisplayObject& clip) {
    auto& t = table();
    Key key = clip.lifeToken();
    auto it = t.find(key);
    if (it != t.end()) return it->second;
    if (t.size() > 256) dropExpired();
    return t[key];
}

const ClipTags* findTags(const rt::DisplayObject& clip) {
    auto& t = table();
    auto it = t.find(clip.lifeToken());
    return it == t.end() ? nullptr : &it->second;
}

}  // namespace game::taskgame
