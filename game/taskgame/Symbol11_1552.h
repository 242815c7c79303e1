#pragma once
// The tooth-task patient panel. Frame 1 is its rest: it stops there, arms the leave button
// btnReplay and tells the treatment screen (onRest), which sets the patient buttons b0 to b3.
// Frames 2 to 31 close it after a choice (it stops at 31); frames 32 to the last open it again
// and it goes on to frame 1. The leave button's press disarms it, leaves the game through the
// root's nextbaby_func and then removes the panel from its parent.
// While the panel shows its patients (at rest, and while it opens again) the treatment screen's
// own back button lies under it with nothing to do: it would only open the panel that is already
// open, and its dimmed arrow would stand beside the leave button's. The panel hides it for that
// time and shows it again as soon as it closes over a choice.
#include <functional>
#include <memory>

#include "runtime/display/MovieClip.h"

namespace game::taskgame {

class Symbol11_1552 : public rt::MovieClip {
public:
    static constexpr int CLOSED_FRAME = 31, OPENING_FRAME = 32;
    Symbol11_1552();
    void reply_func();
    std::function<void()> onRest;

    // The panel covers the screen: at rest or opening.
    bool showsPatients() const { return currentFrame() == 1 || currentFrame() >= OPENING_FRAME; }

private:
    void armLeaveButton();
    void coverBackButton();
    std::weak_ptr<rt::DisplayObject> hiddenBack_;
    std::weak_ptr<rt::DisplayObject> armed_;
    rt::ListenerId leaveListener_ = 0;
};

}  // namespace game::taskgame
