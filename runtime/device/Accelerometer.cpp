#include "runtime/device/Accelerometer.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <vector>

#include "runtime/device/Capabilities.h"

namespace rt::device {
namespace {

struct TiltState {
    double x = 0, y = 0;
    bool left = false, right = false, up = false, down = false;
    // The readings the recent key changes gave, numbered; the newest is the current reading.
    struct Change {
        std::uint64_t number;
        Accelerometer::Reading reading;
    };
    std::deque<Change> changes;
    std::uint64_t lastChange = 0;
};

TiltState& tilt() {
    static TiltState t;
    return t;
}

// Live readers by creation serial, so delivery order is creation order and a reader destroyed by a
// listener during delivery is skipped.
std::map<std::uint64_t, Accelerometer*>& readers() {
    static std::map<std::uint64_t, Accelerometer*> r;
    return r;
}
std::uint64_t g_nextSerial = 1;

double clampUnit(double v) {
    // std::clamp would let NaN through, and it would then spread into z.
    if (std::isnan(v)) return 0;
    return std::clamp(v, -1.0, 1.0);
}

}  // namespace

Accelerometer::Accelerometer() : serial_(g_nextSerial++), changesSeen_(tilt().lastChange) { readers()[serial_] = this; }

Accelerometer::~Accelerometer() { readers().erase(serial_); }

bool Accelerometer::isSupported() { return profile().accelerometer; }

// NaN needs its own test because NaN < 1 is false.
void Accelerometer::setRequestedUpdateInterval(double ms) { interval_ = std::isnan(ms) || ms < 1 ? 1 : ms; }

Accelerometer::Reading Accelerometer::reading() {
    const TiltState& t = tilt();
    Reading r;
    r.x = t.x;
    r.y = t.y;
    // One held key replaces the set tilt on its axis. Two opposite keys cancel out, and the value
    // from setTilt shows again.
    if (t.left != t.right) r.x = t.left ? TILT_STEP : -TILT_STEP;
    if (t.up != t.down) r.y = t.up ? -TILT_STEP : TILT_STEP;
    // Completes a vector of length 1: x = y = 0.5 gives z = sqrt(0.5), about 0.71. The max keeps
    // the root real when both axes are large, as x = y = 1 would give -1.
    r.z = std::sqrt(std::max(0.0, 1 - r.x * r.x - r.y * r.y));
    return r;
}

void Accelerometer::setTilt(double x, double y) {
    tilt().x = clampUnit(x);
    tilt().y = clampUnit(y);
    tilt().changes.clear();
}

void Accelerometer::setLean(Lean lean, bool held) {
    TiltState& t = tilt();
    switch (lean) {
        case Lean::Left:
            t.left = held;
            break;
        case Lean::Right:
            t.right = held;
            break;
        case Lean::Up:
            t.up = held;
            break;
        case Lean::Down:
            t.down = held;
            break;
    }
    // A released key levels its axis, so the device does not stay leaning after the keys go.
    if (!held && (lean == Lean::Left || lean == Lean::Right) && !t.left && !t.right) t.x = 0;
    if (!held && (lean == Lean::Up || lean == Lean::Down) && !t.up && !t.down) t.y = 0;
    // Kept for the readers, so that a press and its release between two readings are both read.
    const Reading now = reading();
    const Reading before = t.changes.empty() ? Reading{} : t.changes.back().reading;
    if (!t.changes.empty() && now.x == before.x && now.y == before.y) return;
    t.changes.push_back({++t.lastChange, now});
    while (t.changes.size() > KEPT_CHANGES) t.changes.pop_front();
}

void Accelerometer::pump(double nowMs) {
    if (!isSupported()) return;
    std::vector<std::uint64_t> order;
    for (auto& [serial, reader] : readers()) order.push_back(serial);
    const Reading current = reading();
    const TiltState& t = tilt();
    for (std::uint64_t serial : order) {
        auto it = readers().find(serial);
        if (it == readers().end()) continue;
        Accelerometer* reader = it->second;
        if (!reader->hasEventListener(AccelerometerEvent::UPDATE)) {
            reader->nextDue_ = -1;
            reader->changesSeen_ = t.lastChange;
            continue;
        }
        if (reader->nextDue_ >= 0 && nowMs < reader->nextDue_) continue;
        // Keep the interval's rhythm across frames, but never catch up after a stall.
        double next = (reader->nextDue_ < 0 ? nowMs : reader->nextDue_) + reader->interval_;
        reader->nextDue_ = next <= nowMs ? nowMs + reader->interval_ : next;
        // The oldest key change this reader has not had yet, else the device as it is now.
        Reading r = current;
        std::uint64_t seen = t.lastChange;
        for (const auto& change : t.changes)
            if (change.number > reader->changesSeen_) {
                r = change.reading;
                seen = change.number;
                break;
            }
        reader->changesSeen_ = seen;
        auto keep = reader->weak_from_this().lock();
        AccelerometerEvent e(AccelerometerEvent::UPDATE, r.x, r.y, r.z, std::floor(nowMs));
        reader->dispatchEvent(e);
    }
}

void Accelerometer::resetForTests() {
    const std::uint64_t last = tilt().lastChange;
    tilt() = TiltState{};
    tilt().lastChange = last;  // readers alive keep their place
}

}  // namespace rt::device
