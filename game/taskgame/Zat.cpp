/*
 * Runs itself by frame scripts: show() only starts playback, and the scripts set in the
 * constructor switch the screen and then call hide().
 */
#include "game/taskgame/Zat.h"

#include "game/taskgame/Main.h"

namespace game::taskgame {

Zat::Zat() {
    setName("curtain");
    setMouseEnabled(true);
    gotoAndStop(totalFrames());
    addFrameScript(SWITCH_FRAME, [this] {
        auto m = Main::INS.lock();
        if (!m) return;
        // Read when the frame is reached, so toGame may still change after show().
        if (toGame) m->toGame();
        else m->toMainMenu();
    });
    addFrameScript(totalFrames(), [this] { hide(); });
}

void Zat::show() {
    if (auto m = Main::INS.lock()) m->addChild(self());
    gotoAndPlay(1);
}

void Zat::hide() {
    stop();
    if (parent()) parent()->removeChild(this);
}

}  // namespace game::taskgame
