#pragma once
// Effect class names.
namespace game::webgame {

struct EffectType {
    static constexpr const char* UNLOCK = "UnLock";
    static constexpr const char* ADD_GOLD = "goldEffect";
};

}  // namespace game::webgame
