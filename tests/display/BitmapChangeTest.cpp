// BitmapData remembers which pixels each change touched, so the renderer converts and composites
// again only those: each operation's rectangle, clipped to the image; several changes since a
// version as their bounding box; a version too old to be remembered as the whole image.
#include <gtest/gtest.h>

#include <functional>

#include "runtime/display/BitmapData.h"
#include "runtime/display/Filters.h"

namespace {

using rt::BitmapData;
using rt::Rect;

void expectRect(const Rect& r, double x, double y, double w, double h) {
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.y, y);
    EXPECT_EQ(r.width, w);
    EXPECT_EQ(r.height, h);
}

TEST(BitmapChanges, EachOperationMarksOnlyItsPixels) {
    struct Case {
        const char* name;
        std::function<void(BitmapData&)> change;
        Rect expected;
    };
    BitmapData stamp(30, 20, true, 0x80FF0000);
    const Case cases[] = {
        {"setPixel", [](BitmapData& b) { b.setPixel(7, 9, 0x123456); }, {7, 9, 1, 1}},
        {"setPixel32", [](BitmapData& b) { b.setPixel32(99, 59, 0x80123456); }, {99, 59, 1, 1}},
        {"fillRect clipped", [](BitmapData& b) { b.fillRect({90, -5, 20, 15}, 0xFF00FF00); }, {90, 0, 10, 10}},
        {"copyPixels merged", [&](BitmapData& b) { b.copyPixels(stamp, stamp.rect(), {40, 25}, true); }, {40, 25, 30, 20}},
        {"copyPixels off the edge", [&](BitmapData& b) { b.copyPixels(stamp, stamp.rect(), {-10, 50}); }, {0, 50, 20, 10}},
        {"colorTransform", [](BitmapData& b) { b.colorTransform({5, 5, 10, 10}, rt::ColorTransform{}); }, {5, 5, 10, 10}},
        {"touch", [](BitmapData& b) { b.touch(); }, {0, 0, 100, 60}},
        {"noise", [](BitmapData& b) { b.noise(3); }, {0, 0, 100, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BitmapData b(100, 60, true, 0);
        const auto v = b.version();
        expectRect(b.changedSince(v), 0, 0, 0, 0);
        c.change(b);
        EXPECT_GT(b.version(), v);
        expectRect(b.changedSince(v), c.expected.x, c.expected.y, c.expected.width, c.expected.height);
        expectRect(b.changedSince(b.version()), 0, 0, 0, 0);
    }
}

TEST(BitmapChanges, SeveralChangesAndOldVersions) {
    BitmapData b(100, 60, true, 0);
    const auto start = b.version();
    b.setPixel32(10, 10, 0xFFFFFFFF);
    const auto afterFirst = b.version();
    b.fillRect({50, 40, 5, 5}, 0xFFFFFFFF);
    expectRect(b.changedSince(start), 10, 10, 45, 35);  // the box of both
    expectRect(b.changedSince(afterFirst), 50, 40, 5, 5);
    // A change that touches nothing (all outside) still bumps the version, with no pixels.
    const auto beforeNothing = b.version();
    b.fillRect({200, 200, 5, 5}, 0xFFFFFFFF);
    expectRect(b.changedSince(beforeNothing), 0, 0, 0, 0);
    // Many small changes later, a version from before them is no longer remembered: all of it.
    const auto old = b.version();
    for (int i = 0; i < 40; ++i) b.setPixel32(i, 0, 0xFF000000);
    expectRect(b.changedSince(old), 0, 0, 100, 60);
    const auto recent = b.version();
    b.setPixel32(3, 4, 0xFF000000);
    expectRect(b.changedSince(recent), 3, 4, 1, 1);
    b.dispose();
    expectRect(b.changedSince(recent), 0, 0, 0, 0);  // nothing is left to show
}

}  // namespace
