/*
 * Finds a frame by its label and either hangs a one-time action on it or returns its index.
 */
#include "game/webgame/utils/FrameUtils.h"

#include "runtime/core/Log.h"

namespace game::webgame {

namespace {
constexpr const char* kLog = "[FrameUtils] ";
}

void FrameUtils::frameHandler(rt::MovieClip& clip, const std::string& label, std::shared_ptr<IHandlerAction> action) {
    if (!action) return;
    int frame = clip.timeline()->frameOfLabel(label);
    if (frame <= 0) {
        rt::log(kLog, "no frame labelled '" + label + "' in '" + clip.className() + "'");
        return;
    }
    // Shared by copies of the script, and set before the action runs, so an action that shows the
    // frame again cannot start itself twice.
    auto spent = std::make_shared<bool>(false);
    clip.addFrameScript(frame, [action, spent] {
        if (*spent) return;
        *spent = true;
        action->excute();
    });
}

int FrameUtils::getFrameIndexByLabel(const rt::MovieClip& clip, const std::string& label) {
    return clip.timeline()->frameOfLabel(label) - 1;
}

}  // namespace game::webgame
