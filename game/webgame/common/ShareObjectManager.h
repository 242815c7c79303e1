#pragma once
// The framework's thin access to its saved store, a local store named by the game title. Every
// operation opens the store by name anew; every write is flushed at once.
#include <memory>
#include <string>

#include "runtime/core/Value.h"

namespace game::webgame {

// The game-title constant that names the framework's store.
inline constexpr const char* kGameTitle = "larkspin3";

class ShareObjectManager {
public:
    static ShareObjectManager& getInstance();
    static void resetForTests();

    // Sets the field and flushes the store.
    void setShareData(const std::string& key, const rt::Value& value);
    // The field's value, or null when the store has no such field.
    rt::Value getShareData(const std::string& key) const;
    bool hasShareData(const std::string& key) const { return !getShareData(key).is_null(); }
    // The stored gold: the score field as a whole number, never below 0 (only a damaged store holds
    // less); 0 when absent or not a number.
    int gold() const;
    // Deletes the field (flushed, like every other write); false when there was none.
    bool deleteSharedData(const std::string& key);

    const std::string GAME_NAME = kGameTitle;
};

}  // namespace game::webgame
