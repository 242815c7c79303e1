// The decoration page: the two lists (taps, drags, flings, arrows, bounds), the tools that paint
// the first tooth under them, the cover while a tool glides back, the reward flags and badges,
// Done to the replay page, and what a second visit starts with.
#include "timeline/TimelineFixture.h"

#include <fstream>
#include <sstream>

#include "game/timeline/DecorScreen.h"
#include "game/webgame/common/MusicController.h"
#include "runtime/core/Log.h"
#include "runtime/display/Sprite.h"
#include "runtime/storage/SharedObject.h"
#include "runtime/storage/Storage.h"

namespace timelinetest {
namespace {

const std::string kColours = "color_mc.colors.c";
const std::string kDesigns = "design_mc.design.p";
const std::string kTooth = "char_mc.mouth.t";

class DecorationTest : public TimelineTest {
protected:
    void toDecoration() {
        toToolScreen();
        root().gotoAndStop("decor_step");
        ASSERT_EQ(root().currentFrame(), 13);
        ASSERT_TRUE(decor());
    }
    std::shared_ptr<game::timeline::DecorScreen> decor() { return root().decorScreen(); }
    double colourY() { return decor()->colours().position(); }
    double designX() { return decor()->designs().position(); }
    // Takes a tool, slides it to each point in turn and lets go.
    void paint(int tool, const std::vector<rt::Point>& points) {
        down(centre("dec_tool" + std::to_string(tool) + ".hit"));
        for (const auto& p : points) moveTo(p);
        up();
        runFrames(16);
    }
    rt::Point tooth(int i) { return centre(kTooth + std::to_string(i)); }
};

TEST_F(DecorationTest, EntryOpensEveryBadgeAndStoresTheRewardFlagsUnflushed) {
    toDecoration();
    runFrames(3);
    look("frame13.png");
    EXPECT_TRUE(root().game1_design1 && root().game1_design2 && root().game1_design3);
    const rt::Value& d = rt::SharedObject::getLocal("log2")->data();
    for (const char* key : {"game1_design1", "game1_design2", "game1_design3"}) EXPECT_EQ(d.value(key, false), true) << key;
    std::ifstream file(rt::storage::dataDir() / "stores" / "log2.json");
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str().find("game1_design1"), std::string::npos) << "written, not flushed";
    for (int k = 1; k <= 30; ++k) {
        if (k >= 7) {
            EXPECT_FALSE(driver().find(kColours + std::to_string(k) + ".btnRewardLock")->visible()) << k;
        }
        if (k >= 5) {
            EXPECT_FALSE(driver().find(kDesigns + std::to_string(k) + ".btnRewardLock")->visible()) << k;
        }
    }
    EXPECT_FALSE(driver().isShown("hide_mc"));
    EXPECT_EQ(frameOf("dec_tool1.color_tool.color_mc"), 1);
    EXPECT_EQ(frameOf("dec_tool2.dec1.dec2"), 1);
}

// The page's art: every part the code reaches by name, with the frames it sets, and badges exactly
// on colours 7 to 30 and designs 5 to 30.
TEST_F(DecorationTest, TheArtHoldsEveryPartAndFrame) {
    toDecoration();
    auto frames = [&](const std::string& path) {
        auto c = clip(path);
        return c ? c->totalFrames() : -1;
    };
    for (int i = 1; i <= 12; ++i) {
        EXPECT_EQ(frames(kTooth + std::to_string(i)), 31) << "tooth " << i;
        EXPECT_EQ(frames(kTooth + std::to_string(i) + ".a"), 31) << "design layer " << i;
    }
    for (int k = 1; k <= 30; ++k) {
        ASSERT_TRUE(driver().find(kColours + std::to_string(k))) << "colour " << k;
        ASSERT_TRUE(driver().find(kDesigns + std::to_string(k))) << "design " << k;
        EXPECT_EQ(bool(driver().find(kColours + std::to_string(k) + ".btnRewardLock")), k >= 7) << "colour " << k;
        EXPECT_EQ(bool(driver().find(kDesigns + std::to_string(k) + ".btnRewardLock")), k >= 5) << "design " << k;
    }
    EXPECT_EQ(frames("dec_tool1"), 2);
    EXPECT_EQ(frames("dec_tool2"), 2);
    EXPECT_EQ(frames("dec_tool1.color_tool.color_mc"), 31);
    EXPECT_EQ(frames("dec_tool2.dec1.dec2"), 31);
    for (const char* part : {"dec_tool1.hit", "dec_tool2.hit", "hide_mc", "done_btn", "color_mc.buttUp", "color_mc.buttDown",
                             "design_mc.buttUp", "design_mc.buttDown"})
        EXPECT_TRUE(driver().find(part)) << part;
    EXPECT_EQ(frames("blocker"), 10);
    // At each bound the entries at that end of a list lie in view, uncovered.
    for (int k : {1, 2}) EXPECT_TRUE(driver().tappable(kColours + std::to_string(k)));
    for (int k : {1, 2}) EXPECT_TRUE(driver().tappable(kDesigns + std::to_string(k)));
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(driver().tap("design_mc.buttDown"));
        runFrames(8);
    }
    EXPECT_NEAR(designX(), -34.6, 1e-9);
    for (int k : {29, 30}) EXPECT_TRUE(driver().tappable(kDesigns + std::to_string(k))) << "design " << k;
}

// A tap is a release before the 4th tick of the tap timer and under 10 units along the list's
// axis; it loads the entry under the finger. Anything longer or further is a drag.
TEST_F(DecorationTest, TheTapRuleInTicksAndUnits) {
    struct Case {
        const char* what;
        bool colour;
        int ticks;
        double travel;
        bool tap;
    } cases[] = {
        {"colour, 3 ticks", true, 3, 0, true},  {"colour, 4 ticks", true, 4, 0, false},
        {"colour, 9 units", true, 0, 9, true},  {"colour, 10 units", true, 0, 10, false},
        {"design, 3 ticks", false, 3, 0, true}, {"design, 4 ticks", false, 4, 0, false},
        {"design, 9 units", false, 0, 9, true}, {"design, 10 units", false, 0, 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        toDecoration();
        // A vertical move on the colour list, a horizontal one on the design list, from entry 3.
        const std::string entry = (c.colour ? kColours : kDesigns) + "3";
        const rt::Point at = centre(entry);
        auto& list = c.colour ? decor()->colours() : decor()->designs();
        down(at);
        if (c.travel > 0) moveTo(c.colour ? rt::Point{at.x, at.y - c.travel} : rt::Point{at.x - c.travel, at.y});
        if (c.ticks > 0) {
            ASSERT_TRUE(runUntil([&] { return list.tapTimer().currentCount() == c.ticks; }, 20));
        }
        up();
        EXPECT_EQ(c.colour ? root().num3 : root().num4, c.tap ? 3 : 0);
        EXPECT_EQ(frameOf(c.colour ? "dec_tool1.color_tool.color_mc" : "dec_tool2.dec1.dec2"), c.tap ? 4 : 1);
        EXPECT_EQ(list.tapTimer().currentCount(), 0) << "the timer starts again from 0";
    }
}

// A tap over a gap between entries, or any name without a number, loads 0.
TEST_F(DecorationTest, ATapOverAGapLoadsNothing) {
    toDecoration();
    ASSERT_TRUE(driver().tap(kColours + "10"));
    EXPECT_EQ(root().num3, 10);
    EXPECT_EQ(frameOf("dec_tool1.color_tool.color_mc"), 11) << "a badged entry loads like any other";
    const rt::Point c1 = centre(kColours + "1"), c2 = centre(kColours + "2");
    driver().tapAt((c1.x + c2.x) / 2, c1.y);
    EXPECT_EQ(root().num3, 0);
    EXPECT_EQ(frameOf("dec_tool1.color_tool.color_mc"), 1);
    // Entry 12 runs on below the window, masked: a tap there is not the list's.
    ASSERT_TRUE(driver().tap(kColours + "3"));
    driver().tapAt(205, 620);
    EXPECT_EQ(root().num3, 3) << "a press beyond the window is not the list's";
}

// A fling faster than 100 a frame moves 100 a frame while losing 20, then its speed a frame
// while losing 10; clamping keeps the speed.
TEST_F(DecorationTest, AFlingAboveTheSpeedCap) {
    toDecoration();
    const rt::Point at = centre(kColours + "5");
    down(at);
    moveTo({at.x, at.y - 120});
    EXPECT_DOUBLE_EQ(colourY(), -135.75);
    EXPECT_DOUBLE_EQ(decor()->colours().scrollSpeed, -120);
    up();
    std::vector<double> steps;
    double last = -135.75;
    for (int i = 0; i < 14; ++i) {
        if (i) runFrames(1);
        steps.push_back(last - colourY());
        last = colourY();
    }
    const std::vector<double> expected{100, 100, 90, 80, 70, 60, 50, 40, 30, 20, 10, 0, 0, 0};
    EXPECT_EQ(steps, expected);
    EXPECT_DOUBLE_EQ(colourY(), -785.75);
    // A drag beyond the lower bound stops there.
    const rt::Point again = centre(kColours + "25");
    down(again);
    moveTo({again.x, again.y - 300});
    EXPECT_DOUBLE_EQ(colourY(), -893.75);
    up();
}

// An arrow gives its list a push of 89 (colours) or 50 (designs): 441 or 150 units in all, none
// at the bound it points to; a push while coasting replaces the speed.
TEST_F(DecorationTest, ArrowPushesAndBounds) {
    toDecoration();
    ASSERT_TRUE(driver().tap("color_mc.buttUp"));
    runFrames(15);
    EXPECT_DOUBLE_EQ(colourY(), -15.75) << "already at the upper bound";
    ASSERT_TRUE(driver().tap("color_mc.buttDown"));
    runFrames(15);
    EXPECT_DOUBLE_EQ(colourY(), -15.75 - 441);
    look("colours-pushed.png");
    ASSERT_TRUE(driver().tap("design_mc.buttDown"));
    runFrames(8);
    EXPECT_NEAR(designX(), 545.4 - 150, 1e-9);
    ASSERT_TRUE(driver().tap("design_mc.buttUp"));
    runFrames(8);
    EXPECT_NEAR(designX(), 545.4, 1e-9);
    ASSERT_TRUE(driver().tap("design_mc.buttUp"));
    runFrames(8);
    EXPECT_NEAR(designX(), 545.4, 1e-9) << "already at the upper bound";
    ASSERT_TRUE(driver().tap("color_mc.buttDown"));
    EXPECT_LT(decor()->colours().scrollSpeed, 0);
    ASSERT_TRUE(driver().tap("color_mc.buttUp"));
    EXPECT_GT(decor()->colours().scrollSpeed, 0) << "the push replaces the speed";
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(driver().tap("color_mc.buttDown"));
    runFrames(40);
    EXPECT_DOUBLE_EQ(colourY(), -893.75);
    for (int k = 25; k <= 30; ++k) EXPECT_TRUE(driver().tappable(kColours + std::to_string(k))) << "entry " << k << " in view";
}

// The tool paints only the first tooth under it, in the order t1 to t12; colour and design are
// separate layers, and painting again replaces.
TEST_F(DecorationTest, TheFirstToothInOrderTakesThePaint) {
    toDecoration();
    const rt::Point between{(tooth(1).x + tooth(2).x) / 2, tooth(1).y};
    paint(1, {between});
    EXPECT_EQ(frameOf(kTooth + "1"), 1) << "no colour tapped yet: frame 1";
    EXPECT_EQ(soundEvents("play", "click11"), 1) << "once a pick";
    ASSERT_TRUE(driver().tap(kColours + "3"));
    paint(1, {between});
    EXPECT_EQ(frameOf(kTooth + "1"), 4);
    EXPECT_EQ(frameOf(kTooth + "2"), 1) << "t1 comes first";
    paint(1, {tooth(2), tooth(8)});
    EXPECT_EQ(frameOf(kTooth + "2"), 4);
    EXPECT_EQ(frameOf(kTooth + "8"), 4);
    ASSERT_TRUE(driver().tap(kDesigns + "2"));
    paint(2, {tooth(1)});
    EXPECT_EQ(frameOf(kTooth + "1.a"), 3);
    EXPECT_EQ(frameOf(kTooth + "1"), 4) << "the design leaves the colour";
    ASSERT_TRUE(driver().tap(kColours + "6"));
    paint(1, {tooth(1)});
    EXPECT_EQ(frameOf(kTooth + "1"), 7);
    EXPECT_EQ(frameOf(kTooth + "1.a"), 3) << "the colour leaves the design";
    look("teeth-painted.png");
}

// The pick's click follows the music switch, as every sound of the timeline game does.
TEST_F(DecorationTest, ThePickClickFollowsTheMusicSwitch) {
    toDecoration();
    paint(1, {tooth(1)});
    EXPECT_EQ(lastPlayVolume("click11"), 1);
    game::webgame::MusicController::getInstance().setIsRunning(false);
    paint(2, {tooth(1)});
    EXPECT_EQ(soundEvents("play", "click11"), 2);
    EXPECT_EQ(lastPlayVolume("click11"), 0);
}

// A list entry or badge that the art lacks is logged and skipped; the rest works as before.
TEST_F(DecorationTest, AMissingEntryOrBadgeIsLoggedAndSkipped) {
    toDecoration();
    auto designs = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(driver().find("design_mc.design"));
    designs->removeChild(driver().find(kDesigns + "7").get());
    auto c9 = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(driver().find(kColours + "9"));
    c9->removeChild(c9->getChildByName("btnRewardLock").get());
    rt::LogCapture log;
    decor()->ad_call_aftr();
    decor()->Xuan5(8);
    EXPECT_TRUE(log.contains("no design_mc.design.p7.btnRewardLock; skipped")) << "missing entry";
    EXPECT_TRUE(log.contains("no color_mc.colors.c9.btnRewardLock; skipped")) << "missing badge";
    EXPECT_EQ(frameOf("dec_tool2.dec1.dec2"), 9);
    EXPECT_FALSE(driver().find(kDesigns + "8.btnRewardLock")->visible());
}

// While a tool glides back the cover lies over the page: no tool and no list answers; at the
// glide's end the tool is home (whole units) and both tools answer again.
TEST_F(DecorationTest, TheCoverHoldsInputDuringTheGlide) {
    toDecoration();
    auto tool1 = std::dynamic_pointer_cast<rt::MovieClip>(driver().find("dec_tool1"));
    const rt::Point home{tool1->x(), tool1->y()};
    down(centre("dec_tool1.hit"));
    EXPECT_EQ(rt::Sprite::dragged(), tool1);
    EXPECT_EQ(tool1->currentFrame(), 2);
    EXPECT_EQ(root().getChildIndex(tool1.get()), root().numChildren() - 1) << "raised";
    moveTo({600, 300});
    up();
    EXPECT_TRUE(driver().isShown("hide_mc"));
    EXPECT_EQ(tool1->currentFrame(), 1);
    runFrames(3);
    down(centre("dec_tool2.hit"));
    EXPECT_FALSE(rt::Sprite::dragged()) << "neither tool while one glides";
    up();
    driver().tapAt(centre(kColours + "4").x, centre(kColours + "4").y);
    EXPECT_EQ(root().num3, 0) << "the cover takes the tap";
    ASSERT_TRUE(runUntil([&] { return !driver().isShown("hide_mc"); }, 30));
    EXPECT_DOUBLE_EQ(tool1->x(), std::trunc(home.x));
    EXPECT_DOUBLE_EQ(tool1->y(), std::trunc(home.y));
    EXPECT_TRUE(tool1->visible());
    down(centre("dec_tool2.hit"));
    EXPECT_EQ(rt::Sprite::dragged(), driver().find("dec_tool2"));
    up();
}

// The blocker shows the cover from its frame 2 and hides it at frame 9, resting on frame 10.
TEST_F(DecorationTest, TheBlockerAnimationHoldsTheCoverWhilePlaying) {
    toDecoration();
    auto blocker = clip("blocker");
    ASSERT_TRUE(blocker);
    EXPECT_EQ(blocker->currentFrame(), 1);
    EXPECT_FALSE(blocker->mouseEnabled());
    blocker->gotoAndPlay(2);
    EXPECT_TRUE(driver().isShown("hide_mc"));
    ASSERT_TRUE(runUntil([&] { return blocker->currentFrame() == 9; }, 20));
    EXPECT_FALSE(driver().isShown("hide_mc"));
    runFrames(5);
    EXPECT_EQ(blocker->currentFrame(), 10);
    EXPECT_FALSE(blocker->mouseEnabled());
}

// Done hides tools and lists and reaches the replay page although there is no banner and the
// publisher has no interstitial; replay leads to mode select.
TEST_F(DecorationTest, DoneReachesTheReplayPageWithoutBannerOrPublisherData) {
    toDecoration();
    EXPECT_FALSE(root().adMob && root().adMob->isSupported());
    ASSERT_TRUE(driver().tap("done_btn"));
    EXPECT_EQ(root().currentFrame(), 14);
    EXPECT_FALSE(decor());
    runFrames(3);
    look("replay-page.png");
    EXPECT_TRUE(driver().isShown("patient"));
    EXPECT_EQ(frameOf("patient"), 2) << "the chosen patient";
    ASSERT_TRUE(driver().tap("reply_btn"));
    EXPECT_EQ(root().currentFrame(), 2);
    runFrames(2);
    EXPECT_EQ(stepClass(), "MainLevelSelect");
}

// A second visit: the swatches show the choices kept from the first, which is what the tools
// paint; the teeth are fresh; the first visit's tap timers neither run nor tick.
TEST_F(DecorationTest, ASecondVisitShowsWhatItsToolsPaint) {
    toDecoration();
    ASSERT_TRUE(driver().tap(kColours + "5"));
    ASSERT_TRUE(driver().tap(kDesigns + "4"));
    paint(1, {tooth(3)});
    auto first = decor();
    down(centre(kColours + "2"));  // the finger is on the list as the page goes
    root().gotoAndStop("sec_lev_start");
    up();
    root().gotoAndStop("decor_step");
    ASSERT_NE(decor(), first);
    EXPECT_FALSE(first->colours().tapTimer().running());
    EXPECT_FALSE(first->designs().tapTimer().running());
    runFrames(10);
    EXPECT_EQ(first->colours().tapTimer().currentCount(), 0);
    EXPECT_EQ(root().num3, 5);
    EXPECT_EQ(root().num4, 4);
    EXPECT_EQ(frameOf("dec_tool1.color_tool.color_mc"), 6);
    EXPECT_EQ(frameOf("dec_tool2.dec1.dec2"), 5);
    for (int i = 1; i <= 12; ++i) EXPECT_EQ(frameOf(kTooth + std::to_string(i)), 1) << "tooth " << i;
    paint(2, {tooth(3)});
    EXPECT_EQ(frameOf(kTooth + "3.a"), 5) << "the design its swatch shows";
    for (int k = 7; k <= 30; ++k) EXPECT_FALSE(driver().find(kColours + std::to_string(k) + ".btnRewardLock")->visible());
}

}  // namespace
}  // namespace timelinetest
