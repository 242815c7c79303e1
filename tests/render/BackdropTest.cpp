// Layers that stay put under something that changes every frame (a task panel's pulsing rings)
// are composited once: later frames copy them from the renderer's backdrop and composite only
// what lies above, with the same pixels as a frame drawn from scratch.
#include <gtest/gtest.h>

#include <cairo.h>

#include <memory>
#include <vector>

#include "render/RenderTestKit.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Stage.h"
#include "runtime/render/Renderer.h"

namespace {

using namespace rt;
using render::Renderer;
using rendertest::disc;

using rendertest::bytesOf;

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
            Renderer fresh(400, 300);
            fresh.render(*stage);
            ASSERT_TRUE(bytesOf(fresh) == bytesOf(r)) << "frame " << f;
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

}  // namespace
