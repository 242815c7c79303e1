#include "runtime/storage/Storage.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>

#include "runtime/core/Log.h"
#include "runtime/device/AppInfo.h"

namespace fs = std::filesystem;

namespace rt::storage {
namespace {

fs::path defaultDataDir() {
    // XDG says relative values of XDG_DATA_HOME are invalid and must be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const std::string& folder = device::appInfo().dataFolder;
    if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / folder;
    const char* home = std::getenv("HOME");
    if (home && *home) return fs::path(home) / ".local" / "share" / folder;
    // No home at all (a bare service account): keep the data next to where we were started.
    return fs::path(folder + "-data");
}

std::optional<fs::path>& dataDirSetting() {
    static std::optional<fs::path> dir;
    return dir;
}

// Whether the data folder still has to be swept before its first use in this run.
bool& sweepPending() {
    static bool pending = true;
    return pending;
}

constexpr std::string_view kFilePrefix = "[File] ";
constexpr std::string_view kStoresPrefix = "[SharedObject] ";

void logErrno(std::string_view prefix, std::string_view what, const fs::path& path, int err) {
    std::string message(what);
    message += " ";
    message += path.string();
    message += ": ";
    message += std::strerror(err);
    rt::log(prefix, message);
}

// write() until everything is out; false with errno set on failure.
bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Makes the rename itself durable. Failure here is not a failed write (the data is already in place),
// so it is ignored.
void syncFolder(const fs::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

void setDataDir(const fs::path& dir) {
    dataDirSetting() = dir;
    sweepAgainAtNextUse();
}

void sweepAgainAtNextUse() { sweepPending() = true; }

const fs::path& dataDir() {
    auto& dir = dataDirSetting();
    if (!dir) dir = defaultDataDir();
    if (sweepPending()) {
        sweepPending() = false;  // first, so that nothing the sweep calls can start it again
        sweepStaleTemporaryFiles(*dir);
    }
    return *dir;
}

fs::path tempPathFor(const fs::path& target) {
    // The process id keeps two running copies of the game from sharing one temp file.
    fs::path temp = target;
    temp += ".tmp-" + std::to_string(static_cast<long>(::getpid()));
    return temp;
}

bool writeFileAtomic(const fs::path& target, std::span<const std::uint8_t> bytes,
                     std::string_view logPrefix) {
    const fs::path temp = tempPathFor(target);
    // O_NOFOLLOW: a symbolic link planted at the temp name must not redirect the write.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        logErrno(logPrefix, "cannot create temporary file", temp, errno);
        return false;
    }
    bool ok = writeAll(fd, bytes.data(), bytes.size());
    int err = errno;
    const char* step = "cannot write";
    const fs::path* where = &temp;
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        err = errno;
        step = "cannot sync";
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
        step = "cannot close";
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        err = errno;
        step = "cannot replace";
        where = &target;
    }
    if (!ok) {
        logErrno(logPrefix, step, *where, err);
        ::unlink(temp.c_str());
        return false;
    }
    syncFolder(target.parent_path());
    return true;
}

ReadResult readFile(const fs::path& path, std::string_view logPrefix) {
    ReadResult result;
    // Checked before opening: opening a FIFO for reading waits for a writer, for ever.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) {
            result.status = ReadStatus::Missing;
        } else {
            logErrno(logPrefix, "cannot open", path, errno);
        }
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        rt::log(logPrefix, std::string(S_ISDIR(st.st_mode) ? "a folder" : "not a regular file") +
                               " where a file was expected: " + path.string());
        return result;
    }
    // O_NONBLOCK as well: the path may be swapped for something else between the check and the open.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) {
            result.status = ReadStatus::Missing;
        } else {
            logErrno(logPrefix, "cannot open", path, errno);
        }
        return result;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        rt::log(logPrefix, "not a regular file where a file was expected: " + path.string());
        ::close(fd);
        return result;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t chunk[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            logErrno(logPrefix, "cannot read", path, errno);
            ::close(fd);
            return result;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    result.status = ReadStatus::Ok;
    result.bytes = std::move(bytes);
    return result;
}

bool nestsDeeperThan(std::span<const std::uint8_t> json, std::size_t limit) {
    std::size_t depth = 0;
    bool inString = false, escaped = false;
    for (std::uint8_t c : json) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

namespace {

// What a process runs: the executable's file (device and inode) and its path, "" when unreadable.
struct Executable {
    dev_t device = 0;
    ino_t inode = 0;
    std::string path;
};

// The executable behind a /proc/<pid>/exe link; nullopt when the process is gone, is a zombie or
// belongs to someone we may not look at.
std::optional<Executable> executableOf(const std::string& link) {
    struct stat st {};
    if (::stat(link.c_str(), &st) != 0) return std::nullopt;
    Executable exe{st.st_dev, st.st_ino, {}};
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
    if (n > 0 && static_cast<std::size_t>(n) < sizeof buffer) {
        exe.path.assign(buffer, static_cast<std::size_t>(n));
        // A program file replaced while it runs (a rebuild) reads as "<path> (deleted)".
        constexpr std::string_view deleted = " (deleted)";
        if (exe.path.size() > deleted.size() && exe.path.ends_with(deleted))
            exe.path.resize(exe.path.size() - deleted.size());
    }
    return exe;
}

// Parses the <pid> of a "<name>.tmp-<pid>" file name; nullopt for any other name.
std::optional<long> temporaryFileOwner(const std::string& name) {
    const std::size_t mark = name.rfind(".tmp-");
    if (mark == std::string::npos || mark == 0) return std::nullopt;
    const std::string digits = name.substr(mark + 5);
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stol(digits);
}

}  // namespace

bool isOtherInstanceOfUs(long pid) {
    if (pid <= 0 || pid == static_cast<long>(::getpid())) return false;
    static const std::optional<Executable> self = executableOf("/proc/self/exe");
    if (!self) {
        // Nothing to compare with (no /proc): keep the file of any process that still runs.
        return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
    }
    const std::optional<Executable> other = executableOf("/proc/" + std::to_string(pid) + "/exe");
    if (!other) return false;
    if (other->device == self->device && other->inode == self->inode) return true;
    return !self->path.empty() && other->path == self->path;
}

std::size_t sweepStaleTemporaryFiles(const fs::path& folder, const SweepLimits& limits) {
    std::error_code ec;
    // Symbolic links to folders are not followed (no follow_directory_symlink).
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
    if (ec) {
        if (ec != std::errc::no_such_file_or_directory)
            rt::log(kFilePrefix, "cannot look for stale temporary files in " + folder.string() + ": " + ec.message());
        return 0;
    }
    const fs::path stores = folder / "stores";
    std::size_t seen = 0, removed = 0;
    for (; !ec && it != end; it.increment(ec)) {
        if (++seen > limits.maxEntries) {
            rt::log(kFilePrefix, "stopped looking for stale temporary files after " + std::to_string(limits.maxEntries) +
                                     " entries in " + folder.string() + "; the rest waits for a later start");
            return removed;
        }
        if (it.depth() >= limits.maxDepth) it.disable_recursion_pending();
        const fs::path& path = it->path();
        const std::optional<long> owner = temporaryFileOwner(path.filename().string());
        if (!owner) continue;
        std::error_code st;
        if (!fs::is_regular_file(it->symlink_status(st))) continue;
        if (isOtherInstanceOfUs(*owner)) continue;  // its write may be under way
        const std::string_view prefix = path.parent_path() == stores ? kStoresPrefix : kFilePrefix;
        // Names below documents/ and user/ can come from a server, so the path is quoted as outside text.
        std::error_code rm;
        if (fs::remove(path, rm)) {
            ++removed;
            rt::log(prefix, "removed a temporary file left by an interrupted write: " + rt::quoteOutside(path.string()));
        } else if (rm) {
            rt::log(prefix, "cannot remove the stale temporary file " + rt::quoteOutside(path.string()) + ": " +
                                rm.message());
        }
    }
    if (ec) rt::log(kFilePrefix, "stopped looking for stale temporary files in " + folder.string() + ": " + ec.message());
    return removed;
}

}  // namespace rt::storage
