#pragma once
// The saved state of a simulated service: one local store per service, always an object.
#include <string_view>

#include "runtime/core/Log.h"
#include "runtime/core/Value.h"
#include "runtime/storage/SharedObject.h"

namespace rt::services {

inline Value& simStore(const char* name) {
    Value& d = SharedObject::getLocal(name)->data();
    if (!d.is_object()) d = Value::object();
    return d;
}

// Flushes the store; a failure is logged with the service's prefix and what was not saved.
inline void saveSimStore(const char* name, std::string_view prefix, std::string_view what) {
    if (!SharedObject::getLocal(name)->flush()) rt::log(prefix, std::string("could not save ") + std::string(what));
}

}  // namespace rt::services
