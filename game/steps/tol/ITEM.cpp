/*
 * Switches a tool clip between its resting and working frames and glides it home: set the home,
 * start with setIsMove(true), then call updata each frame until it returns true.
 */
#include "game/steps/tol/ITEM.h"

#include <cmath>

namespace game::steps {

ITEM::ITEM() { stop(); }

void ITEM::attat() { gotoAndStop(totalFrames()); }

void ITEM::setIsMove(bool v) {
    isMove_ = v;
    setMouseEnabled(!v);
    setMouseChildren(!v);
}

void ITEM::setHome(double x, double y) {
    endX = static_cast<int>(std::trunc(x));
    endY = static_cast<int>(std::trunc(y));
}

bool ITEM::updata() {
    if (!isMove_) return false;
    const double dirX = x() > endX ? -1 : 1;
    const double dirY = y() > endY ? -1 : 1;
    double stepX = 0.3 * std::fabs(endX - x());
    double stepY = 0.3 * std::fabs(endY - y());
    // From 10 units away the step is 3, leaving 7; an axis snaps once less than about 1.67 units
    // remain.
    if (stepX < 0.5) {
        stepX = 0;
        setX(endX);
    }
    if (stepY < 0.5) {
        stepY = 0;
        setY(endY);
    }
    if (stepX == 0 && stepY == 0) {
        setIsMove(false);
        return true;
    }
    setX(x() + dirX * stepX);
    setY(y() + dirY * stepY);
    return false;
}

}  // namespace game::steps
