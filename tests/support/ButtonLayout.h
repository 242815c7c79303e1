#pragma once
// A layout check for a screen as a child meets it: the buttons a finger can reach must not lie over
// each other, or a tap meant for one presses the other (or shows two where one is meant).
#include <string>
#include <vector>

#include "runtime/display/DisplayObject.h"
#include "runtime/host/Player.h"

namespace layoutcheck {

// One pair of buttons whose drawn shapes overlap, with the area they share in stage units².
struct Overlap {
    std::string first, second;
    double area = 0;
};

// The buttons shown on the stage (button-mode sprites that are visible, not transparent, take the
// pointer and are reached by a press somewhere, so not under a window's cover) whose drawn shapes
// share more than `minArea` stage units² at points where a press reaches one of them. A button
// nested in another counts as part of it. Stage-sized catchers (covers, backgrounds) are not
// buttons.
std::vector<Overlap> overlappingButtons(rt::host::Player& player, double minArea = 100);

// The overlaps as one line each, for a test's failure message.
std::string describe(const std::vector<Overlap>& overlaps);

}  // namespace layoutcheck
