/*
 * Turns stage gestures and device tilt into plain values on the current treatment screen,
 * Game::INS, for the tasks to read. Listening begins when the component is added to the stage and
 * ends when it is removed or destroyed. Where there is no accelerometer, a horizontal drag stands
 * in for tilt: a press sets the zero point, moves write a reading and the release returns it to
 * level. Without a Game::INS the readings are dropped.
 */
#include "game/taskgame/Mobile.h"

#include <algorithm>

#include "game/shell/GameMain.h"
#include "game/shell/LeaveUi.h"
#include "game/taskgame/Game.h"
#include "runtime/device/Multitouch.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/Stage.h"

namespace game::taskgame {

Mobile::Mobile() {
    INS = this;
    // The component only listens, so it must not take pointer events from the art around it.
    setMouseEnabled(false);
    setMouseChildren(false);
    addEventListener(rt::Event::ADDED_TO_STAGE, [this](rt::Event& e) {
        if (e.target() == this) start();
    });
    addEventListener(rt::Event::REMOVED_FROM_STAGE, [this](rt::Event& e) {
        if (e.target() == this) stopListening();
    });
}

Mobile::~Mobile() {
    stopListening();
    // A newer component may have put itself in INS by now, and that one must stay.
    if (INS == this) INS = nullptr;
}

// The first write replaces the NaN both readings start with, and from then on the screen's
// hasTilt() is true.
void Mobile::writeTilt(double x, double y) {
    if (!Game::INS) return;
    Game::INS->accelX = x;
    Game::INS->accelY = y;
}

void Mobile::start() {
    stopListening();
    // Gestures arrive as gesture events on the stage; single touches stay pointer events.
    rt::device::Multitouch::setInputMode(rt::device::Multitouch::InputMode::Gesture);
    auto* stage = this->stage();
    if (stage) {
        stage_ = stage->self();
        zoomId_ = stage->addEventListener(rt::TransformGestureEvent::GESTURE_ZOOM, [](rt::Event& e) {
            auto* g = dynamic_cast<rt::TransformGestureEvent*>(&e);
            if (!g || !Game::INS) return;
            // The factors of the latest event overwrite the earlier ones; they are not multiplied
            // up over a gesture.
            Game::INS->zx = g->scaleX;
            Game::INS->zy = g->scaleY;
        });
        panId_ = stage->addEventListener(rt::TransformGestureEvent::GESTURE_PAN, [](rt::Event&) {
            // A pan only raises the flag; the screen's release() lowers it.
            if (Game::INS) Game::INS->twoFinger = true;
        });
        if (!rt::device::Accelerometer::isSupported()) startSwing(*stage);
    }
    accelerometer_ = std::make_shared<rt::device::Accelerometer>();
    accelerometer_->addEventListener(rt::device::AccelerometerEvent::UPDATE, [](rt::Event& e) {
        if (auto* a = dynamic_cast<rt::device::AccelerometerEvent*>(&e)) writeTilt(a->accelerationX, a->accelerationY);
    });
}

void Mobile::startSwing(rt::DisplayObject& stage) {
    auto stageX = [](rt::Event& e) {
        auto* m = dynamic_cast<rt::MouseEvent*>(&e);
        return m ? m->stageX : 0.0;
    };
    // The stage hears every press, move and release, wherever it lands, as they bubble up.
    downId_ = stage.addEventListener(rt::MouseEvent::MOUSE_DOWN, [this, stageX](rt::Event& e) {
        swinging_ = true;
        swingFrom_ = stageX(e);
        writeTilt(0, 0);
        watchLeaveDialog();
    });
    moveId_ = stage.addEventListener(rt::MouseEvent::MOUSE_MOVE, [this, stageX](rt::Event& e) {
        // A drag to the right gives a negative reading: half of SWING_PER_G to the right writes
        // -0.5, and anything beyond a full SWING_PER_G stays at -1 or 1.
        if (swinging_) writeTilt(std::clamp(-(stageX(e) - swingFrom_) / SWING_PER_G, -1.0, 1.0), 0);
    });
    upId_ = stage.addEventListener(rt::MouseEvent::MOUSE_UP, [this](rt::Event&) { endSwing(); });
}

void Mobile::endSwing() {
    // A release with no swing under way writes nothing, so the last reading stands.
    if (!swinging_) return;
    swinging_ = false;
    writeTilt(0, 0);
}

void Mobile::watchLeaveDialog() {
    // The root's dialog is made after the root's own component, so it is looked for at a press.
    GameMain* root = GameMain::instance;
    // A nonzero id means the dialog is being watched already, so later presses add no second
    // listener.
    if (leaveDialogId_ || !root || !root->leaveui) return;
    std::weak_ptr<Mobile> weak = selfAs<Mobile>();
    leaveDialog_ = root->leaveui;
    leaveDialogId_ = root->leaveui->addEventListener(shell::LeaveUi::EVENT_LEAVE_OPEN, [weak](rt::Event&) {
        if (auto m = weak.lock()) m->endSwing();
    });
}

// Safe to repeat, since ids of 0 are skipped and then stay 0; with an accelerometer the three
// swing ids are 0 throughout. The ids belong to the stage held in stage_, so they are removed
// before that pointer is reset.
void Mobile::stopListening() {
    if (auto st = stage_.lock())
        for (rt::ListenerId id : {zoomId_, panId_, downId_, moveId_, upId_})
            if (id) st->removeEventListener(id);
    stage_.reset();
    zoomId_ = panId_ = downId_ = moveId_ = upId_ = 0;
    if (auto dialog = leaveDialog_.lock())
        if (leaveDialogId_) dialog->removeEventListener(leaveDialogId_);
    leaveDialog_.reset();
    leaveDialogId_ = 0;
    swinging_ = false;
    accelerometer_.reset();
}

}  // namespace game::taskgame
