// The window host on SDL's dummy video driver: a frame in which nothing changed presents nothing
// and uploads nothing; a change uploads only its pixels; the system layer above the stage is redrawn
// and uploaded where its parts change, without drawing the stage again; the window's pixels are the
// stage's with the layer over them after every change, resize included; and the frame composer
// writes only the rectangles asked for, in whatever pixel layout the window has.
#include <gtest/gtest.h>

#include <cairo.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/Shape.h"
#include "runtime/display/Sprite.h"
#include "runtime/host/FrameComposer.h"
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

// Channels of two 0xAARRGGBB pixels within tolerance (alpha left out: the window has none).
bool near(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

// p with premultiplied black of alpha a composited over it.
std::uint32_t darkened(std::uint32_t p, int a) {
    std::uint32_t out = 0;
    for (int shift : {0, 8, 16}) out |= std::uint32_t(((p >> shift) & 0xFF) * (255 - a) / 255) << shift;
    return out;
}

// After each change, every pixel of the window is the stage's, half darkened where the dialog
// shows (in design units, scaled to the window like the stage): a rectangle that was not composed
// again (the box's old place, the stage under the dialog, the dialog's old place) or a frame that
// kept the old size shows as wrong pixels.
TEST_F(WindowHostTest, TheWindowShowsTheStageWithTheLayerOverItAfterEveryChange) {
    const auto* sdl = rt::sdl::video();
    std::vector<rt::render::LayerPart> parts;
    const Rect dialog{600, 300, 200, 100};
    win->overlayParts = [&] { return parts; };
    win->drawOverlay = [&](void* cr) {
        auto* c = static_cast<cairo_t*>(cr);
        for (const auto& p : parts) cairo_rectangle(c, p.rect.x, p.rect.y, p.rect.width, p.rect.height);
        cairo_set_source_rgba(c, 0, 0, 0, 0.5);
        cairo_fill(c);
        return !parts.empty();
    };
    auto resize = [&](int w, int h) { sdl->SDL_SetWindowSize(static_cast<SDL_Window*>(win->sdlWindow()), w, h); };
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Step> steps = {
        {"the first frame", [] {}},
        {"the box moves", [&] { box->setX(140); }},
        {"a dialog shows", [&] { parts = {{dialog, 1}}; }},
        {"the box moves under the dialog", [&] { box->setX(650), box->setY(320); }},
        {"the window halves its height", [&] { resize(1365, 384); }},
        {"the window doubles", [&] { resize(2730, 1536); }},
        {"the dialog closes", [&] { parts.clear(); }},
        {"the box moves back out", [&] { box->setX(100), box->setY(100); }},
        {"the window takes the design size again", [&] { resize(1365, 768); }},
        // SDL makes new pixels at each resize, though the frame's size ends where it was.
        {"the window shrinks and grows back between two frames", [&] { resize(800, 600), resize(1365, 768); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        win->runFrame();
        int ww = 0, wh = 0;
        sdl->SDL_GetWindowSize(static_cast<SDL_Window*>(win->sdlWindow()), &ww, &wh);
        SDL_Surface* shown = sdl->SDL_GetWindowSurface(static_cast<SDL_Window*>(win->sdlWindow()));
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(shown->w, ww);
        ASSERT_EQ(shown->h, wh);
        cairo_surface_t* stage = win->renderer().surface();
        ASSERT_EQ(cairo_image_surface_get_width(stage), ww);
        ASSERT_EQ(cairo_image_surface_get_height(stage), wh);
        cairo_surface_flush(stage);
        const double sx = ww / 1365.0, sy = wh / 768.0;
        const auto* stagePixels = cairo_image_surface_get_data(stage);
        const int stageStride = cairo_image_surface_get_stride(stage);
        int wrong = 0;
        std::string first;
        for (int y = 0; y < wh; ++y) {
            const auto* want = reinterpret_cast<const std::uint32_t*>(stagePixels + y * stageStride);
            const auto* got = reinterpret_cast<const std::uint32_t*>(static_cast<const unsigned char*>(shown->pixels) +
                                                                     y * shown->pitch);
            for (int x = 0; x < ww; ++x) {
                const bool dimmed = !parts.empty() && x >= dialog.x * sx && x < dialog.right() * sx &&
                                    y >= dialog.y * sy && y < dialog.bottom() * sy;
                const std::uint32_t expected = dimmed ? darkened(want[x], 128) : want[x];
                if (near(got[x], expected, 2)) continue;
                if (!wrong++) first = std::to_string(x) + "," + std::to_string(y);
            }
        }
        EXPECT_EQ(wrong, 0) << "wrong pixels, the first at " << first;
    }
    EXPECT_EQ(win->presents(), steps.size());
}

// The composer writes the stage with the layer over it into the rectangles asked for, and nothing
// else, in the window's own pixel layout: 32-bit ones in place, others (other channel orders,
// 24 and 16 bits) converted.
TEST(FrameComposer, WritesOnlyTheAskedRectanglesInTheWindowsPixelLayout) {
    const auto* sdl = rt::sdl::video();
    ASSERT_NE(sdl, nullptr);
    constexpr int W = 64, H = 48;
    cairo_surface_t* stage = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
    cairo_surface_t* overlay = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);  // transparent
    auto pixelAt = [](cairo_surface_t* s, int x, int y) -> std::uint32_t& {
        return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s))[x];
    };
    auto stageColour = [](int x, int y) { return 0xFF000000u | std::uint32_t(x * 4) << 16 | std::uint32_t(y * 5) << 8 | 0x90; };
    auto inOverlay = [](int x, int y) { return x >= 20 && x < 40 && y >= 10 && y < 30; };
    cairo_surface_flush(stage);
    cairo_surface_flush(overlay);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            pixelAt(stage, x, y) = stageColour(x, y);
            if (inOverlay(x, y)) pixelAt(overlay, x, y) = 0x80808080;  // half white, premultiplied
        }
    cairo_surface_mark_dirty(stage);
    cairo_surface_mark_dirty(overlay);
    const std::vector<SDL_Rect> rects = {{4, 4, 10, 10}, {30, 20, 20, 20}, {63, 47, 1, 1}};
    auto inRects = [&](int x, int y) {
        for (const SDL_Rect& r : rects)
            if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return true;
        return false;
    };
    struct Layout {
        const char* name;
        Uint32 format;
        int bits, tolerance;
    };
    const Layout layouts[] = {
        {"xRGB8888", SDL_PIXELFORMAT_RGB888, 32, 1},   {"ARGB8888", SDL_PIXELFORMAT_ARGB8888, 32, 1},
        {"ABGR8888", SDL_PIXELFORMAT_ABGR8888, 32, 1}, {"BGR24", SDL_PIXELFORMAT_BGR24, 24, 1},
        {"RGB565", SDL_PIXELFORMAT_RGB565, 16, 8},
    };
    rt::host::FrameComposer composer(*sdl);
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        SDL_Surface* target = sdl->SDL_CreateRGBSurfaceWithFormat(0, W, H, l.bits, l.format);
        ASSERT_NE(target, nullptr);
        std::memset(target->pixels, 0, std::size_t(target->pitch) * H);
        ASSERT_TRUE(composer.compose(target, stage, overlay, rects));
        std::vector<std::uint32_t> got(W * H);
        ASSERT_EQ(sdl->SDL_ConvertPixels(W, H, l.format, target->pixels, target->pitch, SDL_PIXELFORMAT_RGB888,
                                         got.data(), W * 4), 0);
        sdl->SDL_FreeSurface(target);
        int wrong = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                std::uint32_t want = 0;  // untouched
                if (inRects(x, y)) {
                    want = stageColour(x, y);
                    if (inOverlay(x, y)) want = darkened(want, 0x80) + 0x808080;
                }
                if (!near(got[std::size_t(y) * W + x], want, l.tolerance)) ++wrong;
            }
        EXPECT_EQ(wrong, 0);
    }
    cairo_surface_destroy(stage);
    cairo_surface_destroy(overlay);
}

}  // namespace
