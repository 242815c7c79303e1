/*
 * Collects name and value pairs as text in call order, for use as an encoded address tail or as
 * raw form fields.
 */
#include "game/publisher/utils/Query.h"

#include "game/privacy/ConsentReport.h"

namespace game::publisher {

Query& Query::add(const std::string& name, const std::string& value) {
    fields_.emplace_back(name, value);
    return *this;
}

Query& Query::add(const std::string& name, const std::optional<std::string>& value) {
    if (value) add(name, *value);
    return *this;
}

Query& Query::add(const std::string& name, bool value) { return add(name, std::string(value ? "true" : "false")); }

Query& Query::add(const std::string& name, int value) { return add(name, std::to_string(value)); }

std::string Query::text() const {
    std::string out;
    // Only values are encoded, so names must already be address-ready: "id" with "a b" gives
    // "&id=a%20b".
    for (const auto& [name, value] : fields_) out += "&" + name + "=" + privacy::percentEncode(value);
    return out;
}

}  // namespace game::publisher
