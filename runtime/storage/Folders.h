#pragma once
// The three folders the game may use, all under the data dir:
//   Folder::App       <data-dir>/app        (app-private storage)
//   Folder::Documents <data-dir>/documents
//   Folder::User      <data-dir>/user
// Every operation takes a path relative to one of them. Paths may come from outside (a server, a
// saved list), so each is checked before anything is touched: NUL bytes, absolute paths, any ".."
// component, dangling symbolic links and anything that resolves (through symbolic links) to a place
// outside the folder are refused with a "[File] " line and an error result. Nothing here throws.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rt::storage {

enum class Folder { App, Documents, User };

// The folder's location (it may not exist yet; writes create it).
std::filesystem::path folderRoot(Folder folder);

// The checked location of `relative` inside `folder` (lexical: a symbolic link inside the folder that
// stays inside is kept as a link), or nullopt (logged) when the path is refused. "" and "." name the
// folder itself.
std::optional<std::filesystem::path> resolve(Folder folder, std::string_view relative);

bool exists(Folder folder, std::string_view relative);
bool isDirectory(Folder folder, std::string_view relative);
// Creates the folder and any missing parents; true when it exists as a folder afterwards.
bool createDirectory(Folder folder, std::string_view relative);
// The whole content of a file; nullopt (logged) when it is missing, not a file or unreadable.
std::optional<std::vector<std::uint8_t>> readBytes(Folder folder, std::string_view relative);
// Replaces the file atomically (missing parent folders are created); on failure the old file is kept.
bool writeBytes(Folder folder, std::string_view relative, std::span<const std::uint8_t> bytes);
// Removes a file, or a folder with everything in it (a symbolic link is removed, not followed).
// False (logged) when nothing was there, or for the folder root itself.
bool remove(Folder folder, std::string_view relative);
// The names in a folder, sorted; nullopt (logged) when it is not a folder. The root of a folder that
// was never written to lists as empty.
std::optional<std::vector<std::string>> list(Folder folder, std::string_view relative);

}  // namespace rt::storage
