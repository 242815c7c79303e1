/*
 * Packs texts into byte buffers and takes them out again, and keeps single texts in files. The
 * file functions wrap the buffer functions around writeBytes() and readBytes(), which bring the
 * path checks and the atomic replacement. The caller's offset moves only after a successful read,
 * so repeated calls walk through a buffer.
 */
#include "runtime/storage/LengthPrefixed.h"

#include "runtime/core/Log.h"

namespace rt::storage {
namespace {
constexpr std::string_view kPrefix = "[File] ";
}  // namespace

bool appendUTF(std::vector<std::uint8_t>& buffer, std::string_view text) {
    if (text.size() > kMaxUTFBytes) {
        rt::log(kPrefix, "text of " + std::to_string(text.size()) + " bytes is longer than " +
                             std::to_string(kMaxUTFBytes) + " and cannot be written");
        return false;
    }
    // A text of 300 bytes gets the prefix 0x01 0x2C, read back as 1 * 256 + 44.
    buffer.push_back(static_cast<std::uint8_t>(text.size() >> 8));
    buffer.push_back(static_cast<std::uint8_t>(text.size() & 0xFF));
    buffer.insert(buffer.end(), text.begin(), text.end());
    return true;
}

std::optional<std::string> readUTF(std::span<const std::uint8_t> bytes, std::size_t& offset) {
    // The offset is compared first because the subtraction is unsigned and would wrap to a huge
    // number for an offset past the end.
    if (offset > bytes.size() || bytes.size() - offset < 2) {
        rt::log(kPrefix, "no text length at byte " + std::to_string(offset) + " of " + std::to_string(bytes.size()));
        return std::nullopt;
    }
    const std::size_t length = (std::size_t{bytes[offset]} << 8) | bytes[offset + 1];
    const std::size_t start = offset + 2;
    // `start` is at most the buffer size after the check above, so this cannot wrap. A declared
    // length of 0 passes and gives an empty text, not nullopt.
    if (bytes.size() - start < length) {
        rt::log(kPrefix, "text at byte " + std::to_string(offset) + " declares " + std::to_string(length) +
                             " bytes but only " + std::to_string(bytes.size() - start) + " follow");
        return std::nullopt;
    }
    std::string text(reinterpret_cast<const char*>(bytes.data() + start), length);
    offset = start + length;
    return text;
}

bool writeUTFFile(Folder folder, std::string_view relative, std::string_view text) {
    std::vector<std::uint8_t> buffer;
    buffer.reserve(text.size() + 2);
    if (!appendUTF(buffer, text)) {  // checked before the file is touched
        rt::log(kPrefix, "not writing \"" + std::string(relative) + "\"; the file is unchanged");
        return false;
    }
    return writeBytes(folder, relative, buffer);
}

std::optional<std::string> readUTFFile(Folder folder, std::string_view relative) {
    auto bytes = readBytes(folder, relative);
    if (!bytes) return std::nullopt;
    std::size_t offset = 0;
    return readUTF(*bytes, offset);
}

}  // namespace rt::storage
