// A container hidden now that game code says will show soon at a given stage matrix (the zoom's
// last step) has its rasters made between frames (prepare), with the keys the showing frame looks
// for: that frame makes none and shows what a renderer without the hint shows. A hint for an
// object that is gone, or that shows already, does nothing. A stand-in (content not on the tree
// yet, drawn ahead through copies of its graphics) works the same way, and one put on a tree is
// not drawn ahead; a text field's next text is drawn ahead through such a stand-in. An entry of a
// list masked out beyond the list's window, visible all along, is hinted the same way before it
// scrolls in.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "render/RenderTestKit.h"
#include "runtime/display/ShowHint.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/display/TextField.h"
#include "runtime/render/Renderer.h"

namespace {

using namespace rt;
using render::Renderer;
using rendertest::rect;
using rendertest::againstFresh;

std::shared_ptr<Shape> disc(double x, double y, double r, std::uint32_t color) {
    auto s = std::make_shared<Shape>();
    s->graphics().lineStyle(3, 0x2B2B3A);
    s->graphics().beginFill(color, 0.8);
    s->graphics().drawCircle(0, 0, r);
    s->setX(x);
    s->setY(y);
    return s;
}

// A window (placed, maybe faded and tinted) holding a zoom container of a few shapes, one of them
// nested, and a small shape of its own.
struct Scene {
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(400, 300);
    std::shared_ptr<Sprite> win = std::make_shared<Sprite>();
    std::shared_ptr<Sprite> zoom = std::make_shared<Sprite>();
    explicit Scene(double alpha, const ColorTransform& tint) {
        win->setX(10);
        win->setY(15);
        win->setAlpha(alpha);
        win->setColorTransform(tint);
        stage->addChild(win);
        win->addChild(rect(0, 0, 30, 20, 0x3C8CE7));
        zoom->addChild(disc(40, 30, 25, 0xF7A1B5));
        zoom->addChild(disc(90, 60, 18, 0x9BE08A));
        auto inner = std::make_shared<Sprite>();
        inner->setX(60);
        inner->setY(10);
        inner->setRotation(15);
        inner->addChild(disc(0, 0, 12, 0xFFD45C));
        inner->addChild(rect(-5, 10, 30, 14, 0x7A4FD0));
        zoom->addChild(inner);
        zoom->setX(20);
        zoom->setY(20);
        win->addChild(zoom);
    }
    // Where the zoom ends: its content through this matrix to the stage.
    Matrix endMatrix(double scale, double x, double y) const {
        return Matrix{scale, 0, 0, scale, x, y}.then(win->concatenatedMatrix());
    }
    void showAt(double scale, double x, double y) {
        zoom->setScaleX(scale);
        zoom->setScaleY(scale);
        zoom->setX(x);
        zoom->setY(y);
        zoom->setVisible(true);
    }
};

TEST(ShowHint, TheHintedSubtreesRastersAreMadeBetweenFramesAndTheShowingFrameMakesNone) {
    ColorTransform tint;
    tint.redMultiplier = 0.6;
    tint.blueOffset = 40;
    struct Case {
        std::string name;
        double alpha;
        ColorTransform tint;
        double scale;
    } cases[] = {
        {"plain window, zoomed in", 1, {}, 2.5},
        {"faded window", 0.5, {}, 3},
        {"tinted window (the tint is baked into the rasters)", 1, tint, 1.75},
        {"zoomed out", 1, {}, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showHints().clear();
        Scene s(c.alpha, c.tint);
        Renderer r(400, 300);
        r.render(*s.stage);
        r.prepare(1000);
        // The zoom starts: the container is hidden and said to show at its end placement.
        s.zoom->setVisible(false);
        hintShowSoon(s.zoom, s.endMatrix(c.scale, 5, 5));
        r.render(*s.stage);
        r.resetStats();
        EXPECT_FALSE(r.prepare(1000));
        EXPECT_GE(r.stats().rasterisations, 4u) << "the container's shapes at the end scale";
        EXPECT_TRUE(showHints().empty()) << "used up";
        s.showAt(c.scale, 5, 5);
        r.resetStats();
        r.render(*s.stage);
        EXPECT_EQ(r.stats().rasterisations, 0u);
        EXPECT_EQ(r.stats().cacheMisses, 0u);
        EXPECT_EQ(againstFresh(r, *s.stage), 0) << "the frame shows what it would without the hint";
    }
}

TEST(ShowHint, AHintForAnObjectGoneOrShownDoesNothing) {
    for (bool gone : {true, false}) {
        SCOPED_TRACE(gone ? "object gone" : "object shown already");
        showHints().clear();
        Scene s(1, {});
        Renderer r(400, 300);
        s.zoom->setVisible(false);
        r.render(*s.stage);
        r.prepare(1000);
        {
            auto other = std::make_shared<Sprite>();
            other->addChild(disc(10, 10, 30, 0x123456));
            s.win->addChild(other);
            other->setVisible(false);
            hintShowSoon(gone ? other : s.zoom, s.endMatrix(3, 0, 0));
            s.win->removeChild(other.get());
            if (!gone) s.zoom->setVisible(true);
        }
        if (!gone) {
            r.render(*s.stage);
            r.prepare(1000);
        }
        r.resetStats();
        EXPECT_FALSE(r.prepare(1000));
        EXPECT_EQ(r.stats().rasterisations, 0u);
        EXPECT_TRUE(showHints().empty());
    }
}

// A stand-in of what a clip's next frame adds (a copy of the content, sharing its graphics), placed
// where the real content will show.
std::shared_ptr<Sprite> standInOf(const Shape& real, const Matrix& toStage) {
    auto copy = std::make_shared<Shape>();
    copy->graphics() = real.graphics();
    copy->setMatrix(toStage);
    auto standIn = std::make_shared<Sprite>();
    standIn->addChild(copy);
    return standIn;
}

TEST(ShowHint, AStandInsRastersServeTheContentItStandsFor) {
    showHints().clear();
    Scene s(0.5, {});
    Renderer r(400, 300);
    r.render(*s.stage);
    r.prepare(1000);
    // Not on the tree yet: it comes with the window's next frame, turned and scaled.
    auto real = disc(0, 0, 30, 0x55AADD);
    Matrix local{1.6, 0.4, -0.4, 1.6, 150, 90};
    hintDrawSoon(standInOf(*real, local.then(s.win->concatenatedMatrix())), Matrix{});
    r.resetStats();
    EXPECT_FALSE(r.prepare(1000));
    EXPECT_EQ(r.stats().rasterisations, 1u);
    EXPECT_TRUE(showHints().empty()) << "used up";
    real->setMatrix(local);
    s.win->addChild(real);
    r.resetStats();
    r.render(*s.stage);
    EXPECT_EQ(r.stats().rasterisations, 0u);
    EXPECT_EQ(againstFresh(r, *s.stage), 0) << "the frame shows what it would without the stand-in";
}

// A counter on the stage (a text field of a format, size and sizing of its own, scaled by its
// parent) that code says will read "12500" soon: the frame that writes it makes no raster.
TEST(ShowHint, ATextHintedSoonIsDrawnAheadForTheFieldThatWillShowIt) {
    for (const auto sizing : {TextField::AutoSize::None, TextField::AutoSize::Right}) {
        SCOPED_TRACE(sizing == TextField::AutoSize::None ? "a fixed box" : "sized to its text");
        showHints().clear();
        Scene s(1, {});
        auto counter = std::make_shared<TextField>();
        TextFormat f;
        f.size = 30;
        f.bold = true;
        f.color = 0x2B2B3A;
        counter->setDefaultTextFormat(f);
        counter->setBoxWidth(140);
        counter->setBoxHeight(44);
        counter->setAutoSize(sizing);
        counter->setText("1150");
        counter->setX(200);
        counter->setY(30);
        auto holder = std::make_shared<Sprite>();
        holder->setScaleX(0.85);
        holder->setScaleY(0.85);
        holder->addChild(counter);
        s.stage->addChild(holder);
        Renderer r(400, 300);
        r.render(*s.stage);
        r.prepare(1000);
        hintTextSoon(counter, "12500");
        hintTextSoon(counter, "1150");  // what it shows already: nothing to hint
        ASSERT_EQ(showHints().size(), 1u);
        r.resetStats();
        EXPECT_FALSE(r.prepare(1000));
        EXPECT_EQ(r.stats().rasterisations, 1u);
        EXPECT_TRUE(showHints().empty()) << "used up";
        counter->setText("12500");
        r.resetStats();
        r.render(*s.stage);
        EXPECT_EQ(r.stats().rasterisations, 0u);
        EXPECT_EQ(againstFresh(r, *s.stage), 0);
    }
}

TEST(ShowHint, AStandInOnATreeIsNotDrawnAhead) {
    for (bool before : {true, false}) {
        SCOPED_TRACE(before ? "on a tree when hinted" : "put on a tree after the hint");
        showHints().clear();
        Scene s(1, {});
        Renderer r(400, 300);
        r.render(*s.stage);
        r.prepare(1000);
        auto standIn = standInOf(*disc(0, 0, 40, 0x8844CC), Matrix{2, 0, 0, 2, 100, 100});
        if (before) s.win->addChild(standIn);
        hintDrawSoon(standIn, Matrix{});
        if (!before) s.win->addChild(standIn);
        r.resetStats();
        EXPECT_FALSE(r.prepare(1000));
        EXPECT_EQ(r.stats().rasterisations, 0u);
        EXPECT_TRUE(showHints().empty());
    }
}

// A strip of entries under a window (a rectangular mask): the first two show, the third and fourth
// lie beyond the window's right edge.
struct Strip {
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(400, 300);
    std::shared_ptr<Sprite> strip = std::make_shared<Sprite>();
    std::vector<std::shared_ptr<Sprite>> entries;
    Strip() {
        auto window = rect(50, 50, 200, 120, 0xFFFFFF);
        stage->addChild(rect(0, 0, 400, 300, 0xE8F0F8));
        stage->addChild(window);
        for (int i = 0; i < 4; ++i) {
            auto e = std::make_shared<Sprite>();
            e->addChild(disc(40, 50, 30 + 2 * i, 0xF7A1B5 + 0x101010 * std::uint32_t(i)));
            auto inner = std::make_shared<Sprite>();
            inner->setRotation(10 * i);
            inner->addChild(disc(0, 0, 9 + i, 0x9BE08A));
            inner->setX(40);
            inner->setY(40);
            e->addChild(inner);
            e->setX(100 * i);
            e->setScaleX(1.3);
            e->setScaleY(1.3);
            strip->addChild(e);
            entries.push_back(e);
        }
        strip->setX(50);
        strip->setY(50);
        stage->addChild(strip);
        strip->setMask(window);
    }
    // The entry's matrix to the stage, slid left by dx.
    Matrix slidBy(int i, double dx) const {
        return entries[std::size_t(i)]->concatenatedMatrix().then(Matrix{1, 0, 0, 1, -dx, 0});
    }
};

TEST(ShowHint, AnEntryBeyondAListsWindowIsMadeAheadAndShowsAsAFreshRenderShowsIt) {
    struct Case {
        const char* name;
        bool remove;    // the entry leaves the strip (and goes) before the strip moves
        double rescale;  // the entry's scale changes after the hint (0: it keeps it)
        bool aheadMakesNone;
    } cases[] = {
        {"scrolled in at the hinted scale", false, 0, false},
        {"gone before it could show", true, 0, true},
        {"rescaled after the hint", false, 1.7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showHints().clear();
        Strip s;
        Renderer r(400, 300);
        r.render(*s.stage);
        r.prepare(1000);
        ASSERT_TRUE(s.entries[2]->visible());
        hintScrollInSoon(s.entries[2], s.slidBy(2, 150));
        if (c.remove) {
            s.strip->removeChild(s.entries[2].get());
            s.entries[2].reset();
        }
        r.resetStats();
        EXPECT_FALSE(r.prepare(1000));
        if (c.aheadMakesNone)
            EXPECT_EQ(r.stats().rasterisations, 0u);
        else
            EXPECT_GE(r.stats().rasterisations, 2u) << "the entry's shapes, though it is visible";
        EXPECT_TRUE(showHints().empty()) << "used up, or dropped with its object";
        if (c.rescale > 0) {
            s.entries[2]->setScaleX(c.rescale);
            s.entries[2]->setScaleY(c.rescale);
        }
        // The strip moves left in steps: the third entry comes into the window, the fourth not yet.
        for (int step = 1; step <= 3; ++step) {
            s.strip->setX(50 - 30 * step);
            r.resetStats();
            r.render(*s.stage);
            if (c.rescale == 0) {
                EXPECT_EQ(r.stats().rasterisations, 0u) << "step " << step;
            }
            ASSERT_EQ(againstFresh(r, *s.stage), 0) << "step " << step;
            r.prepare(1000);
        }
    }
}

}  // namespace
