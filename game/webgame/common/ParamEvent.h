#pragma once
// An event that carries a value and a qualifier, both fixed when it is made.
#include <memory>
#include <string>

#include "runtime/core/Event.h"
#include "runtime/core/Value.h"

namespace game::webgame {

class ParamEvent : public rt::Event {
public:
    static constexpr const char* PARAM_EVENT = "PARAM_EVENT";

    explicit ParamEvent(std::string type = PARAM_EVENT, rt::Value data = nullptr, rt::Value dataType = nullptr,
                        bool bubbles = false, bool cancelable = false)
        : rt::Event(std::move(type), bubbles, cancelable), data_(std::move(data)), dataType_(std::move(dataType)) {}

    const rt::Value& data() const { return data_; }
    const rt::Value& dataType() const { return dataType_; }
    std::unique_ptr<rt::Event> clone() const override { return std::make_unique<ParamEvent>(*this); }

private:
    rt::Value data_;
    rt::Value dataType_;
};

}  // namespace game::webgame
