#pragma once
// The tooth-task game's treatment screen, as far as its input values go: the gesture component
// writes the last zoom factors, the two-finger pan flag and the last tilt reading here. INS is the
// newest treatment screen; none exists before the player first reaches one.
#include <memory>

#include "runtime/display/Sprite.h"

namespace game::taskgame {

class Game : public rt::Sprite {
public:
    static inline std::shared_ptr<Game> INS;

    double zx = 1, zy = 1;
    bool twoFinger = false;
    double accelX = 0, accelY = 0;
};

}  // namespace game::taskgame
