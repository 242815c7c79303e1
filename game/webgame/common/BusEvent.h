#pragma once
// What a bus handler receives: the payload, its qualifier and the message to send on.
//
// The payload is any value: a plain value (a step index, a text) or a shared object such as an
// EffectParamVo. value() and intData() read a plain payload; dataAs<T>() reads an object payload
// sent as std::shared_ptr<T>.
#include <any>
#include <memory>
#include <optional>
#include <string>

#include "runtime/core/Value.h"

namespace game::webgame {

struct BusEvent {
    std::string type;
    std::any data;
    std::optional<std::string> dataType;
    std::optional<std::string> copyEvent;

    bool hasData() const { return data.has_value(); }
    // The payload as a plain value: null when there is none or it is an object.
    rt::Value value() const;
    // The payload read as a whole number (null, objects and non-numbers give 0).
    int intData() const { return rt::toInt(value()); }
    template <class T> std::shared_ptr<T> dataAs() const {
        if (auto* p = std::any_cast<std::shared_ptr<T>>(&data)) return *p;
        return nullptr;
    }
};

}  // namespace game::webgame
