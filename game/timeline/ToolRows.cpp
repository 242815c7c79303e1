#include "game/timeline/ToolRows.h"

#include "game/timeline/ToolScreen.h"

namespace game::timeline {
namespace {

std::vector<std::string> numbered(const std::string& parent, const std::string& stem, int count) {
    std::vector<std::string> out;
    for (int i = 1; i <= count; ++i) out.push_back(parent + stem + std::to_string(i));
    return out;
}

const std::string kMouth = "animals_mc.ani_mouth.";
const rt::Point kParkFirst{1440, 170};
const rt::Point kPark{1640, 170};

// The normal hand-over: the next slot shows its active frame 100 ms after the completion glide.
std::function<void(ToolScreen&)> nextSlotActive(int next, int activeFrame) {
    return [next, activeFrame](ToolScreen& s) { s.later(100, [&s, next, activeFrame] { s.setSlotFrame(next, activeFrame); }); };
}

void placeHand4(ToolScreen& s, double x, double y, bool visible) {
    if (auto h = s.find("hand4")) {
        h->setX(x);
        h->setY(y);
        h->setVisible(visible);
    }
}

std::vector<ToolRow> makeRows() {
    return {
        // tweezers: each crumb touched on its frame 1 plays away by itself
        {.tool = 1, .step = 1, .slot = {0, 1, 3, 2}, .targets = numbered(kMouth, "b", 7), .onlyFrame1 = true,
         .playOnContact = true, .lastFrame = 10, .eyeWhileHeld = true, .releaseFrame = 1, .doneFrame = 2,
         .releaseGlide = {298, 685}, .doneGlide = {298, 685}, .park = kParkFirst, .strongEase = true,
         .handOver = nextSlotActive(2, 2)},
        // drill: fills the cavities one frame a move
        {.tool = 2, .step = 2, .slot = {1, 2, 4, 3}, .targets = numbered(kMouth, "y", 5), .skipLast = true,
         .lastFrame = 22, .loop = "PenSound", .eyeInContact = 2, .idleFrame = 1, .workingFrame = 2,
         .releaseFrame = 2, .doneFrame = 3, .anim = "a", .releaseGlide = {418.95, 675}, .doneGlide = {418.95, 675},
         .park = kPark, .handOver = nextSlotActive(3, 2)},
        // toothbrush with paste: brushes the twelve teeth, any frame counts
        {.tool = 3, .step = 3, .slot = {1, 2, 4, 3}, .targets = numbered(kMouth, "do", 12), .targetHit = false,
         .lastFrame = 26, .loop = "PasteSound", .idleFrame = 1, .workingFrame = 2, .releaseFrame = 2,
         .doneFrame = 1, .releaseGlide = {572, 671}, .doneGlide = {574.35, 671.35}, .park = kPark,
         .handOver = [](ToolScreen& s) { s.later(100, [&s] { s.item4_s(); }); }},
        // scraper: takes the dirt off in the close-up; its hand hint follows it
        {.tool = 4, .step = 4, .slot = {1, 2, 4, 3}, .targets = {"teeth_deep.deep_mc.dust"}, .targetHit = false,
         .lastFrame = 16, .releaseFrame = 2, .doneFrame = 1, .releaseGlide = {700, 680}, .doneGlide = {700, 680},
         .park = kPark, .keepHintOnRelease = true,
         .onPick = [](ToolScreen& s) { placeHand4(s, 504.05, 316, true); },
         .onRelease = [](ToolScreen& s) { placeHand4(s, -480.7, 362.55, false); },
         .onReleaseParked = [](ToolScreen& s) { s.item4_start(); },
         .onComplete =
             [](ToolScreen& s) {
                 if (auto h = s.find("hand4")) h->setVisible(false);
             },
         .handOver = [](ToolScreen& s) { s.coverTo(2, 5); }},
        // germ zapper: five displayed frames on each of the six germs
        {.tool = 5, .step = 5, .slot = {1, 2, 4, 3}, .targets = numbered("teeth_deep.deep_mc.", "ins", 6),
         .targetHit = false, .onlyFrame1 = true, .lastFrame = 2, .perFrame = true, .toolHit = "hitMc",
         .releaseFrame = 2, .doneFrame = 1, .anim = "aa", .releaseGlide = {840, 670}, .doneGlide = {840, 680},
         .park = kPark, .handOver = [](ToolScreen& s) { s.coverTo(3, 6); }},
    };
}

// Second panel: one move in contact is one frame on; release and completion glide to the same point.
std::vector<ToolRow> makeSecondRows() {
    return {
        // sponge: wipes the stain off the whole mouth
        {.tool = 7, .step = 7, .slot = {0, 1, 3, 2}, .targets = {kMouth + "black.k1"}, .targetHit = false,
         .lastFrame = 51, .loop = "pw_sound", .releaseFrame = 1, .doneFrame = 2, .anim = "a",
         .releaseGlide = {284.15, 688.85}, .doneGlide = {284.15, 688.85}, .park = {2423, 185},
         .handOver = nextSlotActive(8, 2)},
        // spray: five spots in order; a finished spot under the tool still takes the move
        {.tool = 8, .step = 8, .slot = {1, 2, 4, 3}, .targets = numbered(kMouth, "r", 5), .lastFrame = 16,
         .loop = "spray", .eyeInContact = 3, .releaseFrame = 2, .doneFrame = 3, .anim = "a",
         .releaseGlide = {435.75, 661.85}, .doneGlide = {435.75, 661.85}, .park = {2362, 202},
         .handOver = nextSlotActive(9, 2)},
        // cleaner on the puzzle's whole tooth; afterwards the mouth's tooth shows mended
        {.tool = 10, .step = 11, .slot = {1, 2, 4, 3}, .targets = {"teeth_panel.panel.teeth.a"}, .lastFrame = 36,
         .loop = "spray", .releaseFrame = 1, .doneFrame = 2, .anim = "a", .releaseGlide = {717.45, 690},
         .doneGlide = {717.45, 690}, .park = {2522, 215},
         .handOver =
             [](ToolScreen& s) {
                 s.later(100, [&s] {
                     if (auto panel = s.find("teeth_panel")) panel->setVisible(false);
                     if (auto bo = s.clip(kMouth + "bo_1")) bo->gotoAndStop(3);
                     s.setSlotFrame(11, 2);
                 });
             }},
        // filler pen
        {.tool = 11, .step = 12, .slot = {1, 2, 4, 3}, .targets = {kMouth + "m1"}, .lastFrame = 51,
         .loop = "PenSound", .releaseFrame = 2, .doneFrame = 3, .releaseGlide = {850.1, 682.35},
         .doneGlide = {850.1, 682.35}, .park = {2839.45, 202}, .handOver = nextSlotActive(12, 2)},
        // gloss: touches g1's area, its shine advances; then Next comes into view
        {.tool = 12, .step = 13, .slot = {1, 2, 4, 3}, .targets = {kMouth + "g1"}, .lastFrame = 31,
         .advance = "a", .loop = "pw_sound", .workingFrame = 2, .releaseFrame = 2, .doneFrame = 3, .anim = "a",
         .releaseGlide = {914.15, 676}, .doneGlide = {914.15, 676}, .park = {2814.65, 192},
         .handOver = [](ToolScreen& s) { s.later(100, [&s] { s.item13_s(); }); }},
    };
}

}  // namespace

const std::vector<ToolRow>& secondPanelRows() {
    static const std::vector<ToolRow> rows = makeSecondRows();
    return rows;
}

const std::vector<ToolRow>& firstPanelRows() {
    static const std::vector<ToolRow> rows = makeRows();
    return rows;
}

int hintStep(const bool* flags) {
    for (int i = 1; i <= 12; ++i)
        if (flags[i] && !flags[i + 1]) return i;
    return flags[13] ? 13 : 0;
}

}  // namespace game::timeline
