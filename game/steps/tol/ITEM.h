#pragma once
// A draggable tool clip: the buttons of the treatment and decoration screens and the copies taken
// from them, which follow the pointer, may be pinned to a target (isDing) and glide back home
// (endX, endY) once released. Frame 1 is the tool at rest, the last frame the tool at work.
//
// Parts the art may place: "hit" (the contact box), "mc" (an inner clip: the pliers' extraction,
// a decoration tool's colour), "showShake" (the pliers' shake hint), "zhen".
#include <memory>

#include "runtime/display/MovieClip.h"

namespace game::steps {

class ITEM : public rt::MovieClip {
public:
    ITEM();

    // The parts on the frame shown now (the pliers hold mc and showShake on their frame 2 only).
    std::shared_ptr<rt::DisplayObject> hit() const { return getChildByName("hit"); }
    std::shared_ptr<rt::MovieClip> mc() const { return child<rt::MovieClip>("mc"); }
    std::shared_ptr<rt::MovieClip> showShake() const { return child<rt::MovieClip>("showShake"); }
    int endX = 0;
    int endY = 0;
    bool isDing = false;
    int TYPE = -1;

    // The working picture: the last frame, stopped.
    void attat();
    bool isAttat() const { return currentFrame() != 1; }
    bool isMove() const { return isMove_; }
    // Gliding takes no pointer input; the copy takes it again when it stops.
    void setIsMove(bool v);
    // Sets home to a position, cut toward zero to whole units.
    void setHome(double x, double y);
    // One step of the glide home: 30 % of the way on each axis, snapping an axis home once its
    // step is below half a unit. True in the frame the copy arrives.
    bool updata();

private:
    bool isMove_ = false;
};

}  // namespace game::steps
