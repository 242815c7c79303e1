// Saved progress and repeated visits: a bad stored openChar reads as 0, only the newest open
// patient unlocks the next, disabled kind buttons ignore taps, and twenty entries with two plans
// each leave nothing of the earlier visits behind.
#include "taskgame/TaskGameFixture.h"

namespace tasktest {
namespace {

class ProgressTest : public TaskGameTest {
protected:
    static void storeOpenChar(const rt::Value& v) {
        auto so = rt::SharedObject::getLocal(Game::STORE);
        so->data()["openChar"] = v;
        so->flush();
    }
    // Plays every level of the plan through its window.
    void finishPatient() {
        auto g = game();
        for (int k = 0; k < 6; ++k) {
            if (g->levels()[k].empty()) continue;
            SCOPED_TRACE("kind " + std::to_string(k));
            playLevel(k);
            throughLevelWindow();
            // A kind with no task left is disabled: its button ignores taps.
            ASSERT_FALSE(g->gui()->button(k) && g->gui()->button(k)->parent() && g->gui()->button(k)->buttonMode());
        }
    }
};

TEST_F(ProgressTest, AStoredOpenCharThatIsNoWholeNumberReadsAsZero) {
    struct Case {
        rt::Value stored;
        int read;
    } cases[] = {{rt::Value("2"), 2}, {rt::Value(3), 3},     {rt::Value("abc"), 0}, {rt::Value("-2"), 0},
                 {rt::Value("1.5"), 0}, {rt::Value(-1), 0},  {rt::Value(2.5), 0},   {rt::Value(true), 0},
                 {rt::Value(), 0},      {rt::Value("7"), 7}, {rt::Value("2x"), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.dump());
        storeOpenChar(c.stored);
        EXPECT_EQ(Game::readOpenChar(), c.read);
    }
    auto so = rt::SharedObject::getLocal(Game::STORE);
    so->data().erase("openChar");
    EXPECT_EQ(Game::readOpenChar(), 0) << "a missing field reads as 0";
}

TEST_F(ProgressTest, OnlyTheNewestOpenPatientUnlocksTheNextAndEachUnlockIsSaved) {
    storeOpenChar("1");
    enterTaskGame();
    ASSERT_EQ(game()->openChar(), 1);
    choosePatient(0);
    finishPatient();
    EXPECT_EQ(game()->openChar(), 1) << "an older patient unlocks nothing";
    EXPECT_EQ(savedOpenChar(), "1");
    EXPECT_TRUE(driver().isShown("taskGame.game.gui.winMenu"));

    ASSERT_TRUE(driver().tap("taskGame.game.gui.winMenu.btn"));
    ASSERT_TRUE(runUntil([&] { return curtainShown(); }, 5));
    waitForPanel();
    choosePatient(1);
    EXPECT_EQ(kindsPlanned(), 4) << "the second patient's plan has four kinds";
    finishPatient();
    EXPECT_EQ(game()->openChar(), 2);
    EXPECT_EQ(savedOpenChar(), "2");
    // The next run reads it back.
    restart();
    EXPECT_EQ(Game::readOpenChar(), 2);
}

TEST_F(ProgressTest, TwentyEntriesWithTwoPlansEachLeaveNothingBehind) {
    enterTaskGame();
    std::vector<std::weak_ptr<Main>> mains;
    std::vector<std::weak_ptr<Game>> games;
    int winChildren = -1, gameChildren = -1;
    for (int visit = 0; visit < 20; ++visit) {
        SCOPED_TRACE("visit " + std::to_string(visit));
        if (visit > 0) {
            ASSERT_TRUE(tapStep("stepMC.lev3"));
            waitForPanel();
        }
        mains.push_back(Main::INS.lock());
        games.push_back(game());
        for (int plan = 0; plan < 2; ++plan) {
            choosePatient(0);
            if (winChildren < 0) {
                winChildren = game()->win()->numChildren();
                gameChildren = game()->numChildren();
            }
            EXPECT_EQ(game()->win()->numChildren(), winChildren) << "one zoom bitmap in the window";
            EXPECT_EQ(game()->numChildren(), gameChildren) << "one level-complete window on the screen";
            ASSERT_TRUE(driver().tap("taskGame.game.btnBack"));
            ASSERT_TRUE(runUntil([&] { return driver().tappable("taskGame.game.choseChar.b0"); }, 60));
            runFrames(1);
        }
        ASSERT_TRUE(driver().tap("taskGame.game.choseChar.btnReplay"));
        ASSERT_EQ(root().currentFrame(), 2);
        runFrames(2);
    }
    // Only the newest treatment screen stays (Game::INS) with the root's last Main.
    for (std::size_t i = 0; i + 1 < mains.size(); ++i) {
        EXPECT_TRUE(mains[i].expired()) << "entry " << i;
        EXPECT_TRUE(games[i].expired()) << "entry " << i;
    }
}

}  // namespace
}  // namespace tasktest
