/*
 * Makes more_btn1 pressable when the clip reaches frame 1 and hands the press on to the root,
 * which owns the action.
 */
#include "game/shell/MoreGamesClip.h"

#include "game/shell/GameMain.h"
#include "runtime/display/InputEvents.h"

namespace game::shell {

MoreGamesClip::MoreGamesClip() {
    addFrameScript(1, [this] { arm(); });
}

void MoreGamesClip::arm() {
    auto btn = child<rt::Sprite>("more_btn1");
    if (!btn) return;
    btn->setButtonMode(true);
    btn->setMouseChildren(false);
    btn->addEventListener(rt::MouseEvent::MOUSE_DOWN, rt::ListenerKey{this, "btnLinkHandler"}, [this](rt::Event& e) {
        // Looked up at the press; under another root nothing happens.
        if (auto* root = dynamic_cast<GameMain*>(this->root())) root->btnLinkHandler(&e);
    });
}

}  // namespace game::shell
