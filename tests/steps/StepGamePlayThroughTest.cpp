// The step game's last three screens played through real input, as a child plays them: every
// germ found with the four tools, Next through the interstitial pause, the galleries dragged, a
// colour and designs dragged onto teeth, a reset, the hand-over, the end screen showing the
// decorated teeth, and Replay back to the mode select.
#include "steps/StepPlay.h"
#include "steps/StepsFixture.h"

#include "game/steps/GameStep3.h"
#include "game/steps/commands/SOData.h"
#include "runtime/services/AdNetwork.h"

namespace steptest {
namespace {

using namespace stepplay;

class StepGamePlayThrough : public StepsTest {
protected:
    void snapshot(const char* name) { snapshotIfAsked(driver(), name); }
    rt::Point origin(const std::string& path) { return originOf(driver(), "main.#0." + path); }
    std::shared_ptr<rt::MovieClip> clip(const std::string& path) {
        return std::dynamic_pointer_cast<rt::MovieClip>(driver().find("main.#0." + path));
    }
    void dragTool(int k, std::vector<rt::Point> path) {
        press(driver(), origin("stepMC.btn" + std::to_string(k)));
        for (auto p : path) moveTo(driver(), p);
        release(driver(), path.back());
    }
};

TEST_F(StepGamePlayThrough, FromTheGermSearchToReplay) {
    startToTitle(true);
    root().char_num = 5;
    const int goldBefore = game::steps::SOData::myGoldNum();
    // Entered by the sequencer's own message, as the replay paths enter it; the treatment's Next
    // was the odd MID_LOADING, so this one shows the interstitial.
    send(game::webgame::GameType::MID_LOADING, {}, std::nullopt, std::string(game::webgame::GameType::NEXT_GAME));
    goToStep(4);
    EXPECT_EQ(stepClass(), "GameStep2");
    snapshot("play-germs.png");

    // The germ search: the lens by its handle, each tool held on each of its germs.
    ASSERT_TRUE(findAllGerms(driver()));
    EXPECT_EQ(game::steps::SOData::myGoldNum() - goldBefore, 160) << "found well within 60 s";
    for (int k = 1; k <= 4; ++k) EXPECT_TRUE(germStep(driver())->tool(k)->isComplete()) << k;
    snapshot("play-germs-done.png");
    auto& ads = rt::services::SimAdNetwork::sim();
    const int shows = ads.showsStarted();
    ASSERT_TRUE(tapStep("btnNext"));
    EXPECT_EQ(stepClass(), "GameStep3");
    EXPECT_EQ(root().m_currentStep, 5);
    EXPECT_TRUE(runUntil([&] { return ads.showsStarted() > shows; }, 120)) << "the interstitial pause";
    runMs(3100);
    ASSERT_TRUE(driver().runScript(rt::Value::parse(R"([{"dialog": "close"}])")));
    runFrames(2);

    // The decoration: the design gallery dragged to its far end and an arrow back, the colour
    // gallery moved by its arrow, then colours and designs dragged onto teeth.
    auto step = std::dynamic_pointer_cast<game::steps::GameStep3>(root().m_gameStep);
    ASSERT_TRUE(step);
    ASSERT_TRUE(driver().runScript(rt::Value::parse(R"([{"waitUntil": "main.#0.stepMC.btn1", "tappable": true, "frames": 90}])")));
    const double colorsStart = step->colors().clip()->x();
    const double row = rt::host::Driver::centreOf(*driver().find("main.#0.stepMC.desings.p1")).y;
    driver().dragFromTo({1200, row}, {300, row}, 6);
    runFrames(30);
    EXPECT_LT(step->designs().x(), 948);
    ASSERT_TRUE(tapStep("stepMC.left_b"));
    ASSERT_TRUE(tapStep("stepMC.left_a"));
    runFrames(10);
    step->designs().clip()->setX(948);  // back where the first entries show
    step->colors().clip()->setX(colorsStart);
    ASSERT_TRUE(tapStep("stepMC.colors.c3"));
    dragTool(1, {origin("stepMC.y1"), origin("stepMC.y5")});
    ASSERT_TRUE(tapStep("stepMC.desings.p12"));
    dragTool(2, {origin("stepMC.y5")});
    ASSERT_TRUE(tapStep("stepMC.colors.c8"));
    dragTool(1, {origin("stepMC.y15")});
    ASSERT_TRUE(tapStep("stepMC.desings.p4"));
    dragTool(2, {origin("stepMC.y15"), origin("stepMC.y16")});
    EXPECT_EQ(clip("stepMC.y1")->currentFrame(), 4);
    EXPECT_EQ(clip("stepMC.y5.wupin")->currentFrame(), 13);
    EXPECT_EQ(clip("stepMC.y16.wupin")->currentFrame(), 5);
    snapshot("play-decorated.png");

    // A reset asked and refused, then y1 made plain again by an empty brush.
    ASSERT_TRUE(tapStep("stepMC.reset_btn"));
    runMs(250);
    ASSERT_TRUE(tapStep("reset_mc.not_reset"));
    EXPECT_EQ(clip("stepMC.y5")->currentFrame(), 4);
    runUntil([&] { return step->copies().empty(); }, 40);
    dragTool(1, {origin("stepMC.y1")});
    EXPECT_EQ(clip("stepMC.y1")->currentFrame(), 1);

    // The hand-over to the end step, which shows the same teeth.
    ASSERT_TRUE(tapStep("btnNext"));
    EXPECT_EQ(stepClass(), "EndStep");
    EXPECT_EQ(ads.showsStarted(), shows + 1) << "no interstitial between decoration and end";
    EXPECT_EQ(clip("y5")->currentFrame(), 4);
    EXPECT_EQ(clip("y5.wupin")->currentFrame(), 13);
    EXPECT_EQ(clip("y15")->currentFrame(), 9);
    EXPECT_EQ(clip("y15.wupin")->currentFrame(), 5);
    EXPECT_EQ(clip("y15.wupin")->scaleY(), -1);
    EXPECT_EQ(clip("y16.wupin")->currentFrame(), 5);
    EXPECT_EQ(clip("y1")->currentFrame(), 1);
    EXPECT_EQ(clip("char_mcc")->currentFrame(), 5);
    runFrames(50);
    snapshot("play-end.png");
    ASSERT_TRUE(tapStep("btnReplay"));
    EXPECT_EQ(stepClass(), "MainLevelSelect");
    EXPECT_EQ(game::steps::SOData::myGoldNum() - goldBefore, 160);
}

}  // namespace
}  // namespace steptest
