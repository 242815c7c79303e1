#pragma once
// The publisher client's own local store "VobRelix_data". Its one field, "UDID", holds the tracking
// id of the last authentication made with storage consent; that it exists marks the app as
// registered on this device. Callers check the storage right first.
#include <optional>
#include <string>

#include "runtime/core/Value.h"

namespace game::publisher {

class Data {
public:
    static constexpr const char* STORE = "VobRelix_data";
    static constexpr const char* UDID = "UDID";

    // Sets the field and flushes the store (a failed flush is logged and otherwise ignored).
    static void save(const std::string& name, const rt::Value& value);
    // The field's value (null included), or nothing when it was never written.
    static std::optional<rt::Value> load(const std::string& name);
    static void clear();
};

}  // namespace game::publisher
