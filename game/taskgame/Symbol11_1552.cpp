#include "game/taskgame/Symbol11_1552.h"

#include "game/shell/GameMain.h"
#include "runtime/display/InputEvents.h"

namespace game::taskgame {

Symbol11_1552::Symbol11_1552() {
    addFrameScript(1, [this] {
        stop();
        armLeaveButton();
        if (onRest) onRest();
    });
    addFrameScript(CLOSED_FRAME, [this] { stop(); });
    // Checked every frame before it is drawn: the screen places its back button on its own
    // start-up, which may come after the rest frame's script.
    addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event&) { coverBackButton(); });
}

void Symbol11_1552::coverBackButton() {
    if (showsPatients()) {
        auto back = parent() ? parent()->getChildByName("btnBack") : nullptr;
        if (back && back->visible()) {
            back->setVisible(false);
            hiddenBack_ = back;
        }
    } else if (auto back = hiddenBack_.lock()) {
        back->setVisible(true);
        hiddenBack_.reset();
    }
}

void Symbol11_1552::armLeaveButton() {
    auto btn = child<rt::Sprite>("btnReplay");
    if (!btn) return;
    // Frame 1 comes round again after a reopening; the same button must not get a second listener.
    if (armed_.lock() == btn && leaveListener_) return;
    btn->setButtonMode(true);
    armed_ = btn;
    leaveListener_ = btn->addEventListener(rt::MouseEvent::MOUSE_DOWN, [this](rt::Event&) { reply_func(); });
}

void Symbol11_1552::reply_func() {
    if (auto btn = std::dynamic_pointer_cast<rt::Sprite>(armed_.lock())) {
        btn->setButtonMode(false);
        btn->removeEventListener(leaveListener_);
    }
    leaveListener_ = 0;
    armed_.reset();
    // Keep the panel alive while it takes itself away.
    auto self = selfAs<Symbol11_1552>();
    if (GameMain::instance) GameMain::instance->nextbaby_func();
    // The parent is looked up only after the root's call, so a panel already detached by then is
    // left alone.
    if (parent()) parent()->removeChild(this);
}

}  // namespace game::taskgame
