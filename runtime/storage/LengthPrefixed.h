#pragma once
// Length-prefixed UTF-8 texts: two bytes of unsigned length, high byte first, then that many bytes of
// UTF-8. A text longer than 65,535 bytes does not fit and is refused, never cut or wrapped. Several
// texts can follow one another in one buffer or file:
//
//   std::vector<std::uint8_t> buf;
//   appendUTF(buf, "name"); appendUTF(buf, "score");
//   writeBytes(Folder::App, "save.dat", buf);
//   ...
//   std::size_t at = 0;
//   auto a = readUTF(bytes, at), b = readUTF(bytes, at);
//
// The bytes are carried as they are; they are not checked for being valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/storage/Folders.h"

namespace rt::storage {

inline constexpr std::size_t kMaxUTFBytes = 65535;

// Appends the length and the bytes of `text`. False (logged, buffer unchanged) when it is too long.
bool appendUTF(std::vector<std::uint8_t>& buffer, std::string_view text);
// Reads one text at `offset` and moves `offset` past it. Nullopt (logged, offset unchanged) when fewer
// than two bytes or fewer than the declared length remain.
std::optional<std::string> readUTF(std::span<const std::uint8_t> bytes, std::size_t& offset);

// A file holding one text: written atomically; a text that is too long is refused and the file is left
// untouched.
bool writeUTFFile(Folder folder, std::string_view relative, std::string_view text);
// The file's text: nullopt for a missing file, a refused path, or a file shorter than 2 bytes or than
// its declared length (logged). Bytes after the declared length are ignored.
std::optional<std::string> readUTFFile(Folder folder, std::string_view relative);

}  // namespace rt::storage
