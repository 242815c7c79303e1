#pragma once
// Turns the device's sideways acceleration into "shakeTriggered" events while started. An event is
// raised for a reading whose x acceleration lies at least 0.05 g from the x of the last reading
// that raised one (so a quick back-and-forth and a slow tilt both count), carrying {"rad": x * 5}.
// Readings that raise nothing are not remembered.
//
// On the desktop the arrow keys tilt the simulated device by half a g while held and level it on
// release, so each press and each release of a left or right arrow key is one event.
//
// Without an accelerometer, start and stop only switch the active flag; no event ever comes.
// A detector ends its subscription when it is stopped or destroyed.
#include <memory>

#include "runtime/core/EventDispatcher.h"
#include "runtime/device/Accelerometer.h"

namespace game::mobile {

class Shake : public rt::EventDispatcher {
public:
    static constexpr double SHAKE_WAIT = 0;          // ms that must have passed since the last event
    static constexpr double MIN_MOVE = 0.05;         // g of sideways change that makes an event
    static constexpr double TOLERANCE = 1e-9;        // readings are decimals; 0.10 to 0.15 counts
    static constexpr const char* EVENT = "shakeTriggered";

    Shake();
    ~Shake() override;

    bool isSupported() const { return accl_ != nullptr; }
    bool isActive() const { return isActive_; }
    void startShake();
    void stopShake();

    // The x of the last reading that raised an event (kept across start and stop).
    double lastAcceptedX() const { return accX_; }
    // The reader the detector listens to (none without an accelerometer), for tests that feed it.
    const std::shared_ptr<rt::device::Accelerometer>& accelerometer() const { return accl_; }

private:
    void onReading(double x);

    std::shared_ptr<rt::device::Accelerometer> accl_;
    rt::ListenerId readingId_ = 0;
    double lastShake_ = 0;
    bool isActive_ = false;
    double accX_ = 0;
};

}  // namespace game::mobile
