/*
 * Shows and flips the MusicController's switch without keeping a copy of it. After each write
 * refresh reads the controller back, so the frame stays truthful even when setIsRunning declines
 * the write.
 */
#include "game/webgame/commonLink/MusicButton.h"

#include "game/webgame/common/MusicController.h"
#include "runtime/core/Event.h"
#include "runtime/display/InputEvents.h"

namespace game::webgame {

MusicButton::MusicButton() {
    setButtonMode(true);
    setMouseChildren(false);
    addFrameScript(1, [this] { stop(); });
    addEventListener(rt::Event::ADDED_TO_STAGE, [this](rt::Event& e) {
        // Ignores events whose target is another object, and later returns to the stage.
        if (e.target() != this || started_) return;
        started_ = true;
        auto& music = MusicController::getInstance();
        music.setIsRunning(music.isRunning());
        refresh();
    });
    addEventListener(rt::MouseEvent::CLICK, [this](rt::Event&) {
        auto& music = MusicController::getInstance();
        music.setIsRunning(!music.isRunning());
        refresh();
    });
    refresh();
}

void MusicButton::refresh() { gotoAndStop(MusicController::getInstance().isRunning() ? 1 : 2); }

}  // namespace game::webgame
