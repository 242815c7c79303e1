// The treatment played as a child plays it: from the patient select through every tool in its
// order, the lamp, both bad teeth pulled by shaking, the gold, Next sliding in, to the germ search.
#include "steps/TreatmentFixture.h"

#include "game/webgame/common/GameType.h"
#include "runtime/storage/SharedObject.h"

namespace steptest {
namespace {

using game::steps::GameStep1;

TEST_F(TreatmentTest, EveryToolInItsOrderPaysEightHundredGoldAndNextLeadsToTheGermSearch) {
    startToTitle();
    ASSERT_TRUE(tapStep("stepMC.btnPlay"));
    ASSERT_TRUE(tapStep("stepMC.lev1"));
    ASSERT_TRUE(tapStep("stepMC.chars_mc.char3"));
    ASSERT_EQ(stepClass(), "GameStep1");
    runUntil([&] { return !root().getChildByName("fadeCover"); }, 60);
    auto s = step();
    ASSERT_TRUE(s);
    EXPECT_EQ(partAs<rt::MovieClip>("char_mcc")->currentFrame(), 3);
    const int goldBefore = game::steps::SOData::myGoldNum();

    // Every completion in order: record the order of the ticks as they appear.
    std::vector<int> ticks;
    auto before = [&] {
        for (int k = 0; k < 10; ++k)
            if (s->completed(k) && std::find(ticks.begin(), ticks.end(), k) == ticks.end()) ticks.push_back(k);
    };
    auto id = s->stepMC()->addEventListener(rt::Event::ENTER_FRAME, [&](rt::Event&) { before(); });
    playAllTools();
    ASSERT_FALSE(HasFailure());
    s->stepMC()->removeEventListener(id);
    before();
    EXPECT_EQ(ticks, (std::vector<int>{0, 1, 2, 9, 3, 4, 5, 6, 7, 8}));
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(shown("stepMC.right" + std::to_string(k)));
        EXPECT_EQ(partAs<rt::MovieClip>("right" + std::to_string(k))->isPlaying() ||
                      partAs<rt::MovieClip>("right" + std::to_string(k))->currentFrame() > 1,
                  true);
    }
    EXPECT_EQ(game::steps::SOData::myGoldNum() - goldBefore, 800);
    EXPECT_EQ(rt::SharedObject::getLocal("larkspin3")->data()["score"], goldBefore + 800);
    EXPECT_EQ(s->extractions(), 2);

    // A second after the last tick the blocker goes and Next slides to (422, 253).
    auto next = driver().find("main.#0.btnNext");
    ASSERT_TRUE(next);
    EXPECT_LT(next->x(), 0) << "Next waits off the stage";
    ASSERT_TRUE(runUntil([&] { return next->x() == GameStep1::kNextX && next->y() == GameStep1::kNextY; }, 90));
    EXPECT_FALSE(shown("stepMC.hide_mc"));
    snap("treatment-end.png");
    // The lamp still answers, and changes nothing of the order or the gold.
    EXPECT_EQ(partAs<rt::MovieClip>("btn10")->currentFrame(), 2);
    ASSERT_TRUE(driver().tap("main.#0.stepMC.btn10"));
    EXPECT_EQ(partAs<rt::MovieClip>("btn10")->currentFrame(), 1);
    EXPECT_EQ(game::steps::SOData::myGoldNum() - goldBefore, 800);
    ASSERT_TRUE(tapStep("btnNext"));
    EXPECT_EQ(stepClass(), "GameStep2");
    EXPECT_EQ(root().m_currentStep, 4);
}

}  // namespace
}  // namespace steptest
