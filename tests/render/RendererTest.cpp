// The Cairo renderer: pixels of fills, alpha, visibility, masks, filters and colour transforms; the
// raster cache (steady frames, what re-rasterises, shared content); dirty rectangles (a partial
// redraw equals a full one); text; PNG snapshots; BitmapData::draw through the hook.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/RenderTestKit.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/Filters.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/display/TextField.h"
#include "runtime/render/Renderer.h"
#include "runtime/text/TextLayout.h"

namespace {

using namespace rt;
using render::Renderer;

constexpr std::uint32_t kWhite = 0xFFFFFFFF, kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

std::uint32_t pixelAt(const Renderer& r, int x, int y) {
    cairo_surface_t* s = r.surface();
    cairo_surface_flush(s);
    const unsigned char* d = cairo_image_surface_get_data(s);
    return reinterpret_cast<const std::uint32_t*>(d + y * cairo_image_surface_get_stride(s))[x];
}

// Every channel within tol of the expected value.
::testing::AssertionResult near(std::uint32_t actual, std::uint32_t expected, int tol = 1) {
    for (int sh = 0; sh < 32; sh += 8) {
        int a = (actual >> sh) & 0xFF, e = (expected >> sh) & 0xFF;
        if (std::abs(a - e) > tol) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "0x%08X, expected 0x%08X", actual, expected);
            return ::testing::AssertionFailure() << buf;
        }
    }
    return ::testing::AssertionSuccess();
}

using rendertest::bytesOf;

using rendertest::rect;

// A 100 x 80 stage drawn 1:1 (or scaled) on white.
struct Scene {
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(100, 80);
    Renderer r;
    explicit Scene(double scale = 1) : r(int(100 * scale), int(80 * scale)) {}
    render::Stats frame() {
        r.resetStats();
        r.render(*stage);
        return r.stats();
    }
};

TEST(Renderer, FilledRectPixels) {
    struct Case {
        const char* name;
        double scale;                  // renderer pixels per stage unit
        bool inSprite;                 // drawn as a sprite's own graphics below a child
        double x, y;                   // object position
        double scaleX, rotation;
        std::vector<std::pair<int, int>> inside, outside;
    };
    const Case cases[] = {
        {"plain", 1, false, 0, 0, 1, 0, {{10, 20}, {39, 34}, {25, 27}}, {{9, 20}, {40, 20}, {10, 19}, {10, 35}}},
        {"moved", 1, false, 5, -3, 1, 0, {{15, 17}, {44, 31}}, {{14, 17}, {45, 17}, {15, 16}, {15, 32}}},
        {"scaled", 2, false, 0, 0, 1, 0, {{20, 40}, {79, 69}}, {{19, 40}, {80, 40}, {20, 39}, {20, 70}}},
        {"sprite", 1, true, 0, 0, 1, 0, {{10, 20}, {39, 34}}, {{9, 20}, {40, 34}}},
        {"mirrored", 1, false, 50, 0, -1, 0, {{10, 20}, {39, 34}}, {{9, 20}, {40, 20}, {10, 19}, {10, 35}}},
        {"quarter turn", 1, false, 60, 0, 1, 90, {{25, 10}, {39, 39}}, {{24, 10}, {40, 10}, {25, 9}, {25, 40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s(c.scale);
        if (c.inSprite) {
            auto sp = std::make_shared<Sprite>();
            sp->graphics().beginFill(0xFF0000);
            sp->graphics().drawRect(10, 20, 30, 15);
            sp->addChild(rect(0, 0, 2, 2, 0x0000FF));  // a child above, far from the probes
            sp->setX(c.x);
            sp->setY(c.y);
            s.stage->addChild(sp);
        } else {
            auto sh = rect(10, 20, 30, 15, 0xFF0000);
            sh->setX(c.x);
            sh->setY(c.y);
            sh->setScaleX(c.scaleX);
            sh->setRotation(c.rotation);
            s.stage->addChild(sh);
        }
        s.frame();
        for (auto [x, y] : c.inside) EXPECT_EQ(pixelAt(s.r, x, y), kRed) << x << "," << y;
        for (auto [x, y] : c.outside) EXPECT_EQ(pixelAt(s.r, x, y), kWhite) << x << "," << y;
        if (c.inSprite) {
            EXPECT_EQ(pixelAt(s.r, 0, 0), kBlue);  // children draw above the graphics
        }
    }
}

// One red square in a parent: the colour at its centre for parent/child settings.
TEST(Renderer, AlphaVisibilityAndColour) {
    struct Case {
        const char* name;
        std::function<void(Sprite& parent, Shape& child)> setup;
        std::uint32_t expected;
    };
    ColorTransform toGreen;
    toGreen.redMultiplier = 0;
    toGreen.greenOffset = 255;
    const Case cases[] = {
        {"opaque", [](Sprite&, Shape&) {}, kRed},
        {"child half", [](Sprite&, Shape& c) { c.setAlpha(0.5); }, 0xFFFF8080},
        {"nested quarter", [](Sprite& p, Shape& c) { p.setAlpha(0.5); c.setAlpha(0.5); }, 0xFFFFBFBF},
        {"fill alpha x object alpha", [](Sprite&, Shape& c) {
             c.graphics().clear();
             c.graphics().beginFill(0xFF0000, 0.5);
             c.graphics().drawRect(0, 0, 20, 20);
             c.setAlpha(0.5);
         }, 0xFFFFBFBF},
        {"above one clamps", [](Sprite& p, Shape& c) { p.setAlpha(2); c.setAlpha(1.5); }, kRed},
        {"zero draws nothing", [](Sprite&, Shape& c) { c.setAlpha(0); }, kWhite},
        {"negative draws nothing", [](Sprite& p, Shape&) { p.setAlpha(-1); }, kWhite},
        {"invisible child", [](Sprite&, Shape& c) { c.setVisible(false); }, kWhite},
        {"invisible parent", [](Sprite& p, Shape&) { p.setVisible(false); }, kWhite},
        {"colour transform", [toGreen](Sprite&, Shape& c) { c.setColorTransform(toGreen); }, 0xFF00FF00},
        {"parent's transform reaches the leaf", [toGreen](Sprite& p, Shape&) { p.setColorTransform(toGreen); },
         0xFF00FF00},
        {"alpha-only transform", [](Sprite&, Shape& c) {
             ColorTransform ct;
             ct.alphaMultiplier = 0.5;
             c.setColorTransform(ct);
         }, 0xFFFF8080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        auto parent = std::make_shared<Sprite>();
        auto child = rect(0, 0, 20, 20, 0xFF0000);
        parent->addChild(child);
        parent->setX(30);
        parent->setY(30);
        s.stage->addChild(parent);
        c.setup(*parent, *child);
        s.frame();
        EXPECT_TRUE(near(pixelAt(s.r, 40, 40), c.expected));
    }
}

TEST(Renderer, MaskClipsAndIsNotDrawnItself) {
    for (bool maskOnTree : {true, false}) {
        SCOPED_TRACE(maskOnTree ? "mask on the tree" : "mask off the tree");
        Scene s;
        auto holder = std::make_shared<Sprite>();
        holder->setX(10);
        auto content = rect(0, 0, 80, 60, 0xFF0000);
        holder->addChild(content);
        auto mask = rect(0, 0, 20, 20, 0x0000FF);  // placed by its own position on the stage
        mask->setX(40);
        mask->setY(30);
        if (maskOnTree) s.stage->addChild(mask);
        content->setMask(mask);
        s.stage->addChild(holder);
        s.frame();
        EXPECT_EQ(pixelAt(s.r, 45, 35), kRed);
        EXPECT_EQ(pixelAt(s.r, 59, 49), kRed);
        EXPECT_EQ(pixelAt(s.r, 39, 35), kWhite);
        EXPECT_EQ(pixelAt(s.r, 60, 35), kWhite);
        EXPECT_EQ(pixelAt(s.r, 15, 5), kWhite);
        // Moving the mask moves the visible part.
        mask->setX(20);
        s.frame();
        EXPECT_EQ(pixelAt(s.r, 25, 35), kRed);
        EXPECT_EQ(pixelAt(s.r, 45, 35), kWhite);
    }
}

// Drawing a subtree on its own (as BitmapData::draw does): a mask there clips what it masks and
// is not drawn itself, while an object used as the mask of something outside the subtree is
// plain content of it; a masked object gone from memory leaves no mask behind.
TEST(Renderer, MasksOfTheSubtreeDrawn) {
    auto holder = std::make_shared<Sprite>();
    auto content = rect(0, 0, 80, 60, 0xFF0000);
    auto window = rect(40, 30, 20, 20, 0x0000FF);
    holder->addChild(content);
    holder->addChild(window);
    content->setMask(window);
    Renderer r(100, 80);
    r.render(*holder, Matrix{});
    EXPECT_EQ(pixelAt(r, 45, 35), kRed);
    EXPECT_EQ(pixelAt(r, 20, 10), kWhite) << "clipped to the window";

    auto pane = rect(0, 0, 30, 30, 0x0000FF);
    holder->addChild(pane);
    {
        auto outside = rect(0, 0, 10, 10, 0x00FF00);  // on no tree drawn here
        outside->setMask(pane);
        r.render(*holder, Matrix{});
        EXPECT_EQ(pixelAt(r, 5, 5), kBlue) << "the mask of something outside is drawn";
    }
    r.render(*holder, Matrix{});
    EXPECT_EQ(pixelAt(r, 5, 5), kBlue);
    EXPECT_EQ(pixelAt(r, 45, 35), kRed);
}

TEST(Renderer, Filters) {
    struct Case {
        const char* name;
        std::shared_ptr<BitmapFilter> filter;
        std::uint32_t centre;      // colour in the middle of the square
        std::uint32_t nearOutside; // just outside its edge
    };
    const Case cases[] = {
        {"colour matrix red to green",
         std::make_shared<ColorMatrixFilter>(std::array<double, 20>{0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0,
                                                                    0, 0, 0, 1, 0}),
         kGreen, kWhite},
        {"glow grows outside", std::make_shared<GlowFilter>(0x0000FF, 1, 8, 8, 2), kRed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        auto sq = rect(0, 0, 20, 20, 0xFF0000);
        sq->setX(40);
        sq->setY(30);
        sq->setFilters({c.filter});
        s.stage->addChild(sq);
        auto st = s.frame();
        EXPECT_EQ(st.groupsRendered, 1u);
        EXPECT_TRUE(near(pixelAt(s.r, 50, 40), c.centre));
        std::uint32_t out = pixelAt(s.r, 38, 40);
        if (c.nearOutside) {
            EXPECT_EQ(out, c.nearOutside);
        } else {
            EXPECT_TRUE((out & 0xFF) > ((out >> 16) & 0xFF) + 20) << std::hex << out;  // bluish
        }
        EXPECT_EQ(pixelAt(s.r, 5, 5), kWhite);
        // Unchanged: the filtered image is not made again.
        st = s.frame();
        EXPECT_EQ(st.groupsRendered, 0u);
        EXPECT_EQ(st.pixelsComposited, 0u);
    }
}

TEST(Renderer, GradientStrokeAndBitmapPixels) {
    Scene s;
    auto g = std::make_shared<Shape>();
    GradientSpec spec;
    spec.colors = {0xFF0000, 0x0000FF};
    spec.alphas = {1, 1};
    spec.ratios = {0, 255};
    spec.matrix = GradientSpec::createBox(50, 10, 0, 0, 0);
    g->graphics().beginGradientFill(spec);
    g->graphics().drawRect(0, 0, 50, 10);
    g->graphics().endFill();
    s.stage->addChild(g);
    auto line = std::make_shared<Shape>();
    line->graphics().lineStyle(0, 0x00FF00);
    line->graphics().moveTo(0, 20.5);
    line->graphics().lineTo(50, 20.5);
    s.stage->addChild(line);
    auto bd = std::make_shared<BitmapData>(2, 2, true, 0);
    bd->setPixel32(0, 0, 0xFF00FF00);
    bd->setPixel32(1, 1, 0x80000000);
    auto bm = std::make_shared<Bitmap>(bd);
    bm->setX(60);
    bm->setY(40);
    bm->setScaleX(10);
    bm->setScaleY(10);
    s.stage->addChild(bm);
    s.frame();
    EXPECT_TRUE(near(pixelAt(s.r, 0, 5), kRed, 12));
    EXPECT_TRUE(near(pixelAt(s.r, 49, 5), kBlue, 12));
    EXPECT_TRUE(near(pixelAt(s.r, 25, 5), 0xFF800080, 8));
    EXPECT_EQ(pixelAt(s.r, 25, 20), kGreen);  // hairline on a pixel row
    EXPECT_EQ(pixelAt(s.r, 25, 22), kWhite);
    EXPECT_EQ(pixelAt(s.r, 60, 40), kGreen);  // nearest-neighbour blocks
    EXPECT_EQ(pixelAt(s.r, 69, 49), kGreen);
    EXPECT_EQ(pixelAt(s.r, 70, 40), kWhite);
    EXPECT_TRUE(near(pixelAt(s.r, 75, 55), 0xFF7F7F7F));
}

TEST(Renderer, SteadyFrameDoesNothing) {
    Scene s;
    for (int i = 0; i < 5; ++i) {
        auto c = std::make_shared<Shape>();
        c->graphics().beginFill(0x102030 * (i + 1));
        c->graphics().drawCircle(10 + 15 * i, 40, 12);
        s.stage->addChild(c);
    }
    auto first = s.frame();
    EXPECT_EQ(first.rasterisations, 5u);
    EXPECT_EQ(first.dirtyPixels, 100u * 80u);
    auto steady = s.frame();
    EXPECT_EQ(steady.rasterisations, 0u);
    EXPECT_EQ(steady.pixelsComposited, 0u);
    EXPECT_EQ(steady.objectsDrawn, 0u);
    EXPECT_EQ(steady.framesReused, 1u) << "nothing changed: the tree is not walked again";
    EXPECT_TRUE(s.r.dirtyRects().empty());
    // A change the display does not see (the same position set again) keeps the frame too.
    s.stage->getChildAt(0)->setX(0);
    EXPECT_EQ(s.frame().framesReused, 1u);
    // Once something changes, the list is built again and finds the other shapes in the cache.
    s.stage->getChildAt(0)->setX(1);
    steady = s.frame();
    EXPECT_EQ(steady.framesReused, 0u);
    EXPECT_EQ(steady.rasterisations, 0u);
    EXPECT_EQ(steady.cacheHits, 5u);
}

// Every kind of change to what the display shows ends the reuse of the last frame: after each, the
// frame equals one drawn from scratch.
TEST(Renderer, EveryChangeToTheDisplayIsDrawn) {
    Scene s;
    auto holder = std::make_shared<Sprite>();
    auto box = rect(10, 10, 20, 20, 0xFF0000);
    auto image = std::make_shared<BitmapData>(8, 8, false, 0xFF00FF00);
    auto bitmap = std::make_shared<Bitmap>(image);
    bitmap->setX(60);
    bitmap->setY(10);
    auto label = std::make_shared<TextField>();
    label->setY(40);
    label->setText("ab");
    auto other = rect(40, 50, 10, 10, 0x0000FF);
    holder->addChild(box);
    holder->addChild(bitmap);
    holder->addChild(label);
    s.stage->addChild(holder);
    s.frame();
    auto mask = rect(0, 0, 50, 80, 0);
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"x", [&] { box->setX(5); }},
        {"y", [&] { box->setY(3); }},
        {"scale", [&] { box->setScaleX(1.5); }},
        {"rotation", [&] { box->setRotation(10); }},
        {"alpha", [&] { box->setAlpha(0.5); }},
        {"visible", [&] { bitmap->setVisible(false); }},
        {"colour", [&] {
             ColorTransform ct;
             ct.redMultiplier = 0;
             ct.blueOffset = 255;
             box->setColorTransform(ct);
         }},
        {"filters", [&] { box->setFilters({std::make_shared<BlurFilter>(4, 4)}); }},
        {"mask", [&] { holder->setMask(mask); }},
        {"graphics", [&] { box->graphics().drawCircle(40, 40, 8); }},
        {"graphics copied", [&] { box->graphics() = other->graphics(); }},
        {"pixels", [&] { image->setPixel32(2, 2, 0xFFFF00FF); }},
        {"image", [&] { bitmap->setBitmapData(std::make_shared<BitmapData>(4, 4, false, 0xFF000000)); }},
        {"text", [&] { label->setText("abc"); }},
        {"added", [&] { holder->addChild(other); }},
        {"order", [&] { holder->setChildIndex(other.get(), 0); }},
        {"removed", [&] { holder->removeChild(other); }},
        {"matrix", [&] { holder->setMatrix(Matrix{1, 0, 0, 1, 3, 4}); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        change();
        Renderer fresh(100, 80);
        fresh.render(*s.stage);
        EXPECT_EQ(s.frame().framesReused, 0u);
        EXPECT_TRUE(bytesOf(fresh) == bytesOf(s.r)) << "the frame shows the change";
        EXPECT_EQ(s.frame().framesReused, 1u);
    }
}

// One scene changed step by step: the re-rasterisations each change costs.
TEST(Renderer, WhatRerasterises) {
    Scene s;
    auto sh = rect(0, 0, 20, 20, 0xFF0000);
    sh->setX(10);
    sh->setY(10);
    s.stage->addChild(sh);
    s.stage->addChild(rect(60, 50, 10, 10, 0x00FF00));
    s.frame();
    struct Step {
        const char* name;
        std::function<void()> change;
        std::uint64_t rasterisations;
        bool redraws;
    };
    ColorTransform tint;
    tint.blueOffset = 200;
    const Step steps[] = {
        {"nothing", [] {}, 0, false},
        {"move", [&] { sh->setX(30); }, 0, true},
        {"alpha", [&] { sh->setAlpha(0.5); }, 0, true},
        {"rotation", [&] { sh->setRotation(30); }, 0, true},
        {"rotation back", [&] { sh->setRotation(0); }, 0, true},
        {"scale", [&] { sh->setScaleX(2); }, 1, true},
        {"scale back (still cached)", [&] { sh->setScaleX(1); }, 0, true},
        {"new graphics content", [&] { sh->graphics().drawRect(0, 25, 5, 5); }, 1, true},
        {"colour transform", [&] { sh->setColorTransform(tint); }, 1, true},
        {"hidden", [&] { sh->setVisible(false); }, 0, true},
        {"shown again", [&] { sh->setVisible(true); }, 0, true},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.name);
        st.change();
        auto stats = s.frame();
        EXPECT_EQ(stats.rasterisations, st.rasterisations);
        EXPECT_EQ(stats.pixelsComposited > 0 || !s.r.dirtyRects().empty(), st.redraws);
        EXPECT_EQ(stats.layoutsBuilt, 0u);
    }
}

TEST(Renderer, MovieClipFramesAndSharedContent) {
    // Art symbols: one Graphics each; instances copy it and keep its content id.
    Graphics red, blue;
    red.beginFill(0xFF0000);
    red.drawCircle(10, 10, 10);
    blue.beginFill(0x0000FF);
    blue.drawRect(0, 0, 20, 20);
    auto make = [](const Graphics& g) {
        return [g]() -> DisplayObjectPtr {
            auto s = std::make_shared<Shape>();
            s->graphics() = g;
            return s;
        };
    };
    auto tl = std::make_shared<Timeline>();
    tl->totalFrames = 2;
    tl->items.push_back(TimelineItem{"a", 1, 1, false, make(red), {}, std::nullopt, nullptr, {}});
    tl->items.push_back(TimelineItem{"b", 2, 2, false, make(blue), {}, std::nullopt, nullptr, {}});

    Scene s;
    auto mc = std::make_shared<MovieClip>();
    mc->setTimeline(tl);
    mc->stop();
    mc->setX(20);
    mc->setY(20);
    s.stage->addChild(mc);
    // A second instance of the red symbol elsewhere shares its raster.
    auto twin = std::static_pointer_cast<Shape>(make(red)());
    twin->setX(60);
    s.stage->addChild(twin);

    auto st = s.frame();
    EXPECT_EQ(st.rasterisations, 1u);
    EXPECT_EQ(st.cacheEntries, 1u);
    EXPECT_EQ(st.cacheHits, 1u);
    EXPECT_EQ(pixelAt(s.r, 30, 30), kRed);
    EXPECT_EQ(pixelAt(s.r, 70, 10), kRed);

    mc->gotoAndStop(2);
    st = s.frame();
    EXPECT_EQ(st.rasterisations, 1u);
    EXPECT_EQ(pixelAt(s.r, 22, 22), kBlue);

    mc->gotoAndStop(1);  // a new instance of the red shape: same content, no new raster
    st = s.frame();
    EXPECT_EQ(st.rasterisations, 0u);
    EXPECT_EQ(pixelAt(s.r, 30, 30), kRed);
    EXPECT_EQ(pixelAt(s.r, 21, 21), kWhite);  // the blue square is gone, outside the circle
}

TEST(Renderer, TextRendersOnceAndIsCached) {
    Scene s;
    auto tf = std::make_shared<TextField>();
    TextFormat f;
    f.size = 20;
    f.color = 0x000000;
    tf->setDefaultTextFormat(f);
    tf->setText("Hello");
    tf->setBoxWidth(90);
    tf->setBoxHeight(30);
    tf->setX(5);
    tf->setY(5);
    s.stage->addChild(tf);
    auto st = s.frame();
    EXPECT_EQ(st.rasterisations, 1u);
    int dark = 0;
    for (int y = 5; y < 35; ++y)
        for (int x = 5; x < 95; ++x)
            if ((pixelAt(s.r, x, y) & 0xFF) < 128) ++dark;
    EXPECT_GT(dark, 30);
    EXPECT_EQ(pixelAt(s.r, 2, 50), kWhite);

    tf->setX(7);  // moved: composited again from the cache, no layout, no raster
    st = s.frame();
    EXPECT_GT(st.pixelsComposited, 0u);
    EXPECT_EQ(st.layoutsBuilt, 0u);
    EXPECT_EQ(st.rasterisations, 0u);

    tf->setText("World");
    st = s.frame();
    EXPECT_EQ(st.rasterisations, 1u);

    tf->setBackground(true);
    tf->setBackgroundColor(0x00FF00);
    tf->setBorder(true);
    st = s.frame();
    EXPECT_EQ(st.rasterisations, 1u);
    EXPECT_EQ(pixelAt(s.r, 7 + 45, 5 + 28), kGreen);
    EXPECT_EQ(pixelAt(s.r, 7, 20), 0xFF000000);  // border
}

// A redraw of only the dirty region gives the same bytes as a full redraw of the same tree.
TEST(Renderer, DirtyRedrawEqualsFullRedraw) {
    struct Case {
        const char* name;
        std::function<void(Stage&, std::vector<std::shared_ptr<Shape>>&)> change;
        bool wholeSurface;  // expected to dirty everything
    };
    const Case cases[] = {
        {"move", [](Stage&, auto& v) { v[1]->setX(v[1]->x() + 7); }, false},
        {"sub-pixel move", [](Stage&, auto& v) { v[1]->setY(v[1]->y() + 0.6); }, false},
        {"remove", [](Stage& st, auto& v) { st.removeChild(v[2]); }, false},
        {"restack", [](Stage& st, auto& v) { st.setChildIndex(v[0].get(), 3); }, false},
        {"hide", [](Stage&, auto& v) { v[3]->setVisible(false); }, false},
        {"rotate", [](Stage&, auto& v) { v[2]->setRotation(17); }, false},
        {"recolour", [](Stage&, auto& v) {
             v[0]->graphics().clear();
             v[0]->graphics().beginFill(0x00FFFF);
             v[0]->graphics().drawCircle(0, 0, 15);
         }, false},
        {"add", [](Stage& st, auto&) { st.addChild(rect(1, 1, 98, 78, 0x808080, 0.3)); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        std::vector<std::shared_ptr<Shape>> shapes;
        for (int i = 0; i < 4; ++i) {
            auto sh = std::make_shared<Shape>();
            sh->graphics().beginFill(0x3060C0 + 0x402010 * i, 0.8);
            sh->graphics().drawCircle(0, 0, 15);
            sh->setX(20 + 18 * i);
            sh->setY(30 + 5 * i);
            s.stage->addChild(sh);
            shapes.push_back(sh);
        }
        s.frame();
        c.change(*s.stage, shapes);
        auto st = s.frame();
        ASSERT_FALSE(s.r.dirtyRects().empty());
        EXPECT_EQ(st.dirtyPixels == 100u * 80u, c.wholeSurface) << st.dirtyPixels;
        Renderer fresh(100, 80);
        fresh.render(*s.stage);
        EXPECT_TRUE(bytesOf(fresh) == bytesOf(s.r));
    }
}

// Content drawn as paths (the cache switched off, or too big for a raster) looks the same.
TEST(Renderer, DirectDrawing) {
    auto build = [](Stage& st) {
        st.addChild(rect(10, 20, 30, 15, 0xFF0000));
        auto half = rect(20, 10, 40, 40, 0x0000FF, 0.5);
        st.addChild(half);
    };
    Scene cached, direct;
    build(*cached.stage);
    build(*direct.stage);
    direct.r.setRasterCacheEnabled(false);
    cached.frame();
    auto st = direct.frame();
    EXPECT_EQ(st.rasterisations, 0u);
    EXPECT_EQ(st.objectsDrawn, 2u);
    EXPECT_TRUE(bytesOf(cached.r) == bytesOf(direct.r));
    EXPECT_EQ(direct.frame().pixelsComposited, 0u);  // unchanged paths are not drawn again either

    Scene huge;  // 5000 x 4000 units: rasterised clipped to the surface
    auto big = rect(0, 0, 5000, 4000, 0x00FF00);
    big->setX(-2000);
    huge.stage->addChild(big);
    st = huge.frame();
    EXPECT_EQ(st.rasterisations, 1u);
    EXPECT_EQ(pixelAt(huge.r, 0, 0), kGreen);
    EXPECT_EQ(pixelAt(huge.r, 99, 79), kGreen);
}

// Channel by channel within tol, with no more than `outliers` pixels off; on failure both pictures
// are written to the temporary folder for a look.
::testing::AssertionResult samePicture(const Renderer& actual, const Renderer& expected, const std::string& name,
                                       int tol = 2, int outliers = 0) {
    int off = 0, worst = 0;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            const std::uint32_t a = pixelAt(actual, x, y), e = pixelAt(expected, x, y);
            int most = 0;
            for (int sh = 0; sh < 32; sh += 8) most = std::max(most, std::abs(int((a >> sh) & 0xFF) - int((e >> sh) & 0xFF)));
            worst = std::max(worst, most);
            off += most > tol;
        }
    if (off <= outliers) return ::testing::AssertionSuccess();
    const std::string dir = ::testing::TempDir();
    actual.writePNG(dir + name + ".actual.png");
    expected.writePNG(dir + name + ".expected.png");
    return ::testing::AssertionFailure() << name << ": " << off << " pixels differ by more than " << tol << " (worst "
                                         << worst << "); pictures in " << dir;
}

// A cover of 10000 x 10000 units (a fading screen change) and a long thin ellipse turned across the
// stage are too large for rasters of their own: the ellipse is rasterised clipped to the surface, and
// the cover, one colour with its outline far off the surface, is filled directly when it is large
// on the surface (scale 4) or rasterised clipped like the ellipse (scale 1). Either way the frame
// looks as drawn as paths, and nothing is rasterised again while only the cover's alpha changes.
TEST(Renderer, OversizedContentIsClippedToTheSurfaceAndCached) {
    auto build = [](Stage& st) {
        st.addChild(rect(10, 10, 50, 40, 0xFF0000));
        auto band = std::make_shared<Shape>();
        band->graphics().beginFill(0x0000FF, 0.8);
        band->graphics().drawEllipse(-4500, -20, 9000, 40);
        band->graphics().endFill();
        band->setX(50);
        band->setY(40);
        band->setRotation(12);
        st.addChild(band);
        auto cover = std::make_shared<Shape>();
        cover->setName("cover");
        cover->graphics().lineStyle(1, 0x000000);
        cover->graphics().beginFill(0x33CC66);
        cover->graphics().drawRect(-5000, -5000, 10000, 10000);
        cover->graphics().endFill();
        st.addChild(cover);
    };
    for (double scale : {1.0, 4.0}) {
        SCOPED_TRACE(scale);
        Scene cached(scale), paths(scale);
        build(*cached.stage);
        build(*paths.stage);
        paths.r.setRasterCacheEnabled(false);
        bool first = true;
        for (double alpha : {1.0, 0.7, 0.35, 0.05}) {
            SCOPED_TRACE(alpha);
            cached.stage->getChildByName("cover")->setAlpha(alpha);
            paths.stage->getChildByName("cover")->setAlpha(alpha);
            const auto st = cached.frame();
            paths.frame();
            // Antialiased edges differ a little between a path drawn onto the clipped frame and one
            // drawn into a raster of its own; a misplaced or missing part would differ by far more.
            EXPECT_TRUE(samePicture(cached.r, paths.r,
                                    "oversized-" + std::to_string(int(scale)) + "-" + std::to_string(int(alpha * 100)),
                                    24, int(40 * scale * scale)));
            if (first) {
                EXPECT_EQ(st.rasterisations, scale == 1 ? 1u : 0u)
                    << "only the cover, if anything: what it hides is not rasterised yet";
            } else if (alpha < 0.7) {
                EXPECT_EQ(st.rasterisations, 0u) << "nothing is rasterised again while the cover fades";
            }
            first = false;
        }
    }
}

// n coloured stripes under an opaque cover of the whole stage, named "cover".
void coveredStripes(Stage& st, int n, std::uint32_t coverColour) {
    for (int i = 0; i < n; ++i) st.addChild(rect(5 + 15 * i, 10, 12, 30, 0x102030u * std::uint32_t(i + 1)));
    auto cover = rect(0, 0, 100, 80, coverColour);
    cover->setName("cover");
    st.addChild(cover);
}

// Entries wholly under an opaque entry are neither drawn nor rasterised; the background is not
// cleared under it either. Once the cover goes, what it hid shows as drawn as paths.
TEST(Renderer, WhatAnOpaqueEntryCoversIsNotDrawn) {
    Scene cached, paths;
    for (Scene* s : {&cached, &paths}) {
        coveredStripes(*s->stage, 5, 0x808080);
        s->stage->addChild(rect(40, 30, 10, 10, 0xFF0000));  // above the cover: drawn
    }
    paths.r.setRasterCacheEnabled(false);
    auto st = cached.frame();
    EXPECT_EQ(st.objectsDrawn, 2u);
    EXPECT_EQ(st.objectsHidden, 5u);
    EXPECT_EQ(st.rasterisations, 2u);
    EXPECT_EQ(pixelAt(cached.r, 10, 20), 0xFF808080u);
    EXPECT_EQ(pixelAt(cached.r, 45, 35), kRed);
    paths.frame();
    EXPECT_TRUE(samePicture(cached.r, paths.r, "covered"));

    for (Scene* s : {&cached, &paths}) s->stage->getChildByName("cover")->setAlpha(0.5);
    st = cached.frame();
    paths.frame();
    EXPECT_EQ(st.objectsDrawn, 7u);
    EXPECT_EQ(st.rasterisations, 5u) << "the shapes it hid are rasterised when they first show";
    EXPECT_TRUE(samePicture(cached.r, paths.r, "uncovered"));
}

// A wholly transparent shape (the invisible hit area of a panel or button) is neither rasterised
// nor composited, and what lies under it shows as before.
TEST(Renderer, TransparentContentIsLeftOut) {
    Scene s;
    s.stage->addChild(rect(20, 20, 10, 10, 0xFF0000));
    auto area = rect(0, 0, 100, 80, 0xFFFFFF, 0);
    area->graphics().lineStyle(2, 0x000000, 0);
    area->graphics().drawRect(10, 10, 20, 20);
    s.stage->addChild(area);
    const auto st = s.frame();
    EXPECT_EQ(st.rasterisations, 1u);
    EXPECT_EQ(st.objectsDrawn, 1u);
    EXPECT_EQ(pixelAt(s.r, 25, 25), kRed);
    EXPECT_EQ(pixelAt(s.r, 50, 40), kWhite);
    EXPECT_EQ(pixelAt(s.r, 10, 10), kWhite);
}

// What an opaque cover hides is rasterised ahead by prepare() (a host's idle time), so the frame in
// which the cover starts to fade draws it from the cache, as it would have been drawn.
TEST(Renderer, HiddenContentIsRasterisedAheadBetweenFrames) {
    Scene s, paths;
    coveredStripes(*s.stage, 4, 0xFFFFFF);
    coveredStripes(*paths.stage, 4, 0xFFFFFF);
    paths.r.setRasterCacheEnabled(false);
    EXPECT_EQ(s.frame().rasterisations, 1u) << "only the cover";
    s.r.resetStats();
    EXPECT_FALSE(s.r.prepare(1000)) << "everything made within the budget";
    EXPECT_EQ(s.r.stats().rasterisations, 4u);
    EXPECT_FALSE(s.r.prepare(1000)) << "nothing left";
    for (Scene* x : {&s, &paths}) x->stage->getChildByName("cover")->setAlpha(0.8);
    const auto st = s.frame();
    EXPECT_EQ(st.rasterisations, 0u);
    EXPECT_EQ(st.cacheHits, 5u);
    paths.frame();
    EXPECT_TRUE(samePicture(s.r, paths.r, "ahead"));
}

// A frame that only adds entries above the last frame's (a dialog opening over a screen) draws just
// them over what is there, with the same pixels as a full redraw; taking them away redraws below.
TEST(Renderer, WhatIsAddedOnTopIsDrawnAloneOverTheLastFrame) {
    auto build = [](Stage& st) {
        st.addChild(rect(5, 5, 60, 40, 0x3366CC));
        st.addChild(rect(30, 20, 50, 50, 0xCC3333, 0.6));
    };
    Scene s, fresh;
    build(*s.stage);
    build(*fresh.stage);
    s.frame();
    auto dialog = rect(20, 10, 40, 30, 0x202020, 0.5);
    s.stage->addChild(dialog);
    fresh.stage->addChild(rect(20, 10, 40, 30, 0x202020, 0.5));
    auto st = s.frame();
    EXPECT_EQ(st.objectsDrawn, 1u);
    EXPECT_EQ(st.pixelsComposited, std::uint64_t(st.dirtyPixels));
    EXPECT_LE(st.dirtyPixels, 44u * 34u);
    fresh.frame();
    EXPECT_TRUE(bytesOf(s.r) == bytesOf(fresh.r));

    s.stage->removeChild(dialog.get());
    fresh.stage->removeChildAt(fresh.stage->numChildren() - 1);
    st = s.frame();
    EXPECT_EQ(st.objectsDrawn, 2u) << "what was under it is drawn again";
    fresh.r.invalidate();
    fresh.frame();
    EXPECT_TRUE(bytesOf(s.r) == bytesOf(fresh.r));
}

TEST(Renderer, DeterministicAndResizable) {
    auto build = [](Stage& st) {
        auto c = std::make_shared<Shape>();
        c->graphics().lineStyle(3, 0x0000FF, 0.7);
        c->graphics().beginFill(0xFFAA00, 0.6);
        c->graphics().drawEllipse(10, 10, 60, 40);
        c->setRotation(12.5);
        c->setX(20.25);
        st.addChild(c);
    };
    Scene a, b;
    build(*a.stage);
    build(*b.stage);
    a.frame();
    b.frame();
    EXPECT_TRUE(bytesOf(a.r) == bytesOf(b.r));
    a.r.resize(50, 40);  // the stage scaled to half: every pixel drawn again at the new scale
    auto st = a.frame();
    EXPECT_EQ(st.dirtyPixels, 50u * 40u);
    EXPECT_EQ(st.rasterisations, 1u);
}

TEST(Renderer, CacheStaysWithinBudget) {
    Scene s;
    auto sh = std::make_shared<Shape>();
    sh->graphics().beginFill(0x00FF00);
    sh->graphics().drawRect(0, 0, 60, 60);
    s.stage->addChild(sh);
    s.r.setCacheBudget(40000);  // room for about two 60 x 60 rasters
    for (int i = 0; i < 10; ++i) {
        sh->setScaleX(1 + 0.01 * i);
        auto st = s.frame();
        EXPECT_LE(st.cacheBytes, 40000u);
    }
}

TEST(Renderer, WritesPNG) {
    Scene s;
    s.stage->addChild(rect(10, 10, 20, 20, 0xFF0000));
    s.frame();
    const std::string path = ::testing::TempDir() + "renderer_snapshot.png";
    ASSERT_TRUE(s.r.writePNG(path));
    std::ifstream in(path, std::ios::binary);
    char sig[8] = {};
    in.read(sig, 8);
    EXPECT_EQ(std::memcmp(sig, "\x89PNG\r\n\x1a\n", 8), 0);
    cairo_surface_t* back = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(back), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(back), 100);
    EXPECT_EQ(cairo_image_surface_get_height(back), 80);
    cairo_surface_destroy(back);
    std::remove(path.c_str());
}

TEST(Renderer, BitmapDataDrawHook) {
    Renderer::installBitmapDrawHook();
    struct Case {
        const char* name;
        bool transparent;
        std::uint32_t start;
        double fillAlpha;
        std::uint32_t inside;
    };
    const Case cases[] = {
        {"onto transparent", true, 0x00000000, 1, 0xFFFF0000},
        {"half over opaque blue", false, 0xFF0000FF, 0.5, 0xFF800080},
        {"half over transparent", true, 0x00000000, 0.5, 0x80FF0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BitmapData bd(20, 20, c.transparent, c.start);
        auto sq = rect(0, 0, 10, 10, 0xFF0000, c.fillAlpha);
        sq->setX(100);       // the object's own placement is left out
        sq->setAlpha(0.1);
        Matrix m;
        m.translate(5, 5);
        bd.draw(*sq, &m);
        EXPECT_TRUE(near(bd.getPixel32(5, 5), c.inside));
        EXPECT_TRUE(near(bd.getPixel32(14, 14), c.inside));
        const std::uint32_t untouched = c.transparent ? c.start : (c.start | 0xFF000000);
        EXPECT_EQ(bd.getPixel32(4, 4), untouched);
        EXPECT_EQ(bd.getPixel32(15, 15), untouched);
    }
    // A bitmap's pixels drawn into another image, scaled 2x.
    auto src = std::make_shared<BitmapData>(2, 1, true, 0xFF00FF00);
    src->setPixel32(1, 0, 0xFF0000FF);
    Bitmap bm(src);
    BitmapData dst(4, 2, true, 0);
    Matrix m;
    m.scale(2, 2);
    dst.draw(bm, &m);
    EXPECT_EQ(dst.getPixel32(1, 1), 0xFF00FF00u);
    EXPECT_EQ(dst.getPixel32(2, 0), 0xFF0000FFu);
}

}  // namespace
