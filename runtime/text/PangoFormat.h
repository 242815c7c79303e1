#pragma once
// How a field's formats become Pango's: units, sizes, family lists, font descriptions and the
// character attributes of a run. Shared by the layout engine and the laid-out text.
#include <pango/pango.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "runtime/text/TextLayout.h"

namespace rt::text::detail {

constexpr double kGutter = 2;           // field box inset on every side
constexpr double kMaxSize = 2048;       // larger sizes are clamped (glyph rasters get huge)
constexpr double kHiddenSize = 0.1;     // stand-in size of characters whose size is invalid
constexpr guint16 kHiddenAlpha = 1;     // ...which are also drawn (practically) transparent
constexpr double kMaxCoordinate = 1e6;  // keeps design units * PANGO_SCALE inside an int
// Every layout is made with the font its text starts with at this size, and scaled to the field:
// font matching (a fontconfig sort of every installed font, on a thread of Pango's own) then
// happens once per family, weight, style and language instead of once per size, and a text fitted
// by trying size after size costs no new match. Outlines and metrics are unhinted, so a layout
// scales exactly; the main-face probe uses the same size and so the same match.
constexpr double kLayoutSize = 100;

inline bool validSize(double size) { return std::isfinite(size) && size > 0; }
inline double usableSize(double size) { return validSize(size) ? std::min(size, kMaxSize) : kHiddenSize; }

// Design units to Pango units; NaN counts as 0, infinities and huge values are clamped.
int toPango(double units);
inline double fromPango(int value) { return static_cast<double>(value) / PANGO_SCALE; }
// Box dimension usable for clipping and alignment: NaN and negative sizes give an empty box.
double boxSize(double units);

// Pango family list of a field font: device font names map to fontconfig aliases, every font gets
// the Noto families behind it so any script the game shows finds glyphs.
std::string familyList(const std::string& font);
PangoFontDescription* fontDescription(const TextFormat& f, double size);
// Character attributes of one format over a byte range, in layout units (field units / scale).
// Every attribute is set (also to its neutral value) so a run fully overrides the whole-text
// defaults below it.
void insertFormat(PangoAttrList* list, const TextFormat& f, guint begin, guint end, double scale);

// Calls f(byte offset in the sanitized text, code point start, code point end) for every code point
// of text, where a byte that does not start a valid sequence (or is NUL, which Pango refuses) stands
// for one U+FFFD. Valid UTF-8 goes through unchanged.
template <typename F>
void forEachCodePoint(const std::string& text, F&& f) {
    static constexpr const char* kReplacement = "\xEF\xBF\xBD";
    const char* p = text.data();
    const char* end = p + text.size();
    std::size_t outOffset = 0;
    while (p < end) {
        const gunichar c = g_utf8_get_char_validated(p, end - p);
        if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2) || c == 0) {
            f(outOffset, kReplacement, kReplacement + 3);
            outOffset += 3;
            ++p;
            continue;
        }
        const char* next = g_utf8_next_char(p);
        f(outOffset, p, next);
        outOffset += next - p;
        p = next;
    }
}

// Valid UTF-8 copy of text; offsets receives the byte offset of every code point, then the length.
std::string sanitize(const std::string& text, std::vector<int>& offsets);

}  // namespace rt::text::detail
