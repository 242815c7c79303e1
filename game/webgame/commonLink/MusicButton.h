#pragma once
// The player's switch for the step game's music and sounds. Frame 1 shows "on", frame 2 "off".
// When it first reaches the stage it writes the switch once (as it stands), which starts the
// background loop; each press writes the opposite.
#include "runtime/display/MovieClip.h"

namespace game::webgame {

class MusicButton : public rt::MovieClip {
public:
    MusicButton();
    // Shows the controller's state.
    void refresh();

private:
    bool started_ = false;
};

}  // namespace game::webgame
