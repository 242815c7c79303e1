#pragma once
// Where the game keeps its files, and the two primitives every writer and reader in storage/ shares:
// an atomic whole-file write and a whole-file read that tells "missing" apart from "failed".
// Nothing here throws; failures are logged with the caller's prefix and reported as return values.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace rt::storage {

// The folder all local stores and folders live under. Until set, it is $XDG_DATA_HOME/<folder>, or
// $HOME/.local/share/<folder> when XDG_DATA_HOME is unset or not absolute, <folder> being the app's
// data folder name (device::appInfo()). The app (--data-dir) and
// the tests set it before anything is read.
void setDataDir(const std::filesystem::path& dir);
const std::filesystem::path& dataDir();

// Forgets every SharedObject instance, so the next getLocal reads its file again: a test's way of
// simulating a restart. Objects still held by a caller keep working but are no longer shared.
void resetForTests();

// The temporary file an atomic write of `target` goes through (same folder, so the rename stays on
// one file system). Public so tests can block it to provoke a failed write.
std::filesystem::path tempPathFor(const std::filesystem::path& target);

// Writes `bytes` to `target` so that the file is either the old one or the complete new one, never a
// mix: the bytes go to tempPathFor(target), are fsynced, and the temp file is renamed over the target.
// The parent folder must exist. On any failure the old file is left as it was, the temp file is
// removed (when this call created it), a line "<logPrefix>..." is logged and false is returned.
bool writeFileAtomic(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                     std::string_view logPrefix);

// The result of reading a whole file.
enum class ReadStatus { Ok, Missing, Failed };
struct ReadResult {
    ReadStatus status = ReadStatus::Failed;
    std::vector<std::uint8_t> bytes;  // the content when status is Ok
};
// Reads the whole regular file at `path`. A missing file is not logged (callers decide whether that
// is an error); any other failure (a folder, no permission, an I/O error) is logged with logPrefix.
// The kind of file is checked before it is opened, and it is opened without blocking, so a FIFO,
// socket or device put where a file is expected fails at once instead of stalling the caller.
ReadResult readFile(const std::filesystem::path& path, std::string_view logPrefix);

// True when the JSON text opens more than `limit` arrays or objects inside each other. A linear scan
// that knows strings and escapes, so a file can be refused before anything recursive walks it.
bool nestsDeeperThan(std::span<const std::uint8_t> json, std::size_t limit);

// Removes the temporary files (<name>.tmp-<pid>) that writeFileAtomic leaves behind when the process
// writing them was killed: those whose process no longer runs, and this process's own (nothing of
// ours is in flight when this is called). Each removal is logged with logPrefix.
void sweepStaleTemporaryFiles(const std::filesystem::path& folder, std::string_view logPrefix);

}  // namespace rt::storage
