#pragma once
// How multi-touch input reaches the app, as the original runtime lets it choose: as gesture events
// (two-finger zoom and pan become TransformGestureEvent, single touches stay pointer events; the
// default), as touch points, or not at all. Only the gesture mode delivers gestures.
namespace rt::device {

class Multitouch {
public:
    enum class InputMode { None, TouchPoint, Gesture };
    static InputMode inputMode() { return mode(); }
    static void setInputMode(InputMode m) { mode() = m; }
    static bool gesturesDelivered() { return mode() == InputMode::Gesture; }

private:
    static InputMode& mode() {
        static InputMode m = InputMode::Gesture;
        return m;
    }
};

}  // namespace rt::device
