/*
 * Keeps named JSON stores in memory and moves them to and from disk. getLocal hands out one shared
 * object per name without reading its file; the first data(), size(), flush(), clear() or
 * keepDamagedCopy() goes through load(), which reads it. Changes then stay in memory until flush()
 * serialises the whole object and replaces the file. When load() meets a file it cannot use, it
 * renames it out of the way, and if that fails mustNotReplace_ blocks both flush() and clear() for
 * the rest of the object's life.
 */
#include "runtime/storage/SharedObject.h"

#include <map>
#include <system_error>

#include "runtime/core/Log.h"
#include "runtime/storage/Storage.h"

namespace fs = std::filesystem;

namespace rt {
namespace {

constexpr std::string_view kPrefix = "[SharedObject] ";

// One instance per name within a run, as the original runtime's getLocal.
std::map<std::string, std::shared_ptr<SharedObject>>& registry() {
    // Built on the first call, so a getLocal during static initialisation elsewhere still finds a
    // constructed map. The map owns a reference, so unflushed changes outlive a caller that drops
    // its pointer.
    static std::map<std::string, std::shared_ptr<SharedObject>> objects;
    return objects;
}

bool keptByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

// The first free <file>.corrupt-<n>; empty (logged) when there is none.
fs::path freeAsideName(const fs::path& path) {
    for (int n = 1; n < 10000; ++n) {
        fs::path aside = path;
        aside += ".corrupt-" + std::to_string(n);
        std::error_code ec;
        // symlink_status looks at the link itself, so a dangling link counts as a taken name. The
        // probe matters because the rename in moveAside would replace an existing file.
        if (!fs::exists(fs::symlink_status(aside, ec))) return aside;
    }
    rt::log(kPrefix, "no free name to set " + path.string() + " aside");
    return {};
}

// Moves an unusable store file to the first free <file>.corrupt-<n>; false when that failed.
bool moveAside(const fs::path& path) {
    const fs::path aside = freeAsideName(path);
    if (aside.empty()) return false;
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) {
        rt::log(kPrefix, "cannot move " + path.string() + " aside: " + ec.message());
        return false;
    }
    rt::log(kPrefix, "moved the unreadable store to " + aside.string());
    return true;
}

}  // namespace

namespace storage {

// "a/b" becomes "a%2Fb.json" and ".x" becomes "%2Ex.json". A literal "%" is not a kept byte and
// turns into "%25", so an escape in the result can't be mistaken for text from the name.
std::string storeFileName(const std::string& name) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    if (name.empty()) out = "%";  // never produced by encoding a byte, so it cannot collide
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Unsigned, so that a byte such as 0xC3 gives the indexes 12 and 3 ("%C3"); as a signed
        // char it could index before the table.
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (keptByte(c) && !(i == 0 && c == '.')) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out + ".json";
}

fs::path storesDir() { return dataDir() / "stores"; }

void resetForTests() {
    // Callers still holding a pointer keep their old object, while the next getLocal makes a new
    // one that reads the file again. Unflushed changes are not written here.
    registry().clear();
    sweepAgainAtNextUse();
}

}  // namespace storage

SharedObject::SharedObject(std::string name, fs::path path) : name_(std::move(name)), path_(std::move(path)) {}

std::shared_ptr<SharedObject> SharedObject::getLocal(const std::string& name) {
    auto& objects = registry();
    auto it = objects.find(name);
    if (it != objects.end()) return it->second;
    auto object = std::make_shared<SharedObject>(name, storage::storesDir() / storage::storeFileName(name));
    objects.emplace(name, object);
    return object;
}

void SharedObject::load() {
    if (loaded_) return;
    // Set before the read, so a failed load is not retried and later calls can't overwrite changes
    // made in memory.
    loaded_ = true;
    data_ = Value::object();
    storage::ReadResult file = storage::readFile(path_, kPrefix);
    if (file.status == storage::ReadStatus::Missing) return;  // a new store
    if (file.status == storage::ReadStatus::Ok) {
        // Checked on the raw bytes, before a parse builds the nested value: 256 levels pass, the
        // 257th opening bracket refuses the file.
        if (storage::nestsDeeperThan(file.bytes, kMaxStoreDepth)) {
            rt::log(kPrefix, "store \"" + name_ + "\" nests deeper than " + std::to_string(kMaxStoreDepth) +
                                 " levels: " + path_.string());
        } else {
            // With exceptions off, bad JSON comes back as a discarded value, which is_object()
            // rejects along with valid arrays, numbers and null.
            Value parsed =
                Value::parse(file.bytes.begin(), file.bytes.end(), nullptr, /*allow_exceptions=*/false);
            if (parsed.is_object()) {
                data_ = std::move(parsed);
                return;
            }
            rt::log(kPrefix, "store \"" + name_ + "\" is " +
                                 (parsed.is_discarded() ? "not JSON" : "not a JSON object") + ": " + path_.string());
        }
    } else {
        rt::log(kPrefix, "store \"" + name_ + "\" cannot be read: " + path_.string());
    }
    // Keep the bad file for inspection and start empty; if it cannot be moved, refuse to overwrite it.
    if (!moveAside(path_)) mustNotReplace_ = true;
}

Value& SharedObject::data() {
    load();
    return data_;
}

std::string SharedObject::serialize() const {
    // Texts that are not valid UTF-8 are written with U+FFFD instead of failing the whole store.
    return data_.dump(-1, ' ', false, Value::error_handler_t::replace);
}

std::size_t SharedObject::size() {
    load();
    return serialize().size();
}

bool SharedObject::keepDamagedCopy(const std::string& why) {
    // Must precede the file check: loading may itself move an unusable file aside, and then
    // nothing is left here to copy.
    load();
    rt::log(kPrefix, "store \"" + name_ + "\": " + why);
    std::error_code ec;
    if (!fs::is_regular_file(path_, ec)) {
        rt::log(kPrefix, "no file of \"" + name_ + "\" to keep a copy of: " + path_.string());
        return false;
    }
    const fs::path aside = freeAsideName(path_);
    if (aside.empty()) return false;
    fs::copy_file(path_, aside, ec);
    if (ec) {
        rt::log(kPrefix, "cannot keep a copy of " + path_.string() + ": " + ec.message());
        return false;
    }
    rt::log(kPrefix, "kept the damaged store as " + aside.string());
    return true;
}

bool SharedObject::flush() {
    load();
    // data() hands out a mutable reference, so a caller can have assigned an array or a number
    // over the whole store.
    if (!data_.is_object()) {
        rt::log(kPrefix, "not flushing \"" + name_ + "\": its data is not an object");
        return false;
    }
    if (mustNotReplace_) {
        rt::log(kPrefix, "not flushing \"" + name_ + "\": the unreadable old file could not be moved aside");
        return false;
    }
    std::error_code ec;
    fs::create_directories(path_.parent_path(), ec);
    if (ec) {
        rt::log(kPrefix, "cannot create " + path_.parent_path().string() + ": " + ec.message());
        return false;
    }
    const std::string text = serialize();
    // A view into text, which must stay alive until the write returns.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    if (!storage::writeFileAtomic(path_, bytes, kPrefix)) {
        rt::log(kPrefix, "flush of \"" + name_ + "\" failed; the previous file is unchanged");
        return false;
    }
    return true;
}

bool SharedObject::clear() {
    // Loading first sets an unreadable file aside, so clearing never deletes one.
    load();
    // Memory is emptied before the deletion is tried, so on a false result the store is empty in
    // this run but the old file is still there for the next.
    data_ = Value::object();
    if (mustNotReplace_) {
        rt::log(kPrefix, "not deleting the unreadable file of \"" + name_ + "\": " + path_.string());
        return false;
    }
    std::error_code ec;
    fs::remove(path_, ec);  // a missing file is not an error: the store is empty either way
    if (ec) {
        rt::log(kPrefix, "cannot delete " + path_.string() + ": " + ec.message());
        return false;
    }
    return true;
}

}  // namespace rt
