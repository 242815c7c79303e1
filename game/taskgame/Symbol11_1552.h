#pragma once
// The tooth-task patient panel. Frame 1 is its rest: it stops there and arms the leave button
// btnReplay, whose press disables the button, leaves the game through the root's nextbaby_func and
// then removes the panel from its parent. It also stops on frame 31, the end of its closing run.
#include "runtime/display/MovieClip.h"

namespace game::taskgame {

class Symbol11_1552 : public rt::MovieClip {
public:
    Symbol11_1552();
    void reply_func();

private:
    void armLeaveButton();
    rt::ListenerId leaveListener_ = 0;
};

}  // namespace game::taskgame
