#include <gtest/gtest.h>

#include "runtime/art/Library.h"
#include "runtime/core/Log.h"
#include "runtime/display/Shape.h"
#include "runtime/display/TextField.h"

using namespace rt;
using rt::art::ArtError;
using rt::art::Library;

namespace {

const char* kDoc = R"({
  "frameRate": 24,
  "symbols": {
    "Panel": { "frames": 3, "labels": { "open": 2 }, "button": true, "items": [
      { "shape": "rect", "box": [0, 0, 100, 50], "fill": "#ff0000" },
      { "shape": "circle", "center": [10, 10], "r": 5, "fill": "#00ff00" },
      { "name": "txt", "text": { "box": [5, 5, 90, 30], "size": 20, "bold": true, "text": "Hi" } },
      { "name": "knob", "symbol": "Knob", "at": [40, 10], "scale": 2, "frames": [2, 3], "keep": true },
      { "name": "slide", "shape": "rect", "box": [0, 0, 10, 10], "fill": "#000", "frames": [1, 3],
        "tween": { "from": { "x": 0 }, "to": { "x": 100 } } } ] },
    "Knob": { "items": [ { "shape": "path", "d": "M0 0 L10 0 L10 10 Z", "fill": "#123456" } ] }
  },
  "sounds": { "Pop": { "wave": "sine", "hz": [800, 400], "ms": 80, "volume": 0.5 },
              "Tune": { "wave": "triangle", "notes": [["C5", 200], ["-", 100], [440, 200]] } }
})";

class BoundPanel : public MovieClip {
public:
    BoundPanel() { childAtConstruction = getChildByName("txt") != nullptr; }
    bool childAtConstruction;
};

struct LibraryTest : ::testing::Test {
    Library lib;
    void SetUp() override { lib.loadJson(Value::parse(kDoc), "test.json"); }
};

}  // namespace

TEST_F(LibraryTest, CreatesSymbolsWithTheirTimelines) {
    EXPECT_EQ(lib.frameRate(), 24);
    EXPECT_TRUE(lib.hasDefinition("Panel"));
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
    EXPECT_EQ(txt->x(), 5);
    p->gotoAndStop("open");
    auto knob = p->child<MovieClip>("knob");
    ASSERT_TRUE(knob);
    EXPECT_EQ(knob->className(), "Knob");
    EXPECT_EQ(knob->x(), 40);
    EXPECT_EQ(knob->scaleY(), 2);
    EXPECT_DOUBLE_EQ(p->getChildByName("slide")->x(), 50);
    p->gotoAndStop(1);
    p->gotoAndStop(3);
    EXPECT_EQ(p->child<MovieClip>("knob"), knob);
    EXPECT_DOUBLE_EQ(p->getChildByName("slide")->x(), 100);
}

TEST_F(LibraryTest, BoundClassesSeeTheirFirstFrame) {
    lib.bind<BoundPanel>("Panel");
    auto p = lib.createAs<BoundPanel>("Panel");
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->childAtConstruction);
    EXPECT_EQ(p->className(), "Panel");
    // A bound class without art gets an empty timeline.
    lib.bind<BoundPanel>("CodeOnly");
    auto c = lib.createAs<BoundPanel>("CodeOnly");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->totalFrames(), 1);
}

TEST_F(LibraryTest, MissingClassIsLoggedAndSkipped) {
    LogCapture cap;
    EXPECT_EQ(lib.create("Missing"), nullptr);
    EXPECT_TRUE(cap.contains("[Art] no class named 'Missing'"));
}

TEST_F(LibraryTest, SoundsParsed) {
    auto* pop = lib.sound("Pop");
    ASSERT_TRUE(pop);
    EXPECT_EQ(pop->hzFrom, 800);
    EXPECT_EQ(pop->hzTo, 400);
    auto* tune = lib.sound("Tune");
    ASSERT_TRUE(tune);
    ASSERT_EQ(tune->notes.size(), 3u);
    EXPECT_NEAR(tune->notes[0].hz, 523.25, 0.01);
    EXPECT_EQ(tune->notes[1].hz, 0);
    EXPECT_EQ(tune->lengthMs(), 500);
}

TEST(LibraryErrors, MalformedCataloguesNameTheFileSymbolAndFault) {
    struct Case {
        const char* doc;
        const char* expected;
    };
    const Case cases[] = {
        {R"([1, 2])", "bad.json: the catalogue must be a JSON object"},
        {R"({"symbols": {"A": {"items": [{"shape": "blob"}]}}})", "symbol 'A', item 1: unknown shape 'blob'"},
        {R"({"symbols": {"A": {"items": [{"shape": "rect"}]}}})", "needs 'box'"},
        {R"({"symbols": {"A": {"items": [{"shape": "rect", "box": [0, 0, 1, 1], "fill": "red"}]}}})",
         "'fill' is not a colour: \"red\""},
        {R"({"symbols": {"A": {"frames": 2, "items": [{"symbol": "B", "frames": [1, 3]}]}}})", "is outside 1..2"},
        {R"({"symbols": {"A": {"items": [{"shape": "path", "d": "M 0 0 L 5"}]}}})", "malformed 'L' command"},
        {R"({"symbols": {"A": {"labels": {"x": 9}}}})", "label 'x' is outside the frames"},
        {R"({"symbols": {"A": {"items": [{"text": {"box": [0, 0, 1, 1]}, "symbol": "B"}]}}})",
         "exactly one of 'shape', 'text' or 'symbol'"},
        {R"({"sounds": {"S": {"wave": "organ", "ms": 10}}})", "unknown wave 'organ'"},
        {R"({"sounds": {"S": {"notes": [["H9", 10]]}}})", "bad note"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.doc);
        Library lib;
        try {
            lib.loadJson(Value::parse(c.doc), "bad.json");
            ADD_FAILURE() << "accepted";
        } catch (const ArtError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).rfind("bad.json", 0), 0u) << e.what();
        }
    }
}

// Every symbol that the catalogue places exists, so nothing the art itself needs is missing.
TEST(Catalogue, WholeArtFolderLoadsAndPlacedSymbolsExist) {
    Library lib;
    ASSERT_NO_THROW(lib.loadDirectory(std::string(DENTIST_SOURCE_DIR) + "/art"));
    EXPECT_TRUE(lib.hasSymbol("GameMain"));
    for (const auto& name : lib.symbolNames())
        for (const auto& placed : lib.placedSymbols(name))
            EXPECT_TRUE(lib.hasDefinition(placed)) << name << " places missing " << placed;
}
