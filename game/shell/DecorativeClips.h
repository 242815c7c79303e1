#pragma once
// Small clips of the root's art whose whole behaviour is a few frame scripts: they stop, hide,
// let the pointer through, steer their parent or play a sound. Each symbol gets its scripts from
// makeDecorativeClip.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/display/MovieClip.h"

namespace game::shell {

class DecorativeClip : public rt::MovieClip {
public:
    using Script = std::function<void(DecorativeClip&)>;
    explicit DecorativeClip(std::vector<std::pair<int, Script>> scripts);

    // The parent clip goes to its frame 1 and stops there (when there is a parent clip).
    void parentToFirstFrame();
};

// The decorative clip of a symbol of the root's art; null for a name that is not one of them.
std::shared_ptr<DecorativeClip> makeDecorativeClip(const std::string& symbol);
// The symbols makeDecorativeClip knows.
const std::vector<std::string>& decorativeSymbols();

}  // namespace game::shell
