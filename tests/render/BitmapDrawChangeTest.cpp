// BitmapData::draw marks as changed only the pixels the drawing can have touched, so the renderer
// converts and composites again only those: a shape's box (with its antialiasing), nothing for a
// drawing wholly off the image; and the whole image when a hook marks nothing itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "runtime/display/BitmapData.h"
#include "runtime/display/Shape.h"
#include "runtime/render/Renderer.h"

namespace {

using rt::BitmapData;
using rt::Rect;
using rt::render::Renderer;

std::shared_ptr<rt::Shape> disc(double x, double y, double r) {
    auto s = std::make_shared<rt::Shape>();
    s->graphics().beginFill(0x204080, 0.7);
    s->graphics().drawCircle(x, y, r);
    s->graphics().endFill();
    return s;
}

TEST(BitmapDrawChanges, ADrawMarksOnlyWhatItCanHaveTouched) {
    Renderer::installBitmapDrawHook();
    struct Case {
        const char* name;
        bool transparent;
        double x, y, r, scale;
        Rect shape;  // where the disc lands on the image, before antialiasing; empty: off the image
    };
    const Case cases[] = {
        {"inside, opaque", false, 40, 30, 10, 1, {30, 20, 20, 20}},
        {"inside, scaled, transparent", true, 40, 30, 10, 2.5, {75, 50, 50, 50}},
        {"over the edge", false, 190, 20, 30, 1, {160, 0, 40, 50}},
        {"off the image", true, 400, 30, 10, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BitmapData b(200, 120, c.transparent, 0xFF808080);
        const std::uint64_t v = b.version();
        const rt::Matrix m{c.scale, 0, 0, c.scale, 0, 0};
        b.draw(*disc(c.x, c.y, c.r), &m);
        EXPECT_GT(b.version(), v);
        const Rect changed = b.changedSince(v);
        if (c.shape.width == 0) {
            EXPECT_EQ(changed.width * changed.height, 0);
            continue;
        }
        // The disc's pixels, and a few of antialiasing around them at most.
        EXPECT_LE(changed.x, c.shape.x);
        EXPECT_LE(changed.y, c.shape.y);
        EXPECT_GE(changed.right(), std::min(c.shape.right(), 200.0));
        EXPECT_GE(changed.bottom(), std::min(c.shape.bottom(), 120.0));
        EXPECT_GE(changed.x, c.shape.x - 4);
        EXPECT_GE(changed.y, c.shape.y - 4);
        EXPECT_LE(changed.right(), c.shape.right() + 4);
        EXPECT_LE(changed.bottom(), c.shape.bottom() + 4);
        // What lies outside stays as it was.
        EXPECT_EQ(b.getPixel32(0, 119), 0xFF808080u);
    }
}

TEST(BitmapDrawChanges, AHookThatMarksNothingChangesTheWholeImage) {
    const auto installed = BitmapData::drawHook();
    BitmapData::setDrawHook([](BitmapData& b, const rt::DisplayObject&, const rt::Matrix&) { b.pixels()[0] = 0; });
    BitmapData b(50, 40, true, 0);
    const std::uint64_t v = b.version();
    b.draw(*disc(5, 5, 2));
    const Rect changed = b.changedSince(v);
    EXPECT_EQ(changed.width, 50);
    EXPECT_EQ(changed.height, 40);
    BitmapData::setDrawHook(installed);
}

}  // namespace
