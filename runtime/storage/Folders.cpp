/*
 * Turns a folder and a relative path into a checked absolute location, then runs one filesystem
 * operation there. The public operations that take a relative path start with check(), which tests
 * the text first and then the links on disk. A refusal is logged inside check(), so its callers
 * only return their own error value. No result is kept between calls: the root is resolved and the
 * path walked again each time.
 */
#include "runtime/storage/Folders.h"

#include <algorithm>
#include <system_error>

#include "runtime/core/Log.h"
#include "runtime/storage/Storage.h"

namespace fs = std::filesystem;

namespace rt::storage {
namespace {

constexpr std::string_view kPrefix = "[File] ";

const char* folderName(Folder folder) {
    switch (folder) {
        case Folder::App: return "app";
        case Folder::Documents: return "documents";
        case Folder::User: return "user";
    }
    // Reached only by a value outside the enum.
    return "app";
}

// "documents/a/b" for log lines; the relative text is quoted as given (NUL bytes shown as \0).
std::string describe(Folder folder, std::string_view relative) {
    std::string out = folderName(folder);
    out += ":\"";
    for (char c : relative) {
        if (c == '\0')
            out += "\\0";
        else
            out += c;
    }
    out += '"';
    return out;
}

void refuse(Folder folder, std::string_view relative, std::string_view why) {
    rt::log(kPrefix, "refused " + describe(folder, relative) + ": " + std::string(why));
}

// Normal form without a trailing separator, so component-wise comparison works ("/a/b/" -> "/a/b").
fs::path tidy(const fs::path& p) {
    fs::path n = p.lexically_normal();
    // "/a/b/" normalizes with an empty last component, which parent_path() drops. The root "/" has
    // no filename either and must stay as it is.
    if (!n.has_filename() && n != n.root_path()) n = n.parent_path();
    return n;
}

// Absolute, symbolic links resolved as far as the path exists, tidied; empty on error.
fs::path settle(const fs::path& p) {
    std::error_code ec;
    fs::path abs = fs::absolute(p, ec);
    if (ec) return {};
    // The weak form accepts a tail that does not exist yet, as with a file about to be written for
    // the first time; canonical() would report an error for it.
    fs::path canon = fs::weakly_canonical(abs, ec);
    if (ec) return {};
    return tidy(canon);
}

// True when `p` is `root` or lies below it (both settled).
bool inside(const fs::path& root, const fs::path& p) {
    auto r = root.begin();
    auto q = p.begin();
    // Compares whole components, so "/data/app2" is not inside "/data/app", although the text
    // begins the same. Running out of `p` first means that it lies above the root.
    for (; r != root.end(); ++r, ++q) {
        if (q == p.end() || *q != *r) return false;
    }
    return true;
}

// The checked path plus whether it names the folder root itself.
struct Checked {
    fs::path path;
    bool isRoot = false;
};

std::optional<Checked> check(Folder folder, std::string_view relative) {
    // The system takes paths as NUL-terminated text, so "a\0b" would pass the checks as one name
    // and be opened as "a".
    if (relative.find('\0') != std::string_view::npos) {
        refuse(folder, relative, "the path contains a NUL byte");
        return std::nullopt;
    }
    const fs::path rel{std::string(relative)};
    // On Windows "C:a" and "\a" are not absolute, yet appending them to the root would replace
    // part or all of it, hence the two further tests.
    if (rel.is_absolute() || rel.has_root_directory() || rel.has_root_name()) {
        refuse(folder, relative, "the path is absolute");
        return std::nullopt;
    }
    fs::path clean;  // rel without "." and empty components
    for (const auto& part : rel) {
        // Refused even where it would stay inside, as in "a/../b".
        if (part == "..") {
            refuse(folder, relative, "the path contains \"..\"");
            return std::nullopt;
        }
        // "a//./b/" becomes "a/b"; "" and "." leave `clean` empty, which marks the folder root.
        if (part.empty() || part == ".") continue;
        clean /= part;
    }
    // The root must be settled like the paths compared with it: if the data dir is itself reached
    // through a link, resolved targets would not begin with the unresolved root.
    const fs::path root = settle(folderRoot(folder));
    if (root.empty()) {
        refuse(folder, relative, "the folder's location cannot be resolved");
        return std::nullopt;
    }
    // Walk the existing part: every symbolic link on the way must lead to an existing place inside the
    // folder. A dangling link is refused, because where a write through it would land cannot be checked.
    fs::path walk = root;
    for (const auto& part : clean) {
        walk /= part;
        std::error_code ec;
        // Looks at the link itself. status() would follow it and report a dangling link as
        // missing, so the loop would end below without refusing it.
        fs::file_status st = fs::symlink_status(walk, ec);
        if (!fs::exists(st)) break;  // nothing further exists, so nothing further is a link
        if (!fs::is_symlink(st)) continue;
        // canonical() fails when the target does not exist, which is how a dangling link is found.
        fs::path target = fs::canonical(walk, ec);
        if (ec) {
            refuse(folder, relative, "a symbolic link in the path leads nowhere");
            return std::nullopt;
        }
        if (!inside(root, tidy(target))) {
            refuse(folder, relative, "a symbolic link in the path leads outside the folder");
            return std::nullopt;
        }
    }
    const fs::path full = root / clean;
    const fs::path settled = settle(full);
    if (settled.empty() || !inside(root, settled)) {
        refuse(folder, relative, "the path leads outside the folder");
        return std::nullopt;
    }
    // The links in the returned path stay unresolved, so remove() takes away a link and not the
    // thing it points to.
    return Checked{tidy(full), clean.empty()};
}

}  // namespace

fs::path folderRoot(Folder folder) { return dataDir() / folderName(folder); }

std::optional<fs::path> resolve(Folder folder, std::string_view relative) {
    auto checked = check(folder, relative);
    if (!checked) return std::nullopt;
    return checked->path;
}

bool exists(Folder folder, std::string_view relative) {
    auto checked = check(folder, relative);
    if (!checked) return false;
    std::error_code ec;
    return fs::exists(checked->path, ec);
}

bool isDirectory(Folder folder, std::string_view relative) {
    auto checked = check(folder, relative);
    if (!checked) return false;
    std::error_code ec;
    return fs::is_directory(checked->path, ec);
}

bool createDirectory(Folder folder, std::string_view relative) {
    auto checked = check(folder, relative);
    if (!checked) return false;
    std::error_code ec;
    fs::create_directories(checked->path, ec);
    // A second error code keeps the reason from create_directories() for the log line. Success is
    // judged by what exists afterwards, so a folder that was already there counts.
    std::error_code statEc;
    if (fs::is_directory(checked->path, statEc)) return true;
    rt::log(kPrefix, "cannot create folder " + describe(folder, relative) + ": " +
                         (ec ? ec.message() : std::string("a file is in the way")));
    return false;
}

std::optional<std::vector<std::uint8_t>> readBytes(Folder folder, std::string_view relative) {
    auto checked = check(folder, relative);
    if (!checked) return std::nullopt;
    ReadResult file = readFile(checked->path, kPrefix);
    if (file.status == ReadStatus::Missing) rt::log(kPrefix, "no file " + describe(folder, relative));
    if (file.status != ReadStatus::Ok) return std::nullopt;
    return std::move(file.bytes);
}

bool writeBytes(Folder folder, std::string_view relative, std::span<const std::uint8_t> bytes) {
    auto checked = check(folder, relative);
    if (!checked) return false;
    if (checked->isRoot) {
        refuse(folder, relative, "the folder itself is not a file");
        return false;
    }
    std::error_code ec;
    // For "a/b/c.dat" this makes "a" and "b", and on a first write the folder root as well.
    fs::create_directories(checked->path.parent_path(), ec);
    if (ec) {
        rt::log(kPrefix, "cannot create the folder for " + describe(folder, relative) + ": " + ec.message());
        return false;
    }
    if (!writeFileAtomic(checked->path, bytes, kPrefix)) {
        rt::log(kPrefix, "write of " + describe(folder, relative) + " failed; the previous file is unchanged");
        return false;
    }
    return true;
}

bool remove(Folder folder, std::string_view relative) {
    auto checked = check(folder, relative);
    if (!checked) return false;
    if (checked->isRoot) {
        refuse(folder, relative, "the folder itself cannot be removed");
        return false;
    }
    std::error_code ec;
    // remove_all() does not treat a missing path as an error, so this test is what makes the
    // result false when nothing was there.
    if (!fs::exists(fs::symlink_status(checked->path, ec))) {
        rt::log(kPrefix, "nothing to remove at " + describe(folder, relative));
        return false;
    }
    // remove_all does not follow symbolic links: a link is removed, its target is not touched.
    fs::remove_all(checked->path, ec);
    if (ec) {
        rt::log(kPrefix, "cannot remove " + describe(folder, relative) + ": " + ec.message());
        return false;
    }
    return true;
}

std::optional<std::vector<std::string>> list(Folder folder, std::string_view relative) {
    auto checked = check(folder, relative);
    if (!checked) return std::nullopt;
    std::error_code ec;
    // Only the root may be missing; a missing folder below it falls through to the refusal that
    // follows.
    if (checked->isRoot && !fs::exists(checked->path, ec)) return std::vector<std::string>{};
    if (!fs::is_directory(checked->path, ec)) {
        rt::log(kPrefix, "not a folder: " + describe(folder, relative));
        return std::nullopt;
    }
    std::vector<std::string> names;
    fs::directory_iterator it(checked->path, ec), end;
    // If opening the folder fails, `ec` is already set and the loop never starts. An error halfway
    // ends it too, and the names gathered so far are dropped instead of being returned as a full
    // list.
    for (; !ec && it != end; it.increment(ec)) names.push_back(it->path().filename().string());
    if (ec) {
        rt::log(kPrefix, "cannot list " + describe(folder, relative) + ": " + ec.message());
        return std::nullopt;
    }
    // Directory iteration has no fixed order. The sort compares bytes, so "B" comes before "a".
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace rt::storage
