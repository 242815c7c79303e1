// A shown system dialog takes every press, so scripted input must not report a press under it as
// done: tap, drag and tapAt steps fail with the dialog's name and press nothing, and a waitUntil
// for a tappable object waits until the dialog has been answered.
#include "runtime/services/RatingService.h"
#include "shell/ShellFixture.h"

namespace shelltest {
namespace {

constexpr const char* kPlay = "main.#0.stepMC.btnPlay";

class SystemDialogCover : public ShellTest {
protected:
    bool script(const rt::Value& steps) { return driver().runScript(steps); }
};

TEST_F(SystemDialogCover, StepsUnderTheReviewSheetFailAndPressNothing) {
    startToHome();
    ASSERT_TRUE(script(rt::Value::parse(R"([{"waitUntil": "main.#0.stepMC.btnPlay", "tappable": true, "frames": 120}])")));
    auto& rating = rt::services::SimRatingService::sim();
    rating.requestInAppReview();
    ASSERT_TRUE(rating.reviewShowing());

    // Aimed at the sheet's own Submit button: a raw press there would answer the sheet.
    rt::Point submit;
    for (const auto& [id, rect] : rt::services::SystemLayer::instance().buttonRects(1365, 768))
        if (id == "submit") submit = {rect.x + rect.width / 2, rect.y + rect.height / 2};
    ASSERT_GT(submit.x, 0);

    struct Case {
        rt::Value step;
        int frames;  // frames the failing step runs
    } cases[] = {
        {{{"tap", kPlay}}, 0},
        {{{"drag", kPlay}, {"to", {100, 100}}, {"frames", 3}}, 0},
        {{{"tapAt", {submit.x, submit.y}}}, 0},
        {{{"waitUntil", kPlay}, {"tappable", true}, {"frames", 20}}, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step.dump());
        log_.clear();
        const auto before = frames();
        EXPECT_FALSE(script(rt::Value::array({c.step})));
        EXPECT_EQ(frames() - before, std::uint64_t(c.frames));
        ASSERT_FALSE(log_.lines().empty());
        const std::string& last = log_.lines().back();
        EXPECT_NE(last.find("input step 1 failed"), std::string::npos) << last;
        EXPECT_NE(last.find("covered by the system dialog review"), std::string::npos) << last;
        EXPECT_TRUE(rating.reviewShowing()) << "nothing pressed the sheet";
        EXPECT_EQ(stepClass(), "HomeGameStep") << "nothing reached the game";
    }

    // Answered, the same taps go through.
    ASSERT_TRUE(script(rt::Value::parse(R"([{"dialog": "notnow"},
        {"waitUntil": "main.#0.stepMC.btnPlay", "tappable": true, "frames": 30},
        {"tap": "main.#0.stepMC.btnPlay"}])")));
    EXPECT_FALSE(rating.reviewShowing());
    EXPECT_TRUE(runUntil([&] { return stepClass() != "HomeGameStep"; }, 120)) << "Play moved on";
}

}  // namespace
}  // namespace shelltest
