/*
 * Answers the per-installation id from memory, else from its file, else by making a new random one
 * and trying to save it. The copy in memory is tied to the data dir, so a switch of folder sends
 * the next call back to storage. Text read from the file is accepted only if it passes a format
 * check that freshly made ids also satisfy.
 */
#include "runtime/device/DeviceId.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <random>

#include "runtime/core/Log.h"
#include "runtime/storage/Folders.h"
#include "runtime/storage/Storage.h"

namespace rt::device {
namespace {

constexpr std::string_view kPrefix = "[Device] ";

// The id answered in this run, and the data dir it belongs to.
struct Cached {
    std::filesystem::path dataDir;
    std::string id;
};

Cached& cached() {
    static Cached c;
    return c;
}

}  // namespace

std::string randomUuid() {
    std::random_device rd;
    unsigned char b[16];
    for (int i = 0; i < 16; i += 4) {
        // Each draw supplies four bytes, lowest first, so four draws fill the 16.
        unsigned v = rd();
        for (int k = 0; k < 4; ++k) b[i + k] = static_cast<unsigned char>(v >> (8 * k));
    }
    // Only the top bits are overwritten: a random 0xff becomes 0x4f here and 0xbf in the next
    // step.
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);  // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
    char out[37];
    std::snprintf(out, sizeof out, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return out;
}

bool isUuid(std::string_view t) {
    if (t.size() != 36) return false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        unsigned char c = static_cast<unsigned char>(t[i]);
        // Uppercase hex fails here, and a trailing newline already fails the length check, so a
        // hand-edited file can count as damaged.
        if (dash ? c != '-' : !(std::isdigit(c) || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::string deviceUniqueId() {
    Cached& c = cached();
    const auto& dir = storage::dataDir();
    if (!c.id.empty() && c.dataDir == dir) return c.id;

    using storage::Folder;
    if (storage::exists(Folder::App, DEVICE_ID_FILE)) {
        // A failed read leaves the text empty, which the check below rejects like damaged content.
        auto bytes = storage::readBytes(Folder::App, DEVICE_ID_FILE);
        std::string text = bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
        if (isUuid(text)) {
            c = {dir, text};
            return c.id;
        }
        rt::log(kPrefix, "the saved device id is damaged; making a new one");
    }
    std::string id = randomUuid();
    std::vector<std::uint8_t> bytes(id.begin(), id.end());
    if (!storage::writeBytes(Folder::App, DEVICE_ID_FILE, bytes))
        rt::log(kPrefix, "could not save the device id; it lasts for this run only");
    c = {dir, id};
    return id;
}

void resetDeviceIdForTests() { cached() = Cached{}; }

}  // namespace rt::device
