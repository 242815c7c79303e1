#pragma once
// The steps' listener registration is the framework's one.
#include "game/webgame/common/Hook.h"

namespace game::steps {
using webgame::Hook;
}  // namespace game::steps
