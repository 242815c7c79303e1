// The desktop's input as the phone's, as tables of SDL events and what they give: the left button is
// the finger, the wheel zooms (up spreads 1.1, down pinches 1/1.1), a right-drag is a two-finger
// drag (press, a pan before each move, release), two fingers on a touch screen zoom and pan, and a
// loss of focus lets go of whatever holds the pointer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/device/Accelerometer.h"
#include "runtime/host/DesktopInput.h"
#include "runtime/host/SdlApi.h"

namespace {

using rt::host::DesktopInput;
using rt::host::GestureInput;
using rt::host::HostInput;
using rt::host::PointerInput;

// The window is twice the stage's size: window units halve.
const DesktopInput::Size kWindow{2730, 1536}, kStage{1365, 768};

SDL_Event button(bool down, Uint8 which, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
SDL_Event wheel(int notches, bool flipped = false) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = notches;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    e.wheel.mouseX = 200;
    e.wheel.mouseY = 100;
    return e;
}
SDL_Event window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
SDL_Event multi(float dDist, float x, float y) {
    SDL_Event e{};
    e.type = SDL_MULTIGESTURE;
    e.mgesture.dDist = dDist;
    e.mgesture.x = x;
    e.mgesture.y = y;
    e.mgesture.numFingers = 2;
    return e;
}

// What came out, one short text per input: "down 100,50", "move 100,50", "up 100,50",
// "zoom 1.1", "pan 5,0".
std::string text(const std::vector<HostInput>& in) {
    std::string out;
    auto num = [](double v) {
        char b[32];
        std::snprintf(b, sizeof b, "%g", v);
        return std::string(b);
    };
    for (const HostInput& i : in) {
        if (!out.empty()) out += "; ";
        if (auto* p = std::get_if<PointerInput>(&i)) {
            const char* kind = p->kind == PointerInput::Kind::Down ? "down" : p->kind == PointerInput::Kind::Up ? "up" : "move";
            out += std::string(kind) + " " + num(p->x) + "," + num(p->y);
        } else if (auto* g = std::get_if<GestureInput>(&i)) {
            out += g->kind == GestureInput::Kind::Zoom ? "zoom " + num(g->scale) : "pan " + num(g->dx) + "," + num(g->dy);
        }
    }
    return out;
}

struct Row {
    SDL_Event event;
    std::string gives;
};

void play(const std::vector<Row>& rows) {
    DesktopInput input;
    int i = 0;
    for (const Row& r : rows) EXPECT_EQ(text(input.map(r.event, kWindow, kStage)), r.gives) << "row " << i++;
}

TEST(DesktopInput, TheLeftButtonIsTheFingerAndTheWheelZooms) {
    play({
        {motion(200, 100), "move 100,50"},
        {button(true, SDL_BUTTON_LEFT, 200, 100), "move 100,50; down 100,50"},
        {motion(220, 100), "move 110,50"},
        {wheel(1), "zoom 1.1"},  // wheel up while held: the injection's spread
        {wheel(-1), "zoom 0.909091"},
        {wheel(1, true), "zoom 0.909091"},  // a flipped wheel's notch up is a pinch
        {wheel(0), ""},
        {button(true, SDL_BUTTON_RIGHT, 220, 100), ""},  // the left button holds the pointer
        {button(false, SDL_BUTTON_RIGHT, 220, 100), ""},
        {button(false, SDL_BUTTON_LEFT, 220, 100), "up 110,50"},
        {button(true, SDL_BUTTON_MIDDLE, 220, 100), ""},
    });
}

TEST(DesktopInput, ARightDragIsATwoFingerDrag) {
    play({
        {button(true, SDL_BUTTON_RIGHT, 400, 200), "move 200,100; down 200,100"},
        {motion(380, 200), "pan -10,0; move 190,100"},
        {motion(420, 206), "pan 20,3; move 210,103"},
        {button(true, SDL_BUTTON_LEFT, 420, 206), ""},
        {button(false, SDL_BUTTON_LEFT, 420, 206), ""},
        {button(false, SDL_BUTTON_RIGHT, 420, 206), "up 210,103"},
        {motion(400, 206), "move 200,103"},  // no pan once released
    });
}

TEST(DesktopInput, ALossOfFocusLetsGoOfWhatHoldsThePointer) {
    play({
        {button(true, SDL_BUTTON_LEFT, 200, 100), "move 100,50; down 100,50"},
        {window(SDL_WINDOWEVENT_FOCUS_LOST), "up 100,50"},
        {button(false, SDL_BUTTON_LEFT, 200, 100), ""},  // the late release is not a second one
        {window(SDL_WINDOWEVENT_FOCUS_LOST), ""},
        {button(true, SDL_BUTTON_RIGHT, 200, 100), "move 100,50; down 100,50"},
        {motion(240, 100), "pan 20,0; move 120,50"},
        {window(SDL_WINDOWEVENT_MINIMIZED), "up 120,50"},
        {motion(260, 100), "move 130,50"},
        {window(SDL_WINDOWEVENT_FOCUS_GAINED), ""},
    });
}

TEST(DesktopInput, TwoFingersOnATouchScreenZoomAndPan) {
    play({
        {finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f), "move 682.5,384; down 682.5,384"},
        {finger(SDL_FINGERDOWN, 8, 0.6f, 0.5f), ""},
        {multi(0.f, 0.5f, 0.5f), ""},  // the first step only takes the centre
        {multi(0.125f, 0.625f, 0.5f), "zoom 1.5; pan 170.625,0"},
        {multi(0.001f, 0.625f, 0.5f), ""},  // a spread too small to count, and no move
        {finger(SDL_FINGERMOTION, 8, 0.7f, 0.5f), ""},  // the second finger is no pointer
        {finger(SDL_FINGERMOTION, 7, 0.4f, 0.5f), "move 546,384"},
        {motion(10, 10), ""},  // a mouse while a finger holds the pointer
        {finger(SDL_FINGERUP, 8, 0.7f, 0.5f), ""},
        {finger(SDL_FINGERUP, 7, 0.4f, 0.5f), "up 546,384"},
    });
}

}  // namespace

namespace {

using Lean = rt::device::Accelerometer::Lean;

// The arrow keys as the window's platform layer passes them on: a held key leans the device 0.5 g
// that way, each press and each release is a change of the reading (so quick alternating presses
// are a side-to-side tilt), and a release levels the axis once no key of it is held.
TEST(DesktopInput, TheArrowKeysTiltTheDevice) {
    rt::device::Accelerometer::resetForTests();
    struct Row {
        Lean lean;
        bool held;
        double x, y;
    } rows[] = {
        {Lean::Left, true, 0.5, 0},    {Lean::Left, false, 0, 0},  {Lean::Right, true, -0.5, 0},
        {Lean::Right, false, 0, 0},    {Lean::Left, true, 0.5, 0}, {Lean::Right, true, 0, 0},  // both: level
        {Lean::Left, false, -0.5, 0},  {Lean::Right, false, 0, 0}, {Lean::Up, true, 0, -0.5},
        {Lean::Down, true, 0, 0},      {Lean::Up, false, 0, 0.5},  {Lean::Down, false, 0, 0},
    };
    int i = 0;
    for (const Row& r : rows) {
        rt::device::Accelerometer::setLean(r.lean, r.held);
        const auto reading = rt::device::Accelerometer::reading();
        EXPECT_DOUBLE_EQ(reading.x, r.x) << "row " << i;
        EXPECT_DOUBLE_EQ(reading.y, r.y) << "row " << i;
        ++i;
    }
    rt::device::Accelerometer::resetForTests();
}

}  // namespace

#include <stdlib.h>

#include <memory>

#include "runtime/display/InputEvents.h"
#include "runtime/display/Sprite.h"
#include "runtime/host/WindowHost.h"

namespace {

// The window host on SDL's dummy video driver passes its events through the mapping to the stage:
// what a stage listener hears of a wheel notch, a right-drag and a loss of focus under a held button.
TEST(DesktopInput, TheWindowHostSendsTheMappedInputToTheStage) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    rt::host::WindowHost win(rt::host::WindowHost::Options{});
    ASSERT_TRUE(win.open());
    auto root = std::make_shared<rt::Sprite>();
    win.player().setRoot(root);
    std::vector<std::string> heard;
    auto& stage = win.player().stage();
    for (const char* type : {rt::MouseEvent::MOUSE_DOWN, rt::MouseEvent::MOUSE_UP, rt::TransformGestureEvent::GESTURE_ZOOM,
                             rt::TransformGestureEvent::GESTURE_PAN})
        stage.addEventListener(type, [&heard](rt::Event& e) { heard.push_back(e.type()); });
    auto push = [](SDL_Event e) { rt::sdl::video()->SDL_PushEvent(&e); };
    push(wheel(1));
    push(button(true, SDL_BUTTON_RIGHT, 100, 100));
    push(motion(140, 100));
    push(button(false, SDL_BUTTON_RIGHT, 140, 100));
    push(button(true, SDL_BUTTON_LEFT, 100, 100));
    push(window(SDL_WINDOWEVENT_FOCUS_LOST));
    win.runFrame();
    EXPECT_EQ(heard, (std::vector<std::string>{"gestureZoom", "mouseDown", "gesturePan", "mouseUp", "mouseDown", "mouseUp"}));
}

}  // namespace
