#pragma once
// The event a shake detector raises: a plain named event with a payload object ("rad" for the
// detector's readings).
#include <memory>
#include <string>
#include <utility>

#include "runtime/core/Event.h"
#include "runtime/core/Value.h"

namespace game::mobile {

class ShakeEvent : public rt::Event {
public:
    static constexpr const char* SHAKE_TRIGGERED = "shakeTriggered";

    explicit ShakeEvent(std::string type, rt::Value item = {}, bool bubbles = false, bool cancelable = false)
        : rt::Event(std::move(type), bubbles, cancelable), item_(std::move(item)) {}

    const rt::Value& item() const { return item_; }
    void setItem(rt::Value v) { item_ = std::move(v); }

    std::unique_ptr<rt::Event> clone() const override { return std::make_unique<ShakeEvent>(*this); }

private:
    rt::Value item_;
};

}  // namespace game::mobile
