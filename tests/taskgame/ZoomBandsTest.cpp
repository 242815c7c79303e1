// The zoom's steps are drawn into its image in bands of rows on several threads. Played into a
// brushing tooth and back out, each step drawn so is set beside the same step drawn in one piece
// over the same pixels (what the image held, trails and all). With DENTIST_SNAPSHOT_DIR set, a few
// steps of each are written there as pictures to look at side by side.
#include "taskgame/TaskGameFixture.h"

#include <cairo.h>

#include <cstdio>
#include <cstdlib>

#include "runtime/display/BitmapData.h"
#include "runtime/render/Renderer.h"
#include "support/ImageApart.h"

namespace tasktest {
namespace {

using game::taskgame::WinZbAllMovement;
using rt::render::Renderer;

void writePicture(const rt::BitmapData& image, const std::string& name) {
    const char* dir = std::getenv("DENTIST_SNAPSHOT_DIR");
    if (!dir) return;
    rt::BitmapData copy = image;  // opaque: its pixels are premultiplied already
    cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(copy.pixels().data()),
                                                             CAIRO_FORMAT_ARGB32, copy.width(), copy.height(),
                                                             copy.width() * 4);
    cairo_surface_write_to_png(s, (std::string(dir) + "/" + name).c_str());
    cairo_surface_destroy(s);
}

TEST_F(TaskGameTest, TheZoomDrawnInBandsIsTheZoomDrawnInOnePiece) {
    std::shared_ptr<game::taskgame::ZubBase> task;
    selectFirstTask(0, task);
    if (HasFatalFailure()) return;
    auto g = game();
    const auto& image = g->winMove()->bitmap()->bitmapData();
    ASSERT_TRUE(image);
    ASSERT_FALSE(image->transparent());
    std::string phase = "in";
    int step = 0, worst = 0, worstStep = 0;
    rt::BitmapData whole(image->width(), image->height(), false, 0xFFFFFFFF);
    const auto drawn = rt::BitmapData::drawHook();
    rt::BitmapData::setDrawHook([&](rt::BitmapData& target, const rt::DisplayObject& src, const rt::Matrix& m) {
        if (&target != image.get()) return drawn(target, src, m);
        ++step;
        whole.pixels() = target.pixels();
        whole.touch();
        Renderer::setBitmapDrawBands(1);
        drawn(whole, src, m);
        Renderer::setBitmapDrawBands(0);
        drawn(target, src, m);
        const int d = testsupport::imageApart(whole, target).worst;
        if (d > worst) worst = d, worstStep = step;
        if (step % 7 == 1) {
            char name[64];
            std::snprintf(name, sizeof name, "zoom-%s-%02d", phase.c_str(), step);
            writePicture(target, std::string(name) + "-bands.png");
            writePicture(whole, std::string(name) + "-whole.png");
        }
    });
    ASSERT_TRUE(runUntil([&] { return g->winMove()->stepsLeft() == 0; }, 40));
    EXPECT_GT(step, WinZbAllMovement::STEPS / 2);
    brushTooth(*task);
    ASSERT_TRUE(runUntil([&] { return g->zbNow() != task; }, 20));
    phase = "out";
    step = 0;
    ASSERT_TRUE(runUntil([&] { return g->winMove()->stepsLeft() == 0; }, 40));
    EXPECT_GT(step, WinZbAllMovement::STEPS / 2);
    rt::BitmapData::setDrawHook(drawn);
    // Gradients and scaled images round a channel a few steps apart; a missed band or a seam
    // would be far more.
    EXPECT_LE(worst, 4) << "step " << worstStep;
}

}  // namespace
}  // namespace tasktest
