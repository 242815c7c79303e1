#pragma once
// One named countdown of the TimeManager.
#include <functional>
#include <optional>
#include <string>

namespace game::webgame {

struct TimeItem {
    std::optional<std::string> key;  // required: addItem refuses a countdown without one
    double startTime = 0;            // clock ms when it started, moved on by pauses
    double stopTime = 0;             // clock ms when it was last paused
    int totalTime = 0;               // its length in ms
    int lastTime = 0;                // ms left, refreshed every frame
    bool isActive = false;
    int desType = 0;                 // text form of getItemDes (only form 0 exists)
    std::function<void()> midCallback;  // every frame while active
    std::function<void()> endCallback;  // once, when the time is up
};

}  // namespace game::webgame
