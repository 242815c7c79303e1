// Between frames (prepare) the renderer makes the rasters the next frames of the clips on the
// stage will need: a hidden mark that code shows and plays on, its tweened pop frame by frame, a
// stopped slot sent by code to another of its states, an effect stopped at its end played again,
// also when the first look found the raster budget full of what the screen before showed and the
// new screen then stood still. Those frames make no raster and show what a fresh render shows. A
// symbol with code bound to it is never made to guess what it draws, and a screen that stands
// still stays idle.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "render/RenderTestKit.h"
#include "runtime/art/Library.h"
#include "runtime/core/Value.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/render/Renderer.h"

namespace {

using namespace rt;
using render::Renderer;

const char* kArt = R"({
  "frameRate": 30,
  "symbols": {
    "Mark": { "size": [90, 90], "frames": 1, "items": [
      { "shape": "circle", "center": [0, 0], "r": 40, "fill": "#3CC65A", "stroke": "#FFFFFF", "width": 6 },
      { "shape": "path", "d": "M -18 0 L -4 14 L 20 -14", "stroke": "#FFFFFF", "width": 10 } ] },
    "Pop": { "size": [90, 90], "frames": 12, "items": [
      { "symbol": "Mark", "frames": [2, 12], "tween": { "from": { "scale": 0.2 }, "to": { "scale": 1.2 } } } ] },
    "Slot": { "size": [120, 120], "frames": 3, "items": [
      { "shape": "roundRect", "box": [-50, -50, 100, 100], "radius": 20, "fill": "#D9DDE3", "frames": [1, 1] },
      { "shape": "roundRect", "box": [-56, -56, 112, 112], "radius": 24, "fill": "#FFE27A", "stroke": "#FFB000", "width": 5, "frames": [2, 2] },
      { "shape": "circle", "center": [0, 0], "r": 45, "fill": "#F3FAFF", "stroke": "#BFE8FF", "width": 3, "frames": [3, 3] },
      { "symbol": "Mark", "at": [20, 20], "scale": 0.5, "frames": [3, 3] } ] },
    "Coded": { "size": [60, 60], "frames": 1, "items": [
      { "shape": "circle", "center": [0, 0], "r": 25, "fill": "#7A4FD0" } ] },
    "Holder": { "size": [60, 60], "frames": 2, "items": [
      { "symbol": "Coded", "frames": [2, 2] } ] },
    "Screen": { "size": [400, 300], "frames": 1, "items": [
      { "shape": "rect", "box": [0, 0, 400, 300], "fill": "#EAF6FF" },
      { "symbol": "Pop", "name": "pop", "at": [100, 150] },
      { "symbol": "Slot", "name": "slot", "at": [260, 150], "scale": 0.9 },
      { "symbol": "Holder", "name": "holder", "at": [350, 60] } ] }
  }
})";

// Gives the shared raster budget back as it was when the test set a small one.
struct BudgetGuard {
    std::size_t saved = Renderer::rasterBudget();
    ~BudgetGuard() { Renderer::setRasterBudget(saved); }
};

struct LookAheadTest : ::testing::Test {
    host::HeadlessHost host;
    art::Library lib;
    int codedMade = 0;
    std::shared_ptr<MovieClip> screen, pop, slot, holder;
    Renderer r{400, 300};

    void SetUp() override {
        lib.loadJson(Value::parse(kArt), "lookahead.json");
        lib.bindFactory("Coded", [this] {
            ++codedMade;
            return std::make_shared<MovieClip>();
        });
        screen = std::dynamic_pointer_cast<MovieClip>(lib.create("Screen"));
        ASSERT_TRUE(screen);
        pop = std::dynamic_pointer_cast<MovieClip>(screen->getChildByName("pop"));
        slot = std::dynamic_pointer_cast<MovieClip>(screen->getChildByName("slot"));
        holder = std::dynamic_pointer_cast<MovieClip>(screen->getChildByName("holder"));
        ASSERT_TRUE(pop && slot && holder);
        pop->gotoAndStop(1);
        pop->setVisible(false);  // shown by code, as a check mark is
        slot->gotoAndStop(1);
        holder->gotoAndStop(1);
        host.player().stage().addChild(screen);
        // A few frames with the host's idle time between them.
        for (int i = 0; i < 3; ++i) frame();
    }
    void frame() {
        host.runFrame();
        r.render(host.player().stage());
        r.prepare(1000);
    }
    int againstFresh() { return rendertest::againstFresh(r, host.player().stage()); }
};

TEST_F(LookAheadTest, TheNextFramesOfTheClipsOnTheStageAreRasterisedBetweenFrames) {
    // Code shows the mark and plays it on, and sends the slot to its third state, in one go.
    pop->setVisible(true);
    pop->gotoAndPlay(2);
    slot->gotoAndStop(3);
    for (int f = 2; f <= 12; ++f) {
        SCOPED_TRACE("pop frame " + std::to_string(pop->currentFrame()));
        r.resetStats();
        r.render(host.player().stage());
        EXPECT_FALSE(r.dirtyRects().empty());
        EXPECT_EQ(r.stats().rasterisations, 0u);
        EXPECT_EQ(againstFresh(), 0);
        r.prepare(1000);
        host.runFrame();
    }
    EXPECT_EQ(codedMade, 0) << "what code is bound to is not made to be guessed";
}

TEST_F(LookAheadTest, AClipStoppedAtItsEndIsPlayedAgainWithoutARaster) {
    // The mark has popped and stays at its last frame, as a reward's sparkles do; code plays it
    // again from just after its blank first frame (at a scale of its own, so that nothing it
    // shows was made before).
    pop->setScaleX(0.8);
    pop->setScaleY(0.8);
    pop->setVisible(true);
    pop->gotoAndStop(12);
    for (int i = 0; i < 3; ++i) frame();
    pop->gotoAndPlay(2);
    for (int f = 2; f <= 12; ++f) {
        SCOPED_TRACE("pop frame " + std::to_string(pop->currentFrame()));
        r.resetStats();
        r.render(host.player().stage());
        EXPECT_EQ(r.stats().rasterisations, 0u);
        EXPECT_EQ(againstFresh(), 0);
        r.prepare(1000);
        host.runFrame();
    }
}

TEST_F(LookAheadTest, AClipWaitingOffTheStageIsBroughtInInAnotherStateWithoutARaster) {
    // A slot parked beyond the stage's right edge, as a tool waits before a child picks it up (at
    // a scale of its own, so that nothing it shows was made on the stage): brought in and sent to
    // its third state in one go.
    slot->setX(host.player().stage().stageWidth() + 100);
    slot->setScaleX(0.7);
    slot->setScaleY(0.7);
    for (int i = 0; i < 3; ++i) frame();
    slot->setX(260);
    slot->gotoAndStop(3);
    r.resetStats();
    r.render(host.player().stage());
    EXPECT_EQ(r.stats().rasterisations, 0u);
    EXPECT_EQ(againstFresh(), 0);
}

TEST_F(LookAheadTest, AStateLookedAtWhileTheLastScreensRastersFilledTheBudgetIsMadeOnceTheyAreOld) {
    // A busy screen fills most of a small budget; the slot's screen replaces it in one go, so the
    // first look at the slot's other states finds no room (what the old screen showed was used in
    // the last frames). Then either a dot moving every frame keeps the frames coming, or the
    // screen stands still, as one does while a child looks at it (the frames find the display
    // unchanged and draw nothing). Well before the rasters made ahead would be looked at again
    // anyway, code sends the slot to its second state.
    const BudgetGuard guard;
    Stage& stage = host.player().stage();
    stage.removeChild(screen);
    Renderer::setRasterBudget(800 * 1024);
    for (const bool still : {false, true}) {
        SCOPED_TRACE(still ? "the screen stands still" : "a dot moves");
        r.clearCache();
        slot->gotoAndStop(1);
        auto busy = std::make_shared<Sprite>();
        for (int i = 0; i < 5; ++i) busy->addChild(rendertest::disc(60 + 70 * i, 150, 90, 0x204060 + 0x1F1207u * i, 0.7));
        stage.addChild(busy);
        Renderer view(stage.stageWidth(), stage.stageHeight());  // the stage's own pixels: the rasters at full size
        auto step = [&] {
            host.runFrame();
            view.render(stage);
            view.prepare(1000);
        };
        for (int i = 0; i < 3; ++i) step();
        stage.removeChild(busy);
        stage.addChild(screen);
        auto dot = rendertest::disc(20, 20, 6, 0x7A4FD0);
        stage.addChild(dot);
        view.resetStats();
        for (int i = 0; i < 40; ++i) {
            if (!still) dot->setX(20 + i % 20);
            step();
        }
        if (still) {
            EXPECT_EQ(view.stats().framesReused, 39u);
        }
        slot->gotoAndStop(2);
        view.resetStats();
        view.render(stage);
        EXPECT_EQ(view.stats().rasterisations, 0u) << view.stats().toString();
        EXPECT_EQ(rendertest::againstFresh(view, stage), 0);
        stage.removeChild(screen);
        stage.removeChild(dot);
    }
}

TEST_F(LookAheadTest, AShownClipThatPlaysHasItsNextFrameMadeWhenWhatShowsFillsTheBudget) {
    // Large discs on the screen take more of a small budget than guesses may crowd; the mark pops
    // in, shown and playing: its next frame is what the next frame draws, not a guess.
    const BudgetGuard guard;
    r.clearCache();
    Stage& stage = host.player().stage();
    Renderer::setRasterBudget(700 * 1024);
    for (int i = 0; i < 4; ++i) stage.addChild(rendertest::disc(500 + 60 * i, 400, 90, 0x204060 + 0x1F1207u * i, 0.7));
    Renderer view(stage.stageWidth(), stage.stageHeight());
    for (int i = 0; i < 3; ++i) {
        host.runFrame();
        view.render(stage);
        view.prepare(1000);
    }
    pop->setVisible(true);
    pop->gotoAndPlay(2);
    for (int f = 2; f <= 12; ++f) {
        SCOPED_TRACE("pop frame " + std::to_string(pop->currentFrame()));
        view.resetStats();
        view.render(stage);
        // Its first frame was a guess while it was hidden, with no room for one.
        if (f > 2) {
            EXPECT_EQ(view.stats().rasterisations, 0u) << view.stats().toString();
        }
        EXPECT_EQ(rendertest::againstFresh(view, stage), 0);
        view.prepare(1000);
        host.runFrame();
    }
}

TEST_F(LookAheadTest, AStillScreenStaysIdleAndCodeBoundArtIsMadeOnlyWhenShown) {
    r.resetStats();
    for (int i = 0; i < 130; ++i) frame();  // past the time rasters made ahead are looked at again
    EXPECT_EQ(r.stats().framesReused, 130u) << "nothing on the screen changes";
    EXPECT_EQ(codedMade, 0);
    holder->gotoAndStop(2);
    EXPECT_EQ(codedMade, 1);
    r.render(host.player().stage());
    EXPECT_EQ(againstFresh(), 0);
}

}  // namespace
