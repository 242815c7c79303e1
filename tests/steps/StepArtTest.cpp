// The art of the germ search, the decoration and the end step holds every part, class and frame
// count that their code asks for.
#include <algorithm>
#include <string>
#include <vector>

#include "shell/ShellFixture.h"

#include "game/steps/GameStep2.h"

namespace steptest {
namespace {

using rt::art::Library;

// Checks the art that the last screens of the step game are built from, without running the game.
// Each test creates a step's symbol from the shared library, looks its children up by dotted path
// and compares class names, frame counts and positions. The second test also holds the decoration
// and the end step against each other, tooth by tooth.
class StepArt : public ::testing::Test {
protected:
    void SetUp() override { shelltest::loadArtOnce(); }
    static Library& lib() { return Library::instance(); }
    // The placed child of a fresh instance, found by a dotted path.
    static std::shared_ptr<rt::DisplayObject> part(const std::shared_ptr<rt::DisplayObject>& from, const std::string& path) {
        auto cur = from;
        size_t start = 0;
        // Each pass resolves one name: "stepMC.lookMc.innerCircle" takes three, moving start past
        // a dot each time. A missing child, or a parent that is no container, makes cur null and
        // ends the walk, so the caller gets null.
        while (cur && start <= path.size()) {
            const size_t dot = path.find('.', start);
            const std::string name = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
            auto* c = cur->asContainer();
            cur = c ? c->getChildByName(name) : nullptr;
            if (dot == std::string::npos) break;
            start = dot + 1;
        }
        return cur;
    }
    static int frames(const std::shared_ptr<rt::DisplayObject>& obj) {
        auto clip = std::dynamic_pointer_cast<rt::MovieClip>(obj);
        // A missing part and one that is no movie clip both give 0, so a comparison with a real
        // frame count fails for them too.
        return clip ? clip->totalFrames() : 0;
    }
};

TEST_F(StepArt, GermSearchParts) {
    auto step = lib().create("GameStep2");
    ASSERT_TRUE(step);
    for (const char* p : {"btnNext", "progressBar", "stepMC", "txtGold", "stepMC.lookMc.innerCircle", "stepMC.bindBox"})
        EXPECT_TRUE(part(step, p)) << p;
    EXPECT_EQ(frames(part(step, "stepMC.bindBox")), 4);
    EXPECT_EQ(part(step, "progressBar")->className(), "ProgressBar");
    EXPECT_EQ(part(step, "txtGold")->className(), "GoldTxtMC");
    auto stepMC = part(step, "stepMC");
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(part(stepMC, "tool_" + std::to_string(k)));
        // The class and sound names come from the step's own functions, so a name changed there is
        // looked up here without editing the test.
        EXPECT_TRUE(lib().hasSymbol(game::steps::GameStep2::handClassOf(k)));
        EXPECT_TRUE(lib().hasSound(game::steps::GameStep2::soundOf(k)));
        if (k > 1) {
            EXPECT_TRUE(part(stepMC, "lock_" + std::to_string(k)));
            EXPECT_TRUE(part(stepMC, "bg_" + std::to_string(k) + ".txt"));
        }
        int germs = 0;
        // Counting stops at the first absent number, so germs must be numbered from 1 without
        // gaps: p2_1, p2_2 and p2_4 would count as two and fail the lower limit.
        for (int j = 1; part(stepMC, "p" + std::to_string(k) + "_" + std::to_string(j)); ++j) {
            EXPECT_EQ(frames(part(stepMC, "p" + std::to_string(k) + "_" + std::to_string(j))), 2);
            ++germs;
        }
        EXPECT_GE(germs, 3);
        EXPECT_LE(germs, 5);
    }
}

TEST_F(StepArt, DecorationAndEndParts) {
    auto step = lib().create("GameStep3");
    ASSERT_TRUE(step);
    for (const char* p : {"char_mcc", "stepMC", "reset_mc", "btnNext", "btnMoreGame", "txtGold", "stepMC.desings",
                          "stepMC.colors", "stepMC.left_b", "stepMC.right_b", "stepMC.left_a", "stepMC.right_a",
                          "stepMC.btn1.hit", "stepMC.btn2.hit", "stepMC.reset_btn"})
        EXPECT_TRUE(part(step, p)) << p;
    EXPECT_EQ(frames(part(step, "char_mcc")), 6);
    EXPECT_EQ(frames(part(step, "reset_mc")), 2);
    EXPECT_EQ(frames(part(step, "stepMC.btn1.mc")), 55);
    EXPECT_EQ(frames(part(step, "stepMC.btn2.mc")), 61);
    EXPECT_EQ(part(step, "btnMoreGame")->className(), "BtnMoreGame");
    auto resetMc = std::dynamic_pointer_cast<rt::MovieClip>(part(step, "reset_mc"));
    // The two answers are looked up with the clip on frame 2, so they must be present there.
    resetMc->gotoAndStop(2);
    EXPECT_TRUE(part(resetMc, "do_reset"));
    EXPECT_TRUE(part(resetMc, "not_reset"));
    for (int k = 1; k <= 60; ++k) {
        auto entry = part(step, "stepMC.desings.p" + std::to_string(k));
        ASSERT_TRUE(entry) << k;
        // The comparison works both ways: p1 to p6 must have no lock, and p7 to p60 must have one.
        EXPECT_EQ(part(entry, "btnRewardLock") != nullptr, k >= 7) << k;
    }
    for (int k = 1; k <= 54; ++k) {
        auto entry = part(step, "stepMC.colors.c" + std::to_string(k));
        ASSERT_TRUE(entry) << k;
        EXPECT_EQ(part(entry, "btnRewardLock") != nullptr, k >= 10) << k;
    }
    auto end = lib().create("EndStep");
    ASSERT_TRUE(end);
    for (const char* p : {"char_mcc", "star", "btnReplay", "btnMoreGame", "rateus_btn", "txtGold"}) EXPECT_TRUE(part(end, p)) << p;
    // The same teeth, in the same arrangement (each where it stands from y1), in both screens; the
    // upper row first.
    auto a1 = part(step, "stepMC.y1"), b1 = part(end, "y1");
    ASSERT_TRUE(a1 && b1);
    for (int n = 1; n <= 22; ++n) {
        SCOPED_TRACE(n);
        auto a = part(step, "stepMC.y" + std::to_string(n)), b = part(end, "y" + std::to_string(n));
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->className(), "Ya");
        // Frame 1 is the plain tooth and colour k shows on frame k + 1 (c3 gives frame 4), so 54
        // colours need 55 frames. Likewise the 60 designs need 61 frames in wupin.
        EXPECT_EQ(frames(a), 55);
        EXPECT_EQ(frames(part(a, "wupin")), 61);
        // Offsets from y1 cancel out where each screen places its whole set of teeth.
        EXPECT_EQ(a->x() - a1->x(), b->x() - b1->x());
        EXPECT_EQ(a->y() - a1->y(), b->y() - b1->y());
        EXPECT_EQ(a->scaleX(), b->scaleX());
        EXPECT_EQ(a->scaleY(), b->scaleY());
        // Teeth run left to right within a row. y1 has no left neighbour, and y11 starts the lower
        // row, so neither is compared with the tooth before it.
        if (n > 1 && n != 11) {
            EXPECT_GT(a->x(), part(step, "stepMC.y" + std::to_string(n - 1))->x());
        }
    }
    EXPECT_LT(part(step, "stepMC.y1")->y(), part(step, "stepMC.y11")->y());
}

}  // namespace
}  // namespace steptest
