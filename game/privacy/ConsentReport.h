#pragma once
// Addresses of the maker's consent service. Every name and value is percent-encoded, so a value
// holding "&", "=" or a space reaches the service as it was written.
#include <string>

#include "runtime/core/Value.h"

namespace game::privacy {

// Every byte but the unreserved ones (A-Z a-z 0-9 - . _ ~) as %XX.
std::string percentEncode(const std::string& text);

// base + "consent.php?" + name=value& for every entry of the table except int_from_menu, the last
// character dropped (the final "&", or the "?" of an empty table).
std::string reportAddress(const std::string& base, const rt::Value& table);

// base + "consent.php?&application_id=" + id + "&os=" + os.
std::string scriptAddress(const std::string& base, const std::string& applicationId, const std::string& os);

// The base address of the consent service: the build setting, unless a test put its own here.
std::string& consentBaseAddress();

}  // namespace game::privacy
