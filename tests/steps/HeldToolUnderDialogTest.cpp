// A system dialog that opens while a treatment tool is held: the game gets the finger's release at
// its last position first, so after the dialog's answer the copy is home, the caption and the
// progress bar are gone and the tool's button takes the next press. The finger's own release, under
// the dialog or after it, reaches the game no second time.
#include <functional>

#include "steps/TreatmentFixture.h"

#include "runtime/display/InputEvents.h"
#include "runtime/services/RatingService.h"
#include "runtime/services/SystemLayer.h"

namespace steptest {
namespace {

using rt::services::SimRatingService;
using rt::services::SystemLayer;

struct DialogCase {
    const char* name;
    std::function<void()> open;
    const char* kind;
    const char* button;
    bool liftUnderDialog;  // the finger comes up while the dialog shows, else after its answer
};

TEST_F(TreatmentTest, ADialogOpeningOverAHeldToolLetsItGoHome) {
    enterTreatment();
    ASSERT_TRUE(waitForTool(0));
    auto tip = partAs<rt::MovieClip>("tip");
    ASSERT_TRUE(tip);
    std::vector<rt::Point> ups;
    player().stage().addEventListener(rt::MouseEvent::MOUSE_UP, [&](rt::Event& e) {
        if (auto* m = dynamic_cast<rt::MouseEvent*>(&e)) ups.push_back({m->stageX, m->stageY});
    });

    const DialogCase cases[] = {
        {"review sheet, Not now", [] { SimRatingService::sim().requestInAppReview(); }, "review", "notnow", false},
        {"review sheet, lifted under it", [] { SimRatingService::sim().requestInAppReview(); }, "review", "notnow",
         true},
        {"review sheet, Submit", [] { SimRatingService::sim().requestInAppReview(); }, "review", "submit", false},
        {"rating dialog, Later", [] { SimRatingService::sim().showRatingDialog(); }, "rating", "later", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ups.clear();
        // The spray held a little off its button, touching nothing.
        const rt::Point home = centre("btn0");
        const rt::Point held{home.x + 60, home.y - 50};
        take("btn0");
        moveTo(held);
        ASSERT_TRUE(step()->currentItem) << "the spray is not in hand";
        ASSERT_NE(tip->currentFrame(), tip->totalFrames()) << "no caption while held";
        ASSERT_TRUE(shown("progressBar"));

        c.open();
        runFrames(1);
        ASSERT_EQ(SystemLayer::instance().currentKind(), c.kind);
        EXPECT_FALSE(player().pointerDown()) << "the held finger was not let go";
        if (c.liftUnderDialog) release(held);
        ASSERT_TRUE(SystemLayer::instance().pressNow(c.button));
        runFrames(1);
        if (!c.liftUnderDialog) release(held);

        EXPECT_TRUE(runUntil([&] { return step()->itemArr.empty(); }, 60)) << "the copy did not glide home";
        EXPECT_TRUE(waitForTool(0, 30)) << "the spray's slot is still in use";
        EXPECT_EQ(tip->currentFrame(), tip->totalFrames()) << "the caption still shows";
        EXPECT_FALSE(shown("progressBar"));
        ASSERT_EQ(ups.size(), 1u) << "the game gets one release per press";
        EXPECT_DOUBLE_EQ(ups[0].x, held.x);
        EXPECT_DOUBLE_EQ(ups[0].y, held.y);
    }

    // The slot takes a press as before: a copy comes out and goes home on the release.
    take("btn0");
    EXPECT_TRUE(step()->currentItem);
    release(centre("btn0"));
    EXPECT_TRUE(runUntil([&] { return step()->itemArr.empty() && !step()->currentItem; }, 60));
}

}  // namespace
}  // namespace steptest
