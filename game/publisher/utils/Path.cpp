/*
 * Builds service addresses by appending fixed paths to one changeable base address.
 */
#include "game/publisher/utils/Path.h"

#include "game/config.h"
#include "game/privacy/ConsentReport.h"

namespace game::publisher {

std::string& Path::baseAddress() {
    static std::string address = config::PUBLISHER_BASE_URL;
    return address;
}

void Path::resetForTests() { baseAddress() = config::PUBLISHER_BASE_URL; }

std::string Path::url() { return baseAddress() + "index.php?r="; }

// Encoding the name also escapes "/", so it stays a single path segment.
std::string Path::icon(const std::string& id) { return baseAddress() + "images/uploads/" + privacy::percentEncode(id); }

}  // namespace game::publisher
