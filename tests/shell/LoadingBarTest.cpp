// The loading bar's fill is drawn inside the track's rounded ends at every fill level: no green in
// the corners of the fill's box outside the round ends, and green inside them as far as the fill goes.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "ShellFixture.h"

namespace shelltest {
namespace {

constexpr double kW = 500, kH = 44, kR = kH / 2;  // the fill's box in the bar's coordinates

// A pixel that is clearly the fill's green (the track and the caps are white).
bool green(std::uint32_t argb) {
    const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return g - r > 30 && g - b > 30;
}

// Whether a point of the fill's box lies inside the pill with round ends of radius kR, with a
// margin for antialiased edges (positive: that far inside, negative: that far outside).
double insidePill(double x, double y) {
    const double cx = std::clamp(x, kR, kW - kR);
    return kR - std::hypot(x - cx, y - kR);
}

TEST(LoadingBar, TheFillStaysInsideTheRoundEndsAtEveryLevel) {
    loadArtOnce();
    auto bar = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(rt::art::Library::instance().create("McLoadBar"));
    ASSERT_TRUE(bar);
    auto fill = bar->getChildByName("bar");
    ASSERT_TRUE(fill);
    constexpr int kPad = 12;  // the track's outline lies around the fill's box
    for (double level : {0.01, 0.03, 0.08, 0.3, 0.6, 0.97, 1.0}) {
        SCOPED_TRACE("fill " + std::to_string(level));
        fill->setScaleX(level);
        rt::render::Renderer r(int(kW) + 2 * kPad, int(kH) + 2 * kPad);
        r.setBackground(0xFFFFFFFF);
        r.setRasterCacheEnabled(false);
        rt::Matrix m;
        m.tx = kPad;
        m.ty = kPad;
        r.render(*bar, m);
        cairo_surface_t* s = r.surface();
        cairo_surface_flush(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        int outside = 0, missing = 0;
        for (int py = 0; py < int(kH); ++py)
            for (int px = 0; px < int(kW); ++px) {
                const double x = px + 0.5, y = py + 0.5;
                const auto argb = *reinterpret_cast<const std::uint32_t*>(data + (py + kPad) * stride + 4 * (px + kPad));
                const double in = insidePill(x, y);
                if (in < -1.5 && green(argb)) ++outside;
                if (in > 1.5 && x < kW * level - 1.5 && !green(argb)) ++missing;
            }
        EXPECT_EQ(outside, 0) << "green pixels outside the round ends";
        EXPECT_EQ(missing, 0) << "pixels of the fill's extent inside the track not green";
    }
}

}  // namespace
}  // namespace shelltest
