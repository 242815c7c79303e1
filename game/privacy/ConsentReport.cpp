/*
 * Builds the consent service's request addresses, passing names and values through percentEncode
 * while the base and the fixed parts go in as they are.
 */
#include "game/privacy/ConsentReport.h"

#include "game/config.h"
#include "game/privacy/TypedValues.h"

#include <cctype>

namespace game::privacy {

std::string percentEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned bytes keep isalnum defined and both hex indexes within 0 to 15; a space, 0x20,
    // gives the digits 2 and 0, so %20.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string reportAddress(const std::string& base, const rt::Value& table) {
    std::string url = base + "consent.php?";
    if (table.is_object())
        for (auto it = table.begin(); it != table.end(); ++it) {
            if (it.key() == "int_from_menu") continue;
            url += percentEncode(it.key()) + "=" + percentEncode(textForm(it.value())) + "&";
        }
    url.pop_back();
    return url;
}

std::string scriptAddress(const std::string& base, const std::string& applicationId, const std::string& os) {
    return base + "consent.php?&application_id=" + percentEncode(applicationId) + "&os=" + percentEncode(os);
}

std::string& consentBaseAddress() {
    // Built on the first call and returned by reference, so a caller's assignment holds for later
    // calls.
    static std::string address = config::CONSENT_BASE_URL;
    return address;
}

}  // namespace game::privacy
