/*
 * Carries a slider's value and the cause of a change to the listeners, along with the texts that
 * name event types, click targets and input types. The value is copied in at construction, so
 * later changes to the slider do not reach an event already made.
 */
#pragma once
// Events and constants of the Slider.
#include <memory>
#include <string>

#include "runtime/core/Event.h"

namespace game::webgame {

struct SliderDirection {
    static constexpr const char* HORIZONTAL = "horizontal";
    static constexpr const char* VERTICAL = "vertical";
};

struct InteractionInputType {
    static constexpr const char* MOUSE = "mouse";
    static constexpr const char* KEYBOARD = "keyboard";
};

struct SliderEventClickTarget {
    static constexpr const char* THUMB = "thumb";
    static constexpr const char* TRACK = "track";
};

class SliderEvent : public rt::Event {
public:
    static constexpr const char* CHANGE = "change";
    static constexpr const char* THUMB_DRAG = "thumbDrag";
    static constexpr const char* THUMB_PRESS = "thumbPress";
    static constexpr const char* THUMB_RELEASE = "thumbRelease";

    SliderEvent(std::string type, double value, std::string clickTarget, std::string triggerEvent, int keyCode = 0)
        : rt::Event(std::move(type), false, false),
          value(value),
          clickTarget(std::move(clickTarget)),
          triggerEvent(std::move(triggerEvent)),
          keyCode(keyCode) {}

    double value;
    std::string clickTarget;   // SliderEventClickTarget
    std::string triggerEvent;  // InteractionInputType
    int keyCode;

    // Copies through the SliderEvent copy constructor, so the value, both texts and the key code
    // survive. A class derived further needs its own override, or its added fields are sliced off.
    std::unique_ptr<rt::Event> clone() const override { return std::make_unique<SliderEvent>(*this); }
    std::string toString() const;
};

}  // namespace game::webgame
