#pragma once
// The motion rules the game's dragged lists share (the patient gallery, the decoration galleries
// and lists): a release is a tap when the 60 ms tap timer has ticked fewer than 4 times since the
// press and the pointer moved less than 10 stage units along the list; after a fling the list
// coasts, never more than the speed cap in a frame, losing the deceleration each frame (twice that
// while faster than the cap).
#include <algorithm>
#include <cmath>

namespace game::steps {

inline constexpr int kListTapTicks = 4;
inline constexpr double kListTapSlop = 10;

inline bool isListTap(int ticks, double travel) { return ticks < kListTapTicks && std::fabs(travel) < kListTapSlop; }

// One frame of coasting: how far the list moves now; the speed loses this frame's deceleration.
inline double coastStep(double& speed, double maxSpeed, double deceleration) {
    double step = speed;
    if (std::fabs(speed) > maxSpeed) {
        deceleration *= 2;
        step = speed > 0 ? maxSpeed : -maxSpeed;
    }
    if (speed > 0)
        speed = std::max(0.0, speed - deceleration);
    else if (speed < 0)
        speed = std::min(0.0, speed + deceleration);
    return step;
}

}  // namespace game::steps
