#pragma once
// The payload of the MENU message.
#include <optional>
#include <string>

#include "runtime/core/Value.h"
#include "runtime/display/Geometry.h"

namespace game::webgame {

struct MenuVo {
    std::string menuClzName;        // library class, also the clip's instance name
    bool isShow = true;             // false hides it
    std::optional<rt::Point> pt;    // where to place it; none: the stage centre (stored back here)
    rt::Value data;                 // carried, not read
};

}  // namespace game::webgame
