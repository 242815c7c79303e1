// The level windows: the kind buttons' layout, the progress bar's easing, the zoom that lands 29
// frames after a tap, and the frames of the level-complete window with and without an ad moment.
#include "taskgame/TaskGameFixture.h"

#include "game/taskgame/GuiCtrl.h"
#include "game/taskgame/LevelProCtrl.h"
#include "game/taskgame/ZubLet.h"

namespace tasktest {
namespace {

using game::taskgame::GuiCtrl;
using game::taskgame::LevelProCtrl;
using game::taskgame::TaskList;
using game::taskgame::WinLoad;

// Each round fills the kinds from the top down, so with three shown, kinds 3 to 5 have tasks and 0
// to 2 are empty. An empty kind's button must be hidden, out of button mode and leave no gap in
// the row.
TEST_F(TaskGameTest, KindButtonsStand165ApartAndCentred) {
    for (int shown = 1; shown <= 6; ++shown) {
        SCOPED_TRACE(std::to_string(shown) + " kinds");
        auto bar = rt::art::Library::instance().createAs<rt::MovieClip>("guiMc");
        ASSERT_TRUE(bar);
        GuiCtrl gui(bar);
        std::array<TaskList, 6> lists{};
        // The last `shown` kinds have tasks, so hidden buttons come first.
        for (int k = 6 - shown; k < 6; ++k)
            lists[k].push_back(std::make_shared<game::taskgame::ZubLet>(nullptr, nullptr));
        gui.addBtns(lists);
        // The row spans 165 times one less than the count, and the rest of 1180 is split evenly:
        // three buttons give (1180 - 330) / 2 = 425. Integer division drops the half for even
        // counts, so two buttons start at 507.
        const int first = (1180 - 165 * (shown - 1)) / 2;
        EXPECT_EQ(GuiCtrl::firstX(shown), first);
        for (int k = 0; k < 6; ++k) {
            auto b = gui.button(k);
            ASSERT_TRUE(b);
            const bool has = k >= 6 - shown;
            EXPECT_EQ(b->visible(), has);
            EXPECT_EQ(b->buttonMode(), has);
            if (has) {
                // The position follows the rank among the shown buttons, not the kind: with three
                // shown, kind 4 has rank 1 and stands at 425 + 165 = 590.
                EXPECT_EQ(b->x(), first + 165 * (k - (6 - shown)));
            }
        }
        // Kind 5 has a task in every round, so its button was live until this call and the checks
        // below see a real change.
        gui.btnDisable(5);
        EXPECT_FALSE(gui.button(5)->buttonMode());
        EXPECT_EQ(gui.button(5)->currentFrame(), gui.button(5)->totalFrames()) << "greyed";
    }
    EXPECT_EQ(GuiCtrl::firstX(3), 425);
    EXPECT_EQ(GuiCtrl::firstX(5), 260);
}

// While short of the target, a step is a fifth of the gap rounded down, plus one. From frame 1
// towards 150 that is 29 + 1, giving 31, then 23 + 1, giving 55. The added one keeps the bar
// moving when the gap is under five, and the step never exceeds the gap, so it cannot overshoot.
TEST_F(TaskGameTest, TheBarEasesAFifthOfTheWayAndNeverBack) {
    auto clip = rt::art::Library::instance().createAs<rt::MovieClip>("TgProBar");
    ASSERT_TRUE(clip);
    ASSERT_EQ(clip->totalFrames(), 300);
    auto bar = LevelProCtrl::make(clip, {10, 50, 0, 0, 0, 0});
    EXPECT_EQ(LevelProCtrl::INS.lock(), bar);
    // Selects the second kind's share of 50, which every later proPlus adds until another kind is
    // selected.
    bar->changeProStep(1);
    bar->proPlus();  // 50 %: target frame 150
    std::vector<int> frames;
    for (int i = 0; i < 6; ++i) {
        bar->upd();
        frames.push_back(clip->currentFrame());
    }
    EXPECT_EQ(frames, (std::vector<int>{31, 55, 75, 91, 103, 113}));
    for (int i = 0; i < 40; ++i) bar->upd();
    EXPECT_EQ(clip->currentFrame(), 150) << "lands on the target";
    bar->proPlus();
    bar->proPlus();  // 150 %: past the end
    for (int i = 0; i < 60; ++i) bar->upd();
    EXPECT_EQ(clip->currentFrame(), 300) << "stops at the last frame";
    bar->changeProStep(0);
    EXPECT_EQ(clip->currentFrame(), 1) << "a new level starts the bar afresh";
    EXPECT_EQ(bar->levelPro(), 0);
    // Replaces the share of 10 that the first kind was given in make.
    bar->changePro(0, 25);
    EXPECT_EQ(bar->step(0), 25);
    // With no gap left the extra frame must not be added, or the bar would creep past its target.
    EXPECT_EQ(LevelProCtrl::nextFrame(10, 10), 10);
    EXPECT_EQ(LevelProCtrl::nextFrame(10, 11), 11) << "at least one frame a step";
}

TEST_F(TaskGameTest, TheZoomLands29FramesAfterTheTapAndStartsTheTask) {
    enterTaskGame();
    choosePatient(0);
    auto g = game();
    ASSERT_TRUE(driver().tap("taskGame.game.gui.bt1"));
    // Holding the task here keeps it alive after its treatment, so its placeholder can still be
    // checked once the level has let it go.
    auto task = g->levels()[0].front();
    auto close = driver().find("taskGame.game.win.btnClose");
    ASSERT_TRUE(runUntil([&] { return driver().tappable(taskPath(*task)); }, 30));
    // The press, a frame, the release (the tap: the zoom's first step runs at once), a frame.
    ASSERT_TRUE(driver().tap(taskPath(*task)));
    for (auto& t : g->levels()[0]) EXPECT_FALSE(t->selectable()) << "one tap takes every tooth of the level";
    EXPECT_FALSE(close->visible()) << "no close button during the zoom in";
    EXPECT_FALSE(g->zbAll()->visible()) << "the container is drawn into the bitmap meanwhile";
    EXPECT_TRUE(g->winMove()->bitmap()->visible());
    EXPECT_EQ(g->winMove()->stepsLeft(), 28);
    auto stand = std::dynamic_pointer_cast<game::taskgame::ZubLet>(task);
    ASSERT_TRUE(stand);
    // The frame that the tap ran after its release counts as the first, and the 28 steps left make
    // 29.
    int frames = 1;
    while (g->winMove()->stepsLeft() > 0) {
        // The task must not start before the last step, since the tooth is still moving under the
        // finger until then.
        EXPECT_FALSE(stand->started());
        runFrames(1);
        ++frames;
    }
    EXPECT_EQ(frames, 29);
    EXPECT_TRUE(stand->started());
    // At scale 1 this offset puts the task's camera point, xCam and yCam, at 500, 350 in the
    // window.
    EXPECT_EQ(g->zbAll()->x(), -task->xCam() + 500);
    EXPECT_EQ(g->zbAll()->y(), -task->yCam() + 350);
    EXPECT_EQ(g->zbAll()->scaleX(), 1);
    EXPECT_TRUE(driver().isShown("taskGame.game.win.hintBox"));
    EXPECT_EQ(std::dynamic_pointer_cast<rt::MovieClip>(driver().find("taskGame.game.win.hintBox"))->currentFrame(), 8);
    brushTooth(*task);
    // The current task changes as the zoom out begins, so the close button and the hint are
    // checked before the movement has ended.
    ASSERT_TRUE(runUntil([&] { return g->zbNow() != task; }, 12));
    EXPECT_TRUE(close->visible()) << "shown from the start of the zoom out";
    EXPECT_FALSE(driver().isShown("taskGame.game.win.hintBox"));
    ASSERT_TRUE(runUntil([&] { return g->winMove()->stepsLeft() == 0; }, 40));
    EXPECT_EQ(g->zbAll()->x(), 725);
    EXPECT_EQ(g->zbAll()->scaleX(), 0.25);
    // The treated tooth's placeholder is back without a kind; the mini mouth shows it healthy.
    EXPECT_TRUE(task->placeholder()->visible());
    EXPECT_FALSE(game::taskgame::findTags(*task->placeholder())->mg.has_value());
    for (auto& t : g->levels()[0]) EXPECT_TRUE(t->glowing()) << "the rest glow again";

    // Closing the window with tasks left keeps the kind usable; its bar restarts over what is left.
    ASSERT_TRUE(driver().tap("taskGame.game.win.btnClose"));
    EXPECT_FALSE(driver().isShown("taskGame.game.win"));
    EXPECT_TRUE(driver().isShown("taskGame.game.gui.bt1"));
    EXPECT_TRUE(g->gui()->button(0)->buttonMode());
    EXPECT_NEAR(g->levelPro()->step(0), (100.0 / 38) / 2, 1e-9);
    for (auto& t : g->levels()[0]) EXPECT_FALSE(t->selectable());
    // The mini mouth shows the eight tasks left.
    int marked = 0;
    for (int i = 1; i <= 16; ++i) {
        auto z = std::dynamic_pointer_cast<rt::MovieClip>(driver().find("taskGame.game.dog.mouth.z" + std::to_string(i)));
        ASSERT_TRUE(z);
        // A tooth counts as marked while it is short of its last frame, the healthy one. A new
        // install's first plan has nine tasks, so one treated tooth leaves eight.
        marked += z->currentFrame() < z->totalFrames();
    }
    EXPECT_EQ(marked, 8);
}

// The level's list empties when its last tooth is treated, while the zoom out still runs. Closing
// in that gap must end the zoom and still count the level as done, exactly once.
TEST_F(TaskGameTest, ClosingTheWindowDuringTheLastZoomOutCompletesTheLevelAtOnce) {
    enterTaskGame();
    choosePatient(0);
    auto g = game();
    ASSERT_TRUE(driver().tap("taskGame.game.gui.bt2"));
    while (g->levels()[1].size() > 0) {
        auto task = g->levels()[1].front();
        // From the second tooth on, this wait also covers the zoom out of the tooth before, during
        // which no tooth can be tapped.
        ASSERT_TRUE(runUntil([&] { return driver().tappable(taskPath(*task)); }, 60));
        ASSERT_TRUE(driver().tap(taskPath(*task)));
        // The tool may only be used after the zoom in has landed, because the task starts at that
        // point.
        ASSERT_TRUE(runUntil([&] { return g->winMove()->stepsLeft() == 0; }, 40));
        chipTartar(*task);
    }
    ASSERT_GT(g->winMove()->stepsLeft(), 0) << "the last zoom out runs";
    ASSERT_TRUE(driver().tap("taskGame.game.win.btnClose"));
    EXPECT_EQ(g->winMove()->stepsLeft(), 0);
    EXPECT_EQ(g->doneLevels()[1], 1);
    EXPECT_TRUE(g->winLoad()->visible()) << "the level-complete window plays over the overview";
    EXPECT_TRUE(driver().isShown("taskGame.game.gui"));
    EXPECT_FALSE(g->gui()->button(1)->buttonMode()) << "the done kind is disabled";
    // The first kind was not played, so closing the second one's window must leave it usable.
    EXPECT_TRUE(g->gui()->button(0)->buttonMode());
}

// The delay counter reads 2 and then 1 after the first two completions, and the third sets it back
// to 3. Only that third window runs the bar and then waits for a second tap.
TEST_F(TaskGameTest, TheLevelCompleteWindowSkipsItsBarUntilTheThirdCompletion) {
    enterTaskGame();
    choosePatient(0);
    auto g = game();
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE("completion " + std::to_string(k + 1));
        playLevel(k);
        auto w = g->winLoad();
        ASSERT_TRUE(runUntil([&] { return w->currentFrame() == WinLoad::CONTINUE_FRAME; }, 60));
        // Extra frames tell a clip that has stopped here from one that is only passing through.
        runFrames(2);
        EXPECT_EQ(w->currentFrame(), WinLoad::CONTINUE_FRAME) << "waits for continue";
        EXPECT_FALSE(driver().isShown("taskGame.game.win")) << "the level window behind is hidden";
        ASSERT_TRUE(driver().tap("taskGame.game.winLoad.bt1"));
        if (k < 2) {
            // The bar alone would hold the clip for 270 frames, so a limit of 40 fails if it is
            // not skipped.
            ASSERT_TRUE(runUntil([&] { return w->currentFrame() >= WinLoad::SKIP_TO; }, 40));
            EXPECT_LE(w->currentFrame(), WinLoad::OVERVIEW_FRAME) << "straight from 49 to 89";
            EXPECT_EQ(g->addsDelayNow(), 2 - k);
        } else {
            ASSERT_TRUE(runUntil([&] { return w->currentFrame() == WinLoad::BAR_FRAME; }, 40));
            EXPECT_TRUE(w->counting());
            // Stops one frame short to pin the length exactly: the timer reads 269 with the bar
            // still up, and the next frame ends the count.
            runFrames(269);
            EXPECT_EQ(w->currentFrame(), WinLoad::BAR_FRAME) << "the bar counts 270 frames";
            EXPECT_EQ(w->timer(), 269);
            runFrames(1);
            EXPECT_FALSE(w->counting());
            ASSERT_TRUE(runUntil([&] { return w->currentFrame() == WinLoad::NEXT_FRAME; }, 30));
            runFrames(3);
            EXPECT_EQ(w->currentFrame(), WinLoad::NEXT_FRAME) << "waits for next";
            ASSERT_TRUE(driver().tap("taskGame.game.winLoad.bt1"));
            EXPECT_EQ(g->addsDelayNow(), 3);
        }
        ASSERT_TRUE(runUntil([&] { return !w->visible(); }, 20));
        // A finished window is also parked far to the right, besides being hidden.
        EXPECT_GE(w->x(), 5000);
        EXPECT_TRUE(driver().isShown("taskGame.game.gui"));
    }
}

}  // namespace
}  // namespace tasktest
