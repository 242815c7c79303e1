#pragma once
// Identifiers in debug output (advertising id, tracking id, push token, TC string) are never written
// whole: at most their last four characters, and fewer for a short one, so a log line can tell two
// ids apart without giving either away.
#include <optional>
#include <string>

namespace game::privacy {

// "none" for an absent id, "(empty)" for an empty one, else "…" and at most the last four
// characters (at most half of a short id).
std::string redact(const std::optional<std::string>& id);

}  // namespace game::privacy
