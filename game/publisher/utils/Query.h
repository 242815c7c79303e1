#pragma once
// The parameters of one request to the publisher's service, in the order they are written. Each is
// written as "&", its name, "=" and its percent-encoded value (all but A-Z a-z 0-9 - . _ ~ escaped),
// Booleans as "true" or "false"; an absent optional parameter is left out whole.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/net/Http.h"

namespace game::publisher {

class Query {
public:
    Query& add(const std::string& name, const std::string& value);
    Query& add(const std::string& name, const char* value) { return add(name, std::string(value)); }
    Query& add(const std::string& name, const std::optional<std::string>& value);
    Query& add(const std::string& name, bool value);
    Query& add(const std::string& name, int value);

    // "&name=value&name=value..."
    std::string text() const;
    // The same pairs, unencoded, as form fields (the transport encodes them).
    const rt::net::FormFields& fields() const { return fields_; }

private:
    rt::net::FormFields fields_;
};

}  // namespace game::publisher
