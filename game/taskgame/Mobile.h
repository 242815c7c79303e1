#pragma once
// The gesture and tilt component: an empty container that, once on the stage, forwards each zoom
// gesture (its scale factors), each two-finger pan (as a flag) and each accelerometer reading to the
// tooth-task game's newest treatment screen; while no such screen exists they are dropped. Its
// listeners stay for the app's life.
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
    bool started_ = false;
    std::shared_ptr<rt::device::Accelerometer> accelerometer_;
};

}  // namespace game::taskgame
