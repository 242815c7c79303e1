#pragma once
// Text layout and measurement behind TextField, done by Pango (PangoCairo for drawing).
//
// Lines are spaced by the main face of their format (the first family of its list: Noto Sans for
// "_sans"): its ascent plus descent at the line's largest size, whichever fallback face draws the
// script, so a field fits Arabic, Thai, Devanagari or CJK texts at the size it fits Latin ones.
//
// Metrics follow the original runtime's text fields: the field box has a gutter of 2 units on each
// side; textWidth/textHeight are the laid-out text's extent without the gutter; lines are laid out
// in the box width minus 4 when wordWrap is on; alignment is inside the box minus the gutters.
// Text is UTF-8; positions (run starts and ends, character indexes) count code points, never bytes.
// Layouts are cached per (text, formats, width, flags; not the height, which only clips) so
// measuring or drawing an unchanged field builds no new Pango layout. A long text is laid out in
// blocks, as far as each query needs (drawing: as far as the drawn part reaches), in time linear in
// its length; a word longer than the line is wrapped inside the word.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace rt::text {

enum class Align { Left, Center, Right, Justify };

struct TextFormat {
    std::string font = "_sans";  // family; "_sans" maps to the Noto sans family with script fallback
    double size = 12;            // points = design units; fractional tolerated, <= 0 draws nothing
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::uint32_t color = 0x000000;  // 0xRRGGBB
    Align align = Align::Left;
    double leading = 0;        // extra space between lines
    double letterSpacing = 0;  // extra space between characters
    std::string url;           // link target of an <a> range (empty: none)
    bool operator==(const TextFormat&) const = default;
};

struct TextRun {
    int begin = 0;  // code point index, inclusive
    int end = 0;    // code point index, exclusive
    TextFormat format;
    bool operator==(const TextRun&) const = default;
};

// Everything the layout of one field depends on.
struct TextContent {
    std::string text;            // UTF-8, "\n" or "\r" breaks lines
    std::vector<TextRun> runs;   // sorted, non-overlapping, covering the text; empty: one run of defaultFormat
    TextFormat defaultFormat;
    double width = 100;          // field box width (design units)
    double height = 100;
    bool multiline = false;      // false: line breaks in the text still break (as the original shows them)
    bool wordWrap = false;
    bool operator==(const TextContent&) const = default;
};

struct Metrics {
    double textWidth = 0;   // widest line, without gutter
    double textHeight = 0;  // sum of line heights, without gutter
    int numLines = 0;
};

struct Box {
    double x = 0, y = 0, width = 0, height = 0;
};

Metrics measure(const TextContent& content);
// Lays out about maxBytes more of the content's text (nothing when all of it is laid out); true
// when the whole text is laid out, so that measuring it costs no more layout. For spreading a long
// text's layout over frames.
bool prepareLayout(const TextContent& content, std::size_t maxBytes);
// Box of the character at a code point index in field coordinates (gutter included); empty box when
// the index is out of range or the character is a line break.
Box charBoundaries(const TextContent& content, int index);
// Code point index of the character under a field point, or -1.
int charIndexAtPoint(const TextContent& content, double x, double y);
// Draws the field's text with its top-left corner at the cairo origin (gutter included), clipped to
// width x height; grey antialiasing, hint metrics off.
void draw(cairo_t* cr, const TextContent& content);

// Language of the texts laid out from now on, a BCP 47 tag ("en", "ja", "zh-CN", "ar"): it picks the
// glyph forms (Japanese or Chinese forms of the same characters) and the fallback fonts. "en" at
// first; the game sets its current language. Laid-out texts are dropped from the cache on a change.
void setLanguage(const std::string& tag);
std::string language();

// Sets up the font machinery now rather than at the first text: the system's font list is then
// read in the background (the font library does that in a thread of its own) while the rest of
// start-up goes on.
void prepareFonts();

// Counters for --stats and the benchmarks.
struct Stats {
    std::uint64_t layoutsBuilt = 0;
    std::uint64_t layoutCacheHits = 0;
};
Stats& stats();
void clearLayoutCache();

// Number of code points in a UTF-8 text (each invalid byte counts as one replacement character).
int codePointCount(const std::string& utf8);

// Number of glyphs in the field's layout for which no installed font has a glyph (0: every
// character found a font). For diagnostics and the tests of the font set-up. Laying out such a text
// also writes one "[Text] " debug line per font and language, once per run.
int missingGlyphCount(const TextContent& content);

}  // namespace rt::text
