// The tooth puzzle: a piece fits only its own slot, every drop glides for 0.5 s before any piece
// can be taken again, and the eighth piece shows the whole tooth and wakes slot 10 alone.
#include "timeline/TimelineFixture.h"

#include "game/webgame/common/MusicController.h"
#include "runtime/display/Sprite.h"
#include "runtime/tween/Tween.h"

namespace timelinetest {
namespace {

class PiecePuzzleTest : public TimelineTest {
protected:
    // The tool screen with tool 9 just done: the puzzle shows.
    void toPuzzle() {
        toToolScreen();
        screen()->next_fun1();
        screen()->setSlotFrame(9, 3);
        screen()->item10_s();
        ASSERT_TRUE(driver().isShown("teeth_panel"));
    }
    double slotAlpha(int n) { return driver().find(kSlots + std::to_string(n))->alpha(); }
    rt::DisplayObjectPtr piece(int n) { return driver().find(kTray + std::to_string(n)); }
};

// Drops that miss: another piece's empty slot, over the tray, far away. Each piece goes home, in
// view, and no slot fills; then the same piece on its own slot, even overlapping a neighbour, fits.
TEST_F(PiecePuzzleTest, APieceFitsOnlyItsOwnSlot) {
    toPuzzle();
    auto p1 = piece(1);
    const rt::Point home{p1->x(), p1->y()};
    struct Miss {
        const char* what;
        std::function<rt::Point()> where;
    } misses[] = {
        {"another piece's slot", [&] { return slotCentre(2); }},
        {"the tray", [&] { return centre(kTray + std::string("8")); }},
        {"far from the puzzle", [] { return rt::Point{200, 650}; }},
    };
    for (const auto& m : misses) {
        SCOPED_TRACE(m.what);
        dropPiece(1, m.where());
        EXPECT_TRUE(p1->visible());
        runFrames(16);
        EXPECT_DOUBLE_EQ(p1->x(), home.x);
        EXPECT_DOUBLE_EQ(p1->y(), home.y);
        for (int n = 1; n <= 8; ++n) EXPECT_LT(slotAlpha(n), 1) << "slot " << n;
    }
    EXPECT_EQ(soundEvents("play", "objectPut"), 0);
    game::webgame::MusicController::getInstance().setIsRunning(false);
    // Half on slot 1, half on slot 2: its own slot takes it.
    const rt::Point between{(slotCentre(1).x + slotCentre(2).x) / 2 - 10, slotCentre(1).y};
    dropPiece(1, between);
    EXPECT_EQ(slotAlpha(1), 1);
    EXPECT_LT(slotAlpha(2), 1);
    EXPECT_FALSE(p1->visible());
    EXPECT_EQ(soundEvents("play", "objectPut"), 1);
    EXPECT_EQ(lastPlayVolume("objectPut"), 0) << "the sound follows the music switch";
    EXPECT_EQ(frameOf("teeth_panel.panel.teeth"), 1);
    EXPECT_EQ(slotFrame(10), 1);
}

// A piece dragged beyond each edge of the window stays on the stage while held, goes home when let
// go out there, and the puzzle is then still solved to the end.
TEST_F(PiecePuzzleTest, APieceDraggedBeyondEachEdgeStaysOnTheStage) {
    toPuzzle();
    auto p1 = piece(1);
    const rt::Point home{p1->x(), p1->y()};
    const rt::Point beyond[] = {{-400, 384}, {1900, 384}, {682, -400}, {682, 1300}};
    for (const rt::Point& to : beyond) {
        SCOPED_TRACE(std::to_string(to.x) + "," + std::to_string(to.y));
        down(centre(kTray + std::string("1")));
        moveTo(to);
        // Taken by its middle, the piece's middle stays where the finger is held: at the edge.
        const rt::Rect r = p1->getBounds(nullptr);
        const rt::Point mid{r.x + r.width / 2, r.y + r.height / 2};
        EXPECT_TRUE(mid.x >= -2 && mid.x <= 1367 && mid.y >= -2 && mid.y <= 770)
            << "the piece left the stage: its middle is at " << mid.x << "," << mid.y;
        up();
        runFrames(16);
        EXPECT_DOUBLE_EQ(p1->x(), home.x);
        EXPECT_DOUBLE_EQ(p1->y(), home.y);
    }
    solvePuzzle();
    EXPECT_EQ(frameOf("teeth_panel.panel.teeth"), 2) << "the puzzle is solved";
    EXPECT_EQ(slotFrame(10), 2);
}

// After a drop, taken or not, no piece answers a press until the glide home has ended.
TEST_F(PiecePuzzleTest, PiecesAreTakenAgainOnlyAfterTheGlide) {
    toPuzzle();
    for (bool fits : {false, true}) {
        SCOPED_TRACE(fits ? "a fitting drop" : "a refused drop");
        dropPiece(3, fits ? slotCentre(3) : slotCentre(4));
        runFrames(10);  // a third of a second into the glide
        down(centre(kTray + std::string("5")));
        EXPECT_FALSE(rt::Sprite::dragged()) << "a press during the glide takes nothing";
        up();
        runFrames(6);
        down(centre(kTray + std::string("5")));
        EXPECT_EQ(rt::Sprite::dragged(), piece(5));
        up();
        runFrames(16);
    }
}

// Each pick shows the hint at step 10, on the right; each drop hides it. The eighth piece shows
// the whole tooth, leaves the tray unarmed and wakes slot 10, while 11 and 12 keep waiting.
TEST_F(PiecePuzzleTest, TheEighthPieceShowsTheToothAndWakesSlotTen) {
    toPuzzle();
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE("piece " + std::to_string(n));
        down(centre(kTray + std::to_string(n)));
        EXPECT_TRUE(driver().isShown("indicater_mc"));
        EXPECT_EQ(frameOf("indicater_mc.indicate1.indicate2"), 10);
        EXPECT_DOUBLE_EQ(driver().find("indicater_mc")->x(), 1131.1);
        moveTo(slotCentre(n));
        up();
        EXPECT_FALSE(driver().isShown("indicater_mc"));
        EXPECT_EQ(slotFrame(10), n == 8 ? 2 : 1);
        if (n < 8) runFrames(16);
    }
    EXPECT_EQ(soundEvents("play", "objectPut"), 8);
    EXPECT_EQ(lastPlayVolume("objectPut"), 1);
    EXPECT_EQ(frameOf("teeth_panel.panel.teeth"), 2);
    EXPECT_TRUE(driver().isShown("teeth_panel.panel.teeth.a"));
    EXPECT_EQ(slotFrame(11), 1);
    EXPECT_EQ(slotFrame(12), 1);
    look("puzzle-done.png");
    runFrames(20);
    for (int n = 1; n <= 8; ++n) {
        auto* sp = dynamic_cast<rt::Sprite*>(piece(n).get());
        ASSERT_TRUE(sp);
        EXPECT_FALSE(sp->visible());
        EXPECT_FALSE(sp->buttonMode()) << "the tray stays unarmed";
    }
}

// Leaving the tool screen with a piece in hand or gliding leaves no drag, watch or glide behind.
TEST_F(PiecePuzzleTest, LeavingWithAPieceInHandOrGlidingLeavesNothingBehind) {
    for (bool held : {true, false}) {
        SCOPED_TRACE(held ? "in hand" : "gliding");
        TearDown();
        SetUp();
        toPuzzle();
        if (held) {
            down(centre(kTray + std::string("6")));
            ASSERT_EQ(rt::Sprite::dragged(), piece(6));
        } else {
            dropPiece(2, slotCentre(5));
            ASSERT_GT(rt::tween::Tween::count(), 0u);
        }
        root().gotoAndStop("decor_step");
        EXPECT_FALSE(rt::Sprite::dragged());
        EXPECT_EQ(rt::tween::Tween::count(), 0u);
        up();
        runFrames(20);
        EXPECT_EQ(root().currentFrame(), 13);
    }
}

}  // namespace
}  // namespace timelinetest
