// The germ search with drags that leave the stage: the lens taken by its handle and a find tool held
// are dragged beyond each edge and let go there. The pointer is held at the stage's edge, so the
// lens stays on the stage and can be taken again, a tool's hand stays in sight and goes home with
// the release, and every germ can still be found and Next taken.
#include "steps/StepPlay.h"
#include "steps/StepsFixture.h"

#include <algorithm>

#include "game/steps/GameStep2.h"
#include "game/webgame/API.h"
#include "game/webgame/common/MouseManager.h"

namespace steptest {
namespace {

using game::webgame::API;
using namespace stepplay;

class DragBeyondTheStage : public StepsTest {
protected:
    void SetUp() override {
        StepsTest::SetUp();
        startToTitle();
        goToStep(4);
        ASSERT_TRUE(germStep(driver()));
        ASSERT_TRUE(runUntil([&] { return driver().tappable("main.#0.stepMC.tool_1"); }, 90));
    }
    // Whether an object's drawn box has a part on the stage.
    bool onStage(const rt::DisplayObject& obj) {
        const rt::Rect b = obj.getBounds(&driver().player().stage());
        return b.width > 0 && b.height > 0 && b.x < 1365 && b.x + b.width > 0 && b.y < 768 && b.y + b.height > 0;
    }
};

struct Beyond {
    const char* what;
    rt::Point to;
};
const Beyond kBeyond[] = {
    {"above and left", {-200, -200}}, {"below and right", {2000, 900}},  {"just above the top", {700, -26}},
    {"left", {-500, 400}},            {"right", {3000, 300}},            {"below", {600, 1500}},
    {"above and right", {2000, -300}}, {"below and left", {-100, 2000}},
};

TEST_F(DragBeyondTheStage, TheLensStaysOnTheStageAndTheStepStillFinishes) {
    auto& d = driver();
    for (const Beyond& c : kBeyond) {
        SCOPED_TRACE(c.what);
        const rt::Point at = lensOrigin(d);
        press(d, {at.x, at.y + 130});
        moveTo(d, c.to);
        release(d, c.to);
        auto lens = d.find("main.#0.stepMC.lookMc");
        ASSERT_TRUE(lens);
        EXPECT_TRUE(onStage(*lens)) << "lens at " << lensOrigin(d).x << "," << lensOrigin(d).y;
        // It follows the finger held at the edge: its glass stands the usual lift above that point.
        const rt::Point edge{std::clamp(c.to.x, 0.0, 1365.0), std::clamp(c.to.y, 0.0, 768.0)};
        EXPECT_NEAR(lensOrigin(d).x, edge.x, 1e-6);
        EXPECT_NEAR(lensOrigin(d).y, edge.y - game::steps::GameStep2::kLensLift, 1e-6);
        // Taken again by its handle, it comes back.
        placeLens(d, {600, 420});
        EXPECT_EQ(lensOrigin(d).x, 600);
        EXPECT_EQ(lensOrigin(d).y, 420);
        // And left at the edge for the next drag.
        press(d, {600, 420 + 130});
        moveTo(d, c.to);
        release(d, c.to);
    }
    ASSERT_TRUE(findAllGerms(d));
    ASSERT_TRUE(tapStep("btnNext"));
    EXPECT_EQ(stepClass(), "GameStep3");
}

TEST_F(DragBeyondTheStage, AHeldToolStaysInSightAndGoesHomeWhenLetGoBeyondTheEdge) {
    auto& d = driver();
    for (const Beyond& c : kBeyond) {
        SCOPED_TRACE(c.what);
        holdTool(d, 1, c.to);
        runFrames(2);
        auto hand = API::mouseManager().hand();
        ASSERT_TRUE(hand);
        EXPECT_TRUE(onStage(*hand));
        release(d, c.to);
        runFrames(2);
        EXPECT_FALSE(API::mouseManager().hand()) << "the tool went home";
    }
    ASSERT_TRUE(findAllGerms(d));
    ASSERT_TRUE(tapStep("btnNext"));
    EXPECT_EQ(stepClass(), "GameStep3");
}

}  // namespace
}  // namespace steptest
