#pragma once
// Field names of the framework's saved store.
namespace game::webgame {

struct SaveType {
    static constexpr const char* SCORE = "score";
    static constexpr const char* TOOL_NOSE = "TOOL_KILL";
};

}  // namespace game::webgame
