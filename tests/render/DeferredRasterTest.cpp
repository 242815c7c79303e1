// Content whose raster would be large and mostly off the target (the whole mouth at full scale,
// of which the window shows a tooth) is drawn as paths in the frame that first shows it; the
// raster is made between frames (prepare), or else a few frames later, and taking it into use
// redraws nothing.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <memory>
#include <vector>

#include "render/RenderTestKit.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/render/Renderer.h"

namespace {

using namespace rt;
using render::Renderer;

std::shared_ptr<Shape> roundRect(double x, double y, double w, double h, std::uint32_t color) {
    auto s = std::make_shared<Shape>();
    s->graphics().lineStyle(6, 0x2B2B3A);
    s->graphics().beginFill(color, 0.9);
    s->graphics().drawRoundRect(0, 0, w, h, 80);
    s->setX(x);
    s->setY(y);
    return s;
}

using rendertest::worstChannel;

TEST(DeferredRaster, ALargeMostlyHiddenRasterIsMadeBetweenFrames) {
    for (bool idleTime : {true, false}) {
        SCOPED_TRACE(idleTime ? "with idle time between frames" : "without");
        auto stage = std::make_shared<Stage>(400, 300);
        // 1500 x 1000, 400 x 300 of it shown (within the largest raster the shared budget allows).
        auto big = roundRect(-700, -500, 1500, 1000, 0xF7A1B5);
        stage->addChild(big);
        auto small = roundRect(20, 20, 40, 30, 0x3C8CE7);
        stage->addChild(small);
        Renderer r(400, 300);
        r.resetStats();
        r.render(*stage);
        EXPECT_EQ(r.stats().rasterisations, 1u) << "only the small shape's raster";
        Renderer reference(400, 300);  // drawn again from its rasters
        reference.render(*stage);
        reference.prepare(1000);
        reference.invalidate();
        reference.resetStats();
        reference.render(*stage);
        EXPECT_EQ(reference.stats().rasterisations, 0u);
        EXPECT_LE(worstChannel(r, reference), 40) << "paths look as the raster does, edges aside";
        if (idleTime) {
            EXPECT_FALSE(r.prepare(1000)) << "everything left was made";
        }
        // Later frames that change something elsewhere blit the big one once it is made: at once
        // with idle time, else after a few more frames of paths. Neither redraws it.
        int madeAt = -1;
        for (int f = 1; f <= 12 && madeAt < 0; ++f) {
            small->setX(20 + f);
            r.resetStats();
            r.render(*stage);
            if (r.stats().rasterisations > 0 || r.stats().cacheHits >= 2) madeAt = f;
            double area = 0;
            for (const Rect& d : r.dirtyRects()) area += d.width * d.height;
            EXPECT_LT(area, 100 * 60) << "frame " << f << ": only around the small shape";
        }
        if (idleTime) EXPECT_EQ(madeAt, 1);
        else EXPECT_TRUE(madeAt > 1 && madeAt <= 10) << madeAt;
        small->setX(60);
        r.resetStats();
        r.render(*stage);
        EXPECT_EQ(r.stats().rasterisations, 0u);
        EXPECT_GE(r.stats().cacheHits + r.stats().entriesKept, 2u) << "both blitted, from the cache or kept";
    }
}

// A colour transform that cannot be carried by the blit's alpha is applied to the colours of content
// drawn as paths: a large raster left for later (drawn through its own content -> target matrix),
// and content drawn into an image (never rasterised).
TEST(DeferredRaster, ColourTransformsReachContentDrawnAsPaths) {
    ColorTransform toGreen;
    toGreen.redMultiplier = toGreen.greenMultiplier = toGreen.blueMultiplier = 0;
    toGreen.greenOffset = 255;
    struct Case {
        const char* name;
        bool onShape;  // the transform on the shape itself, else on its parent
        bool intoImage;
    };
    const Case cases[] = {
        {"large raster left for later, its own transform", true, false},
        {"large raster left for later, its parent's transform", false, false},
        {"drawn into an image, its own transform", true, true},
        {"drawn into an image, its parent's transform", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto stage = std::make_shared<Stage>(400, 300);
        auto outer = std::make_shared<Sprite>(), holder = std::make_shared<Sprite>();
        stage->addChild(outer);
        outer->addChild(holder);
        auto big = roundRect(-700, -500, 1500, 1000, 0xF7A1B5);
        holder->addChild(big);
        (c.onShape ? static_cast<DisplayObject&>(*big) : *holder).setColorTransform(toGreen);
        std::uint32_t centre = 0;
        if (c.intoImage) {
            Renderer::installBitmapDrawHook();
            BitmapData image(400, 300, false, 0xFFFFFFFF);
            image.draw(*outer);
            centre = image.getPixel32(200, 150);
        } else {
            Renderer r(400, 300);
            r.resetStats();
            r.render(*stage);
            ASSERT_EQ(r.stats().rasterisations, 0u) << "drawn as paths, its raster left for later";
            cairo_surface_flush(r.surface());
            const unsigned char* d = cairo_image_surface_get_data(r.surface());
            const int stride = cairo_image_surface_get_stride(r.surface());
            std::uint32_t px;
            std::memcpy(&px, d + 150 * stride + 200 * 4, 4);
            centre = px;
            Renderer reference(400, 300);  // drawn from its raster
            reference.render(*stage);
            reference.prepare(1000);
            reference.invalidate();
            reference.render(*stage);
            EXPECT_LE(worstChannel(r, reference), 40) << "paths look as the raster does, edges aside";
        }
        // 90 % green over white.
        EXPECT_LE(int((centre >> 16) & 0xFF), 40) << std::hex << centre;
        EXPECT_GE(int((centre >> 8) & 0xFF), 240) << std::hex << centre;
        EXPECT_LE(int(centre & 0xFF), 40) << std::hex << centre;
    }
}

}  // namespace
