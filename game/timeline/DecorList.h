#pragma once
// One scrolling list of the decoration screen: a draggable list on its axis within its bounds,
// seen through a window (presses outside it are not the list's), pushed by its two arrow buttons
// (buttUp +push, buttDown -push, on a click), and a tap handed on with the entry number of the
// object under the pointer.
#include <functional>
#include <memory>

#include "game/webgame/common/DragList.h"

namespace game::timeline {

struct DecorListSettings {
    bool vertical = false;
    double lower = 0, upper = 0;  // bounds of the list's position on its axis
    double push = 0;              // the speed an arrow gives
};

class DecorList : public webgame::DragList {
public:
    explicit DecorList(DecorListSettings settings);

    // Wires the list clip, its window and the arrows.
    void wire(const std::shared_ptr<rt::DisplayObjectContainer>& list, const rt::DisplayObjectPtr& window,
              const rt::DisplayObjectPtr& up, const rt::DisplayObjectPtr& down, std::function<void(int)> onTap);

private:
    double push_;
};

}  // namespace game::timeline
