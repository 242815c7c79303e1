// The zoom between the whole mouth and a tooth draws the zoom container into its 984 x 728 image
// at every step, over what the image holds (the trails stay). Played into a brushing tooth and
// back out, each step's image is set beside what a full drawing of the container through the
// renderer's rasters gives (the same source-over onto the same image), and the drawing does not
// rasterise the container's art into rasters of its own.
#include "taskgame/TaskGameFixture.h"

#include <cairo.h>

#include "game/taskgame/ZubLet.h"
#include "runtime/display/BitmapData.h"
#include "runtime/render/Renderer.h"
#include "support/ImageApart.h"

namespace tasktest {
namespace {

using game::taskgame::WinZbAllMovement;

// Source-over of a premultiplied surface onto a non-premultiplied image of the same size.
void composite(cairo_surface_t* s, rt::BitmapData& onto) {
    cairo_surface_flush(s);
    const unsigned char* d = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    auto& px = onto.pixels();
    for (int y = 0; y < onto.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(d + std::ptrdiff_t(y) * stride);
        std::uint32_t* out = px.data() + std::size_t(y) * onto.width();
        for (int x = 0; x < onto.width(); ++x) {
            const std::uint32_t p = row[x], a = p >> 24;
            if (a == 0) continue;
            auto ch = [&](int sh) { return std::min<std::uint32_t>(255, (((p >> sh) & 0xFF) * 255 + a / 2) / a); };
            const std::uint32_t top = (a << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
            const std::uint32_t bottom = out[x];
            auto mix = [&](int sh) {
                return (((top >> sh) & 0xFF) * a + ((bottom >> sh) & 0xFF) * (255 - a) + 127) / 255;
            };
            out[x] = 0xFF000000 | (mix(16) << 16) | (mix(8) << 8) | mix(0);
        }
    }
    onto.touch();
}

TEST_F(TaskGameTest, TheZoomDrawsWhatAFullDrawingGivesWithItsTrails) {
    std::shared_ptr<game::taskgame::ZubBase> task;
    selectFirstTask(0, task);
    if (HasFatalFailure()) return;
    auto g = game();
    const auto& image = g->winMove()->bitmap()->bitmapData();
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width(), WinZbAllMovement::BMP_W);
    ASSERT_EQ(image->height(), WinZbAllMovement::BMP_H);
    // The first step drew already: the reference starts from the image as it is now and follows
    // each later draw into it.
    rt::BitmapData reference = *image;
    rt::render::Renderer full(image->width(), image->height());
    full.setBackground(0);
    int steps = 0;
    const auto drawn = rt::BitmapData::drawHook();
    rt::BitmapData::setDrawHook([&](rt::BitmapData& target, const rt::DisplayObject& src, const rt::Matrix& m) {
        if (&target == image.get()) {
            ++steps;
            full.render(src, m);
            composite(full.surface(), reference);
        }
        drawn(target, src, m);
    });
    const std::uint64_t drawerRasters = rt::render::Renderer::bitmapDrawStats().rasterisations;
    auto check = [&](const char* phase) {
        SCOPED_TRACE(phase);
        const testsupport::ImageApart d = testsupport::imageApart(*image, reference, 24);
        // Edges are antialiased by paths here and by scaled rasters there; the trails add up.
        EXPECT_LT(d.shareOver, 0.04) << "worst channel difference " << d.worst;
        EXPECT_EQ(image->getPixel32(0, 0) >> 24, 0xFFu) << "the image stays opaque";
    };
    ASSERT_TRUE(runUntil([&] { return g->winMove()->stepsLeft() == 0; }, 40));
    EXPECT_GT(steps, WinZbAllMovement::STEPS / 2);
    check("into the tooth");
    brushTooth(*task);
    ASSERT_TRUE(runUntil([&] { return g->zbNow() != task; }, 20));
    const int before = steps;
    ASSERT_TRUE(runUntil([&] { return g->winMove()->stepsLeft() == 0; }, 40));
    EXPECT_GT(steps - before, WinZbAllMovement::STEPS / 2);
    check("back to the whole mouth");
    rt::BitmapData::setDrawHook(drawn);
    EXPECT_EQ(rt::render::Renderer::bitmapDrawStats().rasterisations, drawerRasters)
        << "the zoom's art is drawn as paths into the image, never rasterised on its own";
}

// The zoom's drawing is in the tick; the renderer's statistics count it, each step no more than
// the image's pixels.
TEST_F(TaskGameTest, TheZoomsDrawingIsCountedInTheRenderersStatistics) {
    std::shared_ptr<game::taskgame::ZubBase> task;
    selectFirstTask(0, task);
    if (HasFatalFailure()) return;
    auto g = game();
    rt::render::Renderer r;
    r.resetStats();
    ASSERT_TRUE(runUntil([&] { return g->winMove()->stepsLeft() == 0; }, 40));
    const rt::render::Stats st = r.stats();
    EXPECT_GT(st.bitmapDraws, std::uint64_t(WinZbAllMovement::STEPS / 2));
    EXPECT_GT(st.bitmapDrawPixels, 0u);
    EXPECT_LE(st.bitmapDrawPixels, st.bitmapDraws * WinZbAllMovement::BMP_W * WinZbAllMovement::BMP_H);
    EXPECT_GT(st.bitmapDrawMs, 0);
    EXPECT_NE(st.toString().find("bitmapDrawPixels="), std::string::npos);
}

// While a tooth is brushed, each frame redraws on the screen only about the stroke: the brushed
// image marks only the stamp's rectangle changed.
TEST_F(TaskGameTest, BrushingRedrawsOnlyAroundTheStroke) {
    std::shared_ptr<game::taskgame::ZubBase> task;
    selectFirstTask(0, task);
    if (HasFatalFailure()) return;
    auto g = game();
    ASSERT_TRUE(runUntil([&] { return g->winMove()->stepsLeft() == 0; }, 40));
    runFrames(2);
    auto* brushing = dynamic_cast<game::taskgame::ZubLet*>(task.get());
    ASSERT_TRUE(brushing && brushing->started());
    // Drawn every frame, as a window host does, with its idle time between frames for what the
    // renderer leaves to be rasterised then.
    auto& renderer = host_->renderer();
    renderer.render(player().stage());
    renderer.prepare(1000);
    renderer.render(player().stage());
    rt::Rect b = task->clip()->child<rt::MovieClip>("msk")->getChildAt(0)->getBounds(&player().stage());
    rt::Point at{b.x + b.width / 2, b.y + b.height / 2};
    player().queuePointer({rt::host::PointerInput::Kind::Move, at.x, at.y});
    player().queuePointer({rt::host::PointerInput::Kind::Down, at.x, at.y});
    const double stampArea = double(game::taskgame::ZubLet::STAMP_MAX + 4) * (game::taskgame::ZubLet::STAMP_MAX + 4);
    for (int i = 0; i < 12; ++i) {
        at.x += 4;
        player().queuePointer({rt::host::PointerInput::Kind::Move, at.x, at.y});
        runFrames(1);
        const std::uint64_t version = brushing->brushed()->version();
        renderer.resetStats();
        renderer.render(player().stage());
        double area = 0;
        for (const rt::Rect& d : renderer.dirtyRects()) area += d.width * d.height;
        // The stroke's stamp, and marks the finger took away (each well under a stamp).
        EXPECT_LT(area, 3 * stampArea) << "frame " << i << ": " << renderer.stats().toString();
        EXPECT_EQ(brushing->brushed()->version(), version);
        renderer.prepare(1000);
    }
    player().queuePointer({rt::host::PointerInput::Kind::Up, at.x, at.y});
    runFrames(1);
}

}  // namespace
}  // namespace tasktest
