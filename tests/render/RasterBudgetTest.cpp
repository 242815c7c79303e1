// One raster budget for the whole process: every renderer's cache and the one BitmapData::draw
// uses count against it together, the least recently used raster of any of them goes first, the
// statistics report it, and content too large for a good share of it is rasterised clipped to the
// target instead of as one raster that would crowd everything else out.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <memory>

#include "runtime/display/Bitmap.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/Surface.h"

namespace {

using namespace rt;
using render::Renderer;

std::shared_ptr<Shape> disc(double x, double y, double r, std::uint32_t color) {
    auto s = std::make_shared<Shape>();
    s->graphics().beginFill(color);
    s->graphics().drawCircle(x, y, r);
    s->graphics().endFill();
    return s;
}

std::uint32_t pixelAt(const Renderer& r, int x, int y) {
    cairo_surface_t* s = r.surface();
    cairo_surface_flush(s);
    const unsigned char* d = cairo_image_surface_get_data(s);
    return reinterpret_cast<const std::uint32_t*>(d + y * cairo_image_surface_get_stride(s))[x];
}

// Sets the shared budget for one test and puts the process's back after it.
class RasterBudget : public ::testing::Test {
protected:
    void SetUp() override { saved_ = Renderer::rasterBudget(); }
    void TearDown() override { Renderer::setRasterBudget(saved_); }
    std::size_t saved_ = 0;
};

TEST_F(RasterBudget, RenderersShareOneBudgetAndTheLeastRecentlyUsedRasterGoesFirst) {
    // The discs' rasters are 11.4 to 13.1 KB: the budget holds three of them.
    constexpr std::size_t kBudget = 39000;
    Renderer::setRasterBudget(kBudget);
    Stage a(100, 80), b(100, 80);
    Renderer ra(100, 80), rb(100, 80);
    auto red = disc(30, 30, 25, 0xFF0000);
    a.addChild(red);
    ra.render(a);
    const std::size_t one = ra.stats().cacheBytes;
    ASSERT_GT(one, 0u);
    a.removeChild(red.get());  // off the first renderer's screen: only its cache holds it
    ra.render(a);
    for (int i = 0; i < 3; ++i) {
        auto d = disc(30, 30, 25 + i, 0x0000FF);  // a new shape each time: a raster of its own
        b.addChild(d);
        rb.render(b);
        const auto sa = ra.stats(), sb = rb.stats();
        EXPECT_EQ(sa.rasterBytes, sb.rasterBytes) << "both report the shared total";
        EXPECT_EQ(sb.rasterBudget, kBudget);
        EXPECT_LE(sb.rasterBytes, sb.rasterBudget);
        EXPECT_EQ(sb.rasterBytes, sa.cacheBytes + sb.cacheBytes + Renderer::bitmapDrawStats().cacheBytes);
    }
    EXPECT_EQ(ra.stats().cacheBytes, 0u) << "the first renderer's raster was the least recently used";
    EXPECT_EQ(rb.stats().cacheEntries, 3u);
    // Drawn again, it is made again and still right. (The second renderer's discs leave its
    // screen first: what shows is never evicted.)
    b.removeChildren();
    rb.render(b);
    a.addChild(red);
    a.addChild(disc(80, 60, 5, 0x00FF00));
    ra.resetStats();
    ra.render(a);
    EXPECT_GE(ra.stats().rasterisations, 1u);
    EXPECT_EQ(pixelAt(ra, 30, 30), 0xFFFF0000u);
    EXPECT_LE(ra.stats().rasterBytes, kBudget);
}

TEST_F(RasterBudget, RastersOnTheScreenAreNotEvictedToBeMadeAgain) {
    // Four discs of 11 to 13 KB shown at once over a budget that holds three: the frame holds
    // them all anyway, so none is given up and made again frame after frame.
    Renderer::setRasterBudget(39000);
    Stage st(100, 80);
    Renderer r(100, 80);
    for (int i = 0; i < 4; ++i) st.addChild(disc(20 + 20 * i, 40, 25 + i, 0x204080u + 0x101010u * std::uint32_t(i)));
    r.render(st);
    EXPECT_EQ(r.stats().cacheEntries, 4u);
    EXPECT_GT(r.stats().rasterBytes, 39000u) << "over the budget by what shows";
    st.addChild(disc(50, 40, 3, 0xFF00FF));  // a change: the frame is built again
    r.resetStats();
    r.render(st);
    EXPECT_EQ(r.stats().rasterisations, 1u) << "only the new disc";
    st.removeChildAt(0);  // what no longer shows goes as soon as the budget needs the room
    st.removeChildAt(0);
    r.render(st);
    st.addChild(disc(70, 20, 4, 0x00FFFF));
    r.render(st);
    EXPECT_LE(r.stats().rasterBytes, 39000u);
}

TEST_F(RasterBudget, LoweringTheBudgetEvictsAtOnce) {
    Stage st(100, 80);
    Renderer r(100, 80);
    for (int i = 0; i < 4; ++i) st.addChild(disc(20 + 20 * i, 40, 15, 0x204080u + 0x101010u * std::uint32_t(i)));
    r.render(st);
    ASSERT_GT(r.stats().cacheBytes, 10000u);
    st.removeChildren();  // what shows would stay
    r.render(st);
    Renderer::setRasterBudget(10000);
    EXPECT_LE(r.stats().rasterBytes, 10000u);
    EXPECT_GT(r.stats().cacheBytes, 0u) << "what fits stays";
}

// The bitmap-draw cache counts against the same budget.
TEST_F(RasterBudget, BitmapDrawingCountsAgainstTheSameBudget) {
    Renderer::installBitmapDrawHook();
    auto image = std::make_shared<BitmapData>(64, 64, true, 0xFF00FF00);
    auto shown = std::make_shared<BitmapData>(40, 40, true, 0x00000000);
    auto holder = std::make_shared<Sprite>();
    holder->addChild(std::make_shared<Bitmap>(image));
    shown->draw(*holder);
    const auto drawing = Renderer::bitmapDrawStats();
    ASSERT_GE(drawing.cacheBytes, 64u * 64u * 4u) << "the image was converted into the drawing cache";
    Renderer r(10, 10);
    EXPECT_EQ(r.stats().rasterBytes, drawing.rasterBytes);
    EXPECT_GE(drawing.rasterBytes, drawing.cacheBytes);
    Renderer::setRasterBudget(0);
    EXPECT_EQ(Renderer::bitmapDrawStats().cacheBytes, 0u) << "the drawing cache gives its rasters back too";
    EXPECT_EQ(r.stats().rasterBytes, 0u);
}

// Content far larger than a quarter of the budget (a whole mouth at a close zoom) is rasterised
// only where the target shows it: no raster over that share is made, and the frame is right.
TEST_F(RasterBudget, ContentTooLargeForTheBudgetIsRasterisedClippedToTheTarget) {
    Renderer::setRasterBudget(1u << 20);  // a quarter of it: 256 KB, 65536 pixels
    Stage st(100, 80);
    st.addChild(disc(400, 400, 520, 0xFF0000));  // about 1040 x 1040 pixels, its top-left corner shown
    auto ball = disc(0, 0, 4, 0x0000FF);  // moves every frame, so every frame is drawn again
    st.addChild(ball);
    Renderer r(100, 80);
    for (int frame = 0; frame < 12; ++frame) {
        ball->setX(10 + frame);
        ball->setY(70);
        r.resetStats();
        r.render(st);
        r.prepare(50);
        const auto stats = r.stats();
        EXPECT_LE(stats.cacheBytes, std::size_t(256) << 10) << "frame " << frame;
        // Not made and evicted again frame after frame: the clipped raster stays.
        if (frame >= 6) {
            EXPECT_EQ(stats.rasterisations, 0u) << "frame " << frame;
        }
    }
    EXPECT_EQ(pixelAt(r, 60, 60), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(r, 1, 1), 0xFFFFFFFFu) << "outside the disc";
}

TEST(Surface, LargeSurfacesStartClearedAndTakeDrawing) {
    for (int side : {16, 300, 1400}) {  // from the heap, then mapped on their own
        SCOPED_TRACE(side);
        cairo_surface_t* s = render::newSurface(CAIRO_FORMAT_ARGB32, side, side);
        ASSERT_TRUE(s);
        cairo_surface_flush(s);
        const unsigned char* d = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        EXPECT_EQ(stride, cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, side));
        bool clear = true;
        for (int y = 0; y < side && clear; y += 7)
            for (int x = 0; x < stride && clear; ++x) clear = d[y * stride + x] == 0;
        EXPECT_TRUE(clear);
        cairo_t* cr = cairo_create(s);
        cairo_set_source_rgb(cr, 0, 0, 1);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(s);
        EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(d + (side - 1) * stride)[side - 1], 0xFF0000FFu);
        cairo_surface_destroy(s);
    }
}

}  // namespace
