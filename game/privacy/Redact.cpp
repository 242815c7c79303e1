/*
 * Shortens an identifier to its tail and length: "abcdef" keeps min(4, 6 / 2) = 3 characters and
 * becomes "…def (6 chars)".
 */
#include "game/privacy/Redact.h"

#include <algorithm>

namespace game::privacy {

std::string redact(const std::optional<std::string>& id) {
    if (!id) return "none";
    if (id->empty()) return "(empty)";
    std::size_t keep = std::min<std::size_t>(4, id->size() / 2);
    return "\xE2\x80\xA6" + id->substr(id->size() - keep) + " (" + std::to_string(id->size()) + " chars)";
}

}  // namespace game::privacy
