#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/tween/Ease.h"

using namespace rt::tween;

namespace {

struct Row {
    const char* name;
    double at25, at50;  // values at t/d = 0.25 and 0.5 for b = 0, c = 1, d = 1
};

// Values worked out by hand from the closed forms (e.g. quadOut(0.25) = 1 - 0.75^2,
// elasticOut(0.25) = 1 + 2^-2.5 * sin(7 pi / 6), bounceOut(0.5) = 7.5625 * (0.5 - 1.5 / 2.75)^2 + 0.75).
const std::vector<Row> kTable = {
    {"linear", 0.25, 0.5},
    {"quadIn", 0.0625, 0.25},
    {"quadOut", 0.4375, 0.75},
    {"quadInOut", 0.125, 0.5},
    {"cubicIn", 0.015625, 0.125},
    {"cubicOut", 0.578125, 0.875},
    {"cubicInOut", 0.0625, 0.5},
    {"quartIn", 0.00390625, 0.0625},
    {"quartOut", 0.68359375, 0.9375},
    {"quartInOut", 0.03125, 0.5},
    {"quintIn", 0.0009765625, 0.03125},
    {"quintOut", 0.7626953125, 0.96875},
    {"quintInOut", 0.015625, 0.5},
    {"sineIn", 0.07612046748871326, 0.2928932188134524},
    {"sineOut", 0.3826834323650898, 0.7071067811865476},
    {"sineInOut", 0.1464466094067262, 0.5},
    {"expoIn", 0.005524271728019903, 0.03125},
    {"expoOut", 0.8232233047033631, 0.96875},
    {"expoInOut", 0.015625, 0.5},
    {"circIn", 0.031754163448145745, 0.1339745962155614},
    {"circOut", 0.6614378277661477, 0.8660254037844386},
    {"circInOut", 0.0669872981077807, 0.5},
    {"backIn", -0.0641365625, -0.0876975},
    {"backOut", 0.8174096875, 1.0876975},
    {"backInOut", -0.09968184375, 0.5},
    {"elasticIn", -0.005524271728019903, -0.015625},
    {"elasticOut", 0.9116116523516816, 1.015625},
    {"elasticInOut", 0.011969444423734, 0.5},
    {"bounceIn", 0.02734375, 0.234375},
    {"bounceOut", 0.47265625, 0.765625},
    {"bounceInOut", 0.1171875, 0.5},
};

}  // namespace

TEST(Ease, TableOfStandardValues) {
    for (const auto& row : kTable) {
        SCOPED_TRACE(row.name);
        Ease e = ease::byName(row.name);
        ASSERT_NE(e, nullptr);
        EXPECT_DOUBLE_EQ(e(0, 0, 1, 1, {}), 0);
        EXPECT_NEAR(e(0.25, 0, 1, 1, {}), row.at25, 1e-12);
        EXPECT_NEAR(e(0.5, 0, 1, 1, {}), row.at50, 1e-12);
        EXPECT_DOUBLE_EQ(e(1, 0, 1, 1, {}), 1);
    }
    EXPECT_EQ(ease::byName("quadSideways"), nullptr);
}

TEST(Ease, StartChangeAndDurationForm) {
    // Half way through a 2 s ease-out from 10 by -20: 10 - 20 * 0.75.
    EXPECT_DOUBLE_EQ(ease::quadOut(1, 10, -20, 2), -5);
    EXPECT_DOUBLE_EQ(ease::linear(0.5, 3, 4, 2), 4);
    EXPECT_DOUBLE_EQ(ease::bounceOut(2, 3, 4, 2), 7);
    // The default elastic period is 0.3 of the duration, so the shape scales with it.
    EXPECT_NEAR(ease::elasticOut(0.5, 0, 1, 2), ease::elasticOut(0.25, 0, 1, 1), 1e-12);
    // A zero duration is already at its end.
    EXPECT_DOUBLE_EQ(ease::elasticOut(0, 1, 2, 0), 3);
}

TEST(Ease, Parameters) {
    // Amplitude 2 (more than the change) with period 0.5: s = 0.5 / (2 pi) * asin(1 / 2) = 1 / 24,
    // so at 0.25 the wave is 2 * 2^-2.5 * sin(150 degrees).
    EaseParams springy{.amplitude = 2, .period = 0.5};
    EXPECT_NEAR(ease::elasticOut(0.25, 0, 1, 1, springy), 1.1767766952966369, 1e-12);
    // An amplitude below the change is the change itself: the default curve.
    EaseParams small{.amplitude = 0.5};
    EXPECT_NEAR(ease::elasticOut(0.25, 0, 1, 1, small), 0.9116116523516816, 1e-12);
    // Back without overshoot is the cubic.
    EaseParams none{.overshoot = 0};
    EXPECT_NEAR(ease::backOut(0.25, 0, 1, 1, none), ease::cubicOut(0.25, 0, 1, 1), 1e-12);
    EaseParams more{.overshoot = 3};
    EXPECT_LT(ease::backOut(0.5, 0, 1, 1, more), 1.0 + 0.5);
    EXPECT_GT(ease::backOut(0.5, 0, 1, 1, more), ease::backOut(0.5, 0, 1, 1));
}
