#include "runtime/storage/Storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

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

void setDataDir(const fs::path& dir) { dataDirSetting() = dir; }

const fs::path& dataDir() {
    auto& dir = dataDirSetting();
    if (!dir) dir = defaultDataDir();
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

void sweepStaleTemporaryFiles(const fs::path& folder, std::string_view logPrefix) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::size_t mark = name.rfind(".tmp-");
        if (mark == std::string::npos || mark == 0) continue;
        const std::string digits = name.substr(mark + 5);
        if (digits.empty() || digits.size() > 9 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const long pid = std::stol(digits);
        // A running writer (kill answers, or refuses us permission) keeps its file; our own is stale.
        const bool running =
            pid != ::getpid() && pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
        if (running) continue;
        std::error_code rm;
        if (!it->is_regular_file(rm)) continue;
        if (fs::remove(it->path(), rm))
            rt::log(logPrefix, "removed a temporary file left by an interrupted write: " + it->path().string());
        else if (rm)
            rt::log(logPrefix, "cannot remove the stale temporary file " + it->path().string() + ": " + rm.message());
    }
}

}  // namespace rt::storage
