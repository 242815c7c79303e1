#pragma once
// The root document: one clip of fifteen frames that the runtime creates at launch.
#include "runtime/display/MovieClip.h"

namespace game {

class GameMain : public rt::MovieClip {
public:
    GameMain();
};

}  // namespace game
