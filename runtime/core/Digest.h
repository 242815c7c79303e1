#pragma once
// SHA-256 of a byte string as 64 lowercase hexadecimal digits (GLib's checksum, already linked
// through Pango). Used where a name must be derived from an outside text without collisions.
#include <string>
#include <string_view>

namespace rt {

std::string sha256Hex(std::string_view bytes);

}  // namespace rt
