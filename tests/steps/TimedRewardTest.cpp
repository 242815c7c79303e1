// The step base's timed gold reward: grades at their boundaries, one reward per step, the Next
// button hidden until the task is done, and a step without a standard time keeping its reward.
#include <stdexcept>

#include "steps/StepsFixture.h"

#include "game/steps/BaseGameStep.h"
#include "game/steps/commands/SOData.h"
#include "game/webgame/API.h"
#include "game/webgame/dataVo/EffectParamVo.h"
#include "runtime/core/Clock.h"

namespace steptest {
namespace {

using game::steps::BaseGameStep;
using game::steps::SOData;
using game::webgame::API;
using game::webgame::GameType;

// A step that grades against 60 s, as the germ search does.
class TimedStep : public BaseGameStep {
public:
    // showNext settles the reward as well as the Next button, so calling finish() is all a test
    // needs to have the step graded and paid.
    void finish(bool withNext = true) { showNext(withNext); }
    void tapNext() { __nextClick(); }

protected:
    // Against 60 s the grade is 3 below 60 s, 2 from 60 s to below 90 s, and 1 from 90 s on.
    int standardTime() const override { return 60; }
};

// A step that forgot its standard time.
class UntimedStep : public BaseGameStep {
public:
    void finish() { showNext(); }
};

class TimedReward : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The step reads its time from this clock, so elapsed time is exactly what a test
        // advances, however long the test really takes.
        rt::setClock(&clock_);
        API::eventListener().add(GameType::EFFECT, [this](const game::webgame::BusEvent& e) {
            if (auto vo = e.dataAs<game::webgame::EffectParamVo>()) effects_.push_back(*vo);
        });
        API::eventListener().add(GameType::FRESH_GOLD, [this](const game::webgame::BusEvent&) { ++freshGold_; });
    }
    void TearDown() override {
        // The bus handlers capture this fixture, so they are dropped first. The global clock
        // pointer must be cleared too, before clock_ is destroyed with the fixture.
        API::eventListener().refersh();
        rt::setClock(nullptr);
        ShellTest::TearDown();
    }
    rt::VirtualClock clock_;
    std::vector<game::webgame::EffectParamVo> effects_;
    int freshGold_ = 0;
};

TEST_F(TimedReward, GradesAtTheirBoundaries) {
    // Time is cut to whole seconds before grading: 59900 ms counts as 59 s and earns grade 3,
    // while 89999 ms counts as 89 s and still earns grade 2. Gold follows the grade as 40 * (grade
    // + 1), so grades 3, 2 and 1 pay 160, 120 and 80.
    struct Case {
        double elapsedMs;
        int grade;
        int gold;
    } cases[] = {
        {0, 3, 160},     {59900, 3, 160}, {60000, 2, 120}, {89000, 2, 120},
        {89999, 2, 120}, {90000, 1, 80},  {600000, 1, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsedMs);
        effects_.clear();
        const int goldBefore = SOData::myGoldNum();
        // A step pays once, so each case needs its own. The clock runs on from case to case, and
        // costTime() counts from this step's init, which must therefore come before the advance.
        auto step = std::make_shared<TimedStep>();
        step->init(*step);
        clock_.advance(c.elapsedMs);
        step->finish();
        EXPECT_EQ(step->costTime(), static_cast<int>(c.elapsedMs / 1000));
        EXPECT_EQ(BaseGameStep::gradeFor(step->costTime(), 60), c.grade);
        EXPECT_EQ(SOData::myGoldNum() - goldBefore, c.gold);
        // One reward sends two effects whose names differ only in the first letter's case. The
        // count is asserted because the lines below index into the list.
        ASSERT_EQ(effects_.size(), 2u);
        EXPECT_EQ(effects_[0].effectName, "goldEffect");
        EXPECT_EQ(effects_[0].goldType, c.grade);
        EXPECT_EQ(effects_[0].musicName, "addGoldSound");
        EXPECT_TRUE(effects_[0].withModule);
        EXPECT_EQ(effects_[1].effectName, "GoldEffect");
        step->dispose();
    }
}

TEST_F(TimedReward, OneRewardPerStepAndNextHiddenUntilDone) {
    auto step = std::make_shared<TimedStep>();
    auto next = std::make_shared<rt::Sprite>();
    next->setName("btnNext");
    // The button has to be a child under this name before init, which is where the step hides it.
    step->addChild(next);
    const int fresh = freshGold_;
    step->init(*step);
    EXPECT_EQ(freshGold_, fresh + 1) << "init refreshes the gold counters even at 0 gold";
    EXPECT_FALSE(next->visible());
    // 10 s is well below the standard 60 s, so this finish earns grade 3 and its 160 gold.
    clock_.advance(10000);
    const int goldBefore = SOData::myGoldNum();
    step->finish();
    EXPECT_TRUE(next->visible());
    step->finish();
    EXPECT_EQ(SOData::myGoldNum() - goldBefore, 160) << "the second finish gives nothing";
    EXPECT_EQ(effects_.size(), 2u);

    // Next asks for the next step through the interstitial pause, until the step is disposed.
    int midLoading = 0;
    API::eventListener().add(GameType::MID_LOADING, [&](const game::webgame::BusEvent& e) {
        ++midLoading;
        EXPECT_EQ(e.copyEvent, std::optional<std::string>(GameType::NEXT_GAME));
    });
    rt::MouseEvent click(rt::MouseEvent::CLICK);
    next->dispatchEvent(click);
    EXPECT_EQ(midLoading, 1);
    step->dispose();
    rt::MouseEvent again(rt::MouseEvent::CLICK);
    // The button outlives the step's disposal and can still be clicked; the count staying at 1
    // shows that the step no longer answers it.
    next->dispatchEvent(again);
    EXPECT_EQ(midLoading, 1);
}

TEST_F(TimedReward, AStepWithoutStandardTimeRaisesAndKeepsItsReward) {
    auto step = std::make_shared<UntimedStep>();
    step->init(*step);
    const int goldBefore = SOData::myGoldNum();
    // The missing standard time raises before any gold, effect or given mark is set. That order
    // matters: a mark set first would leave the step counted as paid with nothing given.
    EXPECT_THROW(step->finish(), std::logic_error);
    EXPECT_FALSE(step->hasGotGold()) << "a reward that was never given is not marked as given";
    EXPECT_TRUE(effects_.empty());
    EXPECT_EQ(SOData::myGoldNum(), goldBefore);
}

}  // namespace
}  // namespace steptest
