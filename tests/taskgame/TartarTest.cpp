// Tartar: each press hits every stone under the pointer once; a stone shows one more crumbled frame
// a hit; the hit effect restarts only when it rests; the tooth is done at four hits a stone.
#include "taskgame/TaskGameFixture.h"

#include "game/taskgame/ZubStone.h"

namespace tasktest {
namespace {

using game::taskgame::ZubStone;

// A tartar clip of its own: `stones` stones 100 apart in a row, and, when overlap is set, one more
// stone over the first.
std::shared_ptr<rt::MovieClip> fixtureClip(int stones, bool overlap) {
    auto clip = std::make_shared<rt::MovieClip>();
    auto stn = std::make_shared<rt::MovieClip>();
    stn->setName("stn");
    for (int i = 0; i < stones; ++i) {
        auto stone = rt::art::Library::instance().createAs<rt::MovieClip>("TgStone");
        stone->setX(100.0 * i);
        stn->addChild(stone);
    }
    if (overlap) {
        auto stone = rt::art::Library::instance().createAs<rt::MovieClip>("TgStone");
        stone->setX(10);
        stn->addChild(stone);
    }
    clip->addChild(stn);
    return clip;
}

TEST_F(TaskGameTest, TartarCountsHitsPerPressUpToFourAStone) {
    enterTaskGame();
    auto& stage = player().stage();
    struct Case {
        int stones;
        bool overlap;
    } cases[] = {{15, false}, {3, false}, {2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stones);
        auto clip = fixtureClip(c.stones, c.overlap);
        clip->setX(100);
        clip->setY(100);
        stage.addChild(clip);
        auto task = std::make_shared<ZubStone>(clip, nullptr);
        stage.setMouse(100, 100);
        task->mDown();
        EXPECT_EQ(task->hits(), 0) << "ignored before the start";
        task->startGame();
        const int all = c.stones + c.overlap;
        ASSERT_EQ(task->stones(), all);
        ASSERT_EQ(int(task->effects().size()), all);
        for (auto& fx : task->effects()) EXPECT_EQ(fx->currentFrame(), ZubStone::FX_REST);
        // A press away from every stone: nothing.
        stage.setMouse(100, 400);
        task->mDown();
        EXPECT_EQ(task->hits(), 0);
        stage.setMouse(100, 100);
        task->mDown();
        EXPECT_EQ(task->hits(), c.overlap ? 2 : 1) << "one press hits every stone under it";
        auto first = clip->child<rt::MovieClip>("stn")->getChildAt(0);
        EXPECT_EQ(std::dynamic_pointer_cast<rt::MovieClip>(first)->currentFrame(), 2);
        // The effect of the first-walked stone (the last child) plays; a hit meanwhile does not restart it.
        int playing = 0;
        for (auto& fx : task->effects()) playing += fx->currentFrame() < ZubStone::FX_REST;
        EXPECT_EQ(playing, c.overlap ? 2 : 1);
        // Hit one stone again and again: hits count, not cleared stones.
        const int need = 4 * all;
        int presses = 1;
        while (task->started() && presses < 200) {
            stage.setMouse(100 + 100.0 * (c.stones - 1), 100);
            task->mDown();
            ++presses;
        }
        EXPECT_FALSE(task->started());
        EXPECT_EQ(task->hits(), need);
        EXPECT_NEAR(task->progress(), 100, 1e-9);
        EXPECT_TRUE(task->effects().empty()) << "the effects went with the finish";
        task->free();
        stage.removeChild(clip.get());
    }
}

TEST_F(TaskGameTest, TartarToothIsPlayedByTappingItsStones) {
    std::shared_ptr<game::taskgame::ZubBase> task;
    selectFirstTask(1, task);
    if (HasFatalFailure()) return;
    auto g = game();
    auto stn = task->clip()->child<rt::MovieClip>("stn");
    ASSERT_EQ(stn->numChildren(), 15);
    runFrames(3);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(std::dynamic_pointer_cast<rt::MovieClip>(stn->getChildAt(i))->currentFrame(), 1) << "stones rest until hit";
    ASSERT_TRUE(runUntil([&] { return g->winMove()->stepsLeft() == 0; }, 40));
    auto* stone = dynamic_cast<ZubStone*>(task.get());
    ASSERT_TRUE(stone && stone->started());
    const int before = plays("Sfx_stn");
    chipTartar(*task);
    EXPECT_GT(plays("Sfx_stn"), before);
    EXPECT_TRUE(task->placeholder()->visible());
}

}  // namespace
}  // namespace tasktest
