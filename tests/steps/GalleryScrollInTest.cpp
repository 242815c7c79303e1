// The galleries seen through a window (the patients, the decoration's designs and colours), dragged
// by the pointer with a renderer drawing every frame and preparing between frames as the window
// host does: the entries the drag brings into view have their rasters made between frames, so no
// frame of the drag makes one, and the frames show what a renderer drawing them afresh shows (the
// first move's too, which copies what lies under the gallery, made between frames at the press).
#include "render/RenderTestKit.h"
#include "steps/StepsFixture.h"

#include "runtime/display/ShowHint.h"

namespace steptest {
namespace {

using rt::host::PointerInput;

class GalleryScrollIn : public StepsTest {};

TEST_F(GalleryScrollIn, EntriesDraggedIntoViewAreMadeBetweenFramesAndShowAsAFreshRenderShows) {
    struct Case {
        const char* name;
        int step;
        const char* entry;  // an entry of the gallery's first row
        double fromX, dx;   // the press, and each frame's move
    } cases[] = {
        {"patients, dragged left", 2, "stepMC.chars_mc.char1", 900, -20},
        {"designs, dragged left", 5, "stepMC.desings.p1", 1200, -15},
        {"colours, dragged left", 5, "stepMC.colors.c1", 1200, -15},
    };
    // The fresh renderers the frames are compared with share the raster budget: room for both, so
    // that theirs never push out what the hints made.
    struct Budget {
        std::size_t saved = rt::render::Renderer::rasterBudget();
        Budget() { rt::render::Renderer::setRasterBudget(256u << 20); }
        ~Budget() { rt::render::Renderer::setRasterBudget(saved); }
    } roomForBoth;
    startToTitle();
    root().char_num = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rt::showHints().clear();
        goToStep(c.step);
        auto& stage = player().stage();
        const int w = stage.stageWidth(), h = stage.stageHeight();
        rt::render::Renderer r(w, h);
        auto frame = [&] {
            runFrames(1);
            r.resetStats();
            r.render(stage);
            const std::uint64_t made = r.stats().rasterisations;
            r.prepare(1000);
            return made;
        };
        r.render(stage);
        r.prepare(1000);
        auto entry = driver().find("main.#0." + std::string(c.entry));
        ASSERT_TRUE(entry);
        const double y = rt::host::Driver::centreOf(*entry).y;
        auto strip = entry->parent();
        const double before = strip->x();
        double x = c.fromX;
        player().queuePointer({PointerInput::Kind::Move, x, y});
        player().queuePointer({PointerInput::Kind::Down, x, y});
        frame();
        for (int i = 1; i <= 36; ++i) {
            x += c.dx;
            player().queuePointer({PointerInput::Kind::Move, x, y});
            EXPECT_EQ(frame(), 0u) << "move " << i;
            if (i == 1 || i % 6 == 0) {  // the first move copies what lies below, made between frames
                rt::render::Renderer fresh(w, h);
                fresh.render(stage);
                ASSERT_EQ(rendertest::worstChannel(r, fresh), 0) << "move " << i;
            }
        }
        EXPECT_LT(strip->x(), before - 300) << "the drag moved the gallery";
        player().queuePointer({PointerInput::Kind::Up, x, y});
        for (int i = 0; i < 20; ++i) frame();  // the glide after the release
        rt::render::Renderer fresh(w, h);
        fresh.render(stage);
        EXPECT_EQ(rendertest::worstChannel(r, fresh), 0) << "after the glide";
    }
}

}  // namespace
}  // namespace steptest
