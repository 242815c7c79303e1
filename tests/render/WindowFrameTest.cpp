// An image that changes every frame under a frame with a window in it (the tooth-task zoom's image
// under the level's border): the frame is composited only where it has pixels, and the still
// layers under an opaque image are neither composited nor copied. Each frame is checked against
// plain blits of its leaves, every leaf over the whole of each dirty rectangle.
#include <gtest/gtest.h>

#include <cairo.h>

#include <memory>
#include <vector>

#include "render/RenderTestKit.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Stage.h"
#include "runtime/render/Renderer.h"

namespace {

using namespace rt;
using render::Renderer;
using rendertest::disc;

constexpr int W = 400, H = 300;

// A border over the whole stage with a round-cornered window a little inside the image, and a
// small mark inside the window near its top-left corner (pixels of the frame within the window).
std::shared_ptr<Shape> frameWithWindow() {
    auto s = std::make_shared<Shape>();
    Graphics& g = s->graphics();
    g.beginFill(0x2A6FD0, 1);
    g.drawRect(0, 0, W, H);
    g.drawRoundRect(86, 66, 228, 168, 32);
    g.endFill();
    g.lineStyle(2, 0x202020, 1);
    g.drawRoundRect(86, 66, 228, 168, 32);
    g.lineStyle();
    g.beginFill(0xE03030, 0.7);
    g.drawCircle(97, 80, 3);
    g.endFill();
    return s;
}

// Onto ref, within the renderer's dirty rectangles: white, then each leaf of its last frame.
void blitLeaves(cairo_surface_t* ref, const Renderer& r) {
    cairo_t* cr = cairo_create(ref);
    for (const Rect& d : r.dirtyRects()) cairo_rectangle(cr, d.x, d.y, d.width, d.height);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (const auto& l : r.frameLeaves()) {
        cairo_matrix_t m;
        cairo_matrix_init(&m, l.toPixels.a, l.toPixels.b, l.toPixels.c, l.toPixels.d, l.toPixels.tx, l.toPixels.ty);
        cairo_save(cr);
        cairo_transform(cr, &m);
        cairo_set_source_surface(cr, l.image.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), l.nearest ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
        cairo_paint_with_alpha(cr, l.alpha);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(ref);
}

std::vector<unsigned char> bytesOf(cairo_surface_t* s) {
    const unsigned char* d = cairo_image_surface_get_data(s);
    return {d, d + std::size_t(cairo_image_surface_get_stride(s)) * cairo_image_surface_get_height(s)};
}

TEST(WindowFrame, AnImageChangingUnderAFramesWindowShowsAsPlainBlitsWouldShowIt) {
    struct Case {
        const char* name;
        bool transparent;
        Rect changed;  // image pixels filled anew each frame
    };
    const Case cases[] = {
        {"opaque, the whole image", false, {0, 0, 240, 180}},
        {"opaque, inside the window only", false, {100, 70, 40, 30}},
        {"opaque, across the window's corner and the mark", false, {0, 0, 34, 34}},
        {"opaque, across the window's bottom edge", false, {60, 150, 120, 30}},
        {"translucent, the whole image", true, {0, 0, 240, 180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto stage = std::make_shared<Stage>(W, H);
        for (int i = 0; i < 3; ++i) stage->addChild(disc(200 + 9 * i, 150 - 5 * i, 170 - 20 * i, 0x306090 + 0x251A0B * i, 0.7));
        auto image = std::make_shared<BitmapData>(240, 180, c.transparent, c.transparent ? 0x80FFCC00 : 0xFFFFCC00);
        auto bitmap = std::make_shared<Bitmap>(image);
        bitmap->setX(80);
        bitmap->setY(60);
        stage->addChild(bitmap);
        stage->addChild(frameWithWindow());
        stage->addChild(disc(330, 250, 14, 0x3CC65A, 1));
        Renderer r(W, H);
        cairo_surface_t* ref = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
        for (int f = 0; f < 6; ++f) {
            SCOPED_TRACE(f);
            if (f > 0) image->fillRect(c.changed, (c.transparent ? 0x60000000u : 0xFF000000u) | (0x1F3D5Bu * f & 0xFFFFFF));
            r.resetStats();
            r.render(*stage);
            blitLeaves(ref, r);
            ASSERT_TRUE(bytesOf(ref) == rendertest::bytesOf(r));
            const render::Stats st = r.stats();
            // Once the layers below have stayed put (when a backdrop of them would be made), an
            // opaque image changing as a whole costs its own pixels and the frame's border over it.
            if (f >= 3 && !c.transparent && c.changed.width == 240) {
                EXPECT_LT(st.pixelsComposited, st.dirtyPixels * 3 / 2) << st.toString();
            }
        }
        cairo_surface_destroy(ref);
    }
}

}  // namespace
