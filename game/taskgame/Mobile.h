#pragma once
// The gesture and tilt component: an empty container that, once on the stage, switches the app's
// multi-touch input to gestures and forwards each zoom gesture (its scale factors), each two-finger
// pan (as a flag) and each accelerometer reading to the tooth-task game's newest treatment screen;
// while no such screen exists they are dropped.
//
// On a device without an accelerometer a held finger's side-to-side swing is taken as the tilt, so
// the extraction (driven by tilt alone) can still be finished: the reading is the finger's distance
// from where it went down, SWING_PER_G stage units a g, lowered right edge negative as the
// accelerometer gives it, within -1 to 1 g. The release levels it, and so does the leave dialog
// opening over the held finger (the dialog takes the pointer; its moves are not a swing).
//
// Its listeners stay while it is on the stage: the root's component lives for the app's run, and
// the one each entry of the tooth-task game adds takes its listeners away when the game is left,
// so entries do not pile up handlers.
#include <memory>

#include "runtime/device/Accelerometer.h"
#include "runtime/display/Sprite.h"

namespace game::taskgame {

class Mobile : public rt::Sprite {
public:
    static constexpr double SWING_PER_G = 200;
    // The newest Mobile made (nothing reads it).
    static inline Mobile* INS = nullptr;

    Mobile();
    ~Mobile() override;

private:
    void start();
    void startSwing(rt::DisplayObject& stage);
    void stopListening();
    void watchLeaveDialog();
    void endSwing();
    static void writeTilt(double x, double y);
    std::weak_ptr<rt::DisplayObject> stage_;
    rt::ListenerId zoomId_ = 0, panId_ = 0, downId_ = 0, moveId_ = 0, upId_ = 0;
    std::shared_ptr<rt::device::Accelerometer> accelerometer_;
    std::weak_ptr<rt::DisplayObject> leaveDialog_;
    rt::ListenerId leaveDialogId_ = 0;
    bool swinging_ = false;
    double swingFrom_ = 0;
};

}  // namespace game::taskgame
