// Brushing: the plaque marks go where the held pointer rubs, each one a progress step; the brush
// paints the rubbed area; after the last mark the layer fades for ten frames and the tooth is done.
#include "taskgame/TaskGameFixture.h"

#include "game/taskgame/LevelProCtrl.h"
#include "game/taskgame/ZubLet.h"
#include "runtime/display/Bitmap.h"

namespace tasktest {
namespace {

using game::taskgame::ZubLet;

std::shared_ptr<rt::MovieClip> named(std::shared_ptr<rt::MovieClip> clip, const std::string& name) {
    clip->setName(name);
    return clip;
}

// A brushing clip of its own: `marks` plaque marks in a row, 100 apart, and the layer with its msk.
std::shared_ptr<rt::MovieClip> fixtureClip(int marks) {
    auto clip = std::make_shared<rt::MovieClip>();
    auto msk = named(std::make_shared<rt::MovieClip>(), "msk");
    for (int i = 0; i < marks; ++i) {
        auto mark = rt::art::Library::instance().createAs<rt::MovieClip>("TgPlaqueMark");
        mark->setX(100.0 * i);
        msk->addChild(mark);
    }
    auto lay = named(std::make_shared<rt::MovieClip>(), "lay");
    lay->addChild(named(std::make_shared<rt::MovieClip>(), "msk"));
    clip->addChild(lay);
    clip->addChild(msk);
    return clip;
}

ZubLet* currentBrushing(const std::shared_ptr<Game>& g) { return dynamic_cast<ZubLet*>(g->zbNow().get()); }

TEST_F(TaskGameTest, BrushingFinishesOnTheCountOfItsMarksAndPaintsWhereRubbed) {
    enterTaskGame();
    auto& stage = player().stage();
    for (int marks : {38, 12, 1}) {
        SCOPED_TRACE(marks);
        auto clip = fixtureClip(marks);
        clip->setX(100);
        clip->setY(100);
        stage.addChild(clip);
        auto task = std::make_shared<ZubLet>(clip, nullptr);
        task->upd();  // not started: nothing
        task->startGame();
        ASSERT_EQ(task->marksLeft(), marks);
        for (int i = 0; i < clip->child<rt::MovieClip>("msk")->numChildren(); ++i)
            EXPECT_FALSE(clip->child<rt::MovieClip>("msk")->getChildAt(i)->visible()) << "marks are hidden";
        auto bmd = task->brushed();
        ASSERT_TRUE(bmd);
        EXPECT_EQ(bmd->width(), 460);
        EXPECT_EQ(bmd->height(), 600);
        EXPECT_EQ(bmd->getPixel32(0, 0), 0u);

        // Rubbing off the plaque: a press away from every mark clears nothing.
        stage.setMouse(100 + 50, 100 + 300);
        task->mDown();
        task->upd();
        EXPECT_EQ(task->marksLeft(), marks);
        for (int i = 0; i < marks; ++i) {
            stage.setMouse(100 + 100.0 * i, 100);
            task->upd();
            EXPECT_EQ(task->marksLeft(), marks - 1 - i);
            EXPECT_EQ(task->live(), i < marks - 1);
            if (i == 0) {
                // The stamp went to the pointer minus 50: its middle is on the first mark.
                EXPECT_GT(bmd->getPixel32(0, 0) >> 24, 0u) << "the brush painted the rubbed spot";
                EXPECT_EQ(bmd->getPixel32(0, 200), 0u) << "and nothing far from it";
            }
        }
        EXPECT_NEAR(task->progress(), 100, 1e-9);
        // Released, then fading: ten frames of 0.1 each.
        task->mUp();
        auto lay = clip->child<rt::MovieClip>("lay");
        for (int f = 1; f <= 9; ++f) {
            task->upd();
            EXPECT_NEAR(lay->alpha(), 1 - 0.1 * f, 1e-9);
        }
        task->free();
        EXPECT_FALSE(task->brushed());
        stage.removeChild(clip.get());
    }
}

TEST_F(TaskGameTest, ABrushedToothIsPlayedWithRealDragsAndSoundsEveryTenFrames) {
    std::shared_ptr<game::taskgame::ZubBase> task;
    selectFirstTask(0, task);
    if (HasFatalFailure()) return;
    auto g = game();
    // A press during the zoom arms the brush: held on the tooth it rubs as soon as the task starts.
    auto marks = task->clip()->child<rt::MovieClip>("msk");
    ASSERT_EQ(marks->numChildren(), 38);
    runFrames(1);
    auto* brushing = currentBrushing(g);
    ASSERT_TRUE(brushing);
    EXPECT_FALSE(brushing->started());
    // A mark's stage position once the zoom is over: wait, then press and hold on it.
    ASSERT_TRUE(runUntil([&] { return g->winMove()->stepsLeft() <= 1; }, 40));
    rt::Rect b = marks->getChildAt(0)->getBounds(&player().stage());
    rt::Point at{b.x + b.width / 2, b.y + b.height / 2};
    player().queuePointer({rt::host::PointerInput::Kind::Move, at.x, at.y});
    player().queuePointer({rt::host::PointerInput::Kind::Down, at.x, at.y});
    runFrames(1);
    EXPECT_TRUE(brushing->held());
    ASSERT_TRUE(runUntil([&] { return brushing->started(); }, 5));
    runFrames(1);
    EXPECT_LT(brushing->marksLeft(), 38) << "the held finger rubbed in the first frame";
    // Held still: the marks are gone, only the stamp and the sound go on, every ten frames.
    const int left = brushing->marksLeft();
    const int before = plays("Sfx_brush");
    runFrames(20);
    EXPECT_EQ(brushing->marksLeft(), left);
    EXPECT_EQ(plays("Sfx_brush") - before, 2);
    player().queuePointer({rt::host::PointerInput::Kind::Up, at.x, at.y});
    runFrames(1);
    EXPECT_FALSE(brushing->held());

    const double barBefore = g->levelPro()->levelPro();
    brushTooth(*task);
    EXPECT_EQ(brushing->marksLeft(), 0);
    EXPECT_GT(g->levelPro()->levelPro(), barBefore);
    ASSERT_TRUE(runUntil([&] { return g->zbNow() != task; }, 12)) << "faded and done";
    EXPECT_TRUE(task->placeholder()->visible());
    EXPECT_FALSE(task->clip());
}

}  // namespace
}  // namespace tasktest
