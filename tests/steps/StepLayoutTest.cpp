// The step game's screens as a child's finger meets them: every gallery entry, swatch and arrow of
// the decoration takes presses on at least 90 units, the arrows lie beside the rows, the tools rest
// below the rows of teeth (a straight drag from a tool paints nothing), each patient's head is on
// the screen and clear of the galleries, and each treatment tool takes presses on its whole circle.
#include "steps/StepPlay.h"
#include "steps/TreatmentFixture.h"

#include <cmath>
#include <numbers>

#include "game/steps/GameStep3.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Stage.h"

namespace steptest {
namespace {

using game::steps::DecorGallery;
using game::steps::GameStep3;
using namespace stepplay;

constexpr double kFinger = 90;  // the least a child's finger needs, in stage units

bool holds(const rt::DisplayObject& outer, const rt::DisplayObject* inner) {
    for (const rt::DisplayObject* p = inner; p; p = p->parent())
        if (p == &outer) return true;
    return false;
}

class StepLayout : public TreatmentTest {
protected:
    rt::Rect boundsOf(const std::string& path) {
        auto obj = driver().find(path);
        EXPECT_TRUE(obj) << path;
        return obj ? obj->getBounds(&player().stage()) : rt::Rect{};
    }
    // The press at each point of a square of `side` units around a centre reaches the object.
    ::testing::AssertionResult takesSquare(const std::string& path, rt::Point c, double side) {
        auto obj = driver().find(path);
        if (!obj) return ::testing::AssertionFailure() << "no " << path;
        const double h = side / 2 - 0.5;
        for (double dy : {-h, 0.0, h})
            for (double dx : {-h, 0.0, h}) {
                auto target = player().hitTarget({c.x + dx, c.y + dy});
                if (!target || !holds(*obj, target.get()))
                    return ::testing::AssertionFailure()
                           << path << " misses the press at " << dx << "," << dy << " from its centre: it goes to "
                           << (target ? driver().pathOf(*target) : std::string("nothing"));
            }
        return ::testing::AssertionSuccess();
    }
    std::shared_ptr<GameStep3> decoration() { return std::dynamic_pointer_cast<GameStep3>(root().m_gameStep); }
};

TEST_F(StepLayout, DecorationEntriesSwatchesAndArrowsAreFingerSizedAndTheArrowsLieBesideTheRows) {
    startToTitle();
    root().char_num = 4;
    goToStep(5);
    auto step = decoration();
    ASSERT_TRUE(step);
    struct Gallery {
        DecorGallery* gallery;
        const char* clip;
        char prefix;
        int count;
        const char *window, *left, *right;
    } galleries[] = {{&step->designs(), "desings", 'p', 60, "desingsWindow", "left_b", "right_b"},
                     {&step->colors(), "colors", 'c', 54, "colorsWindow", "left_a", "right_a"}};
    const std::string mc = "main.#0.stepMC.";
    for (const Gallery& g : galleries) {
        SCOPED_TRACE(g.clip);
        const rt::Rect window = boundsOf(mc + g.window);
        for (const char* arrow : {g.left, g.right}) {
            const rt::Rect a = boundsOf(mc + arrow);
            EXPECT_FALSE(a.intersects(window)) << arrow << " lies over the rows";
            EXPECT_TRUE(takesSquare(mc + arrow, {a.x + a.width / 2, a.y + a.height / 2}, kFinger * 0.7))
                << "a round arrow of 90 units takes the square inside it";
            EXPECT_GE(std::min(a.width, a.height), kFinger) << arrow;
        }
        // Every entry, wherever the gallery stands in its range, takes the whole 90-unit square
        // around its centre while that square is in the window.
        int checked = 0;
        for (double x : {g.gallery->leftX, (g.gallery->leftX + g.gallery->rightX) / 2, g.gallery->rightX}) {
            g.gallery->clip()->setX(x);
            for (int k = 1; k <= g.count; ++k) {
                const std::string path = mc + g.clip + "." + g.prefix + std::to_string(k);
                const rt::Point c = originOf(driver(), path);  // an entry's middle
                if (c.x - kFinger / 2 < window.x || c.x + kFinger / 2 > window.right()) continue;
                EXPECT_TRUE(takesSquare(path, c, kFinger));
                ++checked;
            }
        }
        EXPECT_GE(checked, g.count) << "every entry was checked at least once";
    }
}

TEST_F(StepLayout, DecorationToolsRestBelowTheRowsAndAStraightDragFromThemPaintsNothing) {
    startToTitle();
    root().char_num = 1;
    goToStep(5);
    auto step = decoration();
    ASSERT_TRUE(step);
    double lowestTooth = 0;
    for (const auto& t : step->teeth()) lowestTooth = std::max(lowestTooth, t->getBounds(&player().stage()).bottom());
    ASSERT_TRUE(driver().tap("main.#0.stepMC.colors.c3"));
    ASSERT_TRUE(driver().tap("main.#0.stepMC.desings.p2"));
    for (int k : {1, 2}) {
        SCOPED_TRACE(k);
        const std::string tool = "main.#0.stepMC.btn" + std::to_string(k);
        EXPECT_GT(boundsOf(tool + ".hit").y, lowestTooth) << "the paint area rests below the lowest tooth";
        // Dragged straight to the left and to the right edge of the screen from where it rests.
        const rt::Point at = originOf(driver(), tool);
        for (double toX : {0.0, 1365.0}) {
            press(at);
            for (int i = 1; i <= 12; ++i) moveTo({at.x + (toX - at.x) * i / 12, at.y});
            release({toX, at.y});
            runUntil([&] { return step->copies().empty(); }, 60);
        }
    }
    for (const auto& t : step->teeth()) {
        EXPECT_EQ(t->currentFrame(), 1) << t->name();
        EXPECT_EQ(t->child<rt::MovieClip>("wupin")->currentFrame(), 1) << t->name();
    }
}

TEST_F(StepLayout, EveryPatientsHeadIsOnTheScreenAndClearOfTheGalleries) {
    startToTitle();
    goToStep(5);
    auto chars = std::dynamic_pointer_cast<rt::MovieClip>(driver().find("main.#0.char_mcc"));
    ASSERT_TRUE(chars);
    // What the galleries show: each strip within its window, and the arrows.
    std::vector<rt::Rect> galleries;
    for (const char* strip : {"desings", "colors"}) {
        auto clip = driver().find(std::string("main.#0.stepMC.") + strip);
        ASSERT_TRUE(clip) << strip;
        rt::Rect shown = clip->getBounds(&player().stage());
        if (clip->mask()) shown = shown.intersection(clip->mask()->getBounds(&player().stage()));
        galleries.push_back(shown);
    }
    for (const char* arrow : {"left_b", "right_b", "left_a", "right_a"})
        galleries.push_back(boundsOf(std::string("main.#0.stepMC.") + arrow));
    for (int patient = 1; patient <= 6; ++patient) {
        SCOPED_TRACE(patient);
        chars->gotoAndStop(patient);
        const rt::Rect head = chars->getBounds(&player().stage());
        EXPECT_GE(head.x, 0);
        EXPECT_GE(head.y, 0) << "the top of the head (the bunny's ears) is cut off";
        EXPECT_LE(head.right(), 1365);
        for (const auto& g : galleries)
            EXPECT_FALSE(head.intersects(g)) << "the head meets a gallery at " << g.x << "," << g.y << " " << g.width << "x" << g.height;
    }
}

TEST_F(StepLayout, EachTreatmentToolTakesPressesOnItsWholeCircle) {
    enterTreatment();
    auto stepMC = step()->stepMC();
    // The drawn circle of each tool: the round slot in stepMC whose middle lies under the tool.
    auto circleOf = [&](const rt::DisplayObject& tool) {
        const rt::Rect t = tool.getBounds(&player().stage());
        rt::Rect best{};
        for (int i = 0; i < stepMC->numChildren(); ++i) {
            auto shape = std::dynamic_pointer_cast<rt::Shape>(stepMC->getChildAt(i));
            if (!shape) continue;
            const rt::Rect b = shape->getBounds(&player().stage());
            const double cx = b.x + b.width / 2;
            if (std::abs(b.width - b.height) < 2 && b.width > 60 && b.width < 150 && cx > t.x && cx < t.right() &&
                b.y > t.y - b.height / 2 && b.y < t.bottom())
                best = b;
        }
        return best;
    };
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        const std::string path = "main.#0.stepMC.btn" + std::to_string(k);
        auto tool = driver().find(path);
        ASSERT_TRUE(tool);
        const rt::Rect c = circleOf(*tool);
        ASSERT_GT(c.width, kFinger) << "no drawn circle under the tool";
        const rt::Point mid{c.x + c.width / 2, c.y + c.height / 2};
        const double r = c.width / 2 - 3;  // inside the outline
        for (int a = 0; a < 16; ++a) {
            const double angle = a * std::numbers::pi / 8;
            for (double f : {0.0, 0.5, 1.0}) {
                const rt::Point p{mid.x + f * r * std::cos(angle), mid.y + f * r * std::sin(angle)};
                auto target = player().hitTarget(p);
                EXPECT_TRUE(target && holds(*tool, target.get()))
                    << "a press at " << p.x << "," << p.y << " goes to " << (target ? driver().pathOf(*target) : "nothing");
            }
        }
    }
    // The first tool is taken by a press at the rim of its circle.
    const rt::Rect c0 = circleOf(*driver().find("main.#0.stepMC.btn0"));
    press({c0.x + 6, c0.y + c0.height / 2});
    EXPECT_TRUE(step()->currentItem) << "no copy of the first tool";
    release({c0.x + 6, c0.y + c0.height / 2});
}

}  // namespace
}  // namespace steptest
