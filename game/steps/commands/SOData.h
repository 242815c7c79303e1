#pragma once
// The step game's gold and unlock list, kept in the framework's saved store so that both survive
// restarts. Every change of gold is announced on the bus as FRESH_GOLD.
//
// Errors never stop the game: a change that would make the gold negative, or that is not a number,
// is refused with the debug line "gold has error"; nothing is stored and nothing is sent.
#include <string>

#include "runtime/core/Value.h"

namespace game::steps {

class SOData {
public:
    // Seeds "score" with 0 and "TOOL_KILL" with "" where the store lacks them.
    SOData();

    // Adds the change to the stored gold; false when refused.
    static bool goldChange(int change);
    static bool goldChange(const rt::Value& change);
    static int myGoldNum();
    // The comma list under the key holds the index text.
    static bool hasLock(const std::string& key, const std::string& index);
    // Appends the index text to the comma list under the key.
    static void unLock(const std::string& key, const std::string& index);
    // The stored value as a whole number (absent or not a number: 0).
    static int getIntValue(const std::string& key);
    static void setIntValue(const std::string& key, int change);
    static void setIntValueDir(const std::string& key, int value);
    // The entry of [-5, 5, 10, 15, 20] at the place (0 for a place outside it, logged).
    static int getScoreByType(int type);

    static inline int winNum = 10;

private:
    static std::string listOf(const std::string& key);
};

}  // namespace game::steps
