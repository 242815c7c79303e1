// A renderer told to (setNearScaleRasters), under a host that prepares between frames, draws
// content whose raster at its new scale is not made yet from its raster at a nearby scale, makes
// the exact one in prepare, and draws that in the next frame even when the display has not changed
// since: at rest, every frame equals a fresh render. Scales too far from every raster, a renderer
// not told to, and a host that never prepares draw the exact raster in the frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "render/RenderTestKit.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/render/Renderer.h"

namespace {

using namespace rt;
using render::Renderer;
using rendertest::againstFresh;

// A progress bar (a rounded, outlined fill) inside a panel, and a disc beside it.
struct Scene {
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(400, 200);
    std::shared_ptr<Sprite> panel = std::make_shared<Sprite>();
    std::shared_ptr<Shape> bar = std::make_shared<Shape>();
    Scene() {
        bar->graphics().lineStyle(3, 0x2B2B3A);
        bar->graphics().beginFill(0x3CC65A);
        bar->graphics().drawRoundRect(0, 0, 200, 30, 15, 15);
        bar->graphics().endFill();
        bar->setX(20);
        bar->setY(40);
        auto disc = std::make_shared<Shape>();
        disc->graphics().beginFill(0xF7A1B5);
        disc->graphics().drawCircle(330, 60, 25);
        disc->graphics().endFill();
        panel->addChild(disc);
        panel->addChild(bar);
        panel->setX(10);
        panel->setY(30);
        stage->addChild(panel);
    }
    void scaleBar(double sx, double sy) {
        bar->setScaleX(sx);
        bar->setScaleY(sy);
    }
};

// Renders and prepares as a window host does, once at the starting scale.
void start(Renderer& r, Scene& s, bool nearScales, double sx = 0.6) {
    r.setNearScaleRasters(nearScales);
    s.scaleBar(sx, 1);
    r.render(*s.stage);
    r.prepare(1000);
}

TEST(NearScale, AnAnimatedScaleIsDrawnFromANearbyRasterThenExactAtRest) {
    struct Case {
        std::string name;
        double from, sx, sy;
    } cases[] = {
        {"grows a little in x", 0.6, 0.7, 1},
        {"shrinks to half its size", 0.6, 0.3, 0.5},
        {"grows by a quarter on both axes", 0.6, 0.75, 1.25},
        {"a sliver twice as wide, a few pixels more", 0.02, 0.04, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        Renderer r(400, 200);
        start(r, s, true, c.from);
        s.scaleBar(c.sx, c.sy);
        r.resetStats();
        r.render(*s.stage);
        EXPECT_EQ(r.stats().rasterisations, 0u) << "nothing rasterised in the animated frame";
        EXPECT_EQ(r.stats().standIns, 1u);
        EXPECT_FALSE(r.dirtyRects().empty());
        EXPECT_GT(againstFresh(r, *s.stage), 0) << "a scaled raster, not the exact one";
        r.resetStats();
        EXPECT_FALSE(r.prepare(1000));
        EXPECT_EQ(r.stats().rasterisations, 1u) << "the exact raster, between frames";
        // The display has not changed, but the frame still shows a stand-in.
        r.resetStats();
        r.render(*s.stage);
        EXPECT_EQ(r.stats().rasterisations, 0u);
        EXPECT_EQ(r.stats().standIns, 0u);
        EXPECT_FALSE(r.dirtyRects().empty()) << "the exact raster drawn over the stand-in";
        EXPECT_EQ(againstFresh(r, *s.stage), 0);
        r.prepare(1000);
        r.render(*s.stage);
        EXPECT_TRUE(r.dirtyRects().empty()) << "then the frame is idle again";
        EXPECT_EQ(r.stats().framesReused, 1u);
    }
}

TEST(NearScale, EveryOtherFrameIsExact) {
    struct Case {
        std::string name;
        bool nearScales, prepares;
        double sx;
    } cases[] = {
        {"too much larger than any raster", true, true, 0.6 * 1.3},
        {"too much smaller than any raster", true, true, 0.6 * 0.45},
        {"a renderer not told to", false, true, 0.7},
        {"a host that never prepares", true, false, 0.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        Renderer r(400, 200);
        r.setNearScaleRasters(c.nearScales);
        s.scaleBar(0.6, 1);
        r.render(*s.stage);
        if (c.prepares) r.prepare(1000);
        s.scaleBar(c.sx, 1);
        r.resetStats();
        r.render(*s.stage);
        EXPECT_EQ(r.stats().standIns, 0u);
        EXPECT_EQ(r.stats().rasterisations, 1u);
        EXPECT_EQ(againstFresh(r, *s.stage), 0);
    }
}

TEST(NearScale, AStandInInsideAnUnchangedPanelIsReplacedOnceItsRasterIsMade) {
    // The panel around the bar is kept from frame to frame; the bar's subtree must still be looked
    // at again after prepare.
    Scene s;
    Renderer r(400, 200);
    start(r, s, true);
    for (int i = 0; i < 3; ++i) {  // a few frames of the panel unchanged: it is kept
        r.render(*s.stage);
        r.prepare(1000);
    }
    s.scaleBar(0.66, 1);
    r.render(*s.stage);
    EXPECT_EQ(r.stats().standIns, 1u);
    r.prepare(1000);
    r.render(*s.stage);
    EXPECT_EQ(againstFresh(r, *s.stage), 0);

    // A host late for its next frame skips its idle time once: the unchanged panel is built
    // again with the stand-in, which it must not keep past the exact raster.
    s.scaleBar(0.7, 1);
    r.render(*s.stage);
    r.render(*s.stage);
    EXPECT_EQ(r.stats().standIns, 3u);
    r.prepare(1000);
    r.render(*s.stage);
    r.prepare(1000);
    r.render(*s.stage);
    EXPECT_EQ(againstFresh(r, *s.stage), 0);
}

}  // namespace
