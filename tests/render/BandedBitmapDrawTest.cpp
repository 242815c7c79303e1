// A large BitmapData::draw is split into bands of rows drawn on several threads. Every band count
// must give the pixels of the drawing made in one piece, onto an opaque and onto a transparent
// image, over what the image held: exactly for paths of one colour (fills, translucent fills,
// strokes and hairlines across band edges, a translucent shape of several parts drawn through a
// group); within a few steps of a channel for gradients, a bitmap fill and a rotated, scaled
// bitmap, which Cairo places relative to the clipped area and so rounds a little differently (more
// so in straight colour where such a pixel is nearly transparent).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/display/Bitmap.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/Graphics.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Sprite.h"
#include "runtime/render/Renderer.h"
#include "support/ImageApart.h"

namespace {

using namespace rt;
using rt::render::Renderer;

std::shared_ptr<BitmapData> checker(int w, int h) {
    auto b = std::make_shared<BitmapData>(w, h, true, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b->setPixel32(x, y, ((x / 3 + y / 2) % 2) ? 0xC0FF8000u : 0xFF2040A0u);
    return b;
}

// A scene reaching over the whole image and past its edges: paths of one colour, with or without
// patterns (gradients, a bitmap fill, a bitmap).
std::shared_ptr<Sprite> scene(bool patterns) {
    auto root = std::make_shared<Sprite>();
    auto add = [&](auto&& paint) {
        auto s = std::make_shared<Shape>();
        paint(s->graphics());
        root->addChild(s);
        return s;
    };
    if (!patterns) add([](Graphics& g) {
        g.beginFill(0x3050F0, 0.9);
        g.drawEllipse(-20, -10, 300, 260);
        g.endFill();
    });
    if (patterns) add([](Graphics& g) {
        GradientSpec lin;
        lin.colors = {0xFF0000, 0x00FF00, 0x0000FF};
        lin.alphas = {1, 0.6, 1};
        lin.ratios = {0, 128, 255};
        lin.matrix = GradientSpec::createBox(300, 260, 0.7, -20, -10);
        g.beginGradientFill(lin);
        g.drawEllipse(-20, -10, 300, 260);
        g.endFill();
    });
    if (patterns) add([](Graphics& g) {
        GradientSpec rad;
        rad.type = GradientSpec::Type::Radial;
        rad.colors = {0xFFFFFF, 0x804020};
        rad.alphas = {1, 0.9};
        rad.ratios = {0, 255};
        rad.focalPointRatio = 0.4;
        rad.matrix = GradientSpec::createBox(140, 180, 0, 120, 40);
        g.beginGradientFill(rad);
        g.drawCircle(190, 130, 85);
        g.endFill();
    });
    add([](Graphics& g) {
        g.lineStyle(3.5, 0x102030, 0.8);
        g.moveTo(5, 240);
        g.curveTo(120, -40, 250, 230);
        g.lineStyle(0, 0xFF00FF);
        g.moveTo(10, 12);
        g.lineTo(250, 229);
    });
    auto parts = add([](Graphics& g) {
        g.beginFill(0x00A0A0, 0.88);
        g.drawCircle(80, 160, 50);
        g.endFill();
        g.beginFill(0xA000A0);
        g.drawRoundRect(90, 100, 120, 90, 30);
        g.endFill();
    });
    parts->setAlpha(0.55);
    if (!patterns) return root;
    add([](Graphics& g) {
        Matrix m{2.5, 0.4, -0.3, 2, 30, 20};
        g.beginBitmapFill(checker(9, 7), m, true, true);
        g.drawPolygon({{20, 30}, {110, 5}, {140, 90}, {40, 120}});
        g.endFill();
    });
    auto bm = std::make_shared<Bitmap>(checker(40, 30), true);
    bm->setX(150);
    bm->setY(150);
    bm->setScaleX(2.2);
    bm->setScaleY(1.7);
    bm->setRotation(17);
    root->addChild(bm);
    return root;
}

// What the image holds before the draw: a few colours, so the draw goes over something.
void prefill(BitmapData& b) {
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            b.setPixel32(x, y, (x + 2 * y) % 7 == 0 ? 0x80FFFF00u : (b.transparent() ? 0u : 0xFF336699u));
}

TEST(BandedBitmapDraw, EveryBandCountGivesThePixelsOfOneDrawing) {
    Renderer::installBitmapDrawHook();
    const Matrix steps[] = {{1, 0, 0, 1, 0, 0}, {1.37, 0, 0, 1.37, -41.5, -17.25}, {0.61, 0.2, -0.2, 0.61, 23, 9}};
    struct Case {
        const char* name;
        bool patterns, transparent;
        int bands, tolerance;
    };
    const Case cases[] = {
        {"paths, opaque, 2 bands", false, false, 2, 0},          {"paths, opaque, 7 bands", false, false, 7, 0},
        {"paths, opaque, default bands", false, false, 0, 0},    {"paths, transparent, 3 bands", false, true, 3, 0},
        {"patterns, opaque, 2 bands", true, false, 2, 4},        {"patterns, opaque, 7 bands", true, false, 7, 4},
        {"patterns, opaque, default bands", true, false, 0, 4},  {"patterns, transparent, 5 bands", true, true, 5, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = scene(c.patterns);
        BitmapData whole(300, 256, c.transparent, 0), banded(300, 256, c.transparent, 0);
        prefill(whole);
        // The steps one over the other, as a zoom draws them; each drawn in bands over what the
        // drawing in one piece left.
        for (const Matrix& m : steps) {
            SCOPED_TRACE(m.tx);
            banded.pixels() = whole.pixels();
            banded.touch();
            const auto before = whole.pixels();
            Renderer::setBitmapDrawBands(1);
            whole.draw(*root, &m);
            Renderer::setBitmapDrawBands(c.bands);
            banded.draw(*root, &m);
            Renderer::setBitmapDrawBands(0);
            EXPECT_NE(before, whole.pixels()) << "the scene drew";
            const auto d = testsupport::imageApart(whole, banded);
            EXPECT_LE(d.worst, c.tolerance) << "at (" << (d.worstAt % 300) << ", " << (d.worstAt / 300) << ")";
        }
    }
}

}  // namespace
