// The draggable list in the three shapes the game gives it (the patient gallery, a decoration
// gallery, a vertical decoration list behind a window), under real pointer input: the drag keeps
// the grabbed point under the pointer and throws the list on, a fling is capped and stops at a
// bound, arrows push it, a short still press is a tap on the entry under the pointer, and a tap
// that takes the list down leaves nothing behind.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "WebgameFixture.h"
#include "game/webgame/common/DragList.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"

using game::webgame::DragList;
using game::webgame::DragListSettings;
using rt::host::PointerInput;

namespace webgame_test {
namespace {

struct Shape {
    const char* name;
    DragListSettings settings;
    bool window;             // presses count only inside a window
    const char* arrowEvent;  // what moves the arrow: a press or a click
    double arrowSpeed;
    double arrowEnd;         // where one arrow push from the upper bound ends
};

const Shape kShapes[] = {
    {"patient gallery", {.vertical = false, .lower = -650, .upper = 495}, false, rt::MouseEvent::MOUSE_DOWN, -250,
     -650},
    {"decoration gallery", {.vertical = false, .lower = -116, .upper = 948}, false, rt::MouseEvent::CLICK, -68, 682},
    {"decoration list", {.vertical = true, .lower = -893.75, .upper = -15.75}, true, rt::MouseEvent::CLICK, -89,
     -456.75},
};

constexpr int kEntries = 20;
constexpr double kPitch = 120;  // entries' spacing along the axis

class DragListTest : public WebgameTest {
protected:
    // A fresh list of the shape at a position: twenty 100 x 80 entries "e1".."e20" along the axis
    // on both sides of the list's origin (so that an entry is under any point it may be moved to),
    // an arrow button, and for a windowed shape its window (stage 450..750 x 50..650).
    void make(const Shape& s, double position) {
        shape_ = &s;
        list.reset();
        while (root->numChildren() > 0) root->removeChildAt(0);
        taps.clear();
        if (s.window) {
            window = box(300, 600, 0xDDEEFF);
            window->setMouseEnabled(false);
            window->setX(450);
            window->setY(50);
            root->addChild(window);
        } else {
            window = nullptr;
        }
        strip = std::make_shared<rt::Sprite>();
        strip->setName("strip");
        for (int i = 0; i < kEntries; ++i) {
            auto e = box(100, 80, 0xFF9715);
            e->setName("e" + std::to_string(i + 1));
            const double at = kPitch * (i - kEntries / 2);
            if (s.settings.vertical) {
                e->setX(-50);
                e->setY(at - 40);
            } else {
                e->setX(at - 50);
                e->setY(-40);
            }
            strip->addChild(e);
        }
        if (s.settings.vertical) {
            strip->setX(600);
            strip->setY(position);
        } else {
            strip->setX(position);
            strip->setY(400);
        }
        root->addChild(strip);
        arrowButton = box(60, 60, 0x3CC65A);
        arrowButton->setName("arrowButton");
        arrowButton->setX(1250);
        arrowButton->setY(680);
        root->addChild(arrowButton);

        list = std::make_unique<DragList>(s.settings);
        list->wire(strip, [this](rt::DisplayObject* target) { taps.push_back(target ? target->name() : "-"); }, window);
        list->wireArrow(arrowButton, s.arrowEvent, s.arrowSpeed);
        // Past the double-tap guard of the screen the previous case took away.
        driver.runFrames(10);
    }
    static std::shared_ptr<rt::Sprite> box(double w, double h, unsigned colour) {
        auto b = std::make_shared<rt::Sprite>();
        b->graphics().beginFill(colour);
        b->graphics().drawRect(0, 0, w, h);
        return b;
    }
    // A stage point moved along the list's axis, and across it.
    rt::Point along(rt::Point p, double d, double across = 0) const {
        return shape_->settings.vertical ? rt::Point{p.x + across, p.y + d} : rt::Point{p.x + d, p.y + across};
    }
    // The centre of the entry nearest the middle of where presses count.
    rt::Point grabPoint() const {
        const rt::Point middle = shape_->window ? rt::Point{600, 350} : rt::Point{683, 400};
        rt::Point best{-1e9, -1e9};
        auto dist = [&](rt::Point p) { return std::abs(p.x - middle.x) + std::abs(p.y - middle.y); };
        for (int i = 0; i < strip->numChildren(); ++i) {
            const rt::Point c = rt::host::Driver::centreOf(*strip->getChildAt(i));
            if (dist(c) < dist(best)) best = c;
        }
        return best;
    }
    std::string entryAt(rt::Point p) {
        auto hit = host.player().hitTarget(p);
        return hit ? hit->name() : "";
    }
    void press(rt::Point p) {
        host.player().queuePointer({PointerInput::Kind::Move, p.x, p.y});
        host.player().queuePointer({PointerInput::Kind::Down, p.x, p.y});
        driver.runFrames(1);
    }
    void moveTo(rt::Point p) {
        host.player().queuePointer({PointerInput::Kind::Move, p.x, p.y});
        driver.runFrames(1);
    }
    void release(rt::Point p) {
        host.player().queuePointer({PointerInput::Kind::Up, p.x, p.y});
        driver.runFrames(1);
    }
    // The position after each frame until the list stops.
    std::vector<double> coastOut() {
        std::vector<double> at;
        for (int i = 0; i < 60 && list->scrollSpeed != 0; ++i) {
            driver.runFrames(1);
            at.push_back(list->position());
        }
        return at;
    }
    double mid(const Shape& s) const { return std::round((s.settings.lower + s.settings.upper) / 2); }

    const Shape* shape_ = nullptr;
    std::shared_ptr<rt::Sprite> strip, window, arrowButton;
    std::unique_ptr<DragList> list;
    std::vector<std::string> taps;
};

TEST_F(DragListTest, ADragKeepsTheGrabbedPointUnderThePointerAndThrowsTheLastMove) {
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        const double start = mid(s);
        make(s, start);
        const rt::Point p = grabPoint();
        const std::string grabbed = entryAt(p);
        press(p);
        for (int k = 1; k <= 3; ++k) {
            moveTo(along(p, -30 * k));
            EXPECT_EQ(list->position(), start - 30 * k);
            EXPECT_TRUE(list->scrollMode);
        }
        EXPECT_EQ(entryAt(along(p, -90)), grabbed) << "the grabbed entry follows the pointer";
        EXPECT_EQ(list->scrollSpeed, -30);
        release(along(p, -90));
        // The release frame already coasts by the last move; the speed then falls by 10 a frame.
        std::vector<double> at{list->position()};
        for (double x : coastOut()) at.push_back(x);
        EXPECT_EQ(at, (std::vector<double>{start - 120, start - 140, start - 150}));
        EXPECT_FALSE(list->scrollMode);
        EXPECT_TRUE(taps.empty()) << "a drag is no tap";
    }
}

TEST_F(DragListTest, AFlingIsCappedAndEveryMoveStaysWithinTheBounds) {
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        const double upper = s.settings.upper, lower = s.settings.lower;
        make(s, upper);
        const rt::Point p = grabPoint();
        // Pressed at the upper bound, a drag further that way holds the list there and throws nothing.
        press(p);
        moveTo(along(p, 200));
        EXPECT_EQ(list->position(), upper);
        EXPECT_EQ(list->scrollSpeed, 0);
        release(along(p, 200));
        driver.runFrames(3);
        EXPECT_EQ(list->position(), upper);

        // A throw of 150: 100 a frame while faster than 100 (losing 20 a frame), then the speed
        // itself (losing 10); the lower bound stops it where it comes first.
        press(p);
        moveTo(along(p, -150));
        release(along(p, -150));
        std::vector<double> at{list->position()};
        for (double x : coastOut()) at.push_back(x);
        std::vector<double> expected;
        double x = upper - 150;
        for (double step : {100, 100, 100, 90, 80, 70, 60, 50, 40, 30, 20, 10}) {
            x -= step;
            expected.push_back(std::max(lower, x));
        }
        EXPECT_EQ(at, expected);
        EXPECT_EQ(list->position(), std::max(lower, upper - 900));
    }
}

TEST_F(DragListTest, AnArrowPushesTheListUntilItsSpeedRunsOutOrABoundStopsIt) {
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        make(s, s.settings.upper);
        std::vector<double> at{list->position()};
        ASSERT_TRUE(driver.tap("arrowButton"));
        // A press arrow moves in the tap's first frame already, a click arrow in its second.
        at.push_back(list->position());
        for (double x : coastOut()) at.push_back(x);
        EXPECT_EQ(at.back(), s.arrowEnd);
        for (size_t i = 2; i < at.size(); ++i) EXPECT_LE(std::abs(at[i] - at[i - 1]), 100) << "frame " << i;
        EXPECT_TRUE(taps.empty());
    }
}

TEST_F(DragListTest, AShortStillPressIsATapOnTheEntryUnderThePointer) {
    struct Case {
        const char* what;
        int moveFrames;  // frames of moves between the press and the release
        double travel;   // along the axis
        double across;
        bool isTap;
    } cases[] = {
        {"pressed and let go", 1, 0, 0, true},
        {"nine units along", 1, 9, 0, true},
        {"nine units back", 1, -9, 0, true},
        {"ten units along", 1, 10, 0, false},
        {"ten units back", 1, -10, 0, false},
        {"thirty units across", 2, 0, 30, true},
        {"held a little", 6, 0, 0, true},
        {"held for four ticks", 8, 0, 0, false},
    };
    for (const Shape& s : kShapes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(s.name) + ": " + c.what);
            const double start = mid(s);
            make(s, start);
            const rt::Point p = grabPoint();
            const std::string entry = entryAt(p);
            ASSERT_NE(entry, "");
            driver.dragFromTo(p, along(p, c.travel, c.across), c.moveFrames);
            EXPECT_EQ(list->tapTimer().currentCount(), 0) << "the timer starts from 0 at the next press";
            EXPECT_FALSE(list->tapTimer().running());
            if (c.isTap) {
                EXPECT_EQ(taps, std::vector<std::string>{entry});
                // A tap leaves the drag mode the moves set: a list moved a little stays put.
                EXPECT_TRUE(list->scrollMode);
            } else {
                EXPECT_TRUE(taps.empty());
            }
        }
    }
}

TEST_F(DragListTest, APressOutsideTheWindowIsNotTheLists) {
    const Shape& s = kShapes[2];
    make(s, s.settings.upper);
    // The entry just below the window: on the strip, outside the window.
    rt::Point below{600, -1};
    for (int i = 0; i < strip->numChildren(); ++i) {
        const rt::Point c = rt::host::Driver::centreOf(*strip->getChildAt(i));
        if (c.y > 650 + 40 && (below.y < 0 || c.y < below.y)) below = c;
    }
    ASSERT_GT(below.y, 0);
    ASSERT_NE(entryAt(below), "");
    driver.dragFromTo(below, along(below, -100), 3);
    EXPECT_EQ(list->position(), s.settings.upper);
    driver.dragFromTo(below, below, 1);
    EXPECT_TRUE(taps.empty());
    EXPECT_FALSE(host.player().stage().hasEventListener(rt::MouseEvent::MOUSE_UP));
}

// The patient gallery's tap leaves the screen: the handler takes the list down while the release
// is being handled, and nothing of the list answers afterwards.
TEST_F(DragListTest, ATapThatDisposesTheListLeavesNothingBehind) {
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        make(s, mid(s));
        std::string chosen;
        const std::string note = "chosen after the list went: ";
        list->wire(strip, [this, &chosen, note](rt::DisplayObject* target) {
            list->dispose();
            chosen = note + (target ? target->name() : "-");
        });
        const rt::Point p = grabPoint();
        const std::string entry = entryAt(p);
        driver.dragFromTo(p, p, 1);
        EXPECT_EQ(chosen, note + entry);
        for (const char* type : {rt::MouseEvent::MOUSE_DOWN, rt::MouseEvent::MOUSE_MOVE, rt::Event::ENTER_FRAME})
            EXPECT_FALSE(strip->hasEventListener(type)) << type;
        EXPECT_FALSE(arrowButton->hasEventListener(s.arrowEvent));
        EXPECT_FALSE(host.player().stage().hasEventListener(rt::MouseEvent::MOUSE_UP));
        EXPECT_FALSE(list->tapTimer().running());
        const double at = list->position();
        driver.dragFromTo(p, along(p, -60), 3);
        EXPECT_EQ(list->position(), at);
    }
}

TEST(DragListRules, EntryNumbers) {
    const std::pair<const char*, int> cases[] = {{"p12", 12}, {"c3", 3}, {"p60", 60}, {"c99999", 99999},
                                                 {"desings", 0}, {"p", 0}, {"", 0}, {"p1x", 0}, {"c123456", 0}};
    for (const auto& [name, number] : cases) EXPECT_EQ(DragList::entryNumber(name), number) << name;
}

}  // namespace
}  // namespace webgame_test
