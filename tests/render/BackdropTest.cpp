// Layers that stay put under something that changes every frame (a task panel's pulsing rings)
// are composited once: later frames copy them from the renderer's backdrop and composite only
// what lies above, with the same pixels as a frame drawn from scratch. A layer among them that
// changes in place is composited again only where it was and is.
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


TEST(Backdrop, StillLayersUnderAPulseAreCompositedOnce) {
    struct Case {
        const char* name;
        bool changeBelow;  // a still layer changes too, half way
    };
    for (const Case c : {Case{"pulse only", false}, Case{"a layer below changes", true}}) {
        SCOPED_TRACE(c.name);
        auto stage = std::make_shared<Stage>(400, 300);
        const auto layers = rendertest::addStillLayers(*stage);
        auto ring = disc(200, 150, 30, 0xFFD400, 0.8);
        stage->addChild(ring);
        auto top = disc(210, 160, 12, 0x3CC65A, 1);  // unchanged, above the ring
        stage->addChild(top);
        Renderer r(400, 300);
        r.render(*stage);
        std::uint64_t lastPixels = 0;
        for (int f = 1; f <= 8; ++f) {
            ring->setScaleX(1 + 0.05 * f);
            ring->setScaleY(1 + 0.05 * f);
            if (c.changeBelow && f == 5) layers[2]->setX(layers[2]->x() + 1);
            r.resetStats();
            r.render(*stage);
            const render::Stats st = r.stats();
            ASSERT_EQ(rendertest::againstFresh(r, *stage), 0) << "frame " << f;
            lastPixels = st.pixelsComposited;
            // Frame 2 builds the backdrop; after a change below, the next frames composite as usual
            // until the bottom has stayed put for two frames, then build it again once.
            if (f >= 3 && !(c.changeBelow && f >= 5 && f <= 7)) {
                // The copy of the backdrop, the ring and the disc above it; not the seven below.
                EXPECT_LE(st.pixelsComposited, 3 * st.dirtyPixels) << "frame " << f << ": " << st.toString();
            }
        }
        EXPECT_GT(lastPixels, 0u);
    }
}

// A pulse whose first changed layer moves up and down from frame to frame (something low that
// changes every other frame under something high that changes every frame): the bottom held
// under both keeps being copied. An image in that bottom whose pixels change in between makes
// the held bottom stale: it is composited again, not copied.
TEST(Backdrop, HeldBottomUnderAChangeThatMovesUpAndDown) {
    struct Case {
        const char* name;
        int imageChangesAt;  // frame whose image pixels change (0: no image)
    };
    for (const Case c : {Case{"pulses only", 0}, Case{"an image in the bottom changes", 6}}) {
        SCOPED_TRACE(c.name);
        auto stage = std::make_shared<Stage>(400, 300);
        rendertest::addStillLayers(*stage);
        std::shared_ptr<BitmapData> image;
        if (c.imageChangesAt) {
            image = std::make_shared<BitmapData>(120, 120, false, 0xFFC03020);
            auto bm = std::make_shared<Bitmap>(image);
            bm->setX(140);
            bm->setY(90);
            stage->addChildAt(bm, 2);
        }
        auto low = disc(200, 150, 40, 0xFFD400, 0.8);
        stage->addChild(low);
        auto high = disc(205, 155, 20, 0x3CC65A, 0.9);
        stage->addChild(high);
        Renderer r(400, 300);
        r.render(*stage);
        for (int f = 1; f <= 12; ++f) {
            if (f <= 3 || f % 2 == 1) low->setScaleX(1 + 0.02 * f);
            high->setScaleY(1 + 0.03 * f);
            if (f == c.imageChangesAt) image->fillRect({0, 0, 120, 120}, 0xFF2040C0);
            r.resetStats();
            r.render(*stage);
            const render::Stats st = r.stats();
            ASSERT_EQ(rendertest::againstFresh(r, *stage), 0) << "frame " << f;
            // Frame 2 holds the bottom under the low pulse; from frame 3 on every frame copies it
            // (the copy, the two pulses), whichever of the two changed first.
            if (!c.imageChangesAt && f >= 3) {
                EXPECT_LE(st.pixelsComposited, 3 * st.dirtyPixels) << "frame " << f << ": " << st.toString();
            }
        }
    }
}

// Small layers in the held bottom that change in place, come or go now and then, away from the
// pulse above (a tooth changing its state under a dragged tool, a tool leaving its tray): the
// bottom is still copied, and composited again only where those layers were and are.
TEST(Backdrop, HeldBottomWithALayerChangedInPlace) {
    auto stage = std::make_shared<Stage>(400, 300);
    rendertest::addStillLayers(*stage);
    auto dot = disc(120, 100, 4, 0xF03060, 1);
    stage->addChildAt(dot, 3);
    auto ring = disc(220, 160, 30, 0xFFD400, 0.8);
    stage->addChild(ring);
    Renderer r(400, 300);
    r.render(*stage);
    // Another instance of the dot's art: its raster is made already, as a tray's is.
    auto other = std::make_shared<Shape>(dot->graphics());
    other->setX(180);
    other->setY(60);
    for (int f = 1; f <= 16; ++f) {
        ring->setScaleX(1 + 0.03 * f);
        ring->setScaleY(1 + 0.03 * f);
        if (f == 6 || f == 9) dot->setX(dot->x() + 2);
        if (f == 10) dot->setAlpha(0.5);
        if (f == 12) stage->addChildAt(other, 2);  // a layer comes under the dot
        if (f == 14) stage->removeChild(dot.get());  // and one goes
        r.resetStats();
        r.render(*stage);
        const render::Stats st = r.stats();
        ASSERT_EQ(rendertest::againstFresh(r, *stage), 0) << "frame " << f;
        if (f >= 3) {
            EXPECT_LE(st.pixelsComposited, 3 * st.dirtyPixels) << "frame " << f << ": " << st.toString();
        }
    }
}

}  // namespace
