// Fitting texts into fields: sizes, line breaks, centring, the language offsets, the width factor
// of squeezed fields, the case modes, and long texts of several scripts in a small field.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "LocFixture.h"
#include "RefImage.h"
#include "game/localization/LocalizationVob.h"
#include "runtime/display/Shape.h"
#include "runtime/text/TextLayout.h"

namespace loctest {
namespace {

using game::LocalizationBase;

// An engine with no language entry: writeInArea works (with no language offset), locText does not.
struct BareEngine : game::LocalizationVob {
    using LocalizationVob::addLanguage;
};

int sizeOf(const rt::TextField& f) { return static_cast<int>(f.getTextFormat().size); }

std::string unbroken(std::string s) {
    for (char& c : s)
        if (c == '\n') c = ' ';
    return s;
}

// Whether the fitted text is the original one with line breaks put in: each break either takes a
// space's place or stands between two characters; nothing else is lost or added.
::testing::AssertionResult sameApartFromBreaks(const std::string& fitted, const std::string& original) {
    std::size_t j = 0;
    for (std::size_t i = 0; i < fitted.size(); ++i) {
        if (fitted[i] == '\n' && !(j < original.size() && original[j] == '\n')) {
            if (j < original.size() && original[j] == ' ') ++j;
            continue;
        }
        if (j >= original.size() || fitted[i] != original[j])
            return ::testing::AssertionFailure() << "\"" << fitted << "\" is not \"" << original << "\" with breaks";
        ++j;
    }
    if (j != original.size()) return ::testing::AssertionFailure() << "\"" << fitted << "\" lost the end of \"" << original << "\"";
    return ::testing::AssertionSuccess();
}

// What every fitted field must satisfy: bold, within its line limit and its box less 5 units. (The
// box's sizes come back through the field's transform, which may leave them a rounding error short.)
void expectFits(const rt::TextField& f, int lineLimit, double k = 1) {
    EXPECT_TRUE(f.getTextFormat().bold);
    EXPECT_LE(f.numLines(), lineLimit) << f.text();
    EXPECT_LE(f.textWidth() * k + 5, std::floor(f.width() + 1e-9)) << f.text();
    EXPECT_LE(f.textHeight() + 5, std::floor(f.height() + 1e-9)) << f.text();
}

TEST_F(LocTest, TextThatFitsIsBoldOnePointUpAndCentred) {
    TestCatalogue loc;  // en_uk on an English device
    auto holder = std::make_shared<rt::Sprite>();
    auto f = field(100, 51, 300, 41, 20, holder.get());
    loc.locText(*f, game::LocalizationGAMETITLE::IDS_TR_PLAY, 1, true, LocalizationBase::CASE_UP);
    EXPECT_EQ(f->text(), "PLAY");
    EXPECT_TRUE(f->getTextFormat().bold);
    EXPECT_EQ(sizeOf(*f), 21);
    const int centre = static_cast<int>(51 + 41 / 2.0);  // 71
    EXPECT_DOUBLE_EQ(f->y(), centre - 2 - f->textHeight() / 2);
    ASSERT_NE(loc.textRecord(*f), nullptr);
    EXPECT_EQ(loc.textRecord(*f)->centre, 71);
    EXPECT_EQ(loc.textRecord(*f)->startSize, 21);
}

// The same text in a field that holds it on one line only at a smaller size.
TEST_F(LocTest, LineLimitDecidesBetweenBreakingAndShrinking) {
    BareEngine e;
    const std::string text = "Choose your level";
    auto probe = field(0, 0, 1000, 200, 30);
    e.writeInArea(*probe, text, 1, 30, false, false);
    const double oneLineWidth = probe->textWidth();  // at size 30
    const double w = std::floor(oneLineWidth * 0.8);

    auto one = field(0, 0, w, 90, 30);
    e.writeInArea(*one, text, 1, 30);
    EXPECT_EQ(one->text(), text);
    EXPECT_LT(sizeOf(*one), 30);
    expectFits(*one, 1);
    // One point bigger does not fit on one line.
    auto bigger = field(0, 0, w, 90, 30);
    e.writeInArea(*bigger, text, 1, sizeOf(*one) + 1, false, false);
    EXPECT_EQ(sizeOf(*bigger), sizeOf(*one));

    auto two = field(0, 0, w, 90, 30);
    e.writeInArea(*two, text, 2, 30);
    EXPECT_EQ(two->text(), "Choose your\nlevel");
    EXPECT_EQ(sizeOf(*two), 30);
    expectFits(*two, 2);

    // Two lines that overflow the height shrink too, still broken at a space.
    auto low = field(0, 0, w, 60, 30);
    e.writeInArea(*low, text, 2, 30);
    EXPECT_LT(sizeOf(*low), 30);
    EXPECT_EQ(unbroken(low->text()), text);
    expectFits(*low, 2);
}

TEST_F(LocTest, WordWiderThanTheFieldShrinksAndIsNeverSplit) {
    BareEngine e;
    for (int lines : {1, 3}) {
        SCOPED_TRACE(lines);
        auto f = field(0, 0, 120, 80, 40);
        e.writeInArea(*f, "Supercalifragilistic", lines, 40);
        EXPECT_EQ(f->text(), "Supercalifragilistic");
        EXPECT_LT(sizeOf(*f), 40);
        expectFits(*f, 1);
    }
}

// A field too small for any size: the size stops at the smallest one and the text is kept whole.
TEST_F(LocTest, FieldTooSmallForAnySizeStopsAtTheSmallestSize) {
    BareEngine e;
    auto f = field(0, 10, 4, 4, 12);
    e.writeInArea(*f, "Network connection failed", 3, 12);
    EXPECT_EQ(f->text(), "Network connection failed");
    EXPECT_EQ(sizeOf(*f), LocalizationBase::MIN_FONT_SIZE);
    // A language offset never takes it below either.
    TestCatalogue loc;
    loc.choose("sv");
    auto g = field(0, 10, 4, 4, 12);
    loc.locText(*g, game::LocalizationGAMETITLE::IDS_TR_NETWORK_CONNECTION_FAILED, 3);
    EXPECT_EQ(sizeOf(*g), LocalizationBase::MIN_FONT_SIZE);
    EXPECT_EQ(g->text(), loc.getTxt(game::LocalizationGAMETITLE::IDS_TR_NETWORK_CONNECTION_FAILED));
}

TEST_F(LocTest, AtMostOneHundredSizesAreTried) {
    BareEngine e;
    auto f = field(0, 0, 20, 20, 12);
    e.writeInArea(*f, "WWWW WWWW", 1, 150);  // first size tried 150, the 100th 51
    EXPECT_EQ(sizeOf(*f), 51);
    EXPECT_EQ(f->text(), "WWWW WWWW");
}

TEST_F(LocTest, EmptyTextFitsAtTheFirstSize) {
    BareEngine e;
    auto f = field(0, 0, 50, 30, 12);
    e.writeInArea(*f, "", 1, 16);
    EXPECT_EQ(f->text(), "");
    EXPECT_EQ(sizeOf(*f), 16);
}

TEST_F(LocTest, LanguageOffsetsAfterFitting) {
    struct Case {
        const char* icon;
        int offset;
    };
    const Case cases[] = {{"sv", -2}, {"fr", -1}, {"pl", -1}, {"de", 0}, {"en_us", 0}};
    TestCatalogue loc;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        loc.choose(c.icon);
        auto f = field(0, 0, 600, 60, 20);
        loc.locText(*f, game::LocalizationGAMETITLE::IDS_TR_OK, 1);
        EXPECT_EQ(sizeOf(*f), 21 + c.offset);
        EXPECT_EQ(loc.sizeAdditive(), c.offset);
    }
}

TEST_F(LocTest, SqueezedFieldsMeasureTenPercentWider) {
    struct Case {
        double scaleX, scaleY;
        double k;
    };
    const Case cases[] = {{0.8, 1, 1.1}, {0.75, 1, 1.1}, {1.6, 2, 1.1}, {0.7, 1, 1}, {0.9, 1, 1}, {1, 1, 1}};
    BareEngine e;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scaleX);
        auto parent = std::make_shared<rt::Sprite>();
        parent->setScaleX(c.scaleX);
        parent->setScaleY(c.scaleY);
        auto f = field(0, 0, 200, 60, 24, parent.get());
        e.writeInArea(*f, "Rate and comment", 2, 24);
        EXPECT_DOUBLE_EQ(e.widthFactor(), c.k);
        expectFits(*f, 2, c.k);
    }
}

// Measures no art would give, from a caller, code or a transform: the fitting holds them in whole
// numbers it can add to, keeps the text and ends on a size and a place it can draw.
TEST_F(LocTest, MeasuresBeyondAnyScreenAreFittedWithoutOverflow) {
    struct Case {
        const char* what;
        double width, height, fontSize;
        int size;
        double scaleX;
    };
    const Case cases[] = {
        {"the largest size argument", 300, 60, 20, std::numeric_limits<int>::max(), 1},
        {"a font size beyond any whole number", 300, 60, 1e300, -1, 1},
        {"a font size that is not a number", 300, 60, std::nan(""), -1, 1},
        {"a box beyond any whole number", 1e300, 1e300, 20, 20, 1},
        {"a squeeze beyond any percentage", 300, 60, 20, 20, 1e300},
    };
    BareEngine e;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto parent = std::make_shared<rt::Sprite>();
        parent->setScaleX(c.scaleX);
        auto f = field(0, 0, c.width, c.height, c.fontSize, parent.get());
        e.writeInArea(*f, "Play again", 2, c.size, true, true);
        EXPECT_EQ(unbroken(f->text()), "Play again");
        const double size = f->getTextFormat().size;
        EXPECT_TRUE(size >= LocalizationBase::MIN_FONT_SIZE && size <= 1e7) << size;
        EXPECT_TRUE(std::isfinite(f->y()));
    }
}

TEST_F(LocTest, FieldKeepsItsFirstKeyAndSettings) {
    TestCatalogue loc;
    auto f = field(10, 10, 400, 50, 20);
    loc.locText(*f, game::LocalizationGAMETITLE::IDS_TR_YES, 1, true, LocalizationBase::CASE_UP);
    const double y = f->y();
    loc.locText(*f, game::LocalizationGAMETITLE::IDS_TR_NO, 3, true, LocalizationBase::CASE_LOW, false);
    EXPECT_EQ(f->text(), "YES");
    EXPECT_DOUBLE_EQ(f->y(), y);
    EXPECT_EQ(loc.redrawListSize(), 1u);
}

TEST_F(LocTest, MissingTextShowsTheKeyFramed) {
    TestCatalogue loc;
    auto f = field(0, 0, 600, 60, 20);
    loc.locText(*f, "IDS_TR_NOT_IN_ANY_FILE", 1);
    EXPECT_EQ(f->text(), "!!!IDS_TR_NOT_IN_ANY_FILE!!!");
    EXPECT_TRUE(log_.contains("[!!!LOCALISATION ERROR!!!] ::getTxt text is absent: IDS_TR_NOT_IN_ANY_FILE"));
}

TEST_F(LocTest, BeforeTheFirstChoiceLocTextLeavesTheFieldAlone) {
    BareEngine e;
    e.addLanguage("LocalizationGAMETITLE_FR", "fr", "FR", "français");
    auto f = field(5, 5, 200, 40, 14);
    e.locText(*f, game::LocalizationGAMETITLE::IDS_TR_PLAY, 1);
    EXPECT_EQ(f->text(), "art text");
    EXPECT_DOUBLE_EQ(f->y(), 5);
    EXPECT_EQ(e.redrawListSize(), 0u);
    e.writeInArea(*f, "Jouer", 1, 14);  // fitted, with no language offset
    EXPECT_EQ(sizeOf(*f), 14);
}

// A write with record off on a field never recorded is a one-off: not listed, centred on the
// field's own middle.
TEST_F(LocTest, UnrecordedWriteIsNotListed) {
    TestCatalogue loc;
    auto f = field(0, 100, 400, 40, 20);
    loc.locText(*f, game::LocalizationGAMETITLE::IDS_TR_PLAY, 1, false);
    EXPECT_EQ(f->text(), "Play");
    EXPECT_EQ(loc.redrawListSize(), 0u);
    EXPECT_NEAR(f->y() + 2 + f->textHeight() / 2, 120, 0.5);
}

TEST(LocalizationCase, Modes) {
    using B = LocalizationBase;
    struct Case {
        const char* mode;
        const char* in;
        const char* out;
        const char* lang = "";
    };
    const Case cases[] = {
        {B::CASE_UP, "more games", "MORE GAMES"},
        {B::CASE_UP, "еще игры", "ЕЩЕ ИГРЫ"},
        {B::CASE_UP, "straße", "STRASSE"},
        {B::CASE_UP, "giriş", "GİRİŞ", "TR"},
        {B::CASE_UP, "giriş", "GIRIŞ", "DE"},
        {B::CASE_LOW, "ÉCOLE", "école"},
        {B::CASE_LOW, "ISPARTA", "ısparta", "TR"},
        {B::CASE_NO, "Keep As Is", "Keep As Is"},
        {"caseSomething", "keep me", "keep me"},
        {B::CASE_UP_FIRST, "exit the game", "Exit the game"},
        {B::CASE_UP_FIRST, " leading space", " Leading space"},
        {B::CASE_UP_FIRST, "élan vital", "Élan vital"},
        {B::CASE_UP_FIRST_ALL, "resume the game", "Resume The Game"},
        {B::CASE_UP_FIRST_ALL, "two  spaces", "Two  Spaces"},
        {B::CASE_UP_FIRST_ALL, "after\nbreak stays", "After\nbreak Stays"},
        {B::CASE_UP_FIRST_ALL, "", ""},
        {B::CASE_UP_FIRST_ALL, "日本 語", "日本 語"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.in);
        EXPECT_EQ(B::changeCase(c.in, c.mode, c.lang), c.out);
    }
}

// A long text of each script in a small field: fitted within three lines, nothing lost, every glyph
// found in the fonts, and the picture of them all matches its reference.
TEST_F(LocTest, LongTextsOfSeveralScriptsFitASmallField) {
    const char* icons[] = {"en_uk", "ru", "ar", "th", "hi", "ja", "ko", "zh"};
    const std::string key = game::LocalizationGAMETITLE::IDS_TR_NETWORK_CONNECTION_FAILED;
    TestCatalogue loc;
    auto board = std::make_shared<rt::Sprite>();
    std::vector<std::shared_ptr<rt::TextField>> fields;
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(icons[i]);
        loc.choose(icons[i]);
        const double x = 10 + (i % 4) * 190, y = 10 + (i / 4) * 90;
        auto box = std::make_shared<rt::Shape>();
        box->graphics().lineStyle(1, 0x9AA3AD);
        box->graphics().beginFill(0xEAF6FF);
        box->graphics().drawRect(x, y, 170, 70);
        box->graphics().endFill();
        board->addChild(box);
        auto f = field(x, y, 170, 70, 22, board.get());
        loc.locText(*f, key, 3, false);  // a one-off write: later switches leave it in its language
        const std::string original = loc.getTxt(key);
        EXPECT_TRUE(sameApartFromBreaks(f->text(), original));
        EXPECT_LT(sizeOf(*f), 23);
        EXPECT_GE(sizeOf(*f), 8) << "still readable";
        expectFits(*f, 3);
        EXPECT_EQ(rt::text::missingGlyphCount(f->content()), 0) << f->text();
        fields.push_back(f);
    }
    rt::render::Renderer r(780, 190);
    renderTo(r, *board);
    EXPECT_TRUE(matchesReference(r, "fit_scripts"));
}

// Where the width allows, every script fits a field's height at the size Latin does: the height
// test takes the main face's line height, not that of the fallback face a script is drawn with
// (Noto Sans Arabic's would make Arabic a third smaller).
TEST_F(LocTest, EveryScriptFitsTheHeightAtTheLatinSize) {
    TestCatalogue loc;
    auto fitted = [&](const std::string& icon) {
        loc.choose(icon);
        auto f = field(0, 0, 500, 66, 38);
        loc.locText(*f, game::LocalizationGAMETITLE::IDS_TR_LOADING, 1, false, LocalizationBase::CASE_UP);
        expectFits(*f, 1);
        return sizeOf(*f);
    };
    const int latin = fitted("en_uk");
    EXPECT_EQ(latin, 39);
    for (const char* icon : {"ar", "th", "hi", "ja", "zh", "ko", "ru"}) {
        SCOPED_TRACE(icon);
        EXPECT_EQ(fitted(icon), latin);
    }
}

// Texts far longer than any game text still fit in a bounded number of measurements: each line is
// found by doubling and halving its length, and the breaking stops once the line limit is passed.
TEST_F(LocTest, LongTextsFitInFewMeasurements) {
    struct Case {
        const char* name;
        std::string text;
        int lineLimit;
        std::uint64_t maxLayouts;
    };
    std::string words, noSpaces, manyBreaks;
    for (int i = 0; i < 200; ++i) words += "word ";  // 1000 characters
    for (int i = 0; i < 1000; ++i) noSpaces += "x";
    for (int i = 0; i < 500; ++i) manyBreaks += "a\n";
    const std::vector<Case> cases = {
        {"1000 characters of words, 3 lines", words, 3, 3000},
        {"1000 characters of words, 999 lines", words, 999, 10000},
        {"one word of 1000 characters", noSpaces, 3, 3000},
        {"500 lines of the text's own breaks", manyBreaks, 3, 3000},
    };
    BareEngine e;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = field(0, 0, 300, 80, 24);
        rt::text::clearLayoutCache();
        const auto before = rt::text::stats().layoutsBuilt + rt::text::stats().layoutCacheHits;
        e.writeInArea(*f, c.text, c.lineLimit, 24);
        const auto measured = rt::text::stats().layoutsBuilt + rt::text::stats().layoutCacheHits - before;
        EXPECT_LE(measured, c.maxLayouts);
        EXPECT_GE(sizeOf(*f), 1);
    }
}

}  // namespace
}  // namespace loctest
