// With a renderer that rasterises ahead between frames, as the window host does, the frames of the
// tool screen that pick up a tool, work with it, finish it and wake the next slot, and the frame
// the Done label writes its text, make no raster, and each shows exactly what a second renderer
// shows that draws the same frames with no time between them (it makes those rasters in the
// frames).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "render/RenderTestKit.h"
#include "runtime/display/ShowHint.h"
#include "runtime/display/TextField.h"
#include "runtime/render/Renderer.h"
#include "timeline/TimelineFixture.h"

namespace {

using rt::host::PointerInput;

class DrawAheadTest : public timelinetest::TimelineTest {
protected:
    // Both render every frame; only the first has idle time between frames, so the second makes in
    // its frames what the first made ahead.
    std::unique_ptr<rt::render::Renderer> renderer_, unhinted_;
    std::uint64_t rastersInFrames_ = 0, unhintedRasters_ = 0;  // made while rendering frames
    // The two share the raster budget: room for both, so that the second's rasters never push out
    // what the first made ahead.
    std::size_t budget_ = rt::render::Renderer::rasterBudget();
    void SetUp() override {
        timelinetest::TimelineTest::SetUp();
        rt::render::Renderer::setRasterBudget(256u << 20);
    }
    void TearDown() override {
        rt::render::Renderer::setRasterBudget(budget_);
        timelinetest::TimelineTest::TearDown();
    }

    void startRenderer() {
        const int w = player().stage().stageWidth(), h = player().stage().stageHeight();
        renderer_ = std::make_unique<rt::render::Renderer>(w, h);
        unhinted_ = std::make_unique<rt::render::Renderer>(w, h);
        render();
    }
    void render() {
        renderer_->resetStats();
        renderer_->render(player().stage());
        rastersInFrames_ += renderer_->stats().rasterisations;
        unhinted_->resetStats();
        unhinted_->render(player().stage());
        unhintedRasters_ += unhinted_->stats().rasterisations;
        renderer_->prepare(1000);
    }
    // One frame, rendered, then the idle time between frames.
    void frame() {
        runFrames(1);
        render();
    }
    void pointer(PointerInput::Kind kind, rt::Point p) {
        player().queuePointer({PointerInput::Kind::Move, p.x, p.y});
        if (kind != PointerInput::Kind::Move) player().queuePointer({kind, p.x, p.y});
        frame();
    }
    bool framesUntil(const std::function<bool()>& pred, int max) {
        for (int i = 0; i < max && !pred(); ++i) frame();
        return pred();
    }
    struct Mark {
        std::uint64_t hinted, unhinted;
    };
    Mark mark() const { return {rastersInFrames_, unhintedRasters_}; }
    // The frames since the mark made no raster (where, without the idle time, they made some), and
    // the last one shows what the renderer without it shows.
    void expectDrawnAhead(const std::string& what, Mark since) {
        SCOPED_TRACE(what);
        EXPECT_EQ(rastersInFrames_ - since.hinted, 0u);
        EXPECT_GT(unhintedRasters_ - since.unhinted, 0u) << "the frames showed nothing new";
        // The same picture; redrawn through other dirty rectangles and backdrops, a blend on this
        // screen may round one level apart (as an incremental render against a fresh one): once
        // in a backdrop composited between frames and kept while layers in it changed, once in
        // what is blended over it.
        EXPECT_LE(rendertest::worstChannel(*renderer_, *unhinted_), 2);
    }
};

TEST_F(DrawAheadTest, PickingUpUsingAndFinishingToolsRasterisesNothingInTheFrames) {
    rt::showHints().clear();
    toToolScreen();
    startRenderer();
    for (int i = 0; i < 5; ++i) frame();

    // Tool 1 over every crumb; its completion shows slot 1 done and wakes slot 2.
    Mark before = mark();
    pointer(PointerInput::Kind::Down, centre("panel_mc.item1_mc"));
    ASSERT_EQ(slotFrame(1), 3) << "tool 1 in hand";
    expectDrawnAhead("tool 1 picked up", before);
    rt::Point crumb;
    for (int i = 1; i <= 7; ++i) {
        crumb = centre("animals_mc.ani_mouth.b" + std::to_string(i) + ".hit");
        pointer(PointerInput::Kind::Move, crumb);
    }
    pointer(PointerInput::Kind::Up, crumb);
    before = mark();
    ASSERT_TRUE(framesUntil([&] { return slotFrame(1) == 2; }, 150)) << "slot 1 never showed done";
    expectDrawnAhead("slot 1 done", before);
    ASSERT_TRUE(framesUntil([&] { return slotFrame(2) == 2; }, 30)) << "slot 2 never woke";
    expectDrawnAhead("slot 1 done up to slot 2 awake", before);

    // Tool 2 picked up and rubbed on a cavity: its working frame, its spin and the cavity's steps.
    before = mark();
    pointer(PointerInput::Kind::Down, centre("panel_mc.item2_mc"));
    ASSERT_EQ(slotFrame(2), 4) << "tool 2 in hand";
    expectDrawnAhead("tool 2 picked up", before);
    const rt::Point cavity = centre("animals_mc.ani_mouth.y1.hit");
    for (int i = 0; i < 12; ++i) pointer(PointerInput::Kind::Move, {cavity.x + (i % 2 ? 2 : -2), cavity.y});
    EXPECT_GT(frameOf("animals_mc.ani_mouth.y1"), 6) << "the cavity filled a few steps";
    expectDrawnAhead("tool 2 at work", before);
    look("draw-ahead-tool2-working.png");
}

TEST_F(DrawAheadTest, TheDoneLabelsTextIsMadeBeforeTheFrameThatWritesIt) {
    rt::showHints().clear();
    toToolScreen();
    startRenderer();
    frame();
    root().gotoAndStop(13);
    auto label = [&] {
        auto f = std::dynamic_pointer_cast<rt::TextField>(driver().find("done_btn.IDS_TR_DONE.txt"));
        return f ? f->text() : std::string("(no field)");
    };
    Mark before = mark();
    int framesShown = 0;
    for (; framesShown < 10 && label() != "DONE"; ++framesShown) {
        before = mark();
        frame();
    }
    ASSERT_EQ(label(), "DONE");
    ASSERT_GT(framesShown, 1) << "the page shows before its label writes";
    expectDrawnAhead("the label written", before);
    look("draw-ahead-done-label.png");
}

}  // namespace
