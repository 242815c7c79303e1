// Pointer positions beyond the stage are held at its edge, as a finger's on a phone's screen: for
// presses, moves and releases, from scripted input and from a window that reports a held button
// outside itself. The far edges hold it just inside (1365 and 768 less a rounding step; "%g" shows
// them as 1365 and 768).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "host/HostShapes.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/Sprite.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/host/SdlApi.h"
#include "runtime/host/WindowHost.h"

using namespace rt;
using namespace rt::host;

namespace {

using hosttest::box;

// "down 0,384": one short text per mouse event the stage heard.
struct Heard {
    std::vector<std::string> lines;
    void listen(Stage& stage) {
        for (const char* type : {MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_MOVE, MouseEvent::MOUSE_UP})
            stage.addEventListener(type, [this](Event& e) {
                auto& m = static_cast<MouseEvent&>(e);
                char b[64];
                std::snprintf(b, sizeof b, "%s %g,%g", m.type().c_str(), m.stageX, m.stageY);
                lines.push_back(b);
            });
    }
};

TEST(PointerEdge, PositionsBeyondTheStageAreHeldAtItsEdge) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double x, y;
        const char* at;
    };
    const Case cases[] = {
        {682.5, 384, "682.5,384"},  {0, 0, "0,0"},           {1365, 768, "1365,768"},    {-200, -200, "0,0"},
        {2000, 900, "1365,768"},    {700, -26, "700,0"},     {-1, 400, "0,400"},         {1366, 10, "1365,10"},
        {40, 5000, "40,768"},       {nan, 10, "0,10"},       {inf, -inf, "1365,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        HeadlessHost host;
        host.player().setRoot(std::make_shared<Sprite>());
        Heard heard;
        heard.listen(host.player().stage());
        for (auto kind : {PointerInput::Kind::Down, PointerInput::Kind::Move, PointerInput::Kind::Up})
            host.player().queuePointer({kind, c.x, c.y});
        host.runFrame();
        const std::string at = c.at;
        EXPECT_EQ(heard.lines, (std::vector<std::string>{"mouseDown " + at, "mouseMove " + at, "mouseUp " + at}));
    }
}

// A drag off the stage ends on what lies at its edge: a button in the corner pressed and let go
// beyond the corner is clicked, a sprite dragged there stays on the stage, and a system dialog's
// filter sees the held position too.
TEST(PointerEdge, ADragBeyondTheEdgeEndsOnWhatLiesAtTheEdge) {
    HeadlessHost host;
    auto root = std::make_shared<Sprite>();
    host.player().setRoot(root);
    auto corner = box(1265, 668, 100, 100);
    auto piece = box(100, 100, 50, 50);
    root->addChild(corner);
    root->addChild(piece);
    int clicks = 0, outside = 0;
    corner->addEventListener(MouseEvent::CLICK, [&](Event&) { ++clicks; });
    corner->addEventListener(MouseEvent::RELEASE_OUTSIDE, [&](Event&) { ++outside; });
    std::vector<Point> filtered;
    host.player().setPointerFilter([&](const PointerInput& p) {
        filtered.push_back({p.x, p.y});
        return false;
    });
    auto& pl = host.player();
    pl.queuePointer({PointerInput::Kind::Down, 1300, 700});
    pl.queuePointer({PointerInput::Kind::Move, 3000, 3000});
    pl.queuePointer({PointerInput::Kind::Up, 3000, 3000});
    host.runFrame();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(outside, 0);
    ASSERT_EQ(filtered.size(), 3u);
    EXPECT_NEAR(filtered[2].x, 1365, 1e-6);
    EXPECT_LT(filtered[2].x, 1365) << "just inside the stage";
    EXPECT_NEAR(filtered[2].y, 768, 1e-6);
    EXPECT_LT(filtered[2].y, 768);

    pl.queuePointer({PointerInput::Kind::Down, 110, 110});
    host.runFrame();
    piece->startDrag();
    pl.queuePointer({PointerInput::Kind::Move, -200, -200});
    pl.queuePointer({PointerInput::Kind::Up, -200, -200});
    host.runFrame();
    piece->stopDrag();
    const Point at = piece->localToGlobal({10, 10});
    EXPECT_EQ(at.x, 0);
    EXPECT_EQ(at.y, 0);
}

// The window host on SDL's dummy video driver: a held button reported outside the window (as mouse
// capture does) reaches the stage at the stage's edge, for the moves and the release.
TEST(PointerEdge, AWindowsHeldButtonOutsideItReachesTheStageAtItsEdge) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    WindowHost win(WindowHost::Options{});
    ASSERT_TRUE(win.open());
    win.player().setRoot(std::make_shared<Sprite>());
    Heard heard;
    heard.listen(win.player().stage());
    auto push = [](SDL_EventType type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        rt::sdl::video()->SDL_PushEvent(&e);
    };
    push(SDL_MOUSEBUTTONDOWN, 0, 0);
    push(SDL_MOUSEMOTION, -300, -26);
    push(SDL_MOUSEMOTION, 100000, 100000);
    push(SDL_MOUSEBUTTONUP, 100000, -5);
    win.runFrame();
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"mouseMove 0,0", "mouseDown 0,0", "mouseMove 0,0",
                                                     "mouseMove 1365,768", "mouseUp 1365,0"}));
}

// What a mask hides takes no press: a list's items scrolled out of its window leave the press to
// what shows there, and the part inside the window still takes it.
TEST(PointerEdge, APressOutsideAMaskGoesToWhatShowsThere) {
    HeadlessHost host;
    auto root = std::make_shared<Sprite>();
    host.player().setRoot(root);
    auto button = box(600, 300, 200, 100);
    // A list above the button whose window (its mask) ends at y 250; its item reaches down over the
    // button.
    auto list = std::make_shared<Sprite>();
    auto item = box(600, 100, 200, 400);
    list->addChild(item);
    auto window = box(600, 100, 200, 150);
    root->addChild(window);
    root->addChild(button);
    root->addChild(list);
    list->setMask(window);
    int buttonPresses = 0, itemPresses = 0;
    button->addEventListener(MouseEvent::MOUSE_DOWN, [&](Event&) { ++buttonPresses; });
    item->addEventListener(MouseEvent::MOUSE_DOWN, [&](Event&) { ++itemPresses; });
    struct Case {
        double x, y;
        int button, item;
    } cases[] = {{700, 350, 1, 0}, {700, 200, 0, 1}, {700, 460, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        buttonPresses = itemPresses = 0;
        host.player().queuePointer({PointerInput::Kind::Down, c.x, c.y});
        host.player().queuePointer({PointerInput::Kind::Up, c.x, c.y});
        host.runFrame();
        host.runFrame();  // past the double-tap wait before the next case
        EXPECT_EQ(buttonPresses, c.button);
        EXPECT_EQ(itemPresses, c.item);
    }
}

}  // namespace
