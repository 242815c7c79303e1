// A frame takes the draw-list entries of a subtree that has not changed since the last frame from
// that frame instead of walking it again (a busy screen's still parts, while something small
// moves). Whatever changes deep inside such a subtree, or around it, the next frame shows it: each
// frame equals one drawn from scratch.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "render/RenderTestKit.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/Filters.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/display/TextField.h"
#include "runtime/render/Renderer.h"

namespace {

using namespace rt;
using render::Renderer;
using rendertest::rect;

struct Scene {
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(160, 120);
    std::shared_ptr<Shape> mover = rect(0, 0, 6, 6, 0x20A040);  // moves every frame: every frame is built
    std::shared_ptr<Sprite> outer = std::make_shared<Sprite>(), mid = std::make_shared<Sprite>(),
                            inner = std::make_shared<Sprite>(), side = std::make_shared<Sprite>();
    std::shared_ptr<Shape> leaf = rect(0, 0, 20, 14, 0xE04040), other = rect(24, 0, 10, 10, 0x4040E0);
    std::shared_ptr<TextField> label = std::make_shared<TextField>();
    // The mover's row changes every frame: its still children are kept one by one.
    std::shared_ptr<Sprite> row = std::make_shared<Sprite>();
    std::shared_ptr<Shape> solo = rect(0, 0, 12, 8, 0xA020C0);
    std::shared_ptr<TextField> note = std::make_shared<TextField>();
    std::shared_ptr<Shape> window = rect(0, 0, 40, 30, 0x000000);  // a mask to set, under side
    // A glowing child deep inside: its filter group is kept with the subtree.
    std::shared_ptr<Shape> glowing = rect(60, 30, 14, 10, 0x3060E0);
    Renderer r{160, 120};
    int moves = 0;
    bool prepares = false;  // a host that makes rasters (and records kept subtrees) between frames

    Scene() {
        outer->graphics().beginFill(0xF0E0A0);
        outer->graphics().drawRect(0, 0, 120, 80);
        outer->graphics().endFill();
        outer->setX(10);
        outer->setY(20);
        mid->setX(8);
        mid->setY(6);
        inner->setX(4);
        inner->setY(4);
        label->setY(30);
        label->setText("kept");
        inner->addChild(leaf);
        inner->addChild(other);
        inner->addChild(label);
        glowing->setFilters({std::make_shared<GlowFilter>(0xFFD000, 1, 4, 4, 2)});
        inner->addChild(glowing);
        mid->addChild(inner);
        outer->addChild(mid);
        // Enough objects under inner that the walk for masks remembers what lies there.
        for (int i = 0; i < 16; ++i) inner->addChild(rect(7 * i, 46, 4, 4, 0x205020u + 0x000C00u * std::uint32_t(i)));
        side->addChild(rect(0, 0, 30, 30, 0x808080));
        side->setX(125);
        side->setY(60);
        stage->addChild(outer);
        stage->addChild(side);
        solo->setX(40);
        solo->setY(104);
        note->setX(60);
        note->setY(100);
        note->setText("row");
        side->addChild(window);
        window->setX(-125);
        window->setY(-60);
        window->setVisible(false);
        row->addChild(solo);
        row->addChild(note);
        row->addChild(mover);
        stage->addChild(row);
    }
    render::Stats frame() {
        mover->setX(2 + (moves++ % 40));
        r.resetStats();
        r.render(*stage);
        const render::Stats st = r.stats();
        if (prepares) r.prepare(1000);
        return st;
    }
};

TEST(KeptSubtree, EveryChangeInsideOrAroundAKeptSubtreeIsDrawn) {
    auto image = std::make_shared<BitmapData>(8, 8, false, 0xFF00FF00);
    const std::vector<std::pair<const char*, std::function<void(Scene&)>>> changes = {
        {"a deep child moves", [](Scene& s) { s.leaf->setX(3); }},
        {"a deep child's graphics drawn on", [](Scene& s) {
             s.leaf->graphics().beginFill(0x0000FF);
             s.leaf->graphics().drawCircle(10, 7, 4);
             s.leaf->graphics().endFill();
         }},
        {"a deep child's graphics copied", [](Scene& s) { s.leaf->graphics() = s.other->graphics(); }},
        {"a sprite's own graphics", [](Scene& s) {
             s.mid->graphics().beginFill(0x101010);
             s.mid->graphics().drawRect(50, 50, 8, 8);
             s.mid->graphics().endFill();
         }},
        {"a text", [](Scene& s) { s.label->setText("changed"); }},
        {"a deep alpha", [](Scene& s) { s.inner->setAlpha(0.5); }},
        {"a deep child hidden", [](Scene& s) { s.other->setVisible(false); }},
        {"a deep colour transform", [](Scene& s) {
             ColorTransform ct;
             ct.redMultiplier = 0;
             s.mid->setColorTransform(ct);
         }},
        {"a deep child added", [](Scene& s) { s.inner->addChild(rect(40, 10, 6, 6, 0x000000)); }},
        {"a deep child removed", [](Scene& s) { s.inner->removeChild(s.other.get()); }},
        {"deep children reordered", [](Scene& s) { s.inner->setChildIndex(s.other.get(), 0); }},
        {"a deep child moved to another parent", [](Scene& s) { s.side->addChild(s.leaf); }},
        {"a deep child becomes a mask elsewhere", [](Scene& s) { s.side->setMask(s.other); }},
        {"a deep filter", [](Scene& s) { s.inner->setFilters({std::make_shared<BlurFilter>(3, 3)}); }},
        {"a deep glow recoloured", [](Scene& s) {
             s.glowing->setFilters({std::make_shared<GlowFilter>(0x00C0FF, 1, 4, 4, 2)});
         }},
        {"a deep glow taken off", [](Scene& s) { s.glowing->setFilters({}); }},
        {"a deep glowing child drawn on", [](Scene& s) {
             s.glowing->graphics().beginFill(0xFF0000);
             s.glowing->graphics().drawRect(62, 32, 4, 4);
             s.glowing->graphics().endFill();
         }},
        {"a deep displacement map's image", [image](Scene& s) {
             // The group reads an image besides its content, whose pixels change unseen.
             auto map = std::make_shared<BitmapData>(16, 16, false, 0xFF808080);
             DisplacementMapFilter shift;
             shift.mapBitmap = map;
             shift.componentX = 1;
             shift.scaleX = 8;
             s.glowing->setFilters({std::make_shared<DisplacementMapFilter>(shift)});
             for (int i = 0; i < 3; ++i) s.frame();
             map->fillRect({0, 0, 16, 16}, 0xFFFF8080);
         }},
        {"a mask set deep inside", [](Scene& s) {
             s.window->setVisible(true);
             for (int i = 0; i < 3; ++i) s.frame();
             s.leaf->setMask(s.window);
         }},
        {"a mask cleared deep inside", [](Scene& s) {
             s.window->setVisible(true);
             s.leaf->setMask(s.window);
             for (int i = 0; i < 3; ++i) s.frame();
             s.leaf->setMask(nullptr);
         }},
        {"a masked object comes onto the tree", [](Scene& s) {
             s.window->setVisible(true);
             for (int i = 0; i < 3; ++i) s.frame();
             auto masked = std::make_shared<Sprite>();
             masked->addChild(rect(0, 0, 90, 50, 0x30C0C0));
             masked->setMask(s.window);
             s.inner->addChild(masked);
         }},
        {"a masked object leaves the tree", [](Scene& s) {
             s.window->setVisible(true);
             auto masked = std::make_shared<Sprite>();
             masked->addChild(rect(0, 0, 90, 50, 0x30C0C0));
             masked->setMask(s.window);
             s.inner->addChild(masked);
             for (int i = 0; i < 3; ++i) s.frame();
             s.inner->removeChild(masked.get());
         }},
        {"a still leaf beside the mover drawn on", [](Scene& s) {
             s.solo->graphics().beginFill(0x0000FF);
             s.solo->graphics().drawRect(2, 2, 4, 4);
             s.solo->graphics().endFill();
         }},
        {"a still leaf beside the mover copied", [](Scene& s) { s.solo->graphics() = s.other->graphics(); }},
        {"a still leaf beside the mover moved", [](Scene& s) { s.solo->setX(41); }},
        {"a still leaf beside the mover faded", [](Scene& s) { s.solo->setAlpha(0.5); }},
        {"a still text beside the mover", [](Scene& s) { s.note->setText("changed"); }},
        {"the mover's row moved", [](Scene& s) { s.row->setY(-3); }},
        {"the mover's row faded", [](Scene& s) { s.row->setAlpha(0.5); }},
        {"the mover's row tinted", [](Scene& s) {
             ColorTransform ct;
             ct.greenMultiplier = 0;
             s.row->setColorTransform(ct);
         }},
        {"the subtree scaled", [](Scene& s) { s.outer->setScaleX(1.2); }},
        {"the subtree moved", [](Scene& s) { s.outer->setY(10); }},
        {"an image's pixels", [image](Scene& s) {
             // The image is shown first (a change of its own), then its pixels change unseen.
             auto bm = std::make_shared<Bitmap>(image);
             bm->setX(60);
             s.inner->addChild(bm);
             for (int i = 0; i < 3; ++i) s.frame();
             image->setPixel32(2, 2, 0xFFFF00FF);
             image->setPixel32(3, 2, 0xFFFF00FF);
         }},
        {"an image behind a fill", [image](Scene& s) {
             s.other->graphics().clear();
             s.other->graphics().beginBitmapFill(image);
             s.other->graphics().drawRect(0, 0, 16, 16);
             s.other->graphics().endFill();
             for (int i = 0; i < 3; ++i) s.frame();
             image->fillRect({0, 0, 8, 4}, 0xFF0000FF);
         }},
    };
    for (const bool prepares : {false, true}) {
        for (const auto& [name, change] : changes) {
            SCOPED_TRACE(name);
            SCOPED_TRACE(prepares ? "a host that prepares between frames" : "a host that only renders");
            Scene s;
            s.prepares = prepares;
            std::uint64_t kept = 0;
            for (int i = 0; i < 4; ++i) kept += s.frame().entriesKept;
            EXPECT_GT(kept, 0u) << "the still subtree is kept while the mover moves";
            change(s);
            s.frame();
            EXPECT_EQ(rendertest::againstFresh(s.r, *s.stage), 0) << "the frame shows the change";
            // And the frames after it, when the changed subtree is kept again (a subtree placed
            // anew is looked at again once it stays put).
            for (int i = 0; i < 12; ++i) s.frame();
            EXPECT_EQ(rendertest::againstFresh(s.r, *s.stage), 0) << "the frames after it too";
        }
    }
}

TEST(KeptSubtree, AGlowingChildIsKeptWithItsStillSubtree) {
    // A title with an outline glow beside something that moves every frame: its subtree, the
    // glow's image included, is taken whole from the last frame as the same subtree without the
    // glow is, instead of walked and looked up again.
    auto steadyKept = [](bool glow) {
        Scene s;
        if (!glow) s.glowing->setFilters({});
        std::uint64_t kept = 0;
        for (int i = 0; i < 6; ++i) kept = s.frame().entriesKept;
        EXPECT_EQ(rendertest::againstFresh(s.r, *s.stage), 0);
        return kept;
    };
    EXPECT_EQ(steadyKept(true), steadyKept(false));
}

}  // namespace

// A frame with the mover moved on, checked against one drawn from scratch: the entries it took from
// kept subtrees. prepare: the host's time between frames follows it.
std::uint64_t movedFrame(Renderer& r, Stage& stage, Shape& mover, int& moves, bool prepare = false) {
    mover.setX(2 + (moves++ % 40));
    r.resetStats();
    r.render(stage);
    EXPECT_EQ(rendertest::againstFresh(r, stage), 0) << "frame " << moves;
    const std::uint64_t kept = r.stats().entriesKept;
    if (prepare) r.prepare(1000);
    return kept;
}

// Subtrees placed anew (their parent moved once, beside something that moves every frame) are
// kept again as soon as the parent has stopped, not some frames later: every frame equal to one
// drawn from scratch.
TEST(KeptSubtree, SubtreesPlacedAnewAreKeptAgainOnceTheyStayPut) {
    auto stage = std::make_shared<Stage>(160, 120);
    auto holder = std::make_shared<Sprite>();
    auto mover = rect(0, 0, 6, 6, 0x20A040);
    constexpr int kItems = 30;
    for (int i = 0; i < kItems; ++i) {
        auto item = std::make_shared<Sprite>();
        item->addChild(rect(0, 0, 4, 4, 0x402000u + 0x000800u * std::uint32_t(i)));
        item->setX(5 * (i % 10));
        item->setY(20 + 10 * (i / 10));
        holder->addChild(item);
    }
    holder->addChild(mover);  // the holder changes every frame: its children are kept one by one
    stage->addChild(holder);
    Renderer r(160, 120);
    int moves = 0;
    // Builds until every item is taken from a kept subtree.
    auto framesUntilAllKept = [&](int limit) {
        for (int f = 1; f <= limit; ++f)
            if (movedFrame(r, *stage, *mover, moves) == kItems) return f;
        return limit + 1;
    };
    EXPECT_LE(framesUntilAllKept(8), 3);
    holder->setX(3);  // every item placed anew, once
    movedFrame(r, *stage, *mover, moves);
    EXPECT_LE(framesUntilAllKept(8), 2) << "kept again as soon as the holder stopped";
}

// A page put on the stage in one frame (new content, its rasters made in that frame) is taken
// whole from a kept subtree by the next frame, a list clipped to a window on it included when the
// window lies on the page too. Whatever changes after, every frame equals one drawn from scratch.
TEST(KeptSubtree, APagePutOnTheStageIsKeptByTheNextFrame) {
    enum class Change { None, ListScrolled, WindowMoved, PageMoved };
    struct Case {
        const char* name;
        bool windowOnPage;  // the list's window lies on the page (else beside it, on the stage)
        Change change;
    };
    const Case cases[] = {
        {"window on the page", true, Change::None},
        {"window on the page, list scrolled", true, Change::ListScrolled},
        {"window on the page, window moved", true, Change::WindowMoved},
        {"window on the page, page moved", true, Change::PageMoved},
        {"window beside the page", false, Change::None},
        {"window beside the page, window moved", false, Change::WindowMoved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto stage = std::make_shared<Stage>(400, 300);
        auto mover = rect(0, 0, 6, 6, 0x20A040);
        stage->addChild(mover);
        Renderer r(400, 300);
        int moves = 0;
        auto frame = [&] { return movedFrame(r, *stage, *mover, moves, true); };
        frame();
        frame();
        auto page = std::make_shared<Sprite>();
        page->setX(10);
        page->setY(20);
        for (int i = 0; i < 12; ++i) page->addChild(rect(10 * i, 0, 8, 8, 0x400000u + 0x001300u * std::uint32_t(i)));
        auto list = std::make_shared<Sprite>();
        // A window large enough to clip (a filled rectangle, not a mask drawn offscreen).
        for (int i = 0; i < 8; ++i) list->addChild(rect(0, 24 * i, 130, 20, 0x0040A0u + 0x100000u * std::uint32_t(i)));
        list->setY(20);
        auto window = rect(0, 0, 140, 130, 0x000000);
        window->setY(20);
        page->addChild(list);
        if (c.windowOnPage) {
            page->addChild(window);
        } else {
            window->setX(10);
            window->setY(40);
            stage->addChild(window);
        }
        list->setMask(window);
        stage->addChild(page);
        frame();  // the page shows: its rasters are made in this frame
        const std::uint64_t kept = frame();
        if (c.windowOnPage) {
            EXPECT_GE(kept, 12u + 4u) << "the page, its clipped list included, is taken whole";
        } else {
            EXPECT_EQ(kept, 0u) << "not kept whole: a change to the window would not reach it";
        }
        if (c.change == Change::ListScrolled) list->setY(list->y() - 7);
        if (c.change == Change::WindowMoved) window->setY(window->y() + 9);
        if (c.change == Change::PageMoved) page->setX(14);
        for (int f = 0; f < 4; ++f) frame();
    }
}

// A tray shown in one frame whose items hold an image that changes every frame (a tooth being
// brushed): the tray as a whole cannot be kept, but its other items are taken from kept subtrees by
// the next frame when the host prepares between frames (their rasters are made in the frame that
// shows them), and by the one after when it only renders. Every frame equals one drawn from
// scratch.
TEST(KeptSubtree, TheItemsBesideAnImageInATrayShownAreKeptByTheNextFrame) {
    for (const bool prepares : {false, true}) {
        SCOPED_TRACE(prepares ? "the host prepares between frames" : "the host only renders");
        auto stage = std::make_shared<Stage>(200, 120);
        auto mover = rect(0, 0, 6, 6, 0x20A040);
        stage->addChild(mover);
        auto tray = std::make_shared<Sprite>();
        constexpr int kItems = 10;
        for (int i = 0; i < kItems; ++i) {
            auto item = std::make_shared<Sprite>();
            item->addChild(rect(0, 0, 12, 12, 0x604000u + 0x000900u * std::uint32_t(i)));
            item->addChild(rect(3, 3, 6, 6, 0xF0F0F0));
            item->setX(4 + 15 * i);
            item->setY(30);
            tray->addChild(item);
        }
        auto image = std::make_shared<BitmapData>(20, 20, true, 0xFF3060C0);
        auto brushed = std::make_shared<Sprite>();
        brushed->addChild(std::make_shared<Bitmap>(image));
        brushed->setY(60);
        tray->addChild(brushed);
        tray->setVisible(false);
        stage->addChild(tray);
        Renderer r(200, 120);
        int moves = 0;
        auto frame = [&] {
            image->setPixel32(moves % 20, 5, 0xFFFFFFFF);  // brushed on
            return movedFrame(r, *stage, *mover, moves, prepares);
        };
        frame();
        frame();
        tray->setVisible(true);
        frame();  // the tray shows: the whole is tried, its image makes it not worth keeping
        const std::uint64_t next = frame();
        if (prepares) {
            EXPECT_GE(next, 2u * kItems) << "its items are taken whole";
        }
        for (int f = 0; f < 3; ++f) EXPECT_GE(frame(), 2u * kItems);
    }
}

// A page of many objects put on the stage with a masked object deep inside: whatever happens to
// the mask in the frames right after (the walk for masks may remember the page from the frame that
// showed it), every frame equals one drawn from scratch.
TEST(KeptSubtree, AMaskDeepInAPageJustShownIsFollowedFromTheNextFrame) {
    enum class Change { Cleared, Moved, Replaced };
    struct Case {
        const char* name;
        Change change;
        int stillFrames;  // frames between the one that shows the page and the change
    };
    const Case cases[] = {
        {"mask cleared in the frame after the page shows", Change::Cleared, 0},
        {"mask moved in the frame after the page shows", Change::Moved, 0},
        {"mask replaced in the frame after the page shows", Change::Replaced, 0},
        {"mask cleared a frame later", Change::Cleared, 1},
        {"mask moved a frame later", Change::Moved, 1},
        {"mask replaced a frame later", Change::Replaced, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Change change = c.change;
        auto stage = std::make_shared<Stage>(200, 120);
        auto mover = rect(0, 0, 6, 6, 0x20A040);
        stage->addChild(mover);
        Renderer r(200, 120);
        int moves = 0;
        movedFrame(r, *stage, *mover, moves, true);
        auto page = std::make_shared<Sprite>();
        auto deep = std::make_shared<Sprite>();
        for (int i = 0; i < 20; ++i) page->addChild(rect(8 * i, 10, 6, 6, 0x300000u + 0x000B00u * std::uint32_t(i)));
        auto masked = rect(10, 40, 120, 50, 0x2060E0);
        auto window = std::make_shared<Shape>();  // a disc: drawn offscreen with the content
        window->graphics().beginFill(0xFFFFFF);
        window->graphics().drawCircle(60, 65, 22);
        window->graphics().endFill();
        deep->addChild(masked);
        deep->addChild(window);
        page->addChild(deep);
        masked->setMask(window);
        stage->addChild(page);
        movedFrame(r, *stage, *mover, moves, true);  // the page shows
        for (int f = 0; f < c.stillFrames; ++f) movedFrame(r, *stage, *mover, moves, true);
        if (change == Change::Cleared) masked->setMask(nullptr);
        if (change == Change::Moved) window->setX(30);
        if (change == Change::Replaced) {
            auto other = rect(20, 45, 30, 30, 0xFFFFFF);
            deep->addChild(other);
            masked->setMask(other);
        }
        for (int f = 0; f < 3; ++f) movedFrame(r, *stage, *mover, moves, true);
    }
}
