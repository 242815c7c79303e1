// A mask that is one rectangle on whole pixels (the window of a scrolling list) clips its content
// instead of drawing it offscreen: a list moving under it draws no offscreen image, its rasters
// are blitted cut to the window, and the pixels are those of the offscreen way (a mask off whole
// pixels keeps that way, its edges partly covered).
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <memory>

#include "render/RenderTestKit.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/render/Renderer.h"

namespace {

using namespace rt;
using render::Renderer;

using rendertest::rect;
using rendertest::worstChannel;

// A strip of tiles, some translucent and round, under a window mask, on a 400 x 300 stage.
struct ListScene {
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(400, 300);
    std::shared_ptr<Sprite> list = std::make_shared<Sprite>();
    std::shared_ptr<Shape> window;
    explicit ListScene(double windowX) {
        for (int i = 0; i < 12; ++i) {
            list->addChild(rect(i * 70, 0, 60, 150, 0x2050A0u + 0x0B1307u * std::uint32_t(i), i % 3 ? 1 : 0.6));
            auto dot = std::make_shared<Shape>();
            dot->graphics().beginFill(0xF0C020);
            dot->graphics().drawCircle(i * 70 + 30, 75, 22);
            list->addChild(dot);
        }
        list->setY(60);
        window = rect(0, 0, 300, 180, 0x000000);
        window->setX(windowX);
        window->setY(40);
        stage->addChild(rect(0, 0, 400, 300, 0xE0E0E0));
        stage->addChild(window);
        stage->addChild(list);
        list->setMask(window);
    }
};

TEST(MaskClip, AListDraggedUnderARectangularWindowIsClippedNotDrawnOffscreen) {
    struct Case {
        const char* name;
        double windowX;
        bool clips;  // on whole pixels
    } cases[] = {{"window on whole pixels", 50, true}, {"window off whole pixels", 50.5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListScene scene(c.windowX);
        Renderer r(400, 300);
        r.render(*scene.stage);
        // Dragged left, then back over the same places (every tile's raster made by then).
        for (int f : {1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1}) {
            const bool back = scene.list->x() < -13.0 * f;
            scene.list->setX(-13.0 * f);
            r.resetStats();
            r.render(*scene.stage);
            if (c.clips) {
                EXPECT_EQ(r.stats().groupsRendered, 0u) << "frame " << f;
                if (back) {
                    EXPECT_EQ(r.stats().rasterisations, 0u) << "frame " << f << ": the tiles' rasters are blitted";
                }
            }
            // The same frame drawn whole by a fresh renderer, and with every mask offscreen (a
            // window off whole pixels by a hair, well below what shows).
            Renderer fresh(400, 300);
            fresh.render(*scene.stage);
            EXPECT_EQ(worstChannel(r, fresh), 0) << "frame " << f << ": a partial redraw equals a whole one";
            ListScene offscreen(c.windowX + 1e-7);
            offscreen.list->setX(-13.0 * f);
            Renderer reference(400, 300);
            reference.render(*offscreen.stage);
            EXPECT_LE(worstChannel(r, reference), c.clips ? 1 : 0) << "frame " << f;
        }
        // Moving the window moves what shows, the list standing still.
        scene.window->setX(c.windowX + 40);
        r.render(*scene.stage);
        ListScene moved(c.windowX + 40 + 1e-7);
        moved.list->setX(-13.0);
        Renderer reference(400, 300);
        reference.render(*moved.stage);
        EXPECT_LE(worstChannel(r, reference), 1);
    }
}

}  // namespace
