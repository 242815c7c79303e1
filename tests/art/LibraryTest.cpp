/*
 * Feeds the art library catalogues written as JSON text, built in code or planted as files, and
 * checks what it makes of them. Good catalogues are turned into clips whose children, labels,
 * tweens and sounds are compared with the numbers in the text. Faulty ones must be refused with an
 * ArtError that names the file, the symbol and the fault, since that message is what leads an
 * artist to the mistake. Libraries are built afresh for the cases, because symbols from several
 * loads gather in one library and a second definition of a name is an error. The last test loads
 * the game's real art folder.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "runtime/art/Library.h"
#include "runtime/core/Log.h"
#include "runtime/display/Shape.h"
#include "runtime/display/TextField.h"
#include "support/Fixtures.h"

using namespace rt;
using rt::art::ArtError;
using rt::art::Library;

namespace {

// The catalogue behind the LibraryTest cases. Panel covers the main features in three frames: two
// unnamed shapes, a text, a placed Knob that is there on frames 2 and 3 only, and a shape that a
// tween moves from x 0 to x 100. The expected numbers in the tests are worked out from this text,
// so the two must change together.
const char* kDoc = R"({
  "frameRate": 24,
  "symbols": {
    "Panel": { "size": [100, 50], "frames": 3, "labels": { "open": 2 }, "button": true, "items": [
      { "shape": "rect", "box": [0, 0, 100, 50], "fill": "#ff0000" },
      { "shape": "circle", "center": [10, 10], "r": 5, "fill": "#00ff00" },
      { "name": "txt", "text": { "box": [5, 5, 90, 30], "size": 20, "bold": true, "text": "Hi" } },
      { "name": "knob", "symbol": "Knob", "at": [40, 10], "scale": 2, "frames": [2, 3], "keep": true },
      { "name": "slide", "shape": "rect", "box": [0, 0, 10, 10], "fill": "#000", "frames": [1, 3],
        "tween": { "from": { "x": 0 }, "to": { "x": 100 } } } ] },
    "Knob": { "size": [10, 10], "frames": 1, "items": [ { "shape": "path", "d": "M0 0 L10 0 L10 10 Z", "fill": "#123456" } ] }
  },
  "sounds": { "Pop": { "wave": "sine", "hz": [800, 400], "ms": 80, "volume": 0.5 },
              "Tune": { "wave": "triangle", "notes": [["C5", 200], ["-", 100], [440, 200]] } }
})";

// A catalogue of one symbol 'A' (1 x 1, one frame) that holds these items.
std::string withItems(const std::string& items) {
    // The items must be a whole JSON array. With a single frame, an item whose span goes past 1 is
    // already at fault, which some rows of the error table use.
    return R"({"symbols": {"A": {"size": [1, 1], "frames": 1, "items": )" + items + "}}}";
}
// A catalogue of one sound 'S'.
std::string withSound(const std::string& def) { return R"({"sounds": {"S": )" + def + "}}"; }

// A catalogue's text; the texts "nan", "inf" and "-inf" become those numbers, which JSON text cannot
// hold but a catalogue built in code can.
Value parseHostile(const std::string& doc) {
    // The parser calls this for its events as it goes, and a value may be swapped before it is
    // stored. Keys arrive as another kind of event, so a field's name is left alone and only text
    // values are replaced.
    return Value::parse(doc, [](int, Value::parse_event_t event, Value& parsed) {
        if (event == Value::parse_event_t::value && parsed.is_string()) {
            const auto& t = parsed.get_ref<const std::string&>();
            if (t == "nan") parsed = std::nan("");
            else if (t == "inf" || t == "-inf") parsed = t == "inf" ? HUGE_VAL : -HUGE_VAL;
        }
        // Keeps the value; false would make the parser drop it from the result.
        return true;
    });
}

// Notes, from inside its own constructor, whether the text of frame 1 was already a child. A game
// class may look up its children there, so the library has to place them before the derived
// constructor runs.
class BoundPanel : public MovieClip {
public:
    BoundPanel() { childAtConstruction = getChildByName("txt") != nullptr; }
    bool childAtConstruction;
};

// Gives every LibraryTest case a library of its own holding kDoc. The second argument is the name
// that errors would carry.
struct LibraryTest : ::testing::Test {
    Library lib;
    void SetUp() override { lib.loadJson(Value::parse(kDoc), "test.json"); }
};

}  // namespace

// Walks Panel through its frames and compares the children with kDoc.
TEST_F(LibraryTest, CreatesSymbolsWithTheirTimelines) {
    EXPECT_EQ(lib.frameRate(), 24);
    EXPECT_TRUE(lib.hasDefinition("Panel"));
    // hasDefinition answers for symbols and sounds alike; Pop is a sound.
    EXPECT_TRUE(lib.hasDefinition("Pop"));
    EXPECT_FALSE(lib.hasDefinition("Nope"));
    auto p = lib.createAs<MovieClip>("Panel");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->className(), "Panel");
    EXPECT_TRUE(p->buttonMode());
    EXPECT_EQ(p->totalFrames(), 3);
    // The two unnamed shapes become one, then the text field and the tweened shape.
    ASSERT_EQ(p->numChildren(), 3);
    EXPECT_TRUE(std::dynamic_pointer_cast<Shape>(p->getChildAt(0)));
    auto txt = p->child<TextField>("txt");
    ASSERT_TRUE(txt);
    EXPECT_EQ(txt->text(), "Hi");
    EXPECT_TRUE(txt->defaultTextFormat().bold);
    // A text field is positioned by the first two numbers of its box, [5, 5, 90, 30].
    EXPECT_EQ(txt->x(), 5);
    // The label stands for frame 2, the first one on which the knob exists.
    p->gotoAndStop("open");
    auto knob = p->child<MovieClip>("knob");
    ASSERT_TRUE(knob);
    EXPECT_EQ(knob->className(), "Knob");
    EXPECT_EQ(knob->x(), 40);
    // A single number for 'scale' serves both axes.
    EXPECT_EQ(knob->scaleY(), 2);
    // The tween runs over frames 1 to 3, so frame 2 is halfway from 0 to 100.
    EXPECT_DOUBLE_EQ(p->getChildByName("slide")->x(), 50);
    // Frame 1 lies outside the knob's span, so it leaves and comes back on frame 3. Because of
    // "keep" it must return as the same object and not as a new clip, and code that holds a
    // reference to it goes on working.
    p->gotoAndStop(1);
    p->gotoAndStop(3);
    EXPECT_EQ(p->child<MovieClip>("knob"), knob);
    EXPECT_DOUBLE_EQ(p->getChildByName("slide")->x(), 100);
}

TEST_F(LibraryTest, BoundClassesSeeTheirFirstFrame) {
    // The binding must come before the clip is made, as it decides which class is constructed for
    // the name.
    lib.bind<BoundPanel>("Panel");
    auto p = lib.createAs<BoundPanel>("Panel");
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->childAtConstruction);
    EXPECT_EQ(p->className(), "Panel");
    // A bound class without art gets an empty timeline.
    lib.bind<BoundPanel>("CodeOnly");
    // No symbol "CodeOnly" exists in kDoc; the binding alone is enough to create it, with a single
    // frame.
    auto c = lib.createAs<BoundPanel>("CodeOnly");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->totalFrames(), 1);
}

TEST_F(LibraryTest, MissingClassIsLoggedAndSkipped) {
    // Opened before the call, so that the line logged by create is caught. A missing class is no
    // exception: the caller gets null and must check for it.
    LogCapture cap;
    EXPECT_EQ(lib.create("Missing"), nullptr);
    EXPECT_TRUE(cap.contains("[Art] no class named 'Missing'"));
}

TEST_F(LibraryTest, SoundsParsed) {
    auto* pop = lib.sound("Pop");
    ASSERT_TRUE(pop);
    // A pair for 'hz' is a slide from the first pitch to the second.
    EXPECT_EQ(pop->hzFrom, 800);
    EXPECT_EQ(pop->hzTo, 400);
    auto* tune = lib.sound("Tune");
    ASSERT_TRUE(tune);
    ASSERT_EQ(tune->notes.size(), 3u);
    // C5 lies three semitones above A at 440 Hz: 440 * 2^(3/12) is about 523.25.
    EXPECT_NEAR(tune->notes[0].hz, 523.25, 0.01);
    // The "-" is a rest: it has a length but a pitch of 0.
    EXPECT_EQ(tune->notes[1].hz, 0);
    // The length is the sum of the notes, the rest included: 200 + 100 + 200.
    EXPECT_EQ(tune->lengthMs(), 500);
}

// Children keep the order of their items, whichever frame brings them and whatever code added, for a
// catalogue of thousands of items (placing is linear in them).
TEST(LibraryPlacing, ManyItemsKeepTheirOrderAcrossSpans) {
    constexpr int kItems = 2000;
    Value items = Value::array();
    // Even items span frames 1 to 3 and odd ones 2 to 3, so moving to frame 2 has to slot a new
    // child between every two that are already there.
    for (int i = 0; i < kItems; ++i)
        items.push_back({{"name", "i" + std::to_string(i)}, {"shape", "rect"}, {"box", {0, 0, 1, 1}},
                         {"frames", i % 2 ? Value::array({2, 3}) : Value::array({1, 3})}});
    Library lib;
    lib.loadJson(Value({{"symbols", {{"Big", {{"size", {1, 1}}, {"frames", 3}, {"items", items}}}}}}), "big.json");
    auto clip = lib.createAs<MovieClip>("Big");
    ASSERT_TRUE(clip);
    // Frame 1 holds the even items: 1000 of the 2000.
    ASSERT_EQ(clip->numChildren(), kItems / 2);
    auto byCode = std::make_shared<Sprite>();
    byCode->setName("byCode");
    // Added on frame 1, behind the 1000 art children. When the odd items arrive they must go to
    // their own places among the art and not after this one, which ends up last at index 2000.
    clip->addChild(byCode);
    clip->gotoAndStop(2);
    ASSERT_EQ(clip->numChildren(), kItems + 1);
    for (int i = 0; i < kItems; ++i) ASSERT_EQ(clip->getChildAt(i)->name(), "i" + std::to_string(i)) << i;
    EXPECT_EQ(clip->getChildAt(kItems), byCode);
    // Going back takes away the odd items alone; the 1000 even ones and the child added by code
    // remain.
    clip->gotoAndStop(1);
    EXPECT_EQ(clip->numChildren(), kItems / 2 + 1);
}

TEST(LibraryErrors, MalformedCataloguesNameTheFileSymbolAndFault) {
    struct Case {
        std::string doc;
        // A fragment that the message must contain, so a row can leave out the parts it is not
        // about.
        const char* expected;
    };
    // One fault per row, so the message can come from that fault alone; items are counted from 1.
    // Large values such as 4294967296 (2 to the 32nd) and 9223372036854775808 (2 to the 63rd) do
    // not fit 32-bit and signed 64-bit integers, so the range has to be checked before any
    // conversion. Limits also apply to sums: in "M 99999 0 l 1 0 l 1 0" the first step reaches
    // 100000, which is allowed, and the second 100001; two notes of 40000 ms are fine singly but
    // last 80000 together.
    const Case cases[] = {
        {R"([1, 2])", "bad.json: the catalogue must be a JSON object"},
        {withItems(R"([{"shape": "blob"}])"), "symbol 'A', item 1: unknown shape 'blob'"},
        {withItems(R"([{"shape": "rect"}])"), "symbol 'A', item 1: shape 'rect' needs 'box'"},
        {withItems(R"([{"shape": "rect", "box": [0, 0, 1, 1], "fill": "red"}])"),
         "symbol 'A', item 1: 'fill' is not a colour: \"red\""},
        {R"({"symbols": {"A": {"size": [1, 1], "frames": 2, "items": [{"symbol": "B", "frames": [1, 3]}]}}})",
         "symbol 'A', item 1: 'frames' span [1, 3] is outside 1..2"},
        {withItems(R"([{"shape": "path", "d": "M 0 0 L 5"}])"), "symbol 'A', item 1: malformed 'L' command"},
        {R"({"symbols": {"A": {"size": [1, 1], "frames": 1, "labels": {"x": 9}}}})", "symbol 'A': label 'x' is outside the frames"},
        {withItems(R"([{"text": {"box": [0, 0, 1, 1]}, "symbol": "B"}])"),
         "symbol 'A', item 1: an item must have exactly one of 'shape', 'text' or 'symbol'"},
        {withSound(R"({"wave": "organ", "ms": 10})"), "symbol 'S': unknown wave 'organ'"},
        {withSound(R"({"notes": [["H9", 10]]})"), "symbol 'S': bad note"},
        // Values of the wrong type.
        {withItems(R"([{"shape": "rect", "box": [0, 0, 1, 1], "fill": {"type": 1, "colors": ["#000", "#fff"]}}])"),
         "symbol 'A', item 1: 'type' must be a text"},
        {withItems(R"([{"name": "t", "text": {"box": [0, 0, 1, 1], "align": 3}}])"), "item 1: 'align' must be a text"},
        {withItems(R"([{"name": "t", "text": {"box": [0, 0, 1, 1], "font": false}}])"), "item 1: 'font' must be a text"},
        {withItems(R"([{"name": "t", "text": {"box": [0, 0, 1, 1], "bold": "yes"}}])"), "item 1: 'bold' must be true or false"},
        {withItems(R"([{"name": "t", "text": {"box": [0, 0, 1, 1], "multiline": 1}}])"),
         "item 1: 'multiline' must be true or false"},
        {withItems(R"([{"name": "t", "text": {"box": [0, 0, 1, 1], "wordWrap": null}}])"),
         "item 1: 'wordWrap' must be true or false"},
        {withItems(R"([{"name": "t", "text": {"box": [0, 0, 1, 1], "text": 5}}])"), "item 1: 'text' must be a text"},
        {withSound(R"({"wave": 2, "ms": 10})"), "symbol 'S': 'wave' must be a text"},
        {R"({"symbols": {"A": {"size": [1, 1], "frames": 1, "button": "true"}}})", "symbol 'A': 'button' must be true or false"},
        {R"({"symbols": {"A": {"size": [1, 1], "frames": 1, "mouseChildren": 0}}})",
         "symbol 'A': 'mouseChildren' must be true or false"},
        {withItems(R"([{"symbol": "B", "keep": "no"}])"), "symbol 'A', item 1: 'keep' must be true or false"},
        {withItems(R"([{"symbol": ["B"]}])"), "symbol 'A', item 1: 'symbol' must be a text"},
        // Numbers that do not fit what they are converted to.
        {R"({"symbols": {"A": {"size": [1, 1], "frames": 2, "items": [{"symbol": "B", "frames": [-1e300, 1e300]}]}}})",
         "symbol 'A', item 1: 'frames' span [-1e+300, 1e+300] is outside 1..2"},
        {withItems(R"([{"symbol": "B", "frames": [1, 4294967296]}])"), "symbol 'A', item 1: 'frames' span [1, 4294967296] is outside 1..1"},
        {withItems(R"([{"symbol": "B", "frames": [1, "nan"]}])"), "symbol 'A', item 1: 'frames' must be finite"},
        {R"({"symbols": {"A": {"size": [1e300, 5], "frames": 1}}})", "symbol 'A': 'size' must be a whole number from 0 to 100000"},
        {R"({"symbols": {"A": {"size": [1, 4294967296], "frames": 1}}})", "symbol 'A': 'size' must be a whole number from 0 to 100000"},
        {R"({"symbols": {"A": {"size": [1, 1], "frames": 1e12}}})", "symbol 'A': 'frames' must be a whole number from 1 to 100000"},
        {R"({"symbols": {"A": {"size": [1, 1], "frames": 9223372036854775808}}})",
         "symbol 'A': 'frames' must be a whole number from 1 to 100000"},
        {R"({"symbols": {"A": {"size": [1, 1], "frames": "inf"}}})", "symbol 'A': 'frames' must be finite"},
        {R"({"frameRate": 1e308})", "'frameRate' must be a number above 0"},
        // Numbers outside the range of their kind, or not finite, wherever the item holds them.
        {withItems(R"([{"shape": "rect", "box": [0, 0, 1e308, 1]}])"), "symbol 'A', item 1: 'box' must be from 0 to 100000, not 1e+308"},
        {withItems(R"([{"shape": "rect", "box": [9223372036854775808, 0, 1, 1]}])"),
         "symbol 'A', item 1: 'box' must be from -100000 to 100000, not 9.22337203685478e+18"},
        {withItems(R"([{"shape": "ellipse", "box": [0, 0, 1, -4]}])"), "symbol 'A', item 1: 'box' must be from 0 to 100000, not -4"},
        {withItems(R"([{"shape": "rect", "box": [0, "nan", 1, 1]}])"), "symbol 'A', item 1: 'box' must be finite"},
        {withItems(R"([{"shape": "circle", "center": [4294967296, 0], "r": 1}])"),
         "symbol 'A', item 1: 'center' must be from -100000 to 100000, not 4294967296"},
        {withItems(R"([{"shape": "circle", "center": [0, "-inf"], "r": 1}])"), "symbol 'A', item 1: 'center' must be finite"},
        {withItems(R"([{"shape": "circle", "r": 1e308}])"), "symbol 'A', item 1: 'r' must be from 0 to 100000, not 1e+308"},
        {withItems(R"([{"shape": "roundRect", "box": [0, 0, 1, 1], "radius": -2}])"), "symbol 'A', item 1: 'radius' must be from 0 to 100000"},
        {withItems(R"([{"shape": "polygon", "points": [[0, 0], [1e308, 0]]}])"), "symbol 'A', item 1: 'points' must be from -100000 to 100000"},
        {withItems(R"([{"shape": "path", "d": "M 0 0 L 1e308 0"}])"), "symbol 'A', item 1: 'L' command reaches a point outside -100000..100000"},
        {withItems(R"([{"shape": "path", "d": "M 99999 0 l 1 0 l 1 0"}])"), "symbol 'A', item 1: 'l' command reaches a point outside"},
        {withItems(R"([{"shape": "path", "d": "M 0 0 A 1e9 1 0 0 1 5 5"}])"), "symbol 'A', item 1: 'A' command reaches a point outside"},
        {withItems(R"([{"shape": "rect", "box": [0, 0, 1, 1], "stroke": "#000", "width": 1e308}])"),
         "symbol 'A', item 1: 'width' must be from 0 to 1000, not 1e+308"},
        {withItems(R"([{"shape": "rect", "box": [0, 0, 1, 1], "stroke": "#000", "width": "inf"}])"), "symbol 'A', item 1: 'width' must be finite"},
        {withItems(R"([{"shape": "rect", "box": [0, 0, 1, 1], "fillAlpha": 1.5}])"), "symbol 'A', item 1: 'fillAlpha' must be from 0 to 1, not 1.5"},
        {withItems(R"([{"shape": "rect", "box": [0, 0, 1, 1], "fill": {"colors": ["#000", "#fff"], "ratios": [0, 300]}}])"),
         "symbol 'A', item 1: 'ratios' must be from 0 to 255, not 300"},
        {withItems(R"([{"shape": "rect", "box": [0, 0, 1, 1], "fill": {"colors": ["#000", "#fff"], "alphas": [1, 2]}}])"),
         "symbol 'A', item 1: 'alphas' must be from 0 to 1, not 2"},
        {withItems(R"([{"shape": "rect", "box": [0, 0, 1, 1], "fill": {"colors": ["#000", "#fff"], "angle": 1e308}}])"),
         "symbol 'A', item 1: 'angle' must be from -3600 to 3600"},
        {withItems(R"([{"shape": "rect", "box": [0, 0, 1, 1], "fill": {"colors": ["#000", "#fff"], "box": [0, 0, 4294967296, 1]}}])"),
         "symbol 'A', item 1: 'box' must be from 0 to 100000, not 4294967296"},
        {withItems(R"([{"symbol": "B", "at": [1e308, 0]}])"), "symbol 'A', item 1: 'at' must be from -100000 to 100000, not 1e+308"},
        {withItems(R"([{"symbol": "B", "at": [0, "nan"]}])"), "symbol 'A', item 1: 'at' must be finite"},
        {withItems(R"([{"symbol": "B", "x": 9223372036854775808}])"), "symbol 'A', item 1: 'x' must be from -100000 to 100000"},
        {withItems(R"([{"symbol": "B", "tween": {"to": {"at": [4294967296, 0]}}}])"), "symbol 'A', item 1: 'at' must be from -100000 to 100000"},
        {withItems(R"([{"symbol": "B", "scale": 1e308}])"), "symbol 'A', item 1: 'scale' must be from -1000 to 1000, not 1e+308"},
        {withItems(R"([{"symbol": "B", "scale": [1, "nan"]}])"), "symbol 'A', item 1: 'scale' must be finite"},
        {withItems(R"([{"symbol": "B", "tween": {"from": {"scale": -4294967296}}}])"), "symbol 'A', item 1: 'scale' must be from -1000 to 1000"},
        {withItems(R"([{"symbol": "B", "rotation": 1e308}])"), "symbol 'A', item 1: 'rotation' must be from -3600 to 3600"},
        {withItems(R"([{"symbol": "B", "alpha": 2}])"), "symbol 'A', item 1: 'alpha' must be from 0 to 1, not 2"},
        {withItems(R"([{"name": "t", "text": {"box": [0, 0, 1e308, 1]}}])"), "symbol 'A', item 1: 'box' must be from 0 to 100000, not 1e+308"},
        {withItems(R"([{"name": "t", "text": {"box": [-4294967296, 0, 1, 1]}}])"), "symbol 'A', item 1: 'box' must be from -100000 to 100000"},
        {withItems(R"([{"name": "t", "text": {"box": [0, 0, 1, 1], "size": 4294967296}}])"),
         "symbol 'A', item 1: 'size' must be from 1 to 1000, not 4294967296"},
        {withItems(R"([{"name": "t", "text": {"box": [0, 0, 1, 1], "size": 0}}])"), "symbol 'A', item 1: 'size' must be from 1 to 1000, not 0"},
        {withItems(R"([{"name": "t", "text": {"box": [0, 0, 1, 1], "size": "inf"}}])"), "symbol 'A', item 1: 'size' must be finite"},
        {withSound(R"({"ms": "inf"})"), "symbol 'S': 'ms' must be finite"},
        {withSound(R"({"ms": 9223372036854775808})"), "symbol 'S': 'ms' must be from 0 to 60000 ms"},
        {withSound(R"({"ms": 10, "hz": 1e308})"), "symbol 'S': 'hz' must be from 0 to 24000, not 1e+308"},
        {withSound(R"({"ms": 10, "hz": [440, "nan"]})"), "symbol 'S': 'hz' must be finite"},
        {withSound(R"({"ms": 10, "hz": [-1, 440]})"), "symbol 'S': 'hz' must be from 0 to 24000, not -1"},
        {withSound(R"({"ms": 10, "volume": 4294967296})"), "symbol 'S': 'volume' must be from 0 to 1, not 4294967296"},
        {withSound(R"({"notes": [[1e308, 10]]})"), "symbol 'S': 'notes' must be from 0 to 24000, not 1e+308"},
        {withSound(R"({"notes": [["C4", "nan"]]})"), "symbol 'S': 'notes' must be finite"},
        // Symbols and items without a field they need.
        {R"({"symbols": {"A": {"frames": 1, "items": []}}})", "symbol 'A': a symbol needs 'size' [w, h]"},
        {R"({"symbols": {"A": {"size": [10, 10], "items": []}}})", "symbol 'A': a symbol needs 'frames'"},
        {R"({"symbols": {"A": {"size": [10], "frames": 1}}})", "symbol 'A': 'size' must be a list of 2 numbers"},
        {withItems(R"([{"text": {"box": [0, 0, 1, 1], "size": 10}}])"), "symbol 'A', item 1: a text item needs a 'name'"},
        {withItems(R"([{"name": "t", "text": {"size": 10}}])"), "symbol 'A', item 1: a text item needs 'box'"},
        {withItems(R"([{"symbol": "B"}, {"shape": "circle", "center": [1, 1]}])"), "symbol 'A', item 2: shape 'circle' needs 'r'"},
        {withItems(R"([{"shape": "polygon"}])"), "symbol 'A', item 1: shape 'polygon' needs 'points'"},
        {withItems(R"([{"shape": "path"}])"), "symbol 'A', item 1: shape 'path' needs 'd'"},
        {withItems(R"([{"shape": "rect", "box": [0, 0, 1, 1], "fill": {"colors": ["#000"]}}])"),
         "symbol 'A', item 1: a gradient needs at least two 'colors'"},
        {withItems(R"([{"symbol": "B", "frames": [1]}])"), "symbol 'A', item 1: 'frames' must be a list of 2 numbers"},
        // Sounds that would not fit in memory.
        {withSound(R"({"ms": 1e12})"), "symbol 'S': 'ms' must be from 0 to 60000 ms"},
        {withSound(R"({"ms": 30000000})"), "symbol 'S': 'ms' must be from 0 to 60000 ms"},
        {withSound(R"({"notes": [["C4", 1e12]]})"), "symbol 'S': 'notes' must be from 0 to 60000 ms"},
        {withSound(R"({"notes": [["C4", -5]]})"), "symbol 'S': 'notes' must be from 0 to 60000 ms"},
        {withSound(R"({"notes": [["C4", 40000], ["D4", 40000]]})"), "symbol 'S': the notes last 80000 ms, more than 60000"},
        {withSound(R"({"ms": 10, "attack": 1e15})"), "symbol 'S': 'attack' must be from 0 to 60000 ms"},
        // Symbols that place themselves.
        {withItems(R"([{"symbol": "A"}])"), "symbol 'A' places itself: A -> A"},
        {R"({"symbols": {"A": {"size": [1, 1], "frames": 1, "items": [{"symbol": "B"}]},
                         "B": {"size": [1, 1], "frames": 1, "items": [{"shape": "rect", "box": [0, 0, 1, 1]}, {"symbol": "C"}]},
                         "C": {"size": [1, 1], "frames": 3, "items": [{"symbol": "A", "frames": [3, 3]}]}}})",
         "symbol 'A' places itself: A -> B -> C -> A"},
    };
    for (const auto& c : cases) {
        // Puts the faulty catalogue itself in the failure output, as the rows have no names.
        SCOPED_TRACE(c.doc);
        // Nothing may carry over from another row, since nearly all the symbols are called 'A'.
        Library lib;
        try {
            lib.loadJson(parseHostile(c.doc), "bad.json");
            // Reached only when the load did not throw. It records the failure without leaving the
            // test, so the remaining rows still run.
            ADD_FAILURE() << "accepted";
        } catch (const ArtError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
            // rfind with position 0 looks at the start of the string alone: the message must open
            // with the file's name, whatever follows.
            EXPECT_EQ(std::string(e.what()).rfind("bad.json: ", 0), 0u) << e.what();
        }
    }
}

TEST(LibraryErrors, ATuneOfTooManyNotesIsRefused) {
    Value notes = Value::array();
    // The <= makes one note more than allowed, 10001. At 1 ms apiece they last about 10 s, far
    // below the 60000 ms limit, so the count is the only thing wrong.
    for (std::size_t i = 0; i <= rt::art::kMaxNotes; ++i) notes.push_back(Value::array({"C4", 1}));
    Library lib;
    try {
        lib.loadJson(Value({{"sounds", {{"Long", {{"notes", notes}}}}}}), "bad.json");
        ADD_FAILURE() << "accepted";
    } catch (const ArtError& e) {
        EXPECT_STREQ(e.what(), "bad.json: symbol 'Long': a tune may have at most 10000 notes, not 10001");
    }
}

// A cycle is found when its last symbol arrives, from whichever file; a long chain is refused without
// exhausting the stack of the check itself.
TEST(LibraryErrors, PlacementCyclesAcrossFilesAndDeepChains) {
    Library lib;
    // Loads without complaint although B is not known yet: a placed symbol may come from a later
    // file, so an absent one is no fault at this point.
    lib.loadJson(Value::parse(R"({"symbols": {"A": {"size": [1, 1], "frames": 1, "items": [{"symbol": "B"}]}}})"), "one.json");
    try {
        lib.loadJson(Value::parse(R"({"symbols": {"B": {"size": [1, 1], "frames": 1, "items": [{"symbol": "A"}]}}})"), "two.json");
        ADD_FAILURE() << "accepted";
    } catch (const ArtError& e) {
        // The second load closes the circle, but the message names one.json, the file that holds
        // A, where the reported chain begins.
        EXPECT_STREQ(e.what(), "one.json: symbol 'A' places itself: A -> B -> A");
    }

    // Two straight chains without a cycle: one exactly at the allowed depth, which must load, and
    // one of 100000, which must end in an ArtError. A check that called itself once per level
    // would risk running out of stack on the second.
    for (std::size_t chain : {rt::art::kMaxPlacementDepth, std::size_t(100000)}) {
        Value symbols = Value::object();
        for (std::size_t i = 0; i < chain; ++i) {
            Value items = Value::array();
            // S0 places S1, S1 places S2 and so on; the last symbol places nothing, which ends the
            // chain.
            if (i + 1 < chain) items.push_back({{"symbol", "S" + std::to_string(i + 1)}});
            symbols["S" + std::to_string(i)] = {{"size", {1, 1}}, {"frames", 1}, {"items", items}};
        }
        Library deep;
        if (chain == rt::art::kMaxPlacementDepth) {
            EXPECT_NO_THROW(deep.loadJson(Value({{"symbols", symbols}}), "deep.json"));
            continue;
        }
        try {
            deep.loadJson(Value({{"symbols", symbols}}), "deep.json");
            ADD_FAILURE() << "accepted";
        } catch (const ArtError& e) {
            // A part of the message is enough here, as the text around it depends on where in the
            // chain the check gives up.
            EXPECT_NE(std::string(e.what()).find("nests placed symbols more than 100 deep"), std::string::npos) << e.what();
        }
    }
}

// Files of the art folder that are not what they are named: each is an error naming the file.
TEST(LibraryErrors, ArtFolderEntriesThatAreNotCatalogues) {
    namespace fs = std::filesystem;
    // A folder of the test's own, emptied and removed at the end.
    const fs::path dir = testsupport::makeTempDir("dentist-art");
    ASSERT_FALSE(dir.empty());
    auto write = [](const fs::path& p, const std::string& text) { std::ofstream(p) << text; };
    // Things that can stand under the name of a catalogue. Opening a FIFO that has no writer
    // blocks, and /dev/zero has no end, so the kind of file must be settled before it is read;
    // otherwise the test would hang instead of failing. The 100000 nested brackets must be refused
    // by depth and not by a parser that runs out of stack.
    const struct {
        const char* what;
        std::function<void(const fs::path&)> plant;
        const char* expected;
    } rows[] = {
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "a.json: is a directory, not a catalogue file"},
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "a.json: is not a regular file"},
        {"a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "a.json: is not a regular file"},
        {"broken JSON", [&](const fs::path& p) { write(p, "{\"symbols\": "); }, "a.json: not valid JSON: "},
        {"JSON nested too deep", [&](const fs::path& p) { write(p, std::string(100000, '[') + std::string(100000, ']')); },
         "a.json: nests deeper than 100 levels"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // remove_all also takes a directory, and is content when nothing is there, as on the first
        // row. Of a symbolic link it removes the link and leaves its target.
        fs::remove_all(dir / "a.json");
        row.plant(dir / "a.json");
        Library lib;
        try {
            lib.loadDirectory(dir);
            ADD_FAILURE() << "accepted";
        } catch (const ArtError& e) {
            // Joining the folder with the expected text gives its path followed by "a.json: ...",
            // so this checks that the message starts with the full path of the file.
            EXPECT_EQ(std::string(e.what()).rfind((dir / row.expected).string(), 0), 0u) << e.what();
        }
    }
    fs::remove_all(dir);
}

// The files of a folder are read side by side, yet the fault reported is the first one in name
// order, as if they were loaded one by one; a folder without faults gets every file's symbols.
TEST(LibraryErrors, AFolderReportsItsFirstFaultInNameOrder) {
    namespace fs = std::filesystem;
    const fs::path dir = testsupport::makeTempDir("dentist-art");
    ASSERT_FALSE(dir.empty());
    auto write = [&](const char* name, const std::string& text) { std::ofstream(dir / name) << text; };
    // Sound by itself: it places D, which no file defines yet, and that is not an error. The three
    // entries after it hold one fault apiece, in name order.
    write("a.json", R"({"frameRate": 24, "symbols": {"A": {"size": [1, 1], "frames": 1, "items": [{"symbol": "D"}]}}})");
    write("b.json", R"({"symbols": {"A": {"size": [1, 1], "frames": 1}}})");
    write("c.json", R"({"symbols": )");
    fs::create_directory(dir / "d.json");
    // The rows build on one another. With all files present b.json is first at fault; without it
    // the broken c.json is; without that the folder d.json is. Their order must therefore stay as
    // it is.
    const struct {
        const char* removed;
        const char* expected;
    } rows[] = {
        {nullptr, "b.json: symbol 'A' is already defined in a.json"},
        {"b.json", "c.json: not valid JSON: "},
        {"c.json", "d.json: is a directory, not a catalogue file"},
    };
    for (const auto& row : rows) {
        if (row.removed) fs::remove(dir / row.removed);
        // A new library per row, as the failed load before it may have left something behind.
        Library lib;
        try {
            lib.loadDirectory(dir);
            ADD_FAILURE() << "accepted";
        } catch (const ArtError& e) {
            EXPECT_NE(std::string(e.what()).find(row.expected), std::string::npos) << e.what();
        }
    }
    // An empty directory, so plain remove is enough. b.json and c.json went in the loop, which
    // leaves a.json as the one old file.
    fs::remove(dir / "d.json");
    // Supplies the D that a.json places, and sets a frame rate that differs from a.json's 24, so
    // it shows which file had the last word.
    write("d.json", R"({"frameRate": 30, "symbols": {"D": {"size": [1, 1], "frames": 2}}})");
    write("e.json", R"({"sounds": {"pop": {"ms": 50}}})");
    Library lib;
    ASSERT_NO_THROW(lib.loadDirectory(dir));
    EXPECT_EQ(lib.symbolNames(), (std::vector<std::string>{"A", "D"}));
    // Placed symbols are listed by name, also when they come from another file.
    EXPECT_EQ(lib.placedSymbols("A"), std::vector<std::string>{"D"});
    EXPECT_TRUE(lib.hasSound("pop"));
    EXPECT_EQ(lib.frameRate(), 30);  // the last file in name order that sets it
    fs::remove_all(dir);
}

// A large catalogue's symbols are made in runs side by side: all of them arrive, in name order, and
// of two faults the one first in the file is reported.
TEST(LibraryErrors, ALargeCatalogueKeepsItsSymbolsAndItsFirstFault) {
    // Builds 300 symbols, S000 to S299, and gives those listed a 'frames' that is a text instead
    // of a number.
    auto catalogue = [](std::initializer_list<int> faulty) {
        Value symbols = Value::object();
        for (int i = 0; i < 300; ++i) {
            char name[8];
            // Three digits with leading zeros, so that the order of the names is the order of the
            // numbers; without them "S10" would sort before "S2".
            std::snprintf(name, sizeof name, "S%03d", i);
            symbols[name] = {{"size", {i + 1, 10}}, {"frames", 2}, {"items", {{{"shape", "rect"}, {"box", {0, 0, i + 1, 10}}}}}};
            for (int f : faulty)
                if (f == i) symbols[name]["frames"] = "two";
        }
        return Value{{"symbols", symbols}};
    };
    Library lib;
    ASSERT_NO_THROW(lib.loadJson(catalogue({}), "big.json"));
    const auto names = lib.symbolNames();
    // Asserted, because front() and back() below need a list that is not empty.
    ASSERT_EQ(names.size(), 300u);
    EXPECT_EQ(names.front(), "S000");
    EXPECT_EQ(names.back(), "S299");
    // A look into the last symbol, to see that its contents arrived and not just its name.
    EXPECT_EQ(lib.timeline("S299")->totalFrames, 2);
    // The later fault is listed first in both pairs, and the two lie far apart, so they may well
    // be handled at different times. The message must still name the smaller number: S120 in the
    // first pair, S001 in the second.
    for (const auto& faults : {std::initializer_list<int>{250, 120}, std::initializer_list<int>{299, 1}}) {
        Library bad;
        try {
            bad.loadJson(catalogue(faults), "bad.json");
            ADD_FAILURE() << "accepted";
        } catch (const ArtError& e) {
            char first[8];
            std::snprintf(first, sizeof first, "S%03d", std::min(*faults.begin(), *(faults.begin() + 1)));
            // The quotes are part of the search, so the whole name has to match.
            EXPECT_NE(std::string(e.what()).find(std::string("symbol '") + first + "'"), std::string::npos) << e.what();
        }
    }
}

TEST(LibraryErrors, SymbolsTheGameNeedsToStartMustBeInTheArt) {
    Library lib;
    lib.loadJson(Value::parse(R"({"symbols": {"GameMain": {"size": [1365, 768], "frames": 1}}})"), "main.json");
    // A binding is enough for create, as with "CodeOnly" above, but not for requireSymbols, which
    // asks for art.
    lib.bind<MovieClip>("StepScreen");  // bound in code, but with no art it would show nothing
    EXPECT_NO_THROW(lib.requireSymbols({"GameMain"}));
    try {
        lib.requireSymbols({"GameMain", "StepScreen", "Title"});
        ADD_FAILURE() << "accepted";
    } catch (const ArtError& e) {
        // The missing names come together in one message, in the order they were asked for:
        // StepScreen, which is bound but has no art, and Title, which is unknown. GameMain is
        // there and is not mentioned.
        EXPECT_STREQ(e.what(), "the art has no symbol 'StepScreen', 'Title', which the game needs to start");
    }
}

// Every symbol that the catalogue places exists, so nothing the art itself needs is missing.
TEST(Catalogue, WholeArtFolderLoadsAndPlacedSymbolsExist) {
    Library lib;
    // The folder is found through a path set by the build, so the test does not depend on the
    // directory it is run from. The load is asserted, since the checks after it would mean nothing
    // on a half-filled library.
    ASSERT_NO_THROW(lib.loadDirectory(std::string(DENTIST_SOURCE_DIR) + "/art"));
    EXPECT_TRUE(lib.hasSymbol("GameMain"));
    // Loading accepts a placed symbol that is not defined, because it may still arrive with
    // another file. Once the whole folder is in, nothing more will come, so this is the place
    // where a misspelt or forgotten name shows up, together with the symbol that places it.
    for (const auto& name : lib.symbolNames())
        for (const auto& placed : lib.placedSymbols(name))
            EXPECT_TRUE(lib.hasDefinition(placed)) << name << " places missing " << placed;
}
