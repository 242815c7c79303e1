#pragma once
// A clip that stays on its frame until played and stops on its last frame: the ticks, the
// completion sparkles, the shake hint and the pliers' pull.
#include "runtime/display/MovieClip.h"

namespace game::steps {

class PlayOnce : public rt::MovieClip {
public:
    PlayOnce() {
        stop();
        if (totalFrames() > 1) addFrameScript(totalFrames(), [this] { stop(); });
    }
};

}  // namespace game::steps
