#pragma once
// The laid-out text of one field: Pango layouts of consecutive blocks of the text, and its lines
// placed one under the other in field units.
//
// One Pango layout of a whole long text costs more than linear time (a 256 KB text takes three
// times as long as the same text in 4 KB pieces), and lines wider than about 30,000 characters
// overflow Pango's units. So the text is laid out in blocks of about kBlockBytes: a block ends
// after a line break where one falls within that size. A paragraph longer than that (wrapped
// fields only) is laid out a block's worth at a time and every line but the block's last is kept:
// the next block starts where that last line started, so the lines are the ones the whole
// paragraph would have had.
//
// Blocks are laid out when first needed, in order: drawing lays out as far as the drawn part
// reaches, a character's box as far as that character, metrics everything. layOutMore() lays out
// a given number of bytes more, so a caller can spread a long text over frames.
#include <pango/pangocairo.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "runtime/text/TextLayout.h"

namespace rt::text::detail {

inline constexpr int kBlockBytes = 4096;

// What laying out needs from the engine: its contexts, its language and the main faces' metrics.
class FontSource {
public:
    virtual PangoContext* context(PangoDirection direction) = 0;
    virtual PangoLanguage* pangoLanguage() = 0;
    // Ascent and descent per unit of size of a format's main face.
    virtual std::pair<double, double> mainFace(const TextFormat& f) = 0;

protected:
    ~FontSource() = default;
};

class LaidOutText {
public:
    // key: the content as laid out (its height is not used). Nothing is laid out yet.
    LaidOutText(const TextContent& key, std::size_t hash, FontSource& fonts);
    ~LaidOutText();
    LaidOutText(const LaidOutText&) = delete;
    LaidOutText& operator=(const LaidOutText&) = delete;

    const TextContent& key() const { return key_; }
    std::size_t hash() const { return hash_; }

    bool complete() const { return done_; }
    // Lays out at least `bytes` more of the text (whole blocks); true when all of it is laid out.
    bool layOutMore(std::size_t bytes);

    Metrics metrics();
    Box charBoundaries(int index);
    int charIndexAtPoint(double x, double y);
    // Draws the lines that reach into the target's clip (the field box is clipped already).
    void draw(cairo_t* cr);
    // Glyphs without a font among the lines laid out so far.
    int unknownGlyphsSoFar() const { return unknown_; }
    int unknownGlyphs();

private:
    struct Block {
        PangoLayout* layout = nullptr;
        int begin = 0;       // byte offset of the block in text_
        int firstLine = 0;   // its first line in lines_
        double shiftX = 0;   // Pango units: aligns an unwrapped block against the field's widest line
        double width = 0;    // Pango units: the block's widest line (unwrapped fields)
    };
    struct Line {
        PangoLayoutLine* line = nullptr;
        int block = 0;
        double top = 0;             // top of the line's box in the text block (field units)
        double height = 0;          // main-face ascent plus descent at the line's largest size
        double pangoBaseline = 0;   // where Pango put the baseline in its block (field units)
        double shift = 0;           // our baseline minus Pango's (field units)
        double x = 0, width = 0;    // Pango's logical extent of the line in its block (Pango units)
    };

    int count() const { return static_cast<int>(offsets_.size()) - 1; }
    gunichar charAt(int index) const { return g_utf8_get_char(text_.data() + offsets_[index]); }
    int indexOfByte(int byte) const;
    const TextFormat& formatAt(int index) const;
    bool paragraphEndsAt(int byte) const;

    void layOutBlock();
    void layOutAll();
    // Lays out until the byte (of text_) is laid out, or the lines reach down to y.
    void layOutToByte(int byte);
    void layOutToY(double y);
    PangoLayout* makeLayout(int begin, int end);
    void placeLine(PangoLayoutIter* it, int block, int begin);
    void alignUnwrappedBlocks();
    void unite(double x, double width);
    double originX() const;
    std::size_t blockOfLine(std::size_t line) const { return static_cast<std::size_t>(lines_[line].block); }

    TextContent key_;
    std::size_t hash_;
    FontSource& fonts_;
    std::string text_;          // sanitized text with the long words' breaks
    std::vector<int> offsets_;  // byte offset of each code point, then the text length
    std::vector<std::pair<int, int>> ranges_;  // each run's clamped code point range
    bool sortedRuns_ = true;    // ranges_ ascending and apart: formats are found by binary search
    PangoContext* context_ = nullptr;
    PangoFontDescription* desc_ = nullptr;
    double scale_ = 1;          // field units per layout unit (the starting size over kLayoutSize)
    double baseSize_ = 12;
    double spacing_ = 0;        // between lines, field units
    bool alignAll_ = false;     // unwrapped and centred or right-aligned: needs every block first

    std::vector<Block> blocks_;
    std::vector<Line> lines_;
    int next_ = 0;              // byte where the next block starts
    bool done_ = false;
    double top_ = 0;            // top of the next line
    double maxLineHeight_ = 0;
    double unionX_ = 0, unionWidth_ = 0;  // Pango units: logical extent of all lines
    int unknown_ = 0;
};

}  // namespace rt::text::detail
