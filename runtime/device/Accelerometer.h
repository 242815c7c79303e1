#pragma once
// The accelerometer, as the original runtime offers it: any number of readers, each delivering
// AccelerometerEvent "update" readings (in multiples of g) at its requested interval while it has a
// listener. On the desktop the readings come from a simulated tilt: the arrow keys of the window
// (held: the device leans that way by TILT_STEP g) and the Driver step {"tilt": [x, y]} in tests.
// Readings are delivered in the input phase of a frame, at most one per reader per frame. A key
// pressed and released between two readings is not lost: each change the keys make is kept until
// every reader has had a reading of it (the newest few), so each press and each release is a change.
//
// Axes as a phone held in landscape reports them: lowering the right edge gives a negative x,
// lowering the top edge a negative y; z is what gravity leaves for the third axis (1 when flat).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "runtime/core/EventDispatcher.h"

namespace rt::device {

class AccelerometerEvent : public Event {
public:
    static constexpr const char* UPDATE = "update";
    AccelerometerEvent(std::string type, double x, double y, double z, double timestamp)
        : Event(std::move(type)), accelerationX(x), accelerationY(y), accelerationZ(z), timestamp(timestamp) {}
    double accelerationX, accelerationY, accelerationZ;
    // Milliseconds since the app started.
    double timestamp;
    std::unique_ptr<Event> clone() const override { return std::make_unique<AccelerometerEvent>(*this); }
};

class Accelerometer : public EventDispatcher {
public:
    static constexpr double DEFAULT_INTERVAL_MS = 50;
    static constexpr double TILT_STEP = 0.5;

    Accelerometer();
    ~Accelerometer() override;

    // The device has an accelerometer (from the device profile).
    static bool isSupported();
    // The user has not denied access; never muted on the simulated device.
    bool muted() const { return false; }
    // Milliseconds between readings; values below 1 are taken as 1.
    void setRequestedUpdateInterval(double ms);
    double requestedUpdateInterval() const { return interval_; }

    // --- Platform side ---
    struct Reading {
        double x = 0, y = 0, z = 1;
    };
    static Reading reading();
    // Changes of the keys kept for readers that have not had a reading of them yet.
    static constexpr std::size_t KEPT_CHANGES = 8;
    // Sets the tilt in g, each axis clamped to [-1, 1]; keys held afterwards override their axis.
    // It takes effect at once: changes of the keys not read yet are dropped.
    static void setTilt(double x, double y);
    // Arrow keys of the window: a held key leans the device; releasing it levels that axis.
    enum class Lean { Left, Right, Up, Down };
    static void setLean(Lean lean, bool held);
    // Delivers due readings to every reader with a listener (called once per frame, input phase).
    static void pump(double nowMs);
    // Levels the device and forgets held keys.
    static void resetForTests();

private:
    double interval_ = DEFAULT_INTERVAL_MS;
    double nextDue_ = -1;  // < 0: the first reading goes out at the next pump
    std::uint64_t serial_;
    std::uint64_t changesSeen_;  // the number of the last key change this reader has had
};

}  // namespace rt::device
