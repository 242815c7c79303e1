/*
 * Carries input to listeners as event objects: pointer, text, key and two-finger gesture events,
 * each a subclass of Event with public payload fields. The constructors take the type string and
 * the main data; the other fields keep neutral defaults until the sender assigns them. clone()
 * copy-constructs the concrete type, so code that holds only an Event pointer can duplicate an
 * event without losing its payload.
 */
#pragma once
// Pointer, key and gesture events.
#include <string>

#include "runtime/core/Event.h"

namespace rt {

class DisplayObject;

class MouseEvent : public Event {
public:
    static constexpr const char* CLICK = "click";
    static constexpr const char* MOUSE_DOWN = "mouseDown";
    static constexpr const char* MOUSE_UP = "mouseUp";
    static constexpr const char* MOUSE_MOVE = "mouseMove";
    static constexpr const char* MOUSE_OVER = "mouseOver";
    static constexpr const char* MOUSE_OUT = "mouseOut";
    static constexpr const char* ROLL_OVER = "rollOver";
    static constexpr const char* ROLL_OUT = "rollOut";
    static constexpr const char* MOUSE_WHEEL = "mouseWheel";
    static constexpr const char* RELEASE_OUTSIDE = "releaseOutside";

    // Sets only the stage position; a sender must assign the local position, button state and
    // wheel delta itself, or listeners read 0 and false.
    explicit MouseEvent(std::string type, bool bubbles = true, double stageX = 0, double stageY = 0)
        : Event(std::move(type), bubbles, false), stageX(stageX), stageY(stageY) {}
    double stageX, stageY;
    // Position in the target's coordinates.
    double localX = 0, localY = 0;
    bool buttonDown = false;
    int delta = 0;
    // Not owned: clone() copies just the pointer, so neither the event nor its copy keeps the
    // object alive.
    DisplayObject* relatedObject = nullptr;
    std::unique_ptr<Event> clone() const override { return std::make_unique<MouseEvent>(*this); }
};

class TextEvent : public Event {
public:
    static constexpr const char* LINK = "link";
    TextEvent(std::string type, std::string text, bool bubbles = true)
        : Event(std::move(type), bubbles, false), text(std::move(text)) {}
    std::string text;
    std::unique_ptr<Event> clone() const override { return std::make_unique<TextEvent>(*this); }
};

// Key codes of the phone keys and the few keyboard keys the game reads.
namespace Keyboard {
inline constexpr unsigned BACK = 16777238;
inline constexpr unsigned MENU = 16777234;
inline constexpr unsigned SEARCH = 16777247;
inline constexpr unsigned ENTER = 13;
inline constexpr unsigned SPACE = 32;
inline constexpr unsigned LEFT = 37;
inline constexpr unsigned UP = 38;
inline constexpr unsigned RIGHT = 39;
inline constexpr unsigned DOWN = 40;
}  // namespace Keyboard

class KeyboardEvent : public Event {
public:
    static constexpr const char* KEY_DOWN = "keyDown";
    static constexpr const char* KEY_UP = "keyUp";
    // charCode stays 0 when the caller passes none.
    KeyboardEvent(std::string type, unsigned keyCode, unsigned charCode = 0)
        : Event(std::move(type), true, true), keyCode(keyCode), charCode(charCode) {}
    unsigned keyCode;
    unsigned charCode;
    std::unique_ptr<Event> clone() const override { return std::make_unique<KeyboardEvent>(*this); }
};

// Two-finger gestures: zoom (scaleX/scaleY factor of this step) and pan (offset of this step).
class TransformGestureEvent : public Event {
public:
    static constexpr const char* GESTURE_ZOOM = "gestureZoom";
    static constexpr const char* GESTURE_PAN = "gesturePan";
    static constexpr const char* GESTURE_ROTATE = "gestureRotate";
    static constexpr const char* GESTURE_SWIPE = "gestureSwipe";
    enum class Phase { Begin, Update, End, All };
    TransformGestureEvent(std::string type, Phase phase = Phase::Update)
        : Event(std::move(type), true, false), phase(phase) {}
    Phase phase;
    double localX = 0, localY = 0, stageX = 0, stageY = 0;
    // A factor of 1 and offsets of 0 mean no change, so a pan need not touch the scale. Zoom steps
    // multiply (1.5 then 2 makes 3), while pan steps add (3 then 4 makes 7).
    double scaleX = 1, scaleY = 1, rotation = 0, offsetX = 0, offsetY = 0;
    std::unique_ptr<Event> clone() const override { return std::make_unique<TransformGestureEvent>(*this); }
};

}  // namespace rt
