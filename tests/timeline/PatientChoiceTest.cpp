// Root frame 11: the patient choice, the way back to mode select, and the patient clips.
#include "timeline/TimelineFixture.h"

namespace timelinetest {
namespace {

// Checks that a patient choice made on root frame 11 outlasts the page that made it. A tap on a
// button stores its number as text in char_sel_var and moves the root to frame 12, where patient
// clips take their frame from that choice. The second test goes back to mode select without
// choosing, so the earlier value has to survive.
TEST_F(TimelineTest, EachPatientButtonStoresItsNumberAndEveryPatientClipShowsIt) {
    toPatientChoice();
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        // The previous round's tap left the root on frame 12, so later rounds must return to the
        // choice first.
        if (k > 1) {
            root().gotoAndStop(11);
            runFrames(1);
        }
        ASSERT_TRUE(driver().tap("char" + std::to_string(k)));
        EXPECT_EQ(root().currentFrame(), 12);
        EXPECT_EQ(root().currentLabel(), "sec_lev_start");
        EXPECT_EQ(root().char_sel_var, std::to_string(k));
        EXPECT_EQ(frameOf("animals_mc.char"), k) << "the face shows the patient from its first frame";
        // A patient clip made later shows the same patient.
        auto late = rt::art::Library::instance().createAs<rt::MovieClip>("uvfjhknjl_1179");
        ASSERT_TRUE(late);
        root().addChild(late);
        runFrames(1);
        EXPECT_EQ(late->currentFrame(), k);
        // Taken off again so that clips do not pile up on the root from round to round.
        root().removeChild(late.get());
    }
}

TEST_F(TimelineTest, TheBackButtonRebuildsModeSelectBehindItsFadeAndKeepsTheChoice) {
    toToolScreen(3);
    root().gotoAndStop(11);
    runFrames(1);
    auto before = root().m_gameStep;
    ASSERT_TRUE(driver().tap("level_select_btn"));
    EXPECT_EQ(root().currentFrame(), 2);
    EXPECT_TRUE(root().getChildByName("fadeCover")) << "the new mode select fades in";
    EXPECT_NE(root().m_gameStep, before) << "the mode select that stayed alive was replaced";
    EXPECT_EQ(stepClass(), "MainLevelSelect");
    EXPECT_EQ(root().char_sel_var, "3") << "leaving without a choice keeps the last one";
    auto store = rt::SharedObject::getLocal("log2");
    // The fallback is false, so a missing key fails the check too.
    EXPECT_EQ(store->data().value("game1_design7", false), true);
    // And mode 2 opens again from there.
    ASSERT_TRUE(tapStep("stepMC.lev2"));
    EXPECT_EQ(root().currentFrame(), 11);
}

}  // namespace
}  // namespace timelinetest
