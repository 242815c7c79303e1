#pragma once
// The gesture and tilt component: an empty container that, once on the stage, forwards each zoom
// gesture (its scale factors), each two-finger pan (as a flag) and each accelerometer reading to the
// tooth-task game's newest treatment screen; while no such screen exists they are dropped.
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
    // The newest Mobile made (nothing reads it).
    static inline Mobile* INS = nullptr;

    Mobile();
    ~Mobile() override;

private:
    void start();
    void stopListening();
    std::weak_ptr<rt::DisplayObject> stage_;
    rt::ListenerId zoomId_ = 0, panId_ = 0;
    std::shared_ptr<rt::device::Accelerometer> accelerometer_;
};

}  // namespace game::taskgame
