// Extraction: the tooth's shape on the forceps, a step for each tilt reading that differs from the
// last accepted one by more than 0.05 (none before the first reading), the pulling sound only below
// progress 80, the bubble and the way out at 100; presses change nothing; the rotated offsets;
// quick arrow-key taps, each pressed and released between two readings, pull the tooth.
#include "taskgame/TaskGameFixture.h"

#include "game/taskgame/LevelProCtrl.h"
#include "runtime/device/Accelerometer.h"

namespace tasktest {
namespace {

using game::taskgame::ZubDer;

TEST_F(TaskGameTest, ExtractionShapeComesFromThePlaceholdersName) {
    struct Case {
        const char* name;
        int shape;
    } cases[] = {{"u4f1", 1}, {"n2f2", 2}, {"u1n3", 3}, {"n8x3", 1}, {"g1", 1}, {"", 1}, {"u2nx", 1}};
    for (const Case& c : cases) EXPECT_EQ(ZubDer::shapeOf(c.name), c.shape) << c.name;
}

TEST_F(TaskGameTest, ExtractionStepsOnTiltChangesOnly) {
    enterTaskGame();
    auto clip = taskClipOnStage("McZubDer", 400, 300);
    auto placeholder = std::make_shared<rt::MovieClip>();
    placeholder->setName("n2f2");
    auto task = std::make_shared<ZubDer>(clip, placeholder);
    task->startGame();
    auto forceps = task->forceps();
    ASSERT_TRUE(forceps);
    EXPECT_EQ(forceps->parent(), clip->parent());
    EXPECT_EQ(forceps->child<rt::MovieClip>("zb")->currentFrame(), 2) << "the tooth's shape";
    while (!task->ready()) frameFor(*task);
    EXPECT_EQ(forceps->currentFrame(), ZubDer::FRAME_READY);
    frameFor(*task);
    EXPECT_EQ(task->progress(), 0) << "a level device, no step";
    // Readings of the device as a table: (tilt x, steps so far); each held two frames, so that a
    // reading (one every 50 ms) comes in.
    auto tilt = [&](double x) {
        rt::device::Accelerometer::setTilt(x, 0);
        frameFor(*task);
        frameFor(*task);
    };
    struct Reading {
        double x;
        int steps;
    } readings[] = {{0, 0}, {0.04, 0}, {0.5, 1}, {0.5, 1}, {0.53, 1}, {-0.5, 2}, {-0.5, 2}, {0, 3}};
    for (const Reading& r : readings) {
        task->mDown();  // presses are ignored
        tilt(r.x);
        EXPECT_EQ(task->progress(), 2 * r.steps) << r.x;
    }
    EXPECT_EQ(forceps->currentFrame(), 20 + 6);
    EXPECT_EQ(forceps->child<rt::MovieClip>("zb")->currentFrame(), 2) << "each stretch's tooth keeps the shape";

    // The pulling sound: steps 40 and 41, each after a minute of quiet, only the first sounds.
    int steps = 3;
    auto step = [&] {
        tilt(steps % 2 ? 0.5 : -0.5);
        ++steps;
    };
    while (steps < 39) step();
    for (int i = 0; i < 61; ++i) frameFor(*task);
    int pulls = plays("Sfx_der");
    step();
    EXPECT_EQ(task->progress(), 80);
    EXPECT_EQ(plays("Sfx_der"), pulls + 1) << "the 40th step sounds";
    for (int i = 0; i < 61; ++i) frameFor(*task);
    step();
    EXPECT_EQ(plays("Sfx_der"), pulls + 1) << "none from the 41st";
    const int bubbles = plays("Sfx_bubble");
    while (steps < 50) step();
    EXPECT_EQ(task->progress(), 100);
    EXPECT_FALSE(task->live());
    EXPECT_EQ(plays("Sfx_bubble"), bubbles + 1);
    EXPECT_GE(forceps->currentFrame(), ZubDer::FRAME_OUT) << "playing the tooth out";
    EXPECT_LE(forceps->currentFrame(), ZubDer::FRAME_OUT + 1);
    step();
    EXPECT_EQ(task->progress(), 100) << "no step after the 50th";
    for (int i = 0; i < 80 && task->clip(); ++i) frameFor(*task);
    EXPECT_FALSE(task->clip()) << "completed on the forceps' last frame";
    EXPECT_FALSE(forceps->parent());
}

TEST_F(TaskGameTest, ExtractionOnAnUpperToothTurnsAndMovesTheForceps) {
    enterTaskGame();
    for (double rotation : {0.0, 180.0}) {
        auto clip = taskClipOnStage("McZubDer", 1000, 850, rotation);
        auto local = clip->child<rt::MovieClip>("ukl");
        const double x = local->x(), y = local->y();
        auto task = std::make_shared<ZubDer>(clip, nullptr);
        EXPECT_EQ(task->yCam(), rotation ? 850 - 370 : 850 + 240);
        task->startGame();
        EXPECT_DOUBLE_EQ(task->forceps()->x(), 1000 + x - (rotation ? 455 : 0));
        EXPECT_DOUBLE_EQ(task->forceps()->y(), 850 + y + (rotation ? 570 : 0));
        EXPECT_DOUBLE_EQ(task->forceps()->rotation(), rotation);
        task->free();
    }
}

// Each tap of an arrow key is pressed and let go within one frame, so no 50 ms reading comes
// between them; taps follow each other as quickly as a child taps (ten a second), and then faster
// than the readings come for a short burst. Each press and each release is one step.
TEST_F(TaskGameTest, QuickArrowKeyTapsPullTheTooth) {
    using Lean = rt::device::Accelerometer::Lean;
    openChar_ = 1;  // the newest open patient's plan always has an extraction
    enterTaskGame();
    ZubDer* found = nullptr;
    ASSERT_NO_FATAL_FAILURE(openExtraction(found));
    auto& extraction = *found;
    auto g = game();
    runFrames(3);
    ASSERT_EQ(extraction.progress(), 0);
    const double barBefore = g->levelPro()->levelPro();
    auto tap = [](Lean lean) {
        rt::device::Accelerometer::setLean(lean, true);
        rt::device::Accelerometer::setLean(lean, false);
    };
    struct Burst {
        int taps, framesApart;
    } bursts[] = {{10, 3}, {3, 1}, {6, 4}};
    int taps = 0;
    for (const Burst& b : bursts) {
        for (int i = 0; i < b.taps; ++i, ++taps) {
            tap(taps % 2 ? Lean::Right : Lean::Left);
            runFrames(b.framesApart);
        }
        runFrames(6);  // the last readings come in
        EXPECT_EQ(extraction.progress(), 2 * 2 * taps) << "a step for each press and each release";
    }
    EXPECT_GT(g->levelPro()->levelPro(), barBefore) << "the bar moved";
    while (extraction.live() && taps < 40) {
        tap(taps++ % 2 ? Lean::Right : Lean::Left);
        runFrames(3);
    }
    EXPECT_EQ(taps, 25) << "fifty steps from twenty-five taps";
    EXPECT_TRUE(runUntil([&] { return g->zbNow().get() != &extraction; }, 80)) << "the tooth came out";
}

}  // namespace
}  // namespace tasktest
