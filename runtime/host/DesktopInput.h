#pragma once
// How a desktop window's mouse, touch screen and focus become the phone's input (the window host
// feeds it SDL events and queues what comes out):
//   - the left button, or the first finger on a touch screen, is the finger (press, moves, release);
//   - the mouse wheel is the zoom gesture: a notch up spreads the fingers (factor 1.1), a notch down
//     pinches them (1 / 1.1);
//   - a right-drag is a two-finger drag: the pointer's press, moves and release, each move with a
//     pan gesture of its offset first;
//   - two fingers on a touch screen give the zoom of their spread and the pan of their centre;
//   - a loss of focus (or minimising) lets go of a held button or finger, so nothing stays pressed
//     under whatever took the focus.
// Only one of the left button, the right button and the first finger holds the pointer at a time;
// the others are ignored until it is let go.
// SDL captures the mouse while a button is held, so a held button's moves and release arrive from
// outside the window with positions beyond its size; they are mapped as they come, and the player's
// pointer queue holds them at the stage's edge.
#include <variant>
#include <vector>

#include "runtime/host/Player.h"

union SDL_Event;

namespace rt::host {

using HostInput = std::variant<PointerInput, GestureInput>;

class DesktopInput {
public:
    static constexpr double WHEEL_ZOOM = 1.1;

    struct Size {
        double width = 1, height = 1;
    };
    // The events one SDL event gives: window is the window's size in window units (mouse positions
    // are in them; finger positions are fractions of it), stage the stage's size.
    std::vector<HostInput> map(const SDL_Event& e, Size window, Size stage);

    enum class Holder { None, Left, Right, Finger };
    Holder holder() const { return holder_; }

private:
    void press(Holder who, Point at, std::vector<HostInput>& out);
    void release(Point at, std::vector<HostInput>& out);

    Holder holder_ = Holder::None;
    long long finger_ = -1;  // the touch that holds the pointer
    Point last_{};           // the pointer's last stage position
    bool centreKnown_ = false;
    Point centre_{};         // the two-finger centre of the last gesture step
};

}  // namespace rt::host
