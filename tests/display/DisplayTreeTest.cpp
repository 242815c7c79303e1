/*
 * Exercises the display tree and text fields without a window or a player: each test builds its
 * own objects in memory, changes them through public calls and compares what they report. The
 * tests share only the box helper, so their order does not matter. Within a test, though, each
 * step starts from the state the last one left, and moving or dropping a line changes the numbers
 * after it. Expected positions are worked by hand from nested offsets, scales and rotations.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/display/Shape.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/display/TextField.h"

using namespace rt;

namespace {
// The offset goes into the drawing, not into the shape's own x and y, so a later setX adds to it.
std::shared_ptr<Shape> box(double x, double y, double w, double h, double alpha = 1) {
    auto s = std::make_shared<Shape>();
    s->graphics().beginFill(0xff0000, alpha);
    s->graphics().drawRect(x, y, w, h);
    s->graphics().endFill();
    return s;
}
}  // namespace

TEST(DisplayTree, ChildListOperations) {
    auto p = std::make_shared<Sprite>();
    auto a = std::make_shared<Sprite>(), b = std::make_shared<Sprite>(), c = std::make_shared<Sprite>();
    a->setName("a");
    b->setName("b");
    c->setName("c");
    p->addChild(a);
    p->addChild(b);
    // Inserting at 0 pushes the others up: a, b becomes c, a, b.
    p->addChildAt(c, 0);
    EXPECT_EQ(p->getChildIndex(c.get()), 0);
    EXPECT_EQ(p->getChildByName("b"), b);
    p->addChild(c);  // re-add moves to the top
    EXPECT_EQ(p->getChildAt(2), c);
    // The re-add gave a, b, c; had the old entry stayed, the count would be 4.
    EXPECT_EQ(p->numChildren(), 3);
    p->setChildIndex(c.get(), 0);
    EXPECT_EQ(p->getChildAt(0), c);
    // A refused add returns null instead of the child. A cycle would leave walks up the parents
    // without an end.
    EXPECT_EQ(p->addChild(p), nullptr);  // not into itself
    auto q = std::make_shared<Sprite>();
    a->addChild(q);
    EXPECT_EQ(q->addChild(p), nullptr);  // not into a descendant
    EXPECT_TRUE(p->contains(q.get()));
    auto other = std::make_shared<Sprite>();
    other->addChild(a);  // takes it from the old parent
    EXPECT_EQ(a->parent(), other.get());
    // Only c and b are left, so removing a from here finds nothing and gives null.
    EXPECT_EQ(p->numChildren(), 2);
    EXPECT_EQ(p->removeChild(a.get()), nullptr);
    p->removeChildren();
    EXPECT_EQ(p->numChildren(), 0);
    EXPECT_EQ(b->parent(), nullptr);
}

TEST(DisplayTree, StageEventsOnlyWhenComingOntoOrLeavingTheStage) {
    auto stage = std::make_shared<Stage>();
    auto holder = std::make_shared<Sprite>();
    auto kid = std::make_shared<Sprite>();
    std::string log;
    // The target check logs only events about kid itself, not ones that reach it from another
    // object.
    kid->addEventListener(Event::ADDED, [&](Event& e) { if (e.target() == kid.get()) log += "A"; });
    kid->addEventListener(Event::ADDED_TO_STAGE, [&](Event&) { log += "S"; });
    kid->addEventListener(Event::REMOVED_FROM_STAGE, [&](Event&) { log += "s"; });
    kid->addEventListener(Event::REMOVED, [&](Event& e) { if (e.target() == kid.get()) log += "R"; });
    holder->addChild(kid);      // off stage: added only
    stage->addChild(holder);    // the subtree comes onto the stage
    EXPECT_EQ(kid->stage(), stage.get());
    EXPECT_EQ(kid->root(), holder.get());
    holder->addChild(kid);      // re-add within the stage: no stage events
    stage->removeChild(holder.get());
    EXPECT_EQ(kid->stage(), nullptr);
    // S and s come from moving holder, not kid. The single A shows that the re-add to the same
    // parent sent no second added event, and no removed one either.
    EXPECT_EQ(log, "ASs");
    holder->removeChild(kid.get());
    EXPECT_EQ(log, "ASsR");
}

TEST(DisplayTree, TransformsAndBounds) {
    auto stage = std::make_shared<Stage>();
    auto outer = std::make_shared<Sprite>();
    auto s = box(0, 0, 100, 50);
    outer->addChild(s);
    stage->addChild(outer);
    outer->setX(10);
    outer->setY(20);
    s->setX(5);
    s->setScaleX(2);

    struct Case {
        double rotation, scaleY;
        Rect bounds;
    };
    // The content is 100 by 50, doubled in x to 200, and its origin lands at 10 + 5 = 15, 20. A
    // quarter turn sends the 200 down y and the 50 towards negative x, so the left edge is 15 - 50
    // = -35. Flipping y makes the box run from -30 to 20, with its height still positive.
    for (const Case& c : {Case{0, 1, {15, 20, 200, 50}}, Case{90, 1, {-35, 20, 50, 200}},
                          Case{0, -1, {15, -30, 200, 50}}}) {
        s->setRotation(c.rotation);
        s->setScaleY(c.scaleY);
        Rect b = s->getBounds(nullptr);
        EXPECT_NEAR(b.x, c.bounds.x, 1e-9);
        EXPECT_NEAR(b.y, c.bounds.y, 1e-9);
        EXPECT_NEAR(b.width, c.bounds.width, 1e-9);
        EXPECT_NEAR(b.height, c.bounds.height, 1e-9);
    }
    // The last case left the y scale at -1. With it back at 1, the point maps to 10 * 2 + 5 + 10 =
    // 35 and 10 + 20 = 30.
    s->setRotation(0);
    s->setScaleY(1);
    Point g = s->localToGlobal({10, 10});
    EXPECT_DOUBLE_EQ(g.x, 35);
    EXPECT_DOUBLE_EQ(g.y, 30);
    Point l = s->globalToLocal(g);
    EXPECT_DOUBLE_EQ(l.x, 10);
    EXPECT_DOUBLE_EQ(l.y, 10);
    // Measured in outer, the bounds leave out outer's own 10, so x is 5 where the null argument
    // gave 15.
    Rect inOuter = s->getBounds(outer.get());
    EXPECT_DOUBLE_EQ(inOuter.x, 5);
    // Width through the content bounds: setting it changes the scale.
    s->setWidth(50);
    // The new scale is 50 over the unscaled 100; the earlier scale of 2 does not enter.
    EXPECT_DOUBLE_EQ(s->scaleX(), 0.5);
    s->setScaleX(-1);
    // A mirrored shape still reports a positive width.
    EXPECT_DOUBLE_EQ(s->width(), 100);
    s->setRotation(270);
    // Angles read back wrapped: 270 is the same turn as -90.
    EXPECT_DOUBLE_EQ(s->rotation(), -90);
    s->setAlpha(0.123456789);
    EXPECT_EQ(s->alpha(), 0.123456789);
}

TEST(DisplayTree, MatrixRoundTrip) {
    Sprite s;
    s.setX(3);
    s.setY(4);
    s.setScaleX(2);
    s.setScaleY(-0.5);
    s.setRotation(30);
    Sprite t;
    // Scale and rotation are not unique for a matrix: a y flip at 30 degrees equals an x flip at
    // 210. So the matrix entries are compared, not the properties of t.
    t.setMatrix(s.matrix());
    Matrix a = s.matrix(), b = t.matrix();
    EXPECT_NEAR(a.a, b.a, 1e-12);
    EXPECT_NEAR(a.b, b.b, 1e-12);
    EXPECT_NEAR(a.c, b.c, 1e-12);
    EXPECT_NEAR(a.d, b.d, 1e-12);
}

TEST(DisplayTree, HitTests) {
    auto stage = std::make_shared<Stage>();
    auto holder = std::make_shared<Sprite>();
    stage->addChild(holder);
    auto ring = std::make_shared<Shape>();
    ring->graphics().beginFill(0x00ff00, 0);  // invisible fill still takes hits
    ring->graphics().drawCircle(100, 100, 50);
    ring->graphics().drawCircle(100, 100, 20);  // even-odd: a hole in the middle
    ring->graphics().endFill();
    holder->addChild(ring);
    holder->setX(100);

    struct Case {
        double x, y;
        bool bounds, shape;
    };
    // The ring's centre is at 200, 100 on the stage and its bounds run from 150 to 250 and 50 to
    // 150. 240 is 40 from the centre, between the radii 20 and 50; 200 falls in the hole; 155, 55
    // is in the box but about 64 from the centre; 151 is 49 away, just inside the rim.
    for (const Case& c : {Case{240, 100, true, true}, Case{200, 100, true, false}, Case{155, 55, true, false},
                          Case{260, 200, false, false}, Case{100 + 100 - 49, 100, true, true}}) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(ring->hitTestPoint(c.x, c.y, false), c.bounds);
        EXPECT_EQ(ring->hitTestPoint(c.x, c.y, true), c.shape);
    }
    auto other = box(240, 140, 30, 30);
    stage->addChild(other);
    // Objects are compared by bounds: the box's nearest corner, 240, 140, is about 57 from the
    // centre, outside the circle, yet it counts.
    EXPECT_TRUE(ring->hitTestObject(*other));
    other->setX(100);
    EXPECT_FALSE(ring->hitTestObject(*other));
    // A stroke counts for shape hits.
    auto line = std::make_shared<Shape>();
    line->graphics().lineStyle(10, 0);
    line->graphics().moveTo(0, 0);
    line->graphics().lineTo(100, 0);
    stage->addChild(line);
    // A width of 10 reaches 5 to each side of the path, so 4 hits and 8 misses.
    EXPECT_TRUE(line->hitTestPoint(50, 4, true));
    EXPECT_FALSE(line->hitTestPoint(50, 8, true));
}

TEST(DisplayTree, TextFieldMetricsAndHtml) {
    TextField tf;
    tf.setBoxWidth(400);
    tf.setBoxHeight(100);
    TextFormat f;
    f.size = 20;
    tf.setDefaultTextFormat(f);
    tf.setText("Hello");
    double w1 = tf.textWidth();
    EXPECT_GT(w1, 20);
    EXPECT_GT(tf.textHeight(), 15);
    tf.setText("Hello Hello");
    EXPECT_GT(tf.textWidth(), w1 * 1.5);
    tf.setHtmlText("<b>Bold</b> and <font color=\"#ff0000\">red</font><br><a href=\"event:go\">link</a> &amp; more");
    // The break becomes one newline and the entity one character: 12 + 1 + 11 = 24, with the
    // second line starting at index 13.
    EXPECT_EQ(tf.text(), "Bold and red\nlink & more");
    ASSERT_GE(tf.runs().size(), 4u);
    EXPECT_TRUE(tf.runs()[0].format.bold);
    bool sawRed = false, sawLink = false;
    for (auto& r : tf.runs()) {
        sawRed |= r.format.color == 0xff0000;
        sawLink |= r.format.url == "event:go";
    }
    EXPECT_TRUE(sawRed);
    EXPECT_TRUE(sawLink);
    Rect c = tf.getCharBoundaries(13);  // the 'l' of "link"
    EXPECT_GT(c.width, 0);
    // Probing the middle of the character keeps clear of the edges it shares with its neighbours.
    EXPECT_EQ(tf.linkAtPoint({c.x + c.width / 2, c.y + c.height / 2}), "event:go");
    EXPECT_EQ(tf.length(), 24);
    // Code points, never bytes.
    tf.setText("日本語");
    // Each of these characters takes three bytes in UTF-8, so a byte count would give 9.
    EXPECT_EQ(tf.length(), 3);
    // Odd sizes are tolerated.
    f.size = -3;
    tf.setDefaultTextFormat(f);
    tf.setText("x");
    EXPECT_EQ(tf.textWidth(), 0);
    // Setting the width sets the box, not the scale.
    tf.setWidth(123);
    EXPECT_EQ(tf.scaleX(), 1);
    EXPECT_EQ(tf.boxWidth(), 123);
}

TEST(DisplayTree, AutoSizeFitsTheText) {
    TextField tf;
    TextFormat f;
    f.size = 30;
    tf.setDefaultTextFormat(f);
    tf.setAutoSize(TextField::AutoSize::Left);
    tf.setText("Wide text here");
    // Auto-size is on before the text arrives, so setText has to refit the box, 4 larger than the
    // text each way.
    EXPECT_NEAR(tf.boxWidth(), tf.textWidth() + 4, 1e-9);
    EXPECT_NEAR(tf.boxHeight(), tf.textHeight() + 4, 1e-9);
}
