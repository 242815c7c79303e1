// Text layout: metrics, wrapping, formats, character boxes, scripts, invalid input, cache, drawing,
// long words and long texts.
#include <gtest/gtest.h>

#include <cairo.h>
#include <glib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/text/TextLayout.h"

namespace rt::text {
namespace {

// A NaN is unequal even to itself and fails every ordered comparison, so range checks and equality
// tests written for ordinary numbers need these cases of their own.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Word wrap stays at its default, off, so a long text runs on one line past the width until a test
// turns wrapping on. The text has the width less a gutter of 2 on either side: 396 of the default
// 400, 96 of 100.
TextContent field(std::string text, double size = 12, double width = 400) {
    TextContent c;
    c.text = std::move(text);
    c.defaultFormat.size = size;
    c.width = width;
    c.height = 100;
    return c;
}

// Takes the content by value, so the caller's copy keeps its runs and calls can be nested to add
// several. The range is half-open: 0 to 2 of "Tooth" covers "To" and leaves "oth".
TextContent withRun(TextContent c, int begin, int end, TextFormat format) {
    c.runs.push_back({begin, end, std::move(format)});
    return c;
}

// Only the weight is set. The per-run test compares such a run with a bold default format at size
// 12, so a format with its size left alone must lay out at that same size.
TextFormat boldFormat() {
    TextFormat f;
    f.bold = true;
    return f;
}

// Pixels of a drawn field: how many are not transparent, how far right they reach, and how many
// are mostly red or mostly blue.
struct Ink {
    // maxX stays -1 when nothing was drawn, so a test of the right edge must also check that there
    // are pixels. Black and grey have equal red and blue and count for neither colour.
    int pixels = 0, maxX = -1, red = 0, blue = 0;
    std::vector<unsigned char> bytes;
};

// Draws onto a fresh transparent surface, so any pixel with alpha comes from the field. The status
// check is an EXPECT because an ASSERT cannot return from a function that gives back a value.
Ink render(const TextContent& content, int width = 120, int height = 40) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    draw(cr, content);
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
    cairo_destroy(cr);
    // Cairo may still hold pending drawing; the flush has to come before the pixels are read
    // directly.
    cairo_surface_flush(surface);
    Ink ink;
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // A row is stride bytes long, which may be more than width * 4, so rows are found by stride.
    // The copy lets two renders be compared after their surfaces are gone.
    ink.bytes.assign(data, data + stride * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t p;
            // ARGB32 is a 32-bit value in native byte order with alpha on top, so reading it whole
            // works on either endianness; memcpy avoids an unaligned or aliased read.
            std::memcpy(&p, data + y * stride + x * 4, 4);
            if ((p >> 24) == 0) continue;
            ++ink.pixels;
            ink.maxX = std::max(ink.maxX, x);
            // Colours are premultiplied by alpha. Half-transparent red is about 0x80800000, giving
            // r 128 and b 0, so the soft edges of a red glyph still count as red.
            const int r = (p >> 16) & 0xFF, b = p & 0xFF;
            if (r > b) ++ink.red;
            if (b > r) ++ink.blue;
        }
    }
    // The data pointer belongs to the surface, so this must follow the last read of it.
    cairo_surface_destroy(surface);
    return ink;
}

TEST(TextLayout, MetricsGrowWithSizeTextAndSpacing) {
    TextContent spaced = field("Tooth");
    spaced.defaultFormat.letterSpacing = 3;
    struct Case {
        const char* name;
        TextContent smaller, larger;
        bool wider, taller;  // false: that extent stays equal
    } cases[] = {
        {"size 8 to 12", field("Tooth", 8), field("Tooth", 12), true, true},
        {"fractional size", field("Tooth", 12), field("Tooth", 12.5), true, true},
        {"size 12 to 24", field("Tooth", 12), field("Tooth", 24), true, true},
        {"longer text", field("Tooth"), field("Toothbrush"), true, false},
        {"second line", field("Tooth"), field("Tooth\nTooth"), false, true},
        {"letter spacing", field("Tooth"), spaced, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Metrics a = measure(c.smaller), b = measure(c.larger);
        EXPECT_GT(a.textWidth, 0);
        EXPECT_GT(a.textHeight, 0);
        // The unchanged extent must match exactly. The text width is that of the widest line, so a
        // second "Tooth" below the first adds height and no width.
        if (c.wider) EXPECT_GT(b.textWidth, a.textWidth); else EXPECT_DOUBLE_EQ(b.textWidth, a.textWidth);
        if (c.taller) EXPECT_GT(b.textHeight, a.textHeight); else EXPECT_DOUBLE_EQ(b.textHeight, a.textHeight);
    }
}

// Every size is laid out from one layout size and scaled: extents, wrapping, character boxes and
// hit tests of a field twice as large (box, spacing and size) are exactly twice as large, also with
// a run of another size and a wrapped second line.
TEST(TextLayout, AFieldScaledUpIsLaidOutInProportion) {
    // Every length grows with k: at 2 the size is 26, the box 300, the spacing 1, the leading 4
    // and the run 34. The run covers characters 6 to 10, "teeth".
    auto make = [](double k) {
        TextContent c = field("Clean teeth shine bright", 13 * k, 150 * k);
        c.wordWrap = true;
        c.multiline = true;
        c.defaultFormat.letterSpacing = 0.5 * k;
        c.defaultFormat.leading = 2 * k;
        TextFormat big;
        big.size = 17 * k;
        return withRun(c, 6, 11, big);
    };
    const TextContent small = make(1), large = make(2);
    const Metrics a = measure(small), b = measure(large);
    // The rest compares like with like only if both fields break at the same place. The gutter
    // does not scale, so the room for text is 146 against 296, not 292; a text whose break falls
    // within those 4 units would wrap differently.
    ASSERT_EQ(a.numLines, 2);
    EXPECT_EQ(b.numLines, a.numLines);
    EXPECT_NEAR(b.textWidth, 2 * a.textWidth, 0.01);
    EXPECT_NEAR(b.textHeight, 2 * a.textHeight, 0.01);
    // One character before the larger run, one inside it and two after it.
    for (int i : {0, 7, 15, 20}) {
        SCOPED_TRACE(i);
        const Box p = charBoundaries(small, i), q = charBoundaries(large, i);
        // The gutter stays 2 units at every size.
        EXPECT_NEAR(q.x - 2, 2 * (p.x - 2), 0.02);
        // Offsets are doubled from the gutter, not from the field's edge: a box at 52 in the small
        // field belongs at 2 + 2 * 50 = 102 in the large one.
        EXPECT_NEAR(q.y - 2, 2 * (p.y - 2), 0.02);
        EXPECT_NEAR(q.width, 2 * p.width, 0.02);
        EXPECT_EQ(charIndexAtPoint(large, q.x + q.width / 2, q.y + q.height / 2), i);
        EXPECT_EQ(charIndexAtPoint(small, p.x + p.width / 2, p.y + p.height / 2), i);
    }
}

TEST(TextLayout, LineBreaksAndLeading) {
    const Metrics one = measure(field("Tooth"));
    EXPECT_EQ(one.numLines, 1);
    // The pair "\r\n" must count as one break; taken as two it would give three lines.
    for (const char* separator : {"\n", "\r", "\r\n"}) {
        SCOPED_TRACE(testing::PrintToString(separator));
        TextContent c = field(std::string("Tooth") + separator + "Tooth");
        const Metrics two = measure(c);
        EXPECT_EQ(two.numLines, 2);
        EXPECT_NEAR(two.textHeight, 2 * one.textHeight, 0.01);
        EXPECT_EQ(charBoundaries(c, 5).width, 0);  // the break itself has no box
        c.defaultFormat.leading = 10;
        // Leading goes between lines: two lines grow by 10, not 20.
        EXPECT_NEAR(measure(c).textHeight, 2 * one.textHeight + 10, 0.01);
    }
}

TEST(TextLayout, WordWrapNarrowsAndAddsLines) {
    TextContent c = field("Brush your teeth twice a day, every day", 12, 100);
    const Metrics single = measure(c);
    EXPECT_EQ(single.numLines, 1);
    // Without wrapping the line may exceed the 96 units between the gutters. This also makes sure
    // the text is long enough for the wrapped case to mean something.
    EXPECT_GT(single.textWidth, 96);
    c.wordWrap = true;
    const Metrics wrapped = measure(c);
    EXPECT_GT(wrapped.numLines, 1);
    EXPECT_LE(wrapped.textWidth, 96);
    EXPECT_GT(wrapped.textHeight, single.textHeight);
    c.width = 0;  // no room at all: one character a line, no crash
    EXPECT_GT(measure(c).numLines, wrapped.numLines);
}

// The Cyrillic letters take two bytes each in UTF-8. The run 0 to 5 must cover the five letters of
// the first word; read as byte offsets it would end in the middle of the third.
TEST(TextLayout, PerRunFormatsUseCodePointIndexes) {
    for (const char* text : {"Brush teeth", "Чисти зубы"}) {
        SCOPED_TRACE(text);
        const TextContent plain = field(text);
        const double w = measure(plain).textWidth;
        const double partlyBold = measure(withRun(plain, 0, 5, boldFormat())).textWidth;
        TextContent allBold = plain;
        allBold.defaultFormat.bold = true;
        EXPECT_GT(partlyBold, w);
        EXPECT_GT(measure(allBold).textWidth, partlyBold);
        // Runs reaching outside the text are clamped.
        EXPECT_NEAR(measure(withRun(plain, -5, 1000, boldFormat())).textWidth, measure(allBold).textWidth, 0.01);
    }
}

TEST(TextLayout, CharBoundariesAndIndexAtPoint) {
    const TextContent c = field("Tooth", 20);
    const Metrics m = measure(c);
    const Box first = charBoundaries(c, 0), second = charBoundaries(c, 1), last = charBoundaries(c, 4);
    EXPECT_DOUBLE_EQ(first.x, 2);  // gutter
    EXPECT_DOUBLE_EQ(first.y, 2);
    EXPECT_GT(first.width, 0);
    EXPECT_NEAR(first.height, m.textHeight, 0.01);
    // Boxes of neighbouring characters meet without a gap, and the last one ends where the
    // measured width does, so hit tests leave no dead strip inside a line.
    EXPECT_NEAR(second.x, first.x + first.width, 0.01);
    EXPECT_NEAR(last.x + last.width, 2 + m.textWidth, 0.01);
    // Valid indexes are 0 to 4; one outside gives an empty box instead of failing.
    for (int outside : {-1, 5}) EXPECT_EQ(charBoundaries(c, outside).width, 0);

    EXPECT_EQ(charIndexAtPoint(c, second.x + second.width / 2, second.y + second.height / 2), 1);
    EXPECT_EQ(charIndexAtPoint(c, last.x + last.width / 2, 3), 4);
    EXPECT_EQ(charIndexAtPoint(c, 1, 1), -1);                      // in the gutter
    EXPECT_EQ(charIndexAtPoint(c, last.x + last.width + 5, 10), -1);  // right of the text
    EXPECT_EQ(charIndexAtPoint(c, 10, 2 + m.textHeight + 5), -1);     // below it
    // A NaN coordinate must end as no character, not as an index computed from it.
    EXPECT_EQ(charIndexAtPoint(c, kNaN, 10), -1);
}

TEST(TextLayout, AlignmentInsideTheGutters) {
    struct Case {
        const char* text;
        Align align;
        bool wordWrap;
    } cases[] = {
        {"Tooth", Align::Left, false},  {"Tooth", Align::Center, false}, {"Tooth", Align::Right, false},
        {"Tooth", Align::Left, true},   {"Tooth", Align::Center, true},  {"Tooth", Align::Right, true},
        {"مرحبا", Align::Left, false}, {"مرحبا", Align::Right, true},  // visual, also right-to-left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " align " << int(c.align) << " wrap " << c.wordWrap);
        TextContent content = field(c.text, 12, 200);
        content.defaultFormat.align = c.align;
        content.wordWrap = c.wordWrap;
        const double w = measure(content).textWidth;
        // The edges are taken over all the boxes, because in right-to-left text character 0 is the
        // rightmost. Both texts have five characters, which the loop below relies on.
        double left = 1e9, right = -1e9;
        for (int i = 0; i < 5; ++i) {
            const Box b = charBoundaries(content, i);
            left = std::min(left, b.x);
            right = std::max(right, b.x + b.width);
        }
        EXPECT_NEAR(right - left, w, 0.01);
        // The text area runs from 2 to 198. For a text 30 wide, centre starts at 2 + 166 / 2 = 85
        // and right at 168.
        const double expected = c.align == Align::Left ? 2 : c.align == Align::Center ? 2 + (196 - w) / 2 : 198 - w;
        EXPECT_NEAR(left, expected, 0.01);
    }
}

TEST(TextLayout, JustifyFillsWrappedLines) {
    TextContent c = field("Brush your teeth twice a day, every day", 12, 100);
    c.wordWrap = true;
    const double ragged = measure(c).textWidth;
    c.defaultFormat.align = Align::Justify;
    // Left-aligned, the widest line stops short of the edge; justified, wrapped lines are
    // stretched to the full 96.
    EXPECT_GT(measure(c).textWidth, ragged);
    EXPECT_NEAR(measure(c).textWidth, 96, 0.5);
}

TEST(TextLayout, EveryScriptFindsAFont) {
    struct Case {
        const char* script;
        const char* text;
        bool rightToLeft;
    } cases[] = {
        {"Latin", "Happy teeth", false},   {"Cyrillic", "Счастливые зубы", false},
        {"Arabic", "أسنان سعيدة", true}, {"Thai", "ฟันที่มีความสุข", false},
        {"Devanagari", "खुश दांत", false},  {"CJK", "快乐的牙齿", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const TextContent content = field(c.text, 16);
        EXPECT_GT(measure(content).textWidth, 0);
        EXPECT_EQ(missingGlyphCount(content), 0);
        const Box first = charBoundaries(content, 0);
        // Boxes are asked for in reading order, not in order on screen, so in Arabic the first
        // character lies to the right of the last. The index counts code points, hence
        // codePointCount and not the byte length.
        const Box last = charBoundaries(content, codePointCount(c.text) - 1);
        EXPECT_EQ(first.x > last.x, c.rightToLeft);
    }
}

// Lines are spaced by the main face (Noto Sans), whichever fallback face draws the script, and
// character boxes and hit tests follow the lines where they are drawn.
TEST(TextLayout, LinesTakeTheMainFaceHeightInEveryScript) {
    const double latin = measure(field("Happy teeth", 40)).textHeight;
    // About 54.5 units a line at size 40.
    EXPECT_NEAR(latin, 40 * 1.362, 0.5);
    for (const char* text : {"Счастливые зубы", "أسنان سعيدة", "ฟันที่มีความสุข", "खुश दांत", "快乐的牙齿", "행복한 치아"}) {
        SCOPED_TRACE(text);
        const TextContent one = field(text, 40);
        EXPECT_NEAR(measure(one).textHeight, latin, 0.01);
        const TextContent two = field(std::string(text) + "\n" + text, 40);
        EXPECT_NEAR(measure(two).textHeight, 2 * latin, 0.01);
        // The first character of the second line: its box lies in the second line, and a point in
        // it finds it again.
        const int index = codePointCount(text) + 1;
        // The index skips the first copy and its break: with five characters the break is 5 and
        // the second line starts at 6. The middle of the box is tested, which must fall between
        // about 56.5 and 111.
        const Box b = charBoundaries(two, index);
        EXPECT_GE(b.y + b.height / 2, 2 + latin) << "in the second line";
        EXPECT_LE(b.y + b.height / 2, 2 + 2 * latin);
        EXPECT_EQ(charIndexAtPoint(two, b.x + b.width / 2, b.y + b.height / 2), index);
    }
}

// Glyphs no installed font has show as boxes and write one debug line per font and language.
TEST(TextLayout, MissingGlyphsAreReportedOncePerFontAndLanguage) {
    // The language is shared by the whole process, so it is set here before anything is laid out
    // and put back to English at the end for the tests that follow.
    setLanguage("en");
    rt::LogCapture log;
    TextContent c = field("tooth \xCD\xB8", 20);  // U+0378 is no character at all
    // Reports are remembered per font and language, so a name of its own keeps other tests from
    // having used up the report counted here.
    c.defaultFormat.font = "Face Of This Test";
    EXPECT_GT(missingGlyphCount(c), 0);
    auto reports = [&log] {
        int n = 0;
        for (const auto& line : log.lines()) n += line.find("[Text] ") == 0 ? 1 : 0;
        return n;
    };
    ASSERT_EQ(reports(), 1);
    EXPECT_TRUE(log.contains("font 'Face Of This Test'"));
    EXPECT_TRUE(log.contains("in language 'en'"));
    // New text forces a new layout, so the silence comes from the remembered report and not from a
    // cached layout.
    c.text = "other \xCD\xB8";
    EXPECT_GT(missingGlyphCount(c), 0);
    EXPECT_EQ(reports(), 1) << "once per font and language";
    // The content is unchanged here, so a second report also needs the language to make it a
    // different layout.
    setLanguage("ja");
    EXPECT_GT(missingGlyphCount(c), 0);
    EXPECT_EQ(reports(), 2);
    EXPECT_TRUE(log.contains("in language 'ja'"));
    EXPECT_EQ(missingGlyphCount(field("tooth", 20)), 0);
    EXPECT_EQ(reports(), 2) << "texts every font has write nothing";
    setLanguage("en");
}

// The layout's language picks the glyph forms: the same Han character is drawn in its Japanese
// form for Japanese and its Chinese form for Simplified Chinese.
TEST(TextLayout, LanguagePicksTheGlyphForms) {
    const TextContent c = field("\xE7\x9B\xB4\xE9\xAA\xA8", 30);  // 直骨
    setLanguage("ja");
    EXPECT_EQ(language(), "ja");
    const Ink japanese = render(c, 120, 50);
    setLanguage("zh-CN");
    const Ink chinese = render(c, 120, 50);
    // Going back to Japanese must bring back the first picture, which shows that the difference
    // comes from the language and not from the order of drawing.
    setLanguage("ja");
    EXPECT_EQ(render(c, 120, 50).bytes, japanese.bytes) << "the same language draws the same";
    EXPECT_NE(japanese.bytes, chinese.bytes);
    setLanguage("");
    EXPECT_EQ(language(), "en") << "no tag means English";
}

TEST(TextLayout, InvalidSizesGiveNothing) {
    for (double size : {0.0, -3.0, kNaN, kInf}) {
        SCOPED_TRACE(size);
        TextFormat invalid;
        invalid.size = size;
        // The bad size comes in four ways: as the default, as the default of an empty text, in a
        // run over the whole of a valid field, and in two runs that together cover a field whose
        // default is bad too.
        for (const TextContent& c : {field("Tooth", size), field("", size), withRun(field("Tooth"), 0, 5, invalid),
                                     withRun(withRun(field("Tooth", size), 0, 2, invalid), 2, 5, invalid)}) {
            const Metrics m = measure(c);
            EXPECT_EQ(m.textWidth, 0);
            EXPECT_EQ(m.textHeight, 0);
            // Not even one line, unlike an empty text at a valid size, which still has one.
            EXPECT_EQ(m.numLines, 0);
            EXPECT_EQ(charBoundaries(c, 0).width, 0);
            EXPECT_EQ(charIndexAtPoint(c, 4, 4), -1);
            EXPECT_EQ(missingGlyphCount(c), 0);
            EXPECT_EQ(render(c).pixels, 0);
        }
    }
    // An invalid run inside drawable text takes (practically) no room.
    TextFormat zero;
    zero.size = 0;
    // The run hides "To", so about the width of "oth" remains; the half unit of tolerance allows
    // for a trace of the hidden letters.
    EXPECT_NEAR(measure(withRun(field("Tooth"), 0, 2, zero)).textWidth, measure(field("oth")).textWidth, 0.5);
}

TEST(TextLayout, InvalidUtf8IsReplaced) {
    struct Case {
        std::string text;
        int codePoints;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"Привет", 6},
        {"你好", 2},
        {"\xF0\x9F\x98\x80", 1},
        {"ab\xFF\xFE c", 6},
        {"\xE2\x82", 2},             // truncated sequence: one replacement per byte
        {std::string("a\0b", 3), 3},  // NUL
        {"\xED\xA0\x80", 3},          // encoded surrogate
        {"\xC0\xAF", 2},              // overlong
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        // Each byte that cannot be decoded counts as one character: "ab", two bad bytes, a space
        // and "c" make 6. Run ranges and box indexes use this count, so it must agree with the
        // layout's own replacement.
        EXPECT_EQ(codePointCount(c.text), c.codePoints);
        const TextContent content = withRun(field(c.text), 0, c.codePoints, boldFormat());
        EXPECT_EQ(measure(content).textWidth > 0, c.codePoints > 0);
        // The empty text has no width and still one line.
        EXPECT_EQ(measure(content).numLines, 1);
        if (c.codePoints > 0) {
            // Zero is allowed, since a control character such as NUL may take no room.
            EXPECT_GE(charBoundaries(content, c.codePoints - 1).width, 0);
        }
    }
}

TEST(TextLayout, UnchangedContentReusesItsLayout) {
    clearLayoutCache();
    stats() = {};
    TextContent c = field("Cache me");
    measure(c);
    EXPECT_EQ(stats().layoutsBuilt, 1u);
    measure(c);
    charBoundaries(c, 1);
    charIndexAtPoint(c, 5, 5);
    render(c);
    EXPECT_EQ(stats().layoutsBuilt, 1u);
    EXPECT_EQ(stats().layoutCacheHits, 4u);

    c.height = 5000;  // the height only clips: a field made as tall as its text keeps the layout
    measure(c);
    EXPECT_EQ(stats().layoutsBuilt, 1u);
    c.width = 50;  // any other change is a new layout
    measure(c);
    EXPECT_EQ(stats().layoutsBuilt, 2u);
    c.defaultFormat.leading = kNaN;  // NaN lays out as 0 and shares that layout
    measure(c);
    EXPECT_EQ(stats().layoutsBuilt, 2u);

    // The cache is bounded: after many other fields the first is built again.
    for (int i = 0; i < 1000; ++i) measure(field(std::to_string(i)));
    const auto built = stats().layoutsBuilt;
    measure(c);
    EXPECT_EQ(stats().layoutsBuilt, built + 1);
}

TEST(TextLayout, DrawsRunColoursClippedAndReproducibly) {
    TextContent c = field("Tooth Tooth", 20, 200);
    c.defaultFormat.color = 0xFF0000;
    TextFormat blue;
    // Set to the field's own size so that the run differs in colour alone.
    blue.size = 20;
    blue.color = 0x0000FF;
    c = withRun(c, 0, 5, blue);
    const Ink ink = render(c, 200);
    EXPECT_GT(ink.red, 0);
    EXPECT_GT(ink.blue, 0);
    EXPECT_EQ(render(c, 200).bytes, ink.bytes);

    // Wrapping is off, so the text still runs past 30 and has to be cut there. The surface stays
    // 200 wide, so that ink beyond the field would show.
    c.width = 30;
    const Ink clipped = render(c, 200);
    // An empty picture has maxX -1 and would pass the next check by itself.
    EXPECT_GT(clipped.pixels, 0);
    EXPECT_LT(clipped.maxX, 30);
}

// One line of a laid-out field as its character boxes show it.
struct ShownLine {
    int first = 0, last = 0;  // code point indexes
    double top = 0, right = 0;
};

std::vector<ShownLine> shownLines(const TextContent& c) {
    std::vector<ShownLine> lines;
    const int n = codePointCount(c.text);
    for (int i = 0; i < n; ++i) {
        const Box b = charBoundaries(c, i);
        if (b.height == 0) continue;  // a line break
        if (lines.empty() || std::fabs(b.y - lines.back().top) > 0.01) lines.push_back({i, i, b.y, 0});
        lines.back().last = i;
        lines.back().right = std::max(lines.back().right, b.x + b.width);
    }
    return lines;
}

// Every line but the paragraph's last is full: its next line's first word (or, inside a word
// longer than the line, its first character) would not have fitted after it.
void expectFullLines(const TextContent& c, const std::vector<ShownLine>& lines, std::size_t from, std::size_t to) {
    const double limit = c.width - 2;
    for (std::size_t k = from; k + 1 < to; ++k) {
        SCOPED_TRACE(testing::Message() << "line " << k);
        EXPECT_LE(lines[k].right, limit + 0.01);
        const ShownLine& next = lines[k + 1];
        int end = next.first;
        while (end < next.last && c.text[static_cast<std::size_t>(end)] != ' ') ++end;
        const Box first = charBoundaries(c, next.first), last = charBoundaries(c, end);
        EXPECT_GT(lines[k].right + (last.x + last.width - first.x), limit - 0.01) << "a line cut short";
    }
}

// A word longer than the line is wrapped inside the word at the field's width, in every script
// and with combining marks kept on their letters; what comes before it fills its line first.
TEST(TextLayout, WordsLongerThanTheLineWrapInsideTheWord) {
    std::string accented;
    for (int i = 0; i < 3000; ++i) accented += "e\xCC\x81";  // e and a combining acute accent
    std::string cjk;
    for (int i = 0; i < 500; ++i) cjk += "\xE5\xBF\xAB\xE4\xB9\x90\xE7\x9A\x84\xE7\x89\x99";  // 快乐的牙
    struct Case {
        const char* name;
        std::string text;
        double width;
    } cases[] = {
        {"one 6000-letter word", std::string(6000, 'w'), 400},
        {"a long word after short ones", "Brush your teeth " + std::string(6000, 'x') + " every day", 300},
        {"letters with combining marks", accented, 300},
        {"Chinese, which breaks between characters anyway", cjk, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextContent content = field(c.text, 12, c.width);
        content.wordWrap = true;
        content.multiline = true;
        const Metrics m = measure(content);
        EXPECT_LE(m.textWidth, c.width - 4 + 0.01);
        const auto lines = shownLines(content);
        ASSERT_GT(lines.size(), 10u);
        EXPECT_EQ(m.numLines, int(lines.size()));
        expectFullLines(content, lines, 0, lines.size());
        for (const ShownLine& line : lines)
            EXPECT_FALSE(g_unichar_ismark(g_utf8_get_char(g_utf8_offset_to_pointer(c.text.c_str(), line.first))))
                << "a line starts with a combining mark";
        EXPECT_EQ(missingGlyphCount(content), 0);
        const int middle = lines[lines.size() / 2].first + 2;
        const Box b = charBoundaries(content, middle);
        EXPECT_EQ(charIndexAtPoint(content, b.x + b.width / 2, b.y + b.height / 2), middle);
    }
}

// A long text is laid out in pieces; its lines are the ones each paragraph has on its own, a long
// paragraph's lines are all full, and the lines follow each other at the line height throughout.
TEST(TextLayout, ALongTextHasTheLinesOfItsParagraphs) {
    std::string words;
    for (int i = 0; words.size() < 12000; ++i) words += (i % 7 ? "tooth " : "toothbrushes ");
    std::vector<std::string> paragraphs = {"Who we are", "", words, "What we keep"};
    for (int i = 0; i < 60; ++i) paragraphs.push_back("Rule " + std::to_string(i) + ": " + words.substr(0, 40 + 7 * i));
    std::string text;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) text += (i ? (i % 5 ? "\n" : "\r\n") : "") + paragraphs[i];
    auto wrapped = [](std::string t) {
        TextContent c = field(std::move(t), 12, 300);
        c.wordWrap = true;
        c.multiline = true;
        return c;
    };
    const TextContent all = wrapped(text);
    const Metrics m = measure(all);
    int lines = 0;
    double height = 0;
    for (const auto& p : paragraphs) {
        const Metrics alone = measure(wrapped(p));
        lines += alone.numLines;
        height += alone.textHeight;
    }
    EXPECT_EQ(m.numLines, lines);
    EXPECT_NEAR(m.textHeight, height, 0.01);

    const auto shown = shownLines(all);
    const double lineHeight = measure(wrapped("x")).textHeight;
    for (std::size_t k = 1; k < shown.size(); ++k) {
        const double gap = shown[k].top - shown[k - 1].top;
        EXPECT_NEAR(std::fmod(gap + 0.005, lineHeight), 0.005, 0.01) << "line " << k;
    }
    // The long paragraph: from its first line to the one before "What we keep".
    const int begin = codePointCount(paragraphs[0]) + 2, end = begin + codePointCount(words);
    std::size_t from = 0, to = 0;
    for (std::size_t k = 0; k < shown.size(); ++k) {
        if (shown[k].first == begin) from = k;
        if (shown[k].last < end) to = k + 1;
    }
    ASSERT_GT(to, from + 30);
    expectFullLines(all, shown, from, to);
}

// Drawing the top of a long text lays out no more than it draws; what lies further down is laid
// out when drawn, measured or prepared.
TEST(TextLayout, ALongTextIsLaidOutAsFarAsItIsUsed) {
    std::string text;
    for (int i = 0; text.size() < 60000; ++i) text += "Paragraph " + std::to_string(i) + " of the rules we keep.\n";
    TextContent c = field(text, 12, 300);
    c.wordWrap = true;
    c.height = 1e5;
    clearLayoutCache();
    EXPECT_GT(render(c, 300, 60).pixels, 0);
    EXPECT_FALSE(prepareLayout(c, 0)) << "the drawn top only";
    // A window near the end draws its lines too.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 60);
    cairo_t* cr = cairo_create(surface);
    cairo_translate(cr, 0, -(measure(c).textHeight - 60));
    draw(cr, c);
    cairo_destroy(cr);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    EXPECT_TRUE(std::any_of(data, data + cairo_image_surface_get_stride(surface) * 60, [](unsigned char v) { return v != 0; }));
    cairo_surface_destroy(surface);
    EXPECT_TRUE(prepareLayout(c, 0));

    // Prepared a piece at a time, a layout measures as one made at once.
    clearLayoutCache();
    int calls = 1;
    while (!prepareLayout(c, 8192)) ++calls;
    EXPECT_GT(calls, 3);
    const Metrics prepared = measure(c);
    clearLayoutCache();
    const Metrics atOnce = measure(c);
    EXPECT_EQ(prepared.numLines, atOnce.numLines);
    EXPECT_DOUBLE_EQ(prepared.textHeight, atOnce.textHeight);
}

}  // namespace
}  // namespace rt::text
