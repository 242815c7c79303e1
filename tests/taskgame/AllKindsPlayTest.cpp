// Every kind of task played through the real screens with real input (taps, holds, the wheel's
// zoom, two-finger drags, tilts), on a fixed seed: a patient whose plan holds extraction, floss and
// the gum spot is treated level by level to the win menu.
#include "taskgame/TaskGameFixture.h"

#include <set>

namespace tasktest {
namespace {

TEST_F(TaskGameTest, ALaterPatientsPlanIsPlayedThroughEveryKind) {
    openChar_ = 3;
    enterTaskGame();
    // The plan's stream from a seed whose plan holds extraction, floss and gum spots.
    rt::Random::global().seed(15);
    game::taskgame::GM1::resetPlanRandom();
    choosePatient(3);
    auto g = game();
    std::set<int> planned;
    for (int k = 0; k < 6; ++k)
        if (!g->levels()[k].empty()) planned.insert(k);
    for (int k : {3, 4, 5}) ASSERT_TRUE(planned.count(k)) << "the seed's plan has kind " << k;
    for (int k : planned) {
        SCOPED_TRACE("kind " + std::to_string(k));
        playLevel(k);
        if (HasFatalFailure()) return;
        EXPECT_EQ(g->doneLevels()[k], 1);
        throughLevelWindow();
    }
    EXPECT_TRUE(driver().isShown("taskGame.game.gui.winMenu.btn")) << "the patient is treated";
    EXPECT_EQ(g->openChar(), 4);
    EXPECT_EQ(savedOpenChar(), "4");
}

}  // namespace
}  // namespace tasktest
