// The tooth-task game played headless from the mode select: the menu and the curtain, the first
// patient's plan played level by level with the stand-in tasks, the level-complete windows with
// their ad moment, the unlock of the next patient saved, play again, and the way back to the
// mode select.
#include "taskgame/TaskGameFixture.h"

#include "game/taskgame/LevelProCtrl.h"
#include "game/taskgame/MainMenu.h"
#include "game/taskgame/Symbol11_1552.h"

namespace tasktest {
namespace {

TEST_F(TaskGameTest, FirstPatientPlayedThroughUnlocksTheNextAndTheGameLeavesToTheModeSelect) {
    startToTitle();
    ASSERT_TRUE(tapStep("stepMC.btnPlay"));
    ASSERT_TRUE(runUntil([&] { return driver().tappable("main.#0.stepMC.lev3"); }, 200));
    const int playsBefore = root().countPlay;
    ASSERT_TRUE(tapStep("stepMC.lev3"));
    ASSERT_EQ(root().currentFrame(), 15);
    auto main = Main::INS.lock();
    ASSERT_TRUE(main);
    EXPECT_TRUE(main->menu()) << "the menu shows first";
    EXPECT_TRUE(driver().isShown("taskGame.menu.btnPly"));
    EXPECT_EQ(root().countPlay, playsBefore + 1);
    ASSERT_TRUE(main->curtain());
    // 500 ms of menu, then the curtain closes; the screens swap at its frame 15.
    ASSERT_TRUE(runUntil([&] { return curtainShown(); }, 30));
    ASSERT_TRUE(runUntil([&] { return main->game() != nullptr; }, 20));
    EXPECT_EQ(main->curtain()->currentFrame(), 15);
    EXPECT_FALSE(main->menu()) << "the menu goes at the switch";
    EXPECT_EQ(main->getChildIndex(main->curtain().get()), main->numChildren() - 1) << "the curtain stays on top";
    waitForPanel();
    EXPECT_FALSE(main->curtain()->parent()) << "the curtain leaves the tree at its last frame";

    // Only the first patient is open on a new install; a locked one ignores the tap.
    auto g = game();
    ASSERT_EQ(g, Game::INS);
    EXPECT_EQ(g->openChar(), 0);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(g->panel()->child<rt::MovieClip>("b" + std::to_string(i))->currentFrame(), 2 * i + 2);
    ASSERT_TRUE(driver().tap("taskGame.game.choseChar.b2"));
    runFrames(2);
    EXPECT_EQ(g->panel()->currentFrame(), 1) << "a locked patient is not chosen";
    EXPECT_EQ(kindsPlanned(), 0);

    choosePatient(0);
    ASSERT_EQ(kindsPlanned(), 3);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(g->levels()[k].size(), 3u) << "kind " << k;
    EXPECT_EQ(g->pip(), 0);
    EXPECT_TRUE(driver().isShown("taskGame.game.gui.bt1"));
    EXPECT_FALSE(driver().isShown("taskGame.game.gui.bt4"));
    EXPECT_EQ(driver().find("taskGame.game.gui.bt1")->x(), 425);
    EXPECT_EQ(driver().find("taskGame.game.gui.bt3")->x(), 755);

    // Each level: open, tap a glowing tooth, the zoom, the press, the zoom out; the window after.
    std::vector<bool> adMoments;
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE("kind " + std::to_string(k));
        playLevel(k);
        ASSERT_TRUE(g->levels()[k].empty());
        EXPECT_EQ(g->doneLevels()[k], 1);
        EXPECT_EQ(savedOpenChar(), "0") << "saved at each level completion";
        adMoments.push_back(throughLevelWindow());
        EXPECT_EQ(savedOpenChar(), k < 2 ? "0" : "1") << "the unlock comes as the last window hides the level";
        EXPECT_TRUE(driver().isShown("taskGame.game.dog")) << "back to the overview";
        EXPECT_FALSE(driver().isShown("taskGame.game.win"));
    }
    EXPECT_EQ(adMoments, (std::vector<bool>{false, false, true})) << "the third completion is an ad moment";

    // The patient is finished: the next one is open and saved, the win menu replaces the kind bar.
    EXPECT_EQ(g->openChar(), 1);
    EXPECT_EQ(savedOpenChar(), "1");
    EXPECT_TRUE(log_.contains("CONGRATULATIONS!"));
    EXPECT_TRUE(driver().isShown("taskGame.game.gui.winMenu.btn"));
    EXPECT_FALSE(driver().find("taskGame.game.gui.bt1")) << "the kind buttons are gone";
    EXPECT_GE(driver().find("taskGame.game.btnBack")->x(), Game::HIDE_X) << "no way back once finished";

    // Play again: a new treatment screen through the curtain, now with two patients open.
    ASSERT_TRUE(driver().tap("taskGame.game.gui.winMenu.btn"));
    ASSERT_TRUE(runUntil([&] { return game() != g; }, 30));
    std::weak_ptr<Game> old = g;
    g.reset();
    waitForPanel();
    EXPECT_TRUE(old.expired()) << "the replaced screen is released";
    EXPECT_EQ(game()->panel()->child<rt::MovieClip>("b1")->currentFrame(), 3) << "patient 1 open";
    EXPECT_EQ(game()->panel()->child<rt::MovieClip>("b2")->currentFrame(), 6) << "patient 2 locked";

    // Leave to the mode select.
    ASSERT_TRUE(driver().tap("taskGame.game.choseChar.btnReplay"));
    runFrames(1);
    EXPECT_EQ(root().currentFrame(), 2);
    EXPECT_EQ(stepClass(), "MainLevelSelect");
    EXPECT_EQ(root().countPlay, 0);
    EXPECT_FALSE(root().mn1->parent());
    EXPECT_FALSE(game::GameMain::isBusy(root().preloaderActive));
}

}  // namespace
}  // namespace tasktest
