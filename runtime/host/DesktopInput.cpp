/*
 * Translates SDL mouse, wheel, touch and window events into pointer and gesture inputs in stage
 * units. One holder at a time, a mouse button or a finger, owns the pointer: press() takes it when
 * it is free and release() gives it back, so each Down gets its Up before the next Down. last_ and
 * centre_ carry positions from one event to the next, so events must be mapped in the order they
 * arrive.
 */
#include "runtime/host/DesktopInput.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace rt::host {
namespace {

// Each axis scales on its own: x 400 in a window 800 wide on a stage 1365 wide gives 682.5. The
// minimum of 1 avoids dividing by a zero window size.
Point toStage(double wx, double wy, DesktopInput::Size window, DesktopInput::Size stage) {
    return {wx * stage.width / std::max(1.0, window.width), wy * stage.height / std::max(1.0, window.height)};
}

}  // namespace

void DesktopInput::press(Holder who, Point at, std::vector<HostInput>& out) {
    holder_ = who;
    last_ = at;
    // The move comes first so that the pointer is already in place when Down is handled.
    out.push_back(PointerInput{PointerInput::Kind::Move, at.x, at.y});
    out.push_back(PointerInput{PointerInput::Kind::Down, at.x, at.y});
}

void DesktopInput::release(Point at, std::vector<HostInput>& out) {
    holder_ = Holder::None;
    finger_ = -1;
    last_ = at;
    out.push_back(PointerInput{PointerInput::Kind::Up, at.x, at.y});
}

std::vector<HostInput> DesktopInput::map(const SDL_Event& e, Size window, Size stage) {
    std::vector<HostInput> out;
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const Point p = toStage(e.button.x, e.button.y, window, stage);
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            const Holder who = e.button.button == SDL_BUTTON_LEFT    ? Holder::Left
                               : e.button.button == SDL_BUTTON_RIGHT ? Holder::Right
                                                                     : Holder::None;
            if (who == Holder::None) break;
            // While one button holds the pointer, others are ignored: left down, right down, right
            // up, left up gives one Down and one Up.
            if (down && holder_ == Holder::None) press(who, p, out);
            else if (!down && holder_ == who) release(p, out);
            break;
        }
        case SDL_MOUSEMOTION: {
            if (holder_ == Holder::Finger) break;
            const Point p = toStage(e.motion.x, e.motion.y, window, stage);
            if (holder_ == Holder::Right)
                out.push_back(GestureInput{GestureInput::Kind::Pan, 1, p.x - last_.x, p.y - last_.y, p.x, p.y});
            // Updated after the pan, which measures its step from the previous position.
            last_ = p;
            out.push_back(PointerInput{PointerInput::Kind::Move, p.x, p.y});
            break;
        }
        case SDL_MOUSEWHEEL: {
            int notches = e.wheel.y;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            if (notches == 0) break;
            const Point p = toStage(e.wheel.mouseX, e.wheel.mouseY, window, stage);
            // One event is one zoom step, however many notches it reports; the reciprocal lets a
            // step back undo a step forward.
            out.push_back(GestureInput{GestureInput::Kind::Zoom, notches > 0 ? WHEEL_ZOOM : 1 / WHEEL_ZOOM, 0, 0, p.x, p.y});
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // SDL reports touch positions as fractions of the window, hence the multiplication
            // before scaling.
            const Point p = toStage(e.tfinger.x * window.width, e.tfinger.y * window.height, window, stage);
            // A finger coming or going starts the two-finger centre afresh.
            if (e.type != SDL_FINGERMOTION) centreKnown_ = false;
            if (e.type == SDL_FINGERDOWN) {
                if (holder_ == Holder::None) {
                    finger_ = e.tfinger.fingerId;
                    press(Holder::Finger, p, out);
                }
            } else if (holder_ == Holder::Finger && e.tfinger.fingerId == finger_) {
                if (e.type == SDL_FINGERUP) {
                    release(p, out);
                } else {
                    last_ = p;
                    out.push_back(PointerInput{PointerInput::Kind::Move, p.x, p.y});
                }
            }
            break;
        }
        case SDL_MULTIGESTURE: {
            const Point c = toStage(e.mgesture.x * window.width, e.mgesture.y * window.height, window, stage);
            // Tiny distance changes are dropped; a dDist of 0.01 gives a zoom factor of 1.04.
            if (std::fabs(e.mgesture.dDist) > 0.002)
                out.push_back(GestureInput{GestureInput::Kind::Zoom, 1 + e.mgesture.dDist * 4, 0, 0, c.x, c.y});
            // The first gesture after a finger change only records the centre, or its jump would
            // count as a pan.
            if (centreKnown_ && (c.x != centre_.x || c.y != centre_.y))
                out.push_back(GestureInput{GestureInput::Kind::Pan, 1, c.x - centre_.x, c.y - centre_.y, c.x, c.y});
            centre_ = c;
            centreKnown_ = true;
            break;
        }
        case SDL_WINDOWEVENT:
            // The button or finger may come up while another window has the focus, so the pointer
            // is released at its last known position.
            if ((e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED) &&
                holder_ != Holder::None)
                release(last_, out);
            break;
        default:
            break;
    }
    return out;
}

}  // namespace rt::host
