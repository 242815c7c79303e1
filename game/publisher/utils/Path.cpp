#include "game/publisher/utils/Path.h"

#include "game/config.h"
#include "game/privacy/ConsentReport.h"
#include "runtime/core/Log.h"

namespace game::publisher {

std::string& Path::baseAddress() {
    static std::string address = config::PUBLISHER_BASE_URL;
    return address;
}

void Path::resetForTests() { baseAddress() = config::PUBLISHER_BASE_URL; }

std::string Path::url() { return baseAddress() + "index.php?r="; }

std::string Path::pictureName(const std::string& id) {
    std::string out;
    // A leading "/" (an absolute name) and dot segments would move the address out of the uploads
    // folder once the client or the server resolves them; empty segments ("a//b") just collapse.
    bool outside = !id.empty() && id.front() == '/';
    std::size_t start = 0;
    while (start <= id.size()) {
        std::size_t end = id.find('/', start);
        if (end == std::string::npos) end = id.size();
        const std::string segment = id.substr(start, end - start);
        if (segment == "." || segment == "..") {
            outside = true;
        } else if (!segment.empty()) {
            if (!out.empty()) out += '/';
            out += privacy::percentEncode(segment);
        }
        start = end + 1;
    }
    if (outside) rt::log("[VOBRELIX] ", "picture name kept inside its folder: " + rt::quoteOutside(id));
    return out;
}

std::string Path::icon(const std::string& id) { return baseAddress() + "images/uploads/" + pictureName(id); }

}  // namespace game::publisher
