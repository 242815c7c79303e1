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
//
// Every reader and writer of the run finds the folder through dataDir(), so its first call of a run
// (and the first after setDataDir or resetForTests) is the start of the run's storage: it first
// sweeps the whole folder for the temporary files of writes that were killed (see
// sweepStaleTemporaryFiles), before anything of this run is read or written.
void setDataDir(const std::filesystem::path& dir);
const std::filesystem::path& dataDir();

// Forgets every SharedObject instance, so the next getLocal reads its file again, and sweeps the data
// folder again at its next use: a test's way of simulating a restart. Objects still held by a caller
// keep working but are no longer shared.
void resetForTests();

// Makes the next dataDir() call sweep the data folder again, as at a start.
void sweepAgainAtNextUse();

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

// How far one sweep looks, so that a huge or very deep tree cannot stall the start. What lies beyond
// waits for a later start.
struct SweepLimits {
    std::size_t maxEntries = 20000;  // files and folders looked at, all folders together
    int maxDepth = 16;               // folders below the swept one that are looked into
};

// Removes, in `folder` and the folders below it, the temporary files (<name>.tmp-<pid>) that
// writeFileAtomic leaves behind when the process writing them was killed. A temporary file is kept
// only while its writer may still be busy with it: while <pid> is another running instance of this
// program (the same executable, see isOtherInstanceOfUs). Any other owner's is stale: a process that
// is gone, an unrelated process that has the number now (pid 1, a shell), and this process itself
// (nothing of ours is in flight between two calls of writeFileAtomic). Symbolic links are neither
// followed into nor removed; only regular files are. Each removal is logged, with "[SharedObject] "
// directly in the stores/ folder and "[File] " elsewhere. Returns the number of files removed.
std::size_t sweepStaleTemporaryFiles(const std::filesystem::path& folder, const SweepLimits& limits = {});

// True when `pid` is a running process other than this one whose executable is the same file as
// ours (compared by device and inode, or by path, so that an instance started before the program was
// rebuilt still counts). Without /proc to compare with, any running process counts, so that a live
// writer's file is never taken from it.
bool isOtherInstanceOfUs(long pid);

}  // namespace rt::storage
