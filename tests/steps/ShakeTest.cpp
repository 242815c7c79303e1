// The shake detector: which readings raise events (a table of x series), the same millisecond,
// devices without an accelerometer, and the desktop's arrow keys and the headless tilt step.
#include <gtest/gtest.h>

#include <vector>

#include "game/mobile/Shake.h"
#include "game/mobile/ShakeEvent.h"
#include "runtime/device/Accelerometer.h"
#include "runtime/device/Capabilities.h"
#include "runtime/host/HeadlessHost.h"

namespace {

using game::mobile::Shake;
using game::mobile::ShakeEvent;
using rt::device::Accelerometer;
using rt::device::AccelerometerEvent;

class ShakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Accelerometer::resetForTests();
        // Readings go out in the input phase, as the hosts deliver them.
        host_.player().addInputPump([this] { Accelerometer::pump(host_.clock().nowMs()); });
        host_.runFrame();  // the clock is past 0
    }
    void TearDown() override {
        Accelerometer::resetForTests();
        rt::device::setProfile(saved_);
    }
    // Records the rad of every event of a detector.
    void record(Shake& s) {
        s.addEventListener(Shake::EVENT, [this](rt::Event& e) {
            auto* se = dynamic_cast<ShakeEvent*>(&e);
            ASSERT_TRUE(se);
            rads_.push_back(se->item()["rad"].get<double>());
        });
    }
    // A reading as the accelerometer delivers it, one frame later than the last.
    void read(Shake& s, double x, bool nextFrame = true) {
        if (nextFrame) host_.clock().advance(1000.0 / 30);
        AccelerometerEvent e(AccelerometerEvent::UPDATE, x, 0, 1, host_.clock().nowMs());
        s.accelerometer()->dispatchEvent(e);
    }
    rt::host::HeadlessHost host_;
    rt::device::DeviceProfile saved_ = rt::device::profile();
    std::vector<double> rads_;
};

TEST_F(ShakeTest, EventsComeWhenXMovedAtLeastFiveHundredthsFromTheLastAcceptedReading) {
    struct Case {
        const char* what;
        std::vector<double> xs;
        std::vector<double> rads;
    } cases[] = {
        {"a slow tilt", {0.00, 0.03, 0.06, 0.08, 0.11}, {0.3, 0.55}},
        {"exactly 0.05", {0.05}, {0.25}},
        {"0.10 to 0.15 counts despite decimals", {0.10, 0.15}, {0.5, 0.75}},
        {"back and forth", {0.5, 0, -0.5, 0}, {2.5, 0, -2.5, 0}},
        {"small jitter", {0.02, -0.02, 0.04, 0.01}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Shake s;
        ASSERT_TRUE(s.isSupported());
        record(s);
        s.startShake();
        rads_.clear();
        for (double x : c.xs) read(s, x);
        ASSERT_EQ(rads_.size(), c.rads.size());
        for (size_t i = 0; i < c.rads.size(); ++i) EXPECT_NEAR(rads_[i], c.rads[i], 1e-12);
    }
}

TEST_F(ShakeTest, SameMillisecondStopAndRestartAndNoAccelerometer) {
    Shake s;
    record(s);
    read(s, 0.5);
    EXPECT_TRUE(rads_.empty()) << "not started: not subscribed";
    s.startShake();
    s.startShake();  // a second start adds no second subscription
    read(s, 0.5);
    read(s, 0.0, false);
    EXPECT_EQ(rads_.size(), 1u) << "two readings in one millisecond raise at most one event";
    read(s, 0.0);
    EXPECT_EQ(rads_.size(), 2u);

    // After a stop and a new start the comparison goes on from the last accepted x.
    s.stopShake();
    EXPECT_FALSE(s.isActive());
    read(s, 0.3);
    s.startShake();
    read(s, 0.03);
    EXPECT_EQ(rads_.size(), 2u);
    EXPECT_EQ(s.lastAcceptedX(), 0.0);

    auto noAccel = rt::device::profile();
    noAccel.accelerometer = false;
    rt::device::setProfile(noAccel);
    Shake none;
    EXPECT_FALSE(none.isSupported());
    none.startShake();
    EXPECT_TRUE(none.isActive());
    none.stopShake();
    EXPECT_FALSE(none.isActive());
}

// Through the real reader: each press and each release of a left or right arrow key is one event,
// and so is each headless tilt step two frames apart.
TEST_F(ShakeTest, ArrowKeysAndTiltStepsShakeTheSimulatedDevice) {
    Shake s;
    record(s);
    s.startShake();
    using Lean = Accelerometer::Lean;
    for (Lean lean : {Lean::Left, Lean::Right, Lean::Left}) {
        Accelerometer::setLean(lean, true);
        host_.runFrame();
        host_.runFrame();
        Accelerometer::setLean(lean, false);
        host_.runFrame();
        host_.runFrame();
    }
    EXPECT_EQ(rads_, (std::vector<double>{2.5, 0, -2.5, 0, 2.5, 0}));
    rads_.clear();
    for (double x : {0.2, -0.2, 0.2}) {
        Accelerometer::setTilt(x, 0);
        host_.runFrame();
        host_.runFrame();
    }
    EXPECT_EQ(rads_.size(), 3u);
    // Stopped, the detector has no subscription left.
    s.stopShake();
    Accelerometer::setTilt(-0.9, 0);
    host_.runFrame();
    host_.runFrame();
    EXPECT_EQ(rads_.size(), 3u);
}

}  // namespace
