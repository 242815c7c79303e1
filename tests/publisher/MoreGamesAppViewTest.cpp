// The more-games list view: its bounds for short and long lists, the pooled rows, the arrows held,
// the fling after a drag and the tap rule.
#include <gtest/gtest.h>

#include "game/publisher/MoreGamesApp.h"
#include "publisher/PublisherViewFixture.h"

namespace {

using game::publisher::MoreGamesApp;
using game::publisher::MoreGamesAppView;

class MoreGamesAppViewTest : public pubtest::PublisherViewTest {
protected:
    // The list is handed over before the view is shown, and one frame then runs before a test
    // looks at the rows. Calling it again replaces the former app, so hide that one first.
    void open(int n) {
        app_ = std::make_unique<MoreGamesApp>("0123456789abcdef0123456789abcdef",
                                              [this](const game::publisher::GameInfo& g) { clicked_.push_back(g.key()); });
        app_->newGamesListFromServer(pubtest::gamesList(n));
        app_->view().show(stage());
        runFrames(1);
    }
    MoreGamesAppView& view() { return app_->view(); }
    std::shared_ptr<rt::DisplayObject> skinPart(const std::string& name) { return view().skin()->getChildByName(name); }
    // Scrolls by whole steps of the arrows until the offset stops growing (the end of the list).
    void scrollToEnd() {
        auto btn = skinPart("btnDown");
        auto at = centre(*btn);
        down(at.x, at.y);
        // No offset equals -1, so the first pass always runs. The limit of 200 frames ends the
        // loop even if the list kept moving; 20 entries need about 54 frames at 32 a frame.
        double last = -1;
        for (int i = 0; i < 200 && view().offset() != last; ++i) {
            last = view().offset();
            runFrames(1);
        }
        up(at.x, at.y);
        // After the release the list coasts on for a while; these frames let it come to rest
        // before a test reads the offset.
        runFrames(40);
    }
    // Finds the pooled row now showing an entry by its position, 128 units per entry, because a
    // row's place in the pool does not tell its entry. Gives null when the entry has no row at the
    // current offset, so check it after scrolling.
    std::shared_ptr<rt::DisplayObject> row(int entry) {
        auto rows = view().rowIndexes();
        for (std::size_t j = 0; j < rows.size(); ++j)
            if (rows[j] == entry)
                for (const auto& c : std::static_pointer_cast<rt::DisplayObjectContainer>(
                                         std::static_pointer_cast<rt::DisplayObjectContainer>(
                                             view().skin()->getChildByName("list"))->getChildByName("rows"))->children())
                    if (c->y() == 128.0 * entry) return c;
        return nullptr;
    }
    std::unique_ptr<MoreGamesApp> app_;
    std::vector<std::string> clicked_;
};

TEST_F(MoreGamesAppViewTest, BoundsAndArrowsFollowTheListLength) {
    struct Case {
        int n;
        double endOffset;
        bool downArrowAtStart;
    } cases[] = {{6, 0, false}, {7, 53, false}, {9, 309, true}, {20, 128 * 20 - 843, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        open(c.n);
        EXPECT_DOUBLE_EQ(view().endOffset(), c.endOffset);
        EXPECT_EQ(skinPart("btnDown")->visible(), c.downArrowAtStart);
        EXPECT_FALSE(skinPart("btnUp")->visible());
        // A long drag upwards moves the list at most to its end (from the third row, so that the
        // finger stays on the screen).
        auto r = row(2);
        ASSERT_TRUE(r);
        auto at = centre(*r);
        down(at.x, at.y);
        runFrames(1);
        for (int i = 1; i <= 5; ++i) {
            move(at.x, at.y - 60 * i);
            runFrames(1);
        }
        up(at.x, at.y - 300);
        runFrames(60);
        EXPECT_DOUBLE_EQ(view().offset(), std::min(c.endOffset, 575.0));
        if (skinPart("btnDown")->visible()) scrollToEnd();
        EXPECT_DOUBLE_EQ(view().offset(), c.endOffset);
        EXPECT_TRUE(clicked_.empty());
        if (c.n == 9) {
            EXPECT_FALSE(skinPart("btnDown")->visible());
            EXPECT_TRUE(skinPart("btnUp")->visible());
        }
        app_->hide();
    }
}

TEST_F(MoreGamesAppViewTest, ALongListAtItsEndShowsTheLastEntriesFromTheRecycledPool) {
    open(20);
    scrollToEnd();
    EXPECT_DOUBLE_EQ(view().offset(), 128 * 20 - 843);
    EXPECT_EQ(view().poolIndex(), 5);
    auto rows = view().rowIndexes();
    // Rows are reused while scrolling, so their order in the pool need not follow the entries.
    // Sorting makes the first and last entry comparable.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows.front(), 10);
    EXPECT_EQ(rows.back(), 20);
    // Entries run from 0 to 19. The pool reaches one further, to 20, and that row must be hidden
    // because it has no game.
    auto last = row(19), beyond = row(20);
    ASSERT_TRUE(last && beyond);
    EXPECT_TRUE(last->visible());
    EXPECT_FALSE(beyond->visible());
    // Entry 19's bottom edge in the skin's design space.
    EXPECT_DOUBLE_EQ(-268 + (MoreGamesAppView::TOP - view().offset()) + 128 * 19 + 128, 959);
    EXPECT_TRUE(clicked_.empty());
    pubtest::lookAt(*host_, "more_games_end.png");
}

TEST_F(MoreGamesAppViewTest, AnArrowHeldTenFramesMovesThreeHundredTwentyAndThenCoasts) {
    open(20);
    auto btn = skinPart("btnDown");
    ASSERT_TRUE(btn->visible());
    auto at = centre(*btn);
    down(at.x, at.y);
    for (int i = 0; i < 10; ++i) runFrames(1);
    // A held arrow moves the list 32 a frame, so ten frames make 320.
    EXPECT_DOUBLE_EQ(view().offset(), 320);
    up(at.x, at.y);
    std::vector<double> steps;
    double last = view().offset();
    for (int i = 0; i < 3; ++i) {
        runFrames(1);
        steps.push_back(view().offset() - last);
        last = view().offset();
    }
    // Coasting starts from the 32 of the held arrow and loses 3 a frame: 29, 26, 23.
    EXPECT_EQ(steps, (std::vector<double>{29, 26, 23}));
    runFrames(60);
    const double rest = view().offset();
    runFrames(5);
    EXPECT_EQ(view().offset(), rest);  // it stops once a frame's move falls below one
    EXPECT_TRUE(clicked_.empty());
}

TEST_F(MoreGamesAppViewTest, ASlowTapClicksADragDoesNotAndAReleaseElsewhereDoesNot) {
    open(20);
    // Slow: at most 3 pixels a frame, released on the row it began on.
    auto at = centre(*row(1));
    down(at.x, at.y);
    runFrames(1);
    for (int i = 1; i <= 3; ++i) {
        move(at.x, at.y - 2 * i);
        runFrames(1);
    }
    // Released where the last move ended, so the release adds no movement of its own. The steps
    // were 2 pixels a frame, 6 in all, which still counts as a tap on entry 1, whose key is 1_101.
    up(at.x, at.y - 6);
    runFrames(1);
    EXPECT_EQ(clicked_, (std::vector<std::string>{"1_101"}));
    runFrames(30);

    // A drag of more than 3 pixels a frame, released on the row where it began: no click, and the
    // list goes on moving after the release.
    clicked_.clear();
    // The first gesture may have shifted the list, so the row's centre is taken anew.
    at = centre(*row(2));
    down(at.x, at.y);
    runFrames(1);
    move(at.x, at.y - 12);
    runFrames(1);
    const double before = view().offset();
    up(at.x, at.y - 12);
    runFrames(1);
    runFrames(1);
    EXPECT_GT(view().offset(), before);
    EXPECT_TRUE(clicked_.empty());
    // The fling must end before the next rows are located, or the press would miss them.
    runFrames(60);

    // Pressed on one row, released on another.
    auto a = centre(*row(3)), b = centre(*row(5));
    down(a.x, a.y);
    runFrames(1);
    up(b.x, b.y);
    runFrames(1);
    EXPECT_TRUE(clicked_.empty());
}

TEST_F(MoreGamesAppViewTest, TheCloseButtonDismissesAndReopeningKeepsThePlace) {
    open(20);
    int dismissed = 0;
    game::publisher::VobRelix::DISPACHER().addEventListener(game::publisher::VobRelix::MORE_APPS_DISMISSED,
                                                            [&](rt::Event&) { ++dismissed; });
    scrollToEnd();
    const double place = view().offset();
    pubtest::lookAt(*host_, "more_games_open.png");
    auto head = std::static_pointer_cast<rt::DisplayObjectContainer>(skinPart("mcHead"));
    ASSERT_TRUE(driver_->tap("stage.moreGamesApp.mcHead.btnClose"));
    EXPECT_FALSE(view().visible());
    EXPECT_EQ(dismissed, 1);
    // Hiding a list that is already hidden returns false and sends no second dismissal event.
    EXPECT_FALSE(app_->hide());
    EXPECT_EQ(dismissed, 1);
    app_->view().show(stage());
    runFrames(1);
    // The offset survives closing, so the list reopens at the end it was scrolled to.
    EXPECT_EQ(view().offset(), place);
    EXPECT_TRUE(driver_->isShown("stage.moreGamesApp.list.rows.row0") ||
                driver_->isShown("stage.moreGamesApp.list.rows.row10"));
}

}  // namespace
