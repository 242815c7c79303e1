#pragma once
// Names of the messages on the bus. Each holds its own name as its text.

namespace game::webgame {

struct GameType {
    static constexpr const char* NEXT_GAME = "NEXT_GAME";
    static constexpr const char* NEXT_GAME_SHOW = "NEXT_GAME_SHOW";
    static constexpr const char* NEXT_LEVEL = "NEXT_LEVEL";
    static constexpr const char* MORE_GAME = "MORE_GAME";
    static constexpr const char* SKIP = "SKIP";
    static constexpr const char* MID_LOADING = "MID_LOADING";
    static constexpr const char* EFFECT = "EFFECT";
    static constexpr const char* MENU = "MENU";
    static constexpr const char* FRESH_GOLD = "FRESH_GOLD";
};

}  // namespace game::webgame
