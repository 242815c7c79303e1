/*
 * Hands the axis and bounds to the base drag list and keeps only the push speed, which wiring
 * later gives the two arrows with opposite signs.
 */
#include "game/timeline/DecorList.h"

#include "runtime/display/InputEvents.h"

namespace game::timeline {

DecorList::DecorList(DecorListSettings settings)
    : DragList({.vertical = settings.vertical, .lower = settings.lower, .upper = settings.upper}),
      push_(settings.push) {}

void DecorList::wire(const std::shared_ptr<rt::DisplayObjectContainer>& list, const rt::DisplayObjectPtr& window,
                     const rt::DisplayObjectPtr& up, const rt::DisplayObjectPtr& down, std::function<void(int)> onTap) {
    DragList::wire(list, byEntryNumber(std::move(onTap)), window);
    // A null list still reaches the base wiring above, but both arrows then stay unwired.
    if (!list) return;
    wireArrow(up, rt::MouseEvent::CLICK, push_);
    wireArrow(down, rt::MouseEvent::CLICK, -push_);
}

}  // namespace game::timeline
