#pragma once
// One scrolling gallery of the decoration step: a draggable list on the x axis between its two
// ends (leftX the largest x, rightX the smallest), its speed set by the step's arrow clicks, and a
// tap handed on with the entry number of the object under the pointer. It keeps the entry chosen
// last.
#include <functional>
#include <memory>

#include "game/webgame/common/DragList.h"

namespace game::steps {

class DecorGallery : public webgame::DragList {
public:
    DecorGallery(double leftX, double rightX);

    void wire(const std::shared_ptr<rt::DisplayObjectContainer>& clip, std::function<void(int)> onTap);
    void arrowClick(double speed) { arrow(speed); }
    double x() const { return position(); }

    const double leftX, rightX;
    int num = 0;
};

}  // namespace game::steps
