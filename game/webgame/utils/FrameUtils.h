#pragma once
// Frame-label hooks on clips.
#include <memory>
#include <string>

#include "game/webgame/handler/IHandlerAction.h"
#include "runtime/display/MovieClip.h"

namespace game::webgame {

class FrameUtils {
public:
    // Runs action->excute() when the clip first shows the frame that carries the label (once: the
    // hook is spent after its first run). A label the clip lacks is logged and nothing is hooked.
    static void frameHandler(rt::MovieClip& clip, const std::string& label, std::shared_ptr<IHandlerAction> action);
    static void frameHandler(const std::shared_ptr<rt::MovieClip>& clip, const std::string& label,
                             std::shared_ptr<IHandlerAction> action) {
        if (clip) frameHandler(*clip, label, std::move(action));
    }
    // Zero-based index of the labelled frame (its frame number minus one); -1 when there is none.
    static int getFrameIndexByLabel(const rt::MovieClip& clip, const std::string& label);
};

}  // namespace game::webgame
