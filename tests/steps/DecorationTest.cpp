// The decoration step through real input: its wiring, the galleries (tap rule, drag and glide,
// clamps, arrows, the entries before and behind the reward check), the two drag tools (two teeth
// in one move, one load per drag, the empty tool erasing, a copy replaced while held), the reset
// question before and after its 200 ms, the hand-over record, and a disposed step's timers.
#include "steps/StepPlay.h"
#include "steps/StepsFixture.h"

#include "game/steps/GameStep3.h"
#include "game/webgame/DataVo.h"
#include "runtime/art/Library.h"
#include "runtime/media/Audio.h"

namespace steptest {
namespace {

using game::steps::DecorGallery;
using game::steps::GameStep3;
using namespace stepplay;

class Decoration : public StepsTest {
protected:
    void SetUp() override {
        StepsTest::SetUp();
        startToTitle();
        root().char_num = 4;
        goToStep(5);
        ASSERT_TRUE(step());
    }
    std::shared_ptr<GameStep3> step() { return std::dynamic_pointer_cast<GameStep3>(root().m_gameStep); }
    std::shared_ptr<rt::MovieClip> clip(const std::string& path) {
        return std::dynamic_pointer_cast<rt::MovieClip>(driver().find("main.#0." + path));
    }
    int frameOf(const std::string& path) { return clip(path)->currentFrame(); }
    int toolFrame(int k) { return frameOf("stepMC.btn" + std::to_string(k) + ".mc"); }
    int tooth(int n) { return frameOf("stepMC.y" + std::to_string(n)); }
    int design(int n) { return frameOf("stepMC.y" + std::to_string(n) + ".wupin"); }
    rt::Point centre(const std::string& path) { return rt::host::Driver::centreOf(*driver().find("main.#0." + path)); }
    rt::Point origin(const std::string& path) { return originOf(driver(), "main.#0." + path); }
    // A quick tap on a gallery entry (pressed and released one frame apart).
    void tapEntry(const std::string& entry) { ASSERT_TRUE(driver().tap("main.#0.stepMC." + entry)) << entry; }
    // A tool pressed at its tip, moved over the given stage points, released on the last.
    void dragTool(int k, std::vector<rt::Point> path) {
        press(driver(), origin("stepMC.btn" + std::to_string(k)));
        for (auto p : path) moveTo(driver(), p);
        release(driver(), path.back());
    }
    // Runs frames until both galleries stop; the design gallery's x after every frame.
    std::vector<double> glide(DecorGallery& g) {
        std::vector<double> xs;
        for (int i = 0; i < 60 && g.scrollSpeed != 0; ++i) {
            runFrames(1);
            xs.push_back(g.position());
        }
        return xs;
    }
    void snapshot(const char* name) { snapshotIfAsked(driver(), name); }
    // Stage y of the design gallery's first row.
    double designRow() { return centre("stepMC.desings.p1").y; }
};

TEST_F(Decoration, WiringShowsThePatientPlainTeethEmptyToolsAndOpenEntries) {
    snapshot("decoration.png");
    EXPECT_EQ(frameOf("char_mcc"), 4);
    EXPECT_EQ(toolFrame(1), 1);
    EXPECT_EQ(toolFrame(2), 1);
    ASSERT_EQ(step()->teeth().size(), 22u);
    for (int n = 1; n <= 22; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(step()->teeth()[size_t(n - 1)]->name(), "y" + std::to_string(n));
        EXPECT_EQ(tooth(n), 1);
        EXPECT_EQ(design(n), 1);
        EXPECT_EQ(clip("stepMC.y" + std::to_string(n) + ".wupin")->scaleY(), n > 10 ? -1 : 1);
    }
    for (const char* entry : {"desings.p7.btnRewardLock", "desings.p60.btnRewardLock", "colors.c10.btnRewardLock",
                              "colors.c54.btnRewardLock"})
        EXPECT_FALSE(shown(std::string("stepMC.") + entry)) << entry;
    for (const char* arrow : {"left_a", "right_a", "left_b", "right_b"}) EXPECT_TRUE(shown(std::string("stepMC.") + arrow));
    EXPECT_TRUE(shown("btnNext"));
    EXPECT_EQ(frameOf("reset_mc"), 1);
}

TEST_F(Decoration, EveryEntryComesIntoViewUncoveredWithinItsRange) {
    struct Gallery {
        DecorGallery* gallery;
        const char* path;
        char prefix;
        int count;
    } galleries[] = {{&step()->designs(), "stepMC.desings.", 'p', 60}, {&step()->colors(), "stepMC.colors.", 'c', 54}};
    for (const Gallery& g : galleries) {
        for (int k = 1; k <= g.count; ++k) {
            const std::string path = "main.#0." + std::string(g.path) + g.prefix + std::to_string(k);
            bool reachable = false;
            for (double x : {g.gallery->leftX, (g.gallery->leftX + g.gallery->rightX) / 2, g.gallery->rightX}) {
                g.gallery->clip()->setX(x);
                reachable = reachable || driver().tappable(path);
            }
            EXPECT_TRUE(reachable) << path;
        }
    }
}

TEST_F(Decoration, TheTapRule) {
    struct Case {
        const char* what;
        int heldFrames;  // frames between press and release (a 60 ms tick is 1.8 frames)
        double dx, dy;   // travel of the pointer before the release
        int expectedFrame;
    } cases[] = {
        {"a short still press is a tap", 1, 0, 0, 4},
        {"vertical travel does not count", 2, 0, 30, 4},
        {"nine units across is still a tap", 2, 9, 0, 4},
        {"ten units across is a drag", 2, 10, 0, 1},
        {"held for four ticks chooses nothing", 10, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        step()->colors().clip()->setX(346);
        ASSERT_TRUE(driver().tap("main.#0.stepMC.colors.c25"));  // behind the reward: loads frame 26 first
        const rt::Point at = centre("stepMC.colors.c3");
        press(driver(), at);
        runFrames(c.heldFrames - 1);
        if (c.dx != 0 || c.dy != 0) moveTo(driver(), {at.x + c.dx, at.y + c.dy});
        release(driver(), {at.x + c.dx, at.y + c.dy});
        EXPECT_EQ(toolFrame(1), c.expectedFrame == 1 ? 26 : c.expectedFrame);
    }
    // A tap on the gallery's background (past its last column, at its far end) empties its tool.
    tapEntry("colors.c3");
    EXPECT_EQ(toolFrame(1), 4);
    step()->colors().clip()->setX(step()->colors().rightX);
    const rt::Point last = centre("stepMC.colors.c53");
    const rt::Point background{last.x + 67, last.y};
    ASSERT_NE(driver().player().hitTarget(background), driver().find("main.#0.stepMC.colors.c53"));
    press(driver(), background);
    release(driver(), background);
    EXPECT_EQ(toolFrame(1), 1);
    EXPECT_EQ(step()->colors().num, 0);
}

TEST_F(Decoration, DragGlideClampsAndArrows) {
    auto& designs = step()->designs();
    EXPECT_EQ(designs.position(), 948);
    // A move of 150 units: the glide goes 100 a frame while the speed falls by 20 (150, 130,
    // 110), then by the speed itself while it falls by 10.
    const double row = designRow();
    press(driver(), {1200, row});
    moveTo(driver(), {1050, row});
    EXPECT_EQ(designs.position(), 798);
    EXPECT_EQ(designs.scrollSpeed, -150);
    std::vector<double> xs{designs.position()};
    release(driver(), {1050, row});
    xs.push_back(designs.position());
    for (double x : glide(designs)) xs.push_back(x);
    std::vector<double> steps;
    for (size_t i = 1; i < xs.size(); ++i) steps.push_back(xs[i] - xs[i - 1]);
    const std::vector<double> expected = {-100, -100, -100, -90, -80, -70, -60, -50, -40, -30, -20, -10};
    EXPECT_EQ(steps, expected);

    // Dragged past its bounds (from near one, across its window), a gallery stays at them.
    designs.clip()->setX(600);
    press(driver(), {520, row});
    moveTo(driver(), {900, row});
    moveTo(driver(), {1255, row});
    EXPECT_EQ(designs.position(), 948);
    EXPECT_TRUE(designs.scrollMode) << "the drag was followed";
    release(driver(), {1255, row});
    glide(designs);
    EXPECT_EQ(designs.position(), 948);

    // The arrows: 266 units (designs) and 259 (colours) in seven frames, less at a bound.
    struct Arrow {
        const char* path;
        DecorGallery* gallery;
        double start, travel;
    } arrows[] = {
        {"stepMC.right_b", &designs, 948, -266}, {"stepMC.left_b", &designs, 682, 266},
        {"stepMC.left_b", &designs, 948, 0},     {"stepMC.left_a", &step()->colors(), 346, -259},
        {"stepMC.right_a", &step()->colors(), 87, 259}, {"stepMC.right_a", &step()->colors(), 346, 0},
    };
    for (const Arrow& a : arrows) {
        SCOPED_TRACE(std::string(a.path) + " from " + std::to_string(a.start));
        EXPECT_EQ(a.gallery->position(), a.start);
        ASSERT_TRUE(driver().tap("main.#0." + std::string(a.path)));
        int moving = 0;
        double last = a.gallery->position();
        for (int i = 0; i < 20; ++i) {
            runFrames(1);
            if (a.gallery->position() != last) ++moving;
            last = a.gallery->position();
        }
        EXPECT_EQ(a.gallery->position(), a.start + a.travel);
        if (a.travel != 0) {
            EXPECT_LE(moving, 7);
        }
    }
    // Many presses of one arrow end at the far bound.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(driver().tap("main.#0.stepMC.right_b"));
        runFrames(8);
    }
    EXPECT_EQ(designs.position(), -116);
    EXPECT_TRUE(shown("stepMC.desings.p60"));
}

TEST_F(Decoration, EntriesBeforeAndBehindTheRewardCheck) {
    auto badge = driver().find("main.#0.stepMC.desings.p9.btnRewardLock");
    auto colourBadge = driver().find("main.#0.stepMC.colors.c20.btnRewardLock");
    struct Case {
        const char* entry;
        int tool, frame;
        bool designBadgeHidden, colourBadgeHidden;  // the check hides its gallery's badges again
    } cases[] = {{"desings.p6", 2, 7, false, false},
                 {"desings.p7", 2, 8, true, false},
                 {"colors.c9", 1, 10, false, false},
                 {"colors.c10", 1, 11, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        badge->setVisible(true);
        colourBadge->setVisible(true);
        tapEntry(c.entry);
        EXPECT_EQ(toolFrame(c.tool), c.frame);
        EXPECT_EQ(badge->visible(), !c.designBadgeHidden);
        EXPECT_EQ(colourBadge->visible(), !c.colourBadgeHidden);
    }
}

TEST_F(Decoration, ToolsPaintEveryToothTheyMeetOncePerLoad) {
    tapEntry("colors.c3");
    EXPECT_EQ(toolFrame(1), 4);
    // Between y1 and y2: both take the colour in one move.
    const double between = (origin("stepMC.y1").x + origin("stepMC.y2").x) / 2;
    dragTool(1, {{between, origin("stepMC.y1").y}});
    EXPECT_EQ(tooth(1), 4);
    EXPECT_EQ(tooth(2), 4);
    EXPECT_EQ(tooth(3), 1);
    EXPECT_EQ(toolFrame(1), 1) << "one load per drag";
    ASSERT_EQ(step()->copies().size(), 1u);
    EXPECT_FALSE(step()->holding());
    runUntil([&] { return step()->copies().empty(); }, 40);
    EXPECT_TRUE(step()->copies().empty()) << "the copy glided home and went";
    EXPECT_FALSE(driver().find("main.#0.stepMC.btnx1"));

    // Unloaded, the tool makes what it touches plain again.
    dragTool(1, {origin("stepMC.y1")});
    EXPECT_EQ(tooth(1), 1);
    EXPECT_EQ(tooth(2), 4);

    // The design tool paints the design layer; a copy left held is replaced at once.
    tapEntry("desings.p12");
    EXPECT_EQ(toolFrame(2), 13);
    runUntil([&] { return step()->copies().empty(); }, 40);
    press(driver(), origin("stepMC.btn2"));
    press(driver(), origin("stepMC.btn2"));
    EXPECT_EQ(step()->copies().size(), 1u);
    moveTo(driver(), origin("stepMC.y15"));
    release(driver(), origin("stepMC.y15"));
    EXPECT_EQ(design(15), 13);
    EXPECT_EQ(tooth(15), 1);
    snapshot("decoration-painted.png");
}

TEST_F(Decoration, ResetAnswersOnlyAfterItsDelay) {
    tapEntry("colors.c5");
    dragTool(1, {origin("stepMC.y3")});
    tapEntry("desings.p2");
    EXPECT_EQ(tooth(3), 6);
    ASSERT_TRUE(tapStep("stepMC.reset_btn"));
    EXPECT_EQ(frameOf("reset_mc"), 2);
    snapshot("decoration-reset.png");
    // Within 200 ms the answers do nothing.
    ASSERT_TRUE(driver().tap("main.#0.reset_mc.do_reset"));
    EXPECT_EQ(tooth(3), 6);
    EXPECT_EQ(frameOf("reset_mc"), 2);
    // A second click keeps the question open; "no" closes it and changes nothing.
    ASSERT_TRUE(driver().tap("main.#0.stepMC.reset_btn"));
    runMs(250);
    EXPECT_TRUE(step()->resetWired());
    ASSERT_TRUE(driver().tap("main.#0.reset_mc.not_reset"));
    EXPECT_EQ(frameOf("reset_mc"), 1);
    EXPECT_FALSE(step()->resetWired());
    EXPECT_EQ(tooth(3), 6);
    EXPECT_EQ(toolFrame(2), 3);
    // "Yes" after the delay: plain teeth, empty tools, closed.
    dragTool(2, {origin("stepMC.y4")});
    EXPECT_EQ(design(4), 3);
    tapEntry("colors.c7");
    ASSERT_TRUE(driver().tap("main.#0.stepMC.reset_btn"));
    runMs(250);
    ASSERT_TRUE(driver().tap("main.#0.reset_mc.do_reset"));
    EXPECT_EQ(tooth(3), 1);
    EXPECT_EQ(design(4), 1);
    EXPECT_EQ(toolFrame(1), 1);
    EXPECT_EQ(frameOf("reset_mc"), 1);
}

TEST_F(Decoration, NextHandsTheTeethOverInTheirOrder) {
    struct Case {
        const char* what;
        bool paint;
    } cases[] = {{"nothing painted", false}, {"colour 3 and design 12 on y5", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        goToStep(5);
        if (c.paint) {
            tapEntry("colors.c3");
            dragTool(1, {origin("stepMC.y5")});
            tapEntry("desings.p12");
            dragTool(2, {origin("stepMC.y5")});
        }
        auto before = step();
        ASSERT_TRUE(tapStep("btnNext"));
        EXPECT_EQ(stepClass(), "EndStep");
        EXPECT_TRUE(before->disposed());
        const auto& record = game::webgame::DataVo::data["temArr"];
        ASSERT_EQ(record.size(), 22u);
        for (int i = 0; i < 22; ++i) {
            const bool y5 = c.paint && i == 4;
            EXPECT_EQ(record[size_t(i)]["Name"], "y" + std::to_string(i + 1));
            EXPECT_EQ(record[size_t(i)]["Frame"], y5 ? 4 : 1);
            EXPECT_EQ(record[size_t(i)]["mcIndext"], y5 ? 13 : 1);
        }
    }
}

TEST_F(Decoration, ADisposedStepsTimersAndHandlersReachNothing) {
    auto old = step();
    // A press still running its tap timer, the reset delay pending, a copy held.
    press(driver(), centre("stepMC.colors.c2"));
    ASSERT_TRUE(driver().tap("main.#0.stepMC.reset_btn"));
    press(driver(), origin("stepMC.btn1"));
    goToStep(6);
    EXPECT_TRUE(old->disposed());
    runMs(400);
    EXPECT_FALSE(old->resetWired());
    EXPECT_FALSE(old->colors().tapTimer().running());
    release(driver(), {600, 300});
    EXPECT_EQ(stepClass(), "EndStep");
}

TEST_F(Decoration, TakingAToolClicksOnceWhileTheClickSounds) {
    auto clicks = [] {
        int n = 0;
        for (const auto& e : rt::media::Audio::log())
            if (e.event == "play" && e.sound == "click2") ++n;
        return n;
    };
    const int before = clicks();
    press(driver(), origin("stepMC.btn1"));
    release(driver(), origin("stepMC.btn1"));
    press(driver(), origin("stepMC.btn2"));
    release(driver(), origin("stepMC.btn2"));
    EXPECT_EQ(clicks() - before, 1) << "the second press came while the first click sounded";
    runMs(500);
    press(driver(), origin("stepMC.btn1"));
    release(driver(), origin("stepMC.btn1"));
    EXPECT_EQ(clicks() - before, 2);
    // A tap on a gallery plays nothing.
    tapEntry("colors.c2");
    EXPECT_EQ(clicks() - before, 2);
}

TEST_F(Decoration, AScreenWithMissingPartsWiresWhatItHas) {
    log_.clear();
    auto bare = bareStep<GameStep3>("BareDecoration", R"([{"name": "y1", "symbol": "Ya", "at": [300, 300]},
                                                         {"name": "reset_btn", "symbol": "DecorResetButton", "at": [600, 300]}])");
    ASSERT_TRUE(bare);
    root().addChild(bare);
    for (const char* line : {"no btn1; skipped", "no desings; skipped", "no left_b; skipped", "no btnNext; skipped",
                             "no reset_btn or reset_mc"})
        EXPECT_TRUE(log_.contains(line)) << line;
    EXPECT_EQ(bare->teeth().size(), 1u);
    // Pointer input over it does nothing harmful.
    press(driver(), {300, 300});
    moveTo(driver(), {320, 300});
    release(driver(), {320, 300});
    bare->dispose();
    root().removeChild(bare.get());
}

}  // namespace
}  // namespace steptest
