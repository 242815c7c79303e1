/*
 * Stores the constructor's arguments; target, phase and flags start from their in-class defaults.
 */
#include "runtime/core/Event.h"

namespace rt {

Event::Event(std::string type, bool bubbles, bool cancelable)
    : type_(std::move(type)), bubbles_(bubbles), cancelable_(cancelable) {}

}  // namespace rt
