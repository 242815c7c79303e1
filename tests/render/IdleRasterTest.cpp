// Rasters no frame has used for a while (the last screen's) are freed between frames (prepare) when
// the host makes that time, so the frame that finds them idle does not spend milliseconds freeing
// them; a host that never does still has them freed by the frames. Either way the frame is right.
#include <gtest/gtest.h>

#include <memory>

#include "render/RenderTestKit.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Stage.h"
#include "runtime/render/Renderer.h"

namespace {

using namespace rt;
using render::Renderer;
using rendertest::worstChannel;

std::shared_ptr<Shape> badge() {
    auto s = std::make_shared<Shape>();
    s->graphics().lineStyle(4, 0x2B2B3A);
    s->graphics().beginFill(0xF2B035);
    s->graphics().drawRoundRect(-60, -40, 120, 80, 30);
    s->graphics().endFill();
    s->graphics().beginFill(0x3C8CE7);
    s->graphics().drawCircle(0, 0, 22);
    s->graphics().endFill();
    return s;
}

// A screen's rasters, idle once another screen shows.
TEST(IdleRasters, AreFreedBetweenFramesWhenTheHostMakesThatTime) {
    for (bool idleTime : {true, false}) {
        SCOPED_TRACE(idleTime ? "with idle time between frames" : "without");
        Stage stage(320, 240);
        auto first = badge();
        first->setX(100);
        first->setY(100);
        stage.addChild(first);
        auto ball = rendertest::rect(0, 0, 10, 10, 0x204080);  // moves every frame
        stage.addChild(ball);
        Renderer r(320, 240);
        r.render(stage);
        stage.removeChild(first);
        auto second = badge();
        second->setScaleX(1.2);  // another raster key for the same content: a raster of its own
        second->setX(200);
        second->setY(120);
        stage.addChild(second);
        bool freedInFrame = false, freedBetween = false;
        for (int f = 0; f < 300 && !freedInFrame && !freedBetween; ++f) {
            ball->setX(f % 300);
            const std::size_t before = r.stats().cacheEntries;
            r.render(stage);
            freedInFrame = r.stats().cacheEntries < before;
            if (idleTime) {
                const std::size_t rendered = r.stats().cacheEntries;
                r.prepare(1000);
                freedBetween = r.stats().cacheEntries < rendered;
            }
        }
        EXPECT_EQ(freedBetween, idleTime);
        EXPECT_EQ(freedInFrame, !idleTime);
        Renderer reference(320, 240);
        reference.render(stage);
        EXPECT_EQ(worstChannel(r, reference), 0);
    }
}

}  // namespace
