// An image shown by a Bitmap that changes in part (a brush stroke into the brushed-area image) is
// converted and composited again only where it changed: the renderer's dirty rectangles are the
// stroke's rectangle on the target, and the frame still equals one drawn from scratch.
#include <gtest/gtest.h>

#include <cairo.h>

#include <functional>
#include <memory>
#include <vector>

#include "runtime/display/Bitmap.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/Filters.h"
#include "render/RenderTestKit.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/render/Renderer.h"

namespace {

using namespace rt;
using render::Renderer;

using rendertest::bytesOf;

// The bounding box of the last frame's dirty rectangles.
Rect dirtyBox(const Renderer& r) {
    Rect box;
    bool any = false;
    for (const Rect& d : r.dirtyRects()) {
        if (!any) box = d;
        else box = box.united(d);
        any = true;
    }
    return box;
}

TEST(BitmapDamage, AStrokeDirtiesOnlyItsRectangle) {
    struct Case {
        const char* name;
        double scale;          // of the bitmap on the stage
        bool second;           // a second Bitmap shows the same image
        bool filtered;         // the bitmap sits in a filtered sprite (drawn as a group)
        Rect expected;         // stage pixels that must be dirty (within one pixel)
    };
    const Case cases[] = {
        {"one bitmap", 1, false, false, {60 + 100, 40 + 200, 40, 30}},
        {"scaled twice", 2, false, false, {60 + 200, 40 + 400, 80, 60}},
        {"shown twice", 1, true, false, {60 + 100, 40 + 200, 40, 30}},
        {"in a filtered group", 1, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto stage = std::make_shared<Stage>(1000, 800);
        auto back = std::make_shared<Shape>();
        back->graphics().beginFill(0x3080C0);
        back->graphics().drawRoundRect(10, 10, 980, 780, 40);
        stage->addChild(back);
        auto image = std::make_shared<BitmapData>(460, 600, true, 0);
        auto holder = std::make_shared<Sprite>();
        if (c.filtered) holder->setFilters({std::make_shared<GlowFilter>()});
        stage->addChild(holder);
        auto bm = std::make_shared<Bitmap>(image);
        bm->setX(60);
        bm->setY(40);
        bm->setScaleX(c.scale);
        bm->setScaleY(c.scale);
        holder->addChild(bm);
        std::shared_ptr<Bitmap> twin;
        if (c.second) {
            twin = std::make_shared<Bitmap>(image);
            twin->setX(560);
            twin->setY(100);
            stage->addChild(twin);
        }
        Renderer r(1000, 800);
        r.render(*stage);
        // Strokes: a 40 x 30 brush stamp merged into the image, twice at the same place.
        BitmapData brush(40, 30, true, 0xC0FFFFFF);
        for (int stroke = 0; stroke < 2; ++stroke) {
            image->copyPixels(brush, brush.rect(), {100, 200}, true);
            r.resetStats();
            r.render(*stage);
            const render::Stats st = r.stats();
            ASSERT_FALSE(r.dirtyRects().empty());
            if (!c.filtered) {
                const Rect d = dirtyBox(r);
                Rect want = c.expected;
                if (c.second) want = want.united({560 + 100, 100 + 200, 40, 30});
                EXPECT_LE(d.x, want.x);
                EXPECT_LE(d.y, want.y);
                EXPECT_GE(d.right(), want.right());
                EXPECT_GE(d.bottom(), want.bottom());
                // Only the stroke, with a pixel of room around it for the smoothing.
                double area = 0;
                for (const Rect& x : r.dirtyRects()) area += x.width * x.height;
                const double wantArea = (c.expected.width + 2) * (c.expected.height + 2) * (c.second ? 2 : 1);
                EXPECT_LE(area, wantArea) << "more than the stroke was redrawn";
                EXPECT_LE(st.pixelsComposited, std::uint64_t(3 * wantArea)) << "the background and the stroke";
            }
            Renderer fresh(1000, 800);
            fresh.render(*stage);
            EXPECT_TRUE(bytesOf(fresh) == bytesOf(r)) << "a partial redraw shows what a full one does";
        }
    }
}

}  // namespace
