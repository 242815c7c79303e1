/*
 * Sets up a sideways drag list whose lower bound is the right end, and turns taps into entry
 * numbers.
 */
#include "game/steps/DecorGallery.h"

namespace game::steps {

DecorGallery::DecorGallery(double left, double right)
    : DragList({.vertical = false, .lower = right, .upper = left}), leftX(left), rightX(right) {}

void DecorGallery::wire(const std::shared_ptr<rt::DisplayObjectContainer>& clip, std::function<void(int)> onTap) {
    DragList::wire(clip, byEntryNumber(std::move(onTap)));
}

}  // namespace game::steps
