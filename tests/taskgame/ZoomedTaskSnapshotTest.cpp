// Pictures of the tooth-task game for the reader: the patient choice, the level overview, each of
// the six tasks zoomed in (as it arrives and while it is being worked on) and the end of a task,
// played through real input. Written only when DENTIST_SNAPSHOT_DIR names a folder; the play
// itself is checked either way, so the run stays a test of the zoomed tasks.
#include "taskgame/TaskGameFixture.h"

#include "steps/StepPlay.h"

namespace tasktest {
namespace {

using stepplay::snapshotIfAsked;

const char* const KIND_NAMES[] = {"brushing", "tartar", "injection", "extraction", "floss", "gumspot"};

class ZoomedTaskSnapshot : public TaskGameTest, public ::testing::WithParamInterface<int> {};

// The first task of the kind, zoomed in: a picture at rest, one part-way through the work and
// one after the task has finished and the view went back to the whole mouth.
TEST_P(ZoomedTaskSnapshot, EachTaskZoomedIn) {
    const int kind = GetParam();
    const std::string name = KIND_NAMES[kind];
    // The first patient's plan always holds the first three kinds; the last patient's, on this
    // seed, the other three.
    const bool later = kind >= 3;
    if (later) openChar_ = 3;
    enterTaskGame();
    snapshotIfAsked(driver(), "patients.png");
    if (later) {
        rt::Random::global().seed(15);
        game::taskgame::GM1::resetPlanRandom();
    }
    choosePatient(later ? 3 : 0);
    auto g = game();
    ASSERT_FALSE(g->levels()[kind].empty()) << "the plan has a level of kind " << kind;
    snapshotIfAsked(driver(), later ? "room-later.png" : "room.png");
    ASSERT_TRUE(driver().tap("taskGame.game.gui.bt" + std::to_string(kind + 1)));
    auto task = g->levels()[kind].front();
    const std::string path = taskPath(*task);
    ASSERT_TRUE(runUntil([&] { return driver().tappable(path); }, 60));
    snapshotIfAsked(driver(), "overview-" + name + ".png");
    ASSERT_TRUE(driver().tap(path));
    ASSERT_TRUE(runUntil([&] { return g->winMove()->stepsLeft() == 0; }, 40));
    runFrames(kind == 0 || kind == 1 ? 1 : 30);  // the tools of the later tasks glide in first
    snapshotIfAsked(driver(), name + "-1-start.png");
    switch (kind) {
        case 0: {
            // Half the rows of plaque brushed: the stains there are worn, the rest still whole.
            auto marks = task->clip()->child<rt::MovieClip>("msk");
            ASSERT_TRUE(marks);
            rt::Rect b = marks->getBounds(&player().stage());
            for (double y = b.top() + 20; y < b.top() + b.height / 2; y += 30)
                driver().dragFromTo({b.left(), y}, {b.right(), y}, 12);
            snapshotIfAsked(driver(), name + "-2-middle.png");
            brushTooth(*task);
            ASSERT_TRUE(runUntil([&] { return g->zbNow() != task; }, 20)) << "the brushed tooth never finished";
            break;
        }
        case 1: {
            // Each stone hit once: the stones show their first chipped state.
            auto stn = task->clip()->child<rt::MovieClip>("stn");
            ASSERT_TRUE(stn);
            for (int i = 0; i < stn->numChildren() / 2; ++i) {
                rt::Point at = rt::host::Driver::centreOf(*stn->getChildAt(i));
                driver().tapAt(at.x, at.y);
            }
            runFrames(4);
            snapshotIfAsked(driver(), name + "-2-middle.png");
            chipTartar(*task);
            break;
        }
        case 2: {
            auto& ukol = dynamic_cast<game::taskgame::ZubUkol&>(*task);
            ASSERT_TRUE(runUntil([&] { return ukol.ready(); }, 40));
            driver().pinch(1.1);
            player().queuePointer({rt::host::PointerInput::Kind::Move, VIEW.x, VIEW.y});
            player().queuePointer({rt::host::PointerInput::Kind::Down, VIEW.x, VIEW.y});
            runFrames(15);
            snapshotIfAsked(driver(), name + "-2-middle.png");
            runFrames(25);
            player().queuePointer({rt::host::PointerInput::Kind::Up, VIEW.x, VIEW.y});
            runFrames(1);
            EXPECT_TRUE(runUntil([&] { return finished(*task); }, 60)) << "the injection never finished";
            break;
        }
        case 3: {
            auto& der = dynamic_cast<game::taskgame::ZubDer&>(*task);
            ASSERT_TRUE(runUntil([&] { return der.ready(); }, 40));
            for (int i = 0; i < 80 && der.live(); ++i) {
                ASSERT_TRUE(driver().runScript(rt::Value::array({rt::Value{{"tilt", {i % 2 ? -0.5 : 0.5, 0}}}})));
                runFrames(1);
                if (i == 12) snapshotIfAsked(driver(), name + "-2-middle.png");
            }
            ASSERT_TRUE(driver().runScript(rt::Value::array({rt::Value{{"tilt", {0, 0}}}})));
            EXPECT_TRUE(runUntil([&] { return finished(*task); }, 80)) << "the tooth never came out";
            break;
        }
        case 4: {
            auto& nit = dynamic_cast<game::taskgame::ZubNit&>(*task);
            ASSERT_TRUE(runUntil([&] { return nit.ready(); }, 40));
            for (int stroke = 0; stroke < 20 && nit.live(); ++stroke) {
                const double dir = stroke % 2 ? 1 : -1;
                driver().pan(dir * 10, 0);
                driver().dragFromTo({VIEW.x - dir * 100, VIEW.y}, {VIEW.x + dir * 100, VIEW.y}, 20);
                if (stroke == 3) snapshotIfAsked(driver(), name + "-2-middle.png");
            }
            EXPECT_TRUE(runUntil([&] { return finished(*task); }, 60)) << "the floss never finished";
            break;
        }
        case 5: {
            auto& pip = dynamic_cast<game::taskgame::ZubPip&>(*task);
            ASSERT_TRUE(runUntil([&] { return pip.ready(); }, 40));
            driver().pinch(1 / 1.1);
            for (int burst = 0; burst < 8 && pip.live(); ++burst) {
                holdAt(VIEW, 13);
                if (burst == 1) snapshotIfAsked(driver(), name + "-2-middle.png");
                runUntil([&] { return !pip.bursting(); }, 20);
            }
            EXPECT_TRUE(runUntil([&] { return finished(*task); }, 60)) << "the spot never closed";
            break;
        }
    }
    ASSERT_TRUE(finished(*task));
    ASSERT_TRUE(runUntil([&] { return g->winMove()->stepsLeft() == 0; }, 40));
    runFrames(2);
    snapshotIfAsked(driver(), name + "-3-done.png");
}

INSTANTIATE_TEST_SUITE_P(Kinds, ZoomedTaskSnapshot, ::testing::Range(0, 6),
                         [](const ::testing::TestParamInfo<int>& i) { return std::string(KIND_NAMES[i.param]); });

}  // namespace
}  // namespace tasktest
