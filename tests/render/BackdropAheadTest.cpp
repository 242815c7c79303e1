// A host that prepares between frames has the backdrop of a bottom made there: the one a frame
// found new, the one under a list said to move soon (pressed) or a thing taken to be dragged (over
// the whole screen: its first move may land it anywhere), and a bottom around where frames draw
// over it, so that a thing dragged on to new places finds it made there. The next frame
// that keeps that bottom only copies it; a bottom that changes after it was made is not shown
// stale.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "render/RenderTestKit.h"
#include "runtime/display/ShowHint.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/render/Renderer.h"

namespace {

using namespace rt;
using render::Renderer;
using rendertest::disc;

// How a layer of the bottom changes while frames are drawn over it.
enum class Change { None, Moved, Recoloured };
struct BottomCase {
    const char* name;
    Change below;
};
constexpr BottomCase kBottomCases[] = {
    {"the bottom stays put", Change::None},
    {"a bottom layer moves", Change::Moved},
    {"a bottom layer is recoloured", Change::Recoloured},
};

// The layer drawn again as a translucent red disc of the radius.
void recolour(Shape& layer, double radius) {
    layer.graphics().clear();
    layer.graphics().beginFill(0xC03020, 0.6);
    layer.graphics().drawCircle(0, 0, radius);
}

TEST(BackdropAhead, TheNextFrameCopiesTheBottomMadeBetweenFramesAndNeverAStaleOne) {
    // A layer of the bottom changes after the backdrop was made ahead.
    for (const BottomCase& c : kBottomCases) {
        SCOPED_TRACE(c.name);
        auto stage = std::make_shared<Stage>(400, 300);
        const auto layers = rendertest::addStillLayers(*stage);
        auto ring = disc(200, 150, 30, 0xFFD400, 0.8);
        stage->addChild(ring);
        Renderer r(400, 300);
        auto moveRing = [&](int f) {
            ring->setScaleX(1 + 0.05 * f);
            ring->setScaleY(1 + 0.05 * f);
        };
        r.render(*stage);
        r.prepare(1000);
        moveRing(1);
        r.render(*stage);  // a new bottom under the ring: left to prepare
        r.prepare(1000);
        if (c.below == Change::Moved) layers[3]->setX(layers[3]->x() + 1);
        if (c.below == Change::Recoloured) {
            recolour(*layers[3], 160);
        }
        for (int f = 2; f <= 4; ++f) {
            moveRing(f);
            r.resetStats();
            r.render(*stage);
            const render::Stats st = r.stats();
            ASSERT_EQ(rendertest::againstFresh(r, *stage), 0) << "frame " << f;
            if (c.below == Change::None) {  // the copy of the backdrop and the ring; not the seven below
                EXPECT_LE(st.pixelsComposited, 3 * st.dirtyPixels) << "frame " << f << ": " << st.toString();
            }
            r.prepare(1000);
        }
    }
}

TEST(BackdropAhead, AThingDraggedToPlacesNoFrameDrewOnlyCopiesTheBottomMadeAroundItBetweenFrames) {
    // A layer of the bottom changes while the drag goes on.
    for (const BottomCase& c : kBottomCases) {
        SCOPED_TRACE(c.name);
        auto stage = std::make_shared<Stage>(400, 300);
        const auto layers = rendertest::addStillLayers(*stage);
        auto tool = disc(110, 150, 30, 0xFFD400, 0.8);
        stage->addChild(tool);
        Renderer r(400, 300);
        r.render(*stage);
        r.prepare(1000);
        // Each step a tool's width on: the half of each frame's dirty pixels it moves into were
        // never dirty before.
        for (int f = 1; f <= 5; ++f) {
            tool->setX(110 + 60 * f);
            tool->setY(150 + 20 * (f % 2));
            if (f == 3 && c.below == Change::Moved) layers[2]->setX(layers[2]->x() + 1);
            if (f == 3 && c.below == Change::Recoloured) recolour(*layers[2], 170);
            r.resetStats();
            r.render(*stage);
            const render::Stats st = r.stats();
            ASSERT_EQ(rendertest::againstFresh(r, *stage), 0) << "frame " << f;
            // From the second frame over the same bottom on: the copy and the tool, not the seven
            // layers composited again where the tool arrives.
            if (f >= 3 && (c.below == Change::None || f >= 5)) {
                EXPECT_LE(st.pixelsComposited, 2 * st.dirtyPixels) << "frame " << f << ": " << st.toString();
            }
            r.prepare(1000);
        }
    }
}

TEST(BackdropAhead, TheFirstFrameAListSaidToMoveSoonMovesInCopiesWhatLiesBelowIt) {
    for (bool changeBelow : {false, true}) {
        SCOPED_TRACE(changeBelow ? "a bottom layer moves in the same frame" : "the bottom stays put");
        auto stage = std::make_shared<Stage>(400, 300);
        const auto layers = rendertest::addStillLayers(*stage);
        auto list = std::make_shared<Sprite>();
        list->addChild(disc(150, 150, 30, 0xFFD400, 0.8));
        list->addChild(disc(230, 150, 30, 0x3CC65A, 0.8));
        stage->addChild(list);
        auto above = disc(50, 50, 20, 0x7A4FD0, 1);  // unchanged, above the list
        stage->addChild(above);
        Renderer r(400, 300);
        r.render(*stage);
        r.prepare(1000);
        hintMovesSoon(list);
        r.prepare(1000);
        EXPECT_TRUE(movesSoon().object.expired()) << "taken";
        list->setX(5);
        if (changeBelow) layers[3]->setX(layers[3]->x() + 1);
        r.resetStats();
        r.render(*stage);
        const render::Stats st = r.stats();
        ASSERT_EQ(rendertest::againstFresh(r, *stage), 0);
        if (!changeBelow) {  // the copy, the slivers the move adds and the list; not seven layers over it all
            EXPECT_LE(st.pixelsComposited, 3 * st.dirtyPixels) << st.toString();
        }
    }
}

// A tool added on top of the stage at (x, y), taken to be dragged with a frame drawn and the host's
// time between frames after it (and one before).
std::shared_ptr<Sprite> takenTool(Stage& stage, Renderer& r, double x, double y) {
    auto tool = std::make_shared<Sprite>();
    tool->graphics().beginFill(0xFFD400, 0.8);
    tool->graphics().drawCircle(0, 0, 25);
    tool->setX(x);
    tool->setY(y);
    stage.addChild(tool);
    r.render(stage);
    r.prepare(1000);
    tool->startDrag(true);  // taken: it goes with the pointer from the next frame on
    r.render(stage);
    r.prepare(1000);
    return tool;
}

// When the layer a dragged tool rubs (a stain it cleans) starts changing: 0 never.
struct RubCase {
    const char* name;
    int firstChange;
};
constexpr RubCase kRubCases[] = {
    {"the layers under it stay put", 0},
    {"a layer under it changes from the frame it lands on", 1},
    {"a layer under it changes from the frame after", 2},
};

TEST(BackdropAhead, AThingTakenToBeDraggedFindsTheBottomMadeWhereverItsFirstMoveLandsIt) {
    for (const RubCase& c : kRubCases) {
        SCOPED_TRACE(c.name);
        auto stage = std::make_shared<Stage>(400, 300);
        rendertest::addStillLayers(*stage);
        auto stain = disc(330, 150, 20, 0x8A5A20, 0.7);
        stage->addChild(stain);
        Renderer r(400, 300);
        auto tool = takenTool(*stage, r, 60, 60);
        // The first move carries it far beyond where any frame drew, then it rubs the stain.
        for (int f = 1; f <= 5; ++f) {
            tool->setX(330 + (f % 2 ? 3 : -3));
            tool->setY(150);
            if (c.firstChange > 0 && f >= c.firstChange) stain->setAlpha(0.65 - 0.1 * f);
            r.resetStats();
            r.render(*stage);
            const render::Stats st = r.stats();
            ASSERT_EQ(rendertest::againstFresh(r, *stage), 0) << "frame " << f;
            // The copy of the bottom, what changed on it and the tool; not the seven layers where
            // the tool lands. Where the stain changes, the bottom is composited again: in the frame
            // it first changes in, and, but after the landing (the bottom made for it is let go at
            // once for the one under the stain), in the next one too (it might have changed once
            // only); then the bottom under the stain is made between frames.
            const int settles = c.firstChange == 1 ? 1 : 2;
            const bool settling = c.firstChange > 0 && f >= c.firstChange && f < c.firstChange + settles;
            if (!settling) {
                EXPECT_LE(st.pixelsComposited, 3 * st.dirtyPixels) << "frame " << f << ": " << st.toString();
            }
            r.prepare(1000);
        }
        tool->stopDrag();
    }
}

TEST(BackdropAhead, ALayerChangingAwayFromADraggedThingLeavesTheBottomMadeForTheDragHeld) {
    // A blinking light in a corner, low in the stack, changes every frame while a thing is dragged
    // over the middle under three still layers. Letting go of the bottom made for the drag for the
    // one under the light would composite those three layers over every frame's dirty pixels;
    // keeping it composites it again only where the light is.
    auto stage = std::make_shared<Stage>(400, 300);
    rendertest::addStillLayers(*stage);
    auto light = disc(30, 30, 14, 0xFF3030, 0.9);
    stage->addChild(light);
    for (int i = 0; i < 3; ++i) stage->addChild(disc(200, 150, 150 - 20 * i, 0x40A0C0 + 0x101010 * std::uint32_t(i), 0.5));
    Renderer r(400, 300);
    auto tool = takenTool(*stage, r, 120, 150);
    for (int f = 1; f <= 8; ++f) {
        tool->setX(120 + 20 * f);
        light->setAlpha(f % 2 ? 0.4 : 0.9);
        r.resetStats();
        r.render(*stage);
        const render::Stats st = r.stats();
        ASSERT_EQ(rendertest::againstFresh(r, *stage), 0) << "frame " << f;
        // The copy, the bottom again under the light, the light and the tool (about 2.2 x the
        // dirty pixels); the three layers over it all would be 4.2 x.
        EXPECT_LE(st.pixelsComposited, 3 * st.dirtyPixels) << "frame " << f << ": " << st.toString();
        r.prepare(1000);
    }
    tool->stopDrag();
}

}  // namespace
