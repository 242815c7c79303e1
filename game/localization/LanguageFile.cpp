/*
 * Finds a language data file by its class name and turns its bytes into valid UTF-8 text for the
 * catalogues. read() builds the path from dataFolder(), loads the bytes and hands them to
 * decode(); a failed load ends as a log line and an empty text, so callers get no error to handle.
 */
#include "game/localization/LanguageFile.h"

#include <glib.h>

#include "runtime/core/Log.h"
#include "runtime/storage/Storage.h"

namespace game::langfile {
namespace {

constexpr std::string_view kPrefix = "[Localization] ";

// A local static is built on first use, so the folder does not depend on the order in which other
// statics are initialised.
std::filesystem::path& overrideFolder() {
    static std::filesystem::path folder;
    return folder;
}

}  // namespace

std::filesystem::path dataFolder() {
    if (!overrideFolder().empty()) return overrideFolder();
    return std::filesystem::path(std::string(DENTIST_SOURCE_DIR) + "/game/localization/data");
}

void setDataFolder(const std::filesystem::path& folder) { overrideFolder() = folder; }

std::string decode(std::span<const std::uint8_t> bytes) {
    std::size_t start = 0;
    // A mark left in would become part of the first line. With it, 10 bytes give start 3 and a
    // length of 7.
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) start = 3;
    const char* data = reinterpret_cast<const char*>(bytes.data()) + start;
    const auto len = static_cast<gssize>(bytes.size() - start);
    if (g_utf8_validate(data, len, nullptr)) return std::string(data, static_cast<std::size_t>(len));
    // Pango refuses invalid UTF-8, so a damaged byte becomes the replacement character here.
    gchar* valid = g_utf8_make_valid(data, len);
    // The repair replaces zero bytes too, so the terminator really is the end of the text. The
    // string copies it before the GLib buffer is freed.
    std::string out(valid);
    g_free(valid);
    rt::log(kPrefix, "a language data file holds invalid UTF-8; the bad bytes are shown as U+FFFD");
    return out;
}

std::string read(const std::string& dataClass) {
    const std::filesystem::path path = dataFolder() / (dataClass + ".txt");
    rt::storage::ReadResult r = rt::storage::readFile(path, kPrefix);
    if (r.status == rt::storage::ReadStatus::Missing) {
        rt::log(kPrefix, "language data file missing, read as empty: " + path.string());
        return {};
    }
    if (r.status != rt::storage::ReadStatus::Ok) {
        rt::log(kPrefix, "language data file unreadable, read as empty: " + path.string());
        return {};
    }
    return decode(r.bytes);
}

}  // namespace game::langfile
