// An opaque image is shown from its own pixels, not from a copy: each frame shows what the image
// holds, after changes in place, after its pixels were replaced (a copy assigned, a dispose) and
// after it was drawn into itself, and what a renderer holds of it stays readable until let go.
#include <gtest/gtest.h>

#include <cairo.h>

#include <functional>
#include <memory>
#include <vector>

#include "render/RenderTestKit.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/render/Renderer.h"

namespace {

using namespace rt;
using render::Renderer;

using rendertest::bytesOf;

// Stripes, so that a shifted or stale copy shows.
void stripes(BitmapData& b, std::uint32_t a, std::uint32_t c) {
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) b.setPixel32(x, y, ((x / 7 + y / 5) % 2) ? a : c);
}

// The sum of every leaf's pixels: reads each of them in full.
std::uint64_t readLeaves(const Renderer& r) {
    std::uint64_t sum = 0;
    for (const auto& l : r.frameLeaves()) {
        cairo_surface_t* s = l.image.get();
        cairo_surface_flush(s);
        const unsigned char* d = cairo_image_surface_get_data(s);
        const std::size_t n = std::size_t(cairo_image_surface_get_stride(s)) * cairo_image_surface_get_height(s);
        for (std::size_t i = 0; i < n; ++i) sum += d[i];
    }
    return sum;
}

TEST(OpaqueImageInPlace, EachFrameShowsWhatTheImageHolds) {
    Renderer::installBitmapDrawHook();
    struct Case {
        const char* name;
        std::function<void(BitmapData&)> change;
        bool replaced;  // the image's pixels are others now: the last frame's stay as they were
    };
    const Case cases[] = {
        {"pixels set in place", [](BitmapData& b) { b.fillRect({30, 20, 50, 40}, 0xFF20A040); }, false},
        {"a copy assigned", [](BitmapData& b) {
             BitmapData other(b.width(), b.height(), false);
             stripes(other, 0xFF102030, 0xFFE0C000);
             b = other;
             b.touch();
         }, true},
        {"a copy moved in", [](BitmapData& b) {
             BitmapData other(b.width(), b.height(), false);
             stripes(other, 0xFF703010, 0xFF00C0E0);
             b = std::move(other);
             b.touch();
         }, true},
        {"drawn into", [](BitmapData& b) {
             Shape disc;
             disc.graphics().beginFill(0xF0A030);
             disc.graphics().drawCircle(100, 75, 60);
             b.draw(disc);
         }, false},
        {"disposed", [](BitmapData& b) { b.dispose(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto stage = std::make_shared<Stage>(320, 240);
        auto back = std::make_shared<Shape>();
        back->graphics().beginFill(0x3080C0);
        back->graphics().drawCircle(160, 120, 150);
        stage->addChild(back);
        auto image = std::make_shared<BitmapData>(200, 150, false);
        stripes(*image, 0xFFFFFFFF, 0xFF802040);
        auto bitmap = std::make_shared<Bitmap>(image);
        bitmap->setX(60);
        bitmap->setY(40);
        stage->addChild(bitmap);
        Renderer r(320, 240);
        r.render(*stage);
        r.render(*stage);
        const std::uint64_t before = readLeaves(r);
        c.change(*image);
        // What the renderer holds of the last frame is still there to read.
        const std::uint64_t after = readLeaves(r);
        if (c.replaced) {
            EXPECT_EQ(after, before);
        }
        r.render(*stage);
        Renderer fresh(320, 240);
        fresh.render(*stage);
        EXPECT_TRUE(bytesOf(fresh) == bytesOf(r));
        readLeaves(r);
    }
}

// An image drawn into itself reads its pixels as they were before the draw, on every band.
TEST(OpaqueImageInPlace, AnImageDrawnIntoItselfReadsItsPixelsFromBeforeTheDraw) {
    Renderer::installBitmapDrawHook();
    auto image = std::make_shared<BitmapData>(400, 300, false);
    stripes(*image, 0xFF10E010, 0xFF2020A0);
    BitmapData expected = *image;
    auto before = std::make_shared<BitmapData>(*image);
    // The same drawing onto a copy, from another copy of the pixels as they were.
    for (BitmapData* target : {&expected, image.get()}) {
        Sprite holder;
        auto shown = std::make_shared<Bitmap>(target == &expected ? before : image);
        shown->setScaleX(0.75);
        shown->setScaleY(1.5);
        shown->setRotation(10);
        shown->setX(20);
        holder.addChild(shown);
        target->draw(holder);
    }
    EXPECT_TRUE(expected.pixels() == image->pixels());
}

}  // namespace
