#pragma once
// The arithmetic of the publisher interstitial's template, apart from the display: the screen ratio,
// the choice of the creative or picture nearest to it, the frame's rectangle and the extra elements'
// properties with their limits.
#include <string>
#include <vector>

#include "runtime/core/Value.h"
#include "runtime/display/DisplayObject.h"
#include "runtime/display/Geometry.h"

namespace game::publisher::interstitial {

constexpr double DESIGN_W = 1280, DESIGN_H = 960;

// The screen's proportions on the scale of the creatives: 100 for 4:3, 133 for 16:9 and so on.
int screenRatio(double fullWidth, double fullHeight, double stageWidth, double stageHeight);
// 177 above a ratio of 123, else 150: the built-in pictures' ratio.
int builtInRatio(int screenRatio);
// The index of the ratio nearest the target, searched from the last to the first: a later entry
// wins a tie, and the first entry is taken when none is nearer than 1000. -1 for an empty list.
int nearestIndex(const std::vector<int>& ratios, int target);
// The ratio written into a picture address: the three characters before the four-character
// extension, as a whole number (0 when they are not digits).
int ratioOfAddress(const std::string& address);

// The frame of a template: its size from the fill percentages (1 to 100) and its top-left corner
// from the alignment and the offsets.
struct FrameBox {
    double x = 0, y = 0, width = 0, height = 0;
};
FrameBox frameBox(const rt::Value& frameTemplate);

// A number field of an object held in [lo, hi]; the fallback when it is absent or not a number.
double number(const rt::Value& object, const char* field, double fallback, double lo, double hi);

// Copies an extra element's display and text fields from the fixed table into the element, each
// held to a sane range; every other field is ignored.
void applyElementFields(rt::DisplayObject& element, const rt::Value& entry);
// Limits of a template's filters, so that one element's filters draw in bounded time and memory:
// each blur pass grows the offscreen image by half the blur on each side, a shadow's distance moves
// its copy that far, and every filter of a list grows the image again.
struct FilterLimits {
    static constexpr double MAX_BLUR = 32;
    static constexpr int MAX_QUALITY = 3;
    static constexpr double MAX_DISTANCE = 64;
    static constexpr double MAX_STRENGTH = 10;
    static constexpr std::size_t MAX_FILTERS = 3;
};
// The element's filters: glow and shadow entries with their defaults, other types skipped; values
// held to FilterLimits, and entries past the first MAX_FILTERS usable ones ignored (with a log line).
rt::FilterList filtersOf(const rt::Value& entry);

}  // namespace game::publisher::interstitial
