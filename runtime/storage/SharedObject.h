#pragma once
// Named local stores: a JSON object per name, kept in <data-dir>/stores/<safe-name>.json.
//
//   auto so = rt::SharedObject::getLocal("settings");
//   so->data()["level"] = 3;
//   so->flush();   // only flushed data survives a restart
//
// Nothing here throws. A store file that cannot be read as a JSON object (or nests deeper than
// kMaxStoreDepth, which every later flush would have to recurse through) is logged, moved aside to
// <file>.corrupt-<n> (kept for inspection, never deleted) and the store starts empty. The temporary
// files that writes of killed processes left are removed when the data folder is first used in a run
// (storage::dataDir()).
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "runtime/core/Value.h"

namespace rt {

class SharedObject {
public:
    // The store called `name`; the same object for the same name until storage::resetForTests().
    // The file is not read until data() (or size(), flush()) is first called.
    static std::shared_ptr<SharedObject> getLocal(const std::string& name);

    // The store's content, always a JSON object when read from disk (loaded on first use).
    Value& data();
    // Writes data() atomically to the store file. False (and a "[SharedObject] " line) when the write
    // failed or data() was replaced by something that is not an object; the old file stays intact.
    bool flush();
    // Empties data() and deletes the store file. False (logged) when the file could not be deleted.
    bool clear();
    // The size in bytes of the store as it would be written by flush().
    std::size_t size();
    // For a reader that found a value it cannot use (a wrong type) and is about to reset it: keeps a
    // copy of the file as it is on disk at <file>.corrupt-<n> and logs `why`. data() is untouched, so
    // the caller repairs it and flushes. False (logged) when there is no file or no copy could be made.
    bool keepDamagedCopy(const std::string& why);

    // Arrays and objects nested deeper than this make a store file unreadable.
    static constexpr std::size_t kMaxStoreDepth = 256;

    const std::string& name() const { return name_; }
    const std::filesystem::path& filePath() const { return path_; }

    SharedObject(std::string name, std::filesystem::path path);  // use getLocal()

private:
    void load();
    std::string serialize() const;

    std::string name_;
    std::filesystem::path path_;
    Value data_ = Value::object();
    bool loaded_ = false;
    // Set when an unreadable file could not be moved aside: flushing would then overwrite it.
    bool mustNotReplace_ = false;
};

namespace storage {

// The file name (without folder) a store name is kept under: bytes in [A-Za-z0-9._-] are kept, every
// other byte becomes %XX (upper-case hex), so "/" can never make a sub-folder. A leading "." is encoded
// too (no hidden files, and "." / ".." never appear as names), and the empty name becomes "%". The
// mapping is one-to-one, so different names never share a file. ".json" is appended.
std::string storeFileName(const std::string& name);

// <data-dir>/stores
std::filesystem::path storesDir();

}  // namespace storage
}  // namespace rt
