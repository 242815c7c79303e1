// The treatment screen's art: every part the step finds by name, every class it makes or collects,
// and the frame counts and labels its rules count on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/art/Library.h"

namespace {

using rt::art::Library;

bool has(const std::vector<std::string>& names, const std::string& n) {
    return std::find(names.begin(), names.end(), n) != names.end();
}

int frames(const Library& lib, const std::string& symbol) {
    auto tl = lib.timeline(symbol);
    // An unknown symbol counts as 0 frames, so a missing clip fails its expectation instead of
    // crashing the test.
    return tl ? tl->totalFrames : 0;
}

TEST(TreatmentArt, EveryPartClassFrameAndLabelTheStepNeedsIsThere) {
    // A library of its own, not the shared instance, so symbols that other tests load cannot hide
    // a gap in the art folder.
    Library lib;
    ASSERT_NO_THROW(lib.loadDirectory(std::string(DENTIST_SOURCE_DIR) + "/art"));
    const auto step = lib.instanceNames("GameStep1");
    for (const char* n : {"stepMC", "progressBar", "btnNext", "txtGold"}) EXPECT_TRUE(has(step, n)) << n;

    const auto mc = lib.instanceNames("TreatStepMC");
    std::vector<std::string> parts{"char_mcc", "tip", "effce", "hide_mc", "hand_sy", "koushui", "lock_9", "bg_9"};
    // Buttons run to 10 but ticks only to 9, because btn10 is the lamp, which is switched and not
    // completed.
    for (int k = 0; k <= 10; ++k) parts.push_back("btn" + std::to_string(k));
    for (int k = 0; k < 10; ++k) parts.push_back("right" + std::to_string(k));
    for (int n = 1; n <= 6; ++n) parts.push_back("p" + std::to_string(n));
    for (int n = 1; n <= 22; ++n) parts.push_back("y" + std::to_string(n));
    for (const auto& p : parts) EXPECT_TRUE(has(mc, p)) << p;

    // Classes: the buttons (five letters and the type), the syringe's copy, teeth and targets.
    std::vector<std::string> classes{"Toolk4", "Enemy", "元件53copy"};
    for (int k = 0; k <= 10; ++k) classes.push_back("ToolA" + std::to_string(k));
    for (int n = 11; n <= 16; ++n) classes.push_back("Tooth" + std::to_string(n));
    // Pairs of type and count: {5, 6} asks for enemy5_0 to enemy5_5. Types 7 and 9 have no classes
    // here, since the pliers work on teeth and the magnifier on the cavities of type 3.
    const std::pair<int, int> targets[] = {{0, 1}, {1, 3}, {2, 1}, {3, 5}, {4, 5}, {5, 6}, {6, 3}, {8, 1}};
    for (auto [type, count] : targets)
        for (int n = 0; n < count; ++n) classes.push_back("enemy" + std::to_string(type) + "_" + std::to_string(n));
    const auto placed = lib.placedSymbols("TreatStepMC");
    for (const auto& c : classes) {
        EXPECT_TRUE(lib.hasSymbol(c)) << c;
        // Tools and the syringe's copy need only exist in the library. Tooth11 to Tooth16 begin
        // with "Toot", not "Tool", so they are not exempt and must be placed on the screen like
        // the targets.
        if (c != "Toolk4" && c != "元件53copy" && c.rfind("Tool", 0) != 0) {
            EXPECT_TRUE(has(placed, c)) << c << " is not on the screen";
        }
    }

    EXPECT_EQ(frames(lib, "TreatPatient"), 6);
    EXPECT_EQ(frames(lib, "TreatEyes"), 3);
    EXPECT_GE(frames(lib, "TreatTip"), 11);
    // The spray moves koushui on one frame per contact up to frame 30, so a shorter clip would
    // break its removal rule.
    EXPECT_GE(frames(lib, "enemy8_0"), 30) << "koushui";
    EXPECT_EQ(frames(lib, "Enemy"), 7);
    // A gum sends its "die" on frame 12, and the syringe's button waits for that.
    for (int n = 0; n < 5; ++n) EXPECT_GE(frames(lib, "enemy4_" + std::to_string(n)), 12);
    EXPECT_GE(frames(lib, "元件53copy"), 11);
    EXPECT_EQ(frames(lib, "ToolA10"), 2) << "the lamp off and on";
    EXPECT_EQ(frames(lib, "ToolA7"), 2);
    for (const char* n : {"mc", "showShake"}) EXPECT_TRUE(has(lib.instanceNames("ToolA7"), n)) << n;
    EXPECT_GE(frames(lib, "PliersPull"), 70);
    EXPECT_EQ(frames(lib, "TreatHeldTooth"), 7);
    const auto pull = lib.timeline("PliersPull");
    // Asserted, because the label lookup below dereferences the timeline.
    ASSERT_TRUE(pull);
    EXPECT_EQ(pull->frameOfLabel("shakeFrame"), 50);
    // Stops at 9: the lamp, ToolA10, is tapped and not rubbed on a target, so no contact box is
    // asked of it.
    for (int k = 0; k < 10; ++k) EXPECT_TRUE(has(lib.instanceNames("ToolA" + std::to_string(k)), "hit")) << k;
}

}  // namespace
