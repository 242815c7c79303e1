/*
 * Filters accelerometer readings into events: starting subscribes onReading(), which compares each
 * x with the last accepted one, and stopping or destruction unsubscribes.
 */
#include "game/mobile/Shake.h"

#include <cmath>

#include "game/mobile/ShakeEvent.h"
#include "runtime/core/Clock.h"

namespace game::mobile {

Shake::Shake() {
    if (rt::device::Accelerometer::isSupported()) accl_ = std::make_shared<rt::device::Accelerometer>();
}

Shake::~Shake() {
    if (accl_ && readingId_) accl_->removeEventListener(readingId_);
}

void Shake::startShake() {
    // A repeated start keeps the one listener and only resets the wait.
    if (accl_ && !readingId_) {
        readingId_ = accl_->addEventListener(rt::device::AccelerometerEvent::UPDATE, [this](rt::Event& e) {
            if (auto* r = dynamic_cast<rt::device::AccelerometerEvent*>(&e)) onReading(r->accelerationX);
        });
    }
    lastShake_ = 0;
    isActive_ = true;
}

void Shake::stopShake() {
    if (accl_ && readingId_) accl_->removeEventListener(readingId_);
    readingId_ = 0;
    lastShake_ = 0;
    isActive_ = false;
}

void Shake::onReading(double x) {
    const double now = rt::clock().nowMs();
    if (!(now - lastShake_ > SHAKE_WAIT)) return;
    // accX_ outlives a stop: once 0.5 is accepted, a restart still reading 0.5 raises nothing,
    // while 0 passes and sends rad 0.
    if (!(std::fabs(accX_ - x) >= MIN_MOVE - TOLERANCE)) return;
    accX_ = x;
    rt::Value payload = rt::Value::object();
    payload["rad"] = x * 5;
    ShakeEvent ev(EVENT, payload);
    dispatchEvent(ev);
    lastShake_ = rt::clock().nowMs();
}

}  // namespace game::mobile
