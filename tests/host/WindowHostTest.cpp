// The window host on SDL's dummy video driver: a frame in which nothing changed presents nothing
// and uploads nothing; a change uploads only its pixels; the system layer above the stage is redrawn
// and uploaded where its parts change, without drawing the stage again.
#include <gtest/gtest.h>

#include <cairo.h>
#include <stdlib.h>

#include <memory>
#include <vector>

#include "runtime/display/Shape.h"
#include "runtime/display/Sprite.h"
#include "runtime/host/SdlApi.h"
#include "runtime/host/WindowHost.h"
#include "runtime/render/Renderer.h"

namespace {

using rt::Rect;
using rt::host::WindowHost;

struct WindowHostTest : ::testing::Test {
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        win = std::make_unique<WindowHost>(WindowHost::Options{});
        ASSERT_TRUE(win->open());
        auto root = std::make_shared<rt::Sprite>();
        root->graphics().beginFill(0x7FD3F7);
        root->graphics().drawRect(0, 0, 1365, 768);
        root->graphics().endFill();
        box->graphics().beginFill(0xFF0000);
        box->graphics().drawRect(0, 0, 40, 40);
        box->graphics().endFill();
        box->setX(100);
        box->setY(100);
        root->addChild(box);
        win->player().setRoot(root);
    }
    void TearDown() override { win.reset(); }
    std::unique_ptr<WindowHost> win;
    std::shared_ptr<rt::Shape> box = std::make_shared<rt::Shape>();
};

TEST_F(WindowHostTest, AFrameWithoutChangePresentsNothing) {
    win->runFrame();
    ASSERT_EQ(win->presents(), 1u);
    const auto uploaded = win->pixelsUploaded();
    for (int i = 0; i < 10; ++i) win->runFrame();
    EXPECT_EQ(win->presents(), 1u) << "an idle window is not presented again";
    EXPECT_EQ(win->pixelsUploaded(), uploaded);

    box->setX(140);  // the box moves: its old and new place are uploaded, and the frame presented
    win->runFrame();
    EXPECT_EQ(win->presents(), 2u);
    const auto moved = win->pixelsUploaded() - uploaded;
    EXPECT_GT(moved, 0u);
    EXPECT_LT(moved, 1365u * 768u / 20);
    win->runFrame();
    EXPECT_EQ(win->presents(), 2u);

    // The window's pixels were lost (another window passed over it): shown again, nothing drawn.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    rt::sdl::video()->SDL_PushEvent(&e);
    const auto before = win->pixelsUploaded();
    win->runFrame();
    EXPECT_EQ(win->presents(), 3u);
    EXPECT_EQ(win->pixelsUploaded(), before);
    win->runFrame();
    EXPECT_EQ(win->presents(), 3u);
}

TEST_F(WindowHostTest, TheSystemLayerIsItsOwnLayer) {
    std::vector<rt::render::LayerPart> parts;
    int draws = 0;
    win->overlayParts = [&] { return parts; };
    win->drawOverlay = [&](void* cr) {
        ++draws;
        for (const auto& p : parts) {
            cairo_rectangle(static_cast<cairo_t*>(cr), p.rect.x, p.rect.y, p.rect.width, p.rect.height);
            cairo_set_source_rgba(static_cast<cairo_t*>(cr), 0, 0, 0, 0.5);
            cairo_fill(static_cast<cairo_t*>(cr));
        }
        return !parts.empty();
    };
    win->runFrame();
    const auto presents = win->presents();
    const auto stagePixels = win->renderer().stats().dirtyPixels;
    const auto uploaded = win->pixelsUploaded();

    parts.push_back({Rect{600, 300, 200, 100}, 1});  // a dialog shows
    win->runFrame();
    EXPECT_EQ(win->presents(), presents + 1);
    EXPECT_EQ(win->renderer().stats().dirtyPixels, stagePixels) << "the stage is not drawn again";
    const auto shown = win->pixelsUploaded() - uploaded;
    EXPECT_GE(shown, 200u * 100u);
    EXPECT_LT(shown, 210u * 110u) << "only the dialog's rectangle is uploaded";

    const int drawsBefore = draws;
    for (int i = 0; i < 5; ++i) win->runFrame();
    EXPECT_EQ(win->presents(), presents + 1) << "a dialog that does not change costs nothing";
    EXPECT_EQ(draws, drawsBefore);

    parts[0].key = 2;  // its content changes
    win->runFrame();
    EXPECT_EQ(win->presents(), presents + 2);
    EXPECT_EQ(draws, drawsBefore + 1);
    parts.clear();  // it closes
    win->runFrame();
    EXPECT_EQ(win->presents(), presents + 3);
    EXPECT_EQ(win->renderer().stats().dirtyPixels, stagePixels);
}

}  // namespace
