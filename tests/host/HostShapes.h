#pragma once
// A green filled rectangle as a sprite, for the host tests' stages.
#include <memory>

#include "runtime/display/Sprite.h"

namespace hosttest {

inline std::shared_ptr<rt::Sprite> box(double x, double y, double w, double h) {
    auto s = std::make_shared<rt::Sprite>();
    s->graphics().beginFill(0x3cc65a);
    s->graphics().drawRect(0, 0, w, h);
    s->graphics().endFill();
    s->setX(x);
    s->setY(y);
    return s;
}

}  // namespace hosttest
