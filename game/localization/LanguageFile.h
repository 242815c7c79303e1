#pragma once
// Reading the language data files: one UTF-8 text file per catalogue and language entry, named by the
// entry's data class ("LocalizationGAMETITLE_DA" is LocalizationGAMETITLE_DA.txt in the data folder).
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace game::langfile {

// <source>/game/localization/data, unless a test set another folder.
std::filesystem::path dataFolder();
// Tests point the reader at a folder of their own; an empty path restores the default.
void setDataFolder(const std::filesystem::path& folder);

// The file's text: a leading byte-order mark dropped, invalid UTF-8 sequences replaced by U+FFFD.
// A missing or unreadable file is logged and read as the empty text.
std::string read(const std::string& dataClass);

// The decoding step of read(), for bytes from elsewhere.
std::string decode(std::span<const std::uint8_t> bytes);

}  // namespace game::langfile
