// Local stores: round trips across restarts, one object per name, safe file names, corrupt files,
// failed writes.
#include <set>

#include "runtime/storage/SharedObject.h"
#include "tests/storage/StorageFixture.h"

namespace rt::storage::test {
namespace {

using SharedObjectTest = StorageTest;

TEST_F(SharedObjectTest, FlushedDataSurvivesARestart) {
    auto so = SharedObject::getLocal("dentist");
    EXPECT_TRUE(so->data().is_object());
    EXPECT_TRUE(so->data().empty());
    so->data()["level"] = 3;
    so->data()["name"] = "Zähnchen 🦷";
    so->data()["done"] = Value::array({true, false});
    // A copy, to compare with what is read back after the restart.
    const Value saved = so->data();
    ASSERT_TRUE(so->flush());
    // The size is the byte length of the compact JSON, not a count of entries.
    EXPECT_EQ(so->size(), saved.dump().size());
    EXPECT_TRUE(fs::is_regular_file(data_ / "stores" / "dentist.json"));

    // Stands in for a restart: the stores in memory are forgotten, so the next getLocal has to
    // read the file.
    resetForTests();
    auto again = SharedObject::getLocal("dentist");
    // The old object is still held here, so the new one cannot have been given its address by
    // chance.
    EXPECT_NE(again.get(), so.get());
    EXPECT_EQ(again->data(), saved);
    EXPECT_TRUE(log_.lines().empty());
}

TEST_F(SharedObjectTest, SameObjectForTheSameName) {
    auto a = SharedObject::getLocal("a");
    a->data()["x"] = 1;
    // Compares the objects themselves, not their contents. A change made through one handle is
    // therefore seen through the other without a flush, as the next check shows.
    EXPECT_EQ(SharedObject::getLocal("a"), a);
    EXPECT_EQ(SharedObject::getLocal("a")->data()["x"], 1);
    EXPECT_NE(SharedObject::getLocal("b"), a);
    EXPECT_TRUE(SharedObject::getLocal("b")->data().empty());
}

TEST_F(SharedObjectTest, UnflushedDataIsNotSaved) {
    auto so = SharedObject::getLocal("s");
    so->data()["kept"] = 1;
    ASSERT_TRUE(so->flush());
    // Changed after the flush, so it exists in memory only and is gone after the reset.
    so->data()["lost"] = 2;
    SharedObject::getLocal("never")->data()["x"] = 1;

    resetForTests();
    EXPECT_EQ(SharedObject::getLocal("s")->data(), Value({{"kept", 1}}));
    EXPECT_TRUE(SharedObject::getLocal("never")->data().empty());
    // Neither getLocal nor a change to the data creates a file; that takes a flush.
    EXPECT_FALSE(fs::exists(data_ / "stores" / "never.json"));
}

TEST_F(SharedObjectTest, ClearEmptiesAndDeletesTheFile) {
    auto so = SharedObject::getLocal("c");
    so->data()["x"] = 1;
    ASSERT_TRUE(so->flush());
    // Works on memory and disk at once, with no flush needed.
    EXPECT_TRUE(so->clear());
    EXPECT_TRUE(so->data().empty());
    EXPECT_EQ(so->size(), 2u);  // "{}"
    EXPECT_FALSE(fs::exists(so->filePath()));
    EXPECT_TRUE(so->clear());  // nothing to delete is fine
    resetForTests();
    EXPECT_TRUE(SharedObject::getLocal("c")->data().empty());
}

TEST_F(SharedObjectTest, FileNamesAreSafeAndOneToOne) {
    // Letters, digits, "-", "_" and inner dots stay; other bytes become "%" and two hex digits, so
    // "ä" gives two groups. A leading dot is escaped, which keeps ".." from naming a folder.
    // Escaping "%" itself keeps "a/b" and "a%2Fb" apart. The empty name gets a lone "%", which no
    // other name can produce.
    const std::pair<std::string, std::string> cases[] = {
        {"dentist", "dentist.json"},
        {"A-z_0.9", "A-z_0.9.json"},
        {"a/b", "a%2Fb.json"},
        {"a%2Fb", "a%252Fb.json"},
        {"with space", "with%20space.json"},
        {"..", "%2E..json"},
        {".", "%2E.json"},
        {".hidden", "%2Ehidden.json"},
        {"", "%.json"},
        {"ä", "%C3%A4.json"},
        {"../../x", "%2E.%2F..%2Fx.json"},
    };
    for (const auto& [name, file] : cases) EXPECT_EQ(storeFileName(name), file) << name;
}

TEST_F(SharedObjectTest, UnsafeNamesStayInsideStoresAndRoundTrip) {
    const std::vector<std::string> all = {"a/b",        "a%2Fb",     "../escape", "../../x",
                                          "..",         ".",         "",          "/abs",
                                          "with space", "zähne/🦷", "a\\b",      std::string("nul\0x", 5)};
    for (const auto& name : all) {
        auto so = SharedObject::getLocal(name);
        // Each store holds its own name. If two names shared a file, the later flush would
        // overwrite the earlier one and the last loop would find the wrong name.
        so->data()["name"] = name;
        ASSERT_TRUE(so->flush()) << name;
    }
    // Every store is one regular file directly in stores/, and nothing else was created anywhere.
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(data_ / "stores")) {
        EXPECT_TRUE(entry.is_regular_file()) << entry.path();
        files.insert(entry.path().filename().string());
    }
    // Twelve different names must give twelve files. Going through a set keeps the count right
    // even if a name is listed twice.
    std::set<std::string> distinct(all.begin(), all.end());
    EXPECT_EQ(files.size(), distinct.size());
    // The only entry in data_ is stores/; a name like "../escape" used as it stands would have
    // added a second one.
    EXPECT_EQ(std::distance(fs::directory_iterator(data_), fs::directory_iterator()), 1);

    resetForTests();
    for (const auto& name : all) EXPECT_EQ(SharedObject::getLocal(name)->data()["name"], name) << name;
}

TEST_F(SharedObjectTest, CorruptFileIsMovedAsideAndReadAsEmpty) {
    // The first three are not complete JSON. The other four are valid JSON but not objects, and
    // they are treated the same way.
    const std::string cases[] = {"", "{\"a\": 1", "not json", "[1, 2]", "42", "\"text\"", "null"};
    const fs::path file = data_ / "stores" / "save.json";
    for (const auto& content : cases) {
        SCOPED_TRACE(content);
        // The round before left its own .corrupt-2 behind, which would push this round's file to
        // the next number.
        fs::remove_all(data_ / "stores");
        writeRaw(file, content);
        writeRaw(fs::path(file) += ".corrupt-1", "an earlier one");  // kept, the next number is used
        resetForTests();
        log_.clear();

        auto so = SharedObject::getLocal("save");
        EXPECT_TRUE(so->data().is_object());
        EXPECT_TRUE(so->data().empty());
        EXPECT_TRUE(log_.contains("[SharedObject] "));
        // The file is moved while getLocal loads it, before any flush, so a later write cannot
        // overwrite the damaged content.
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(readRaw(fs::path(file) += ".corrupt-1"), "an earlier one");
        EXPECT_EQ(readRaw(fs::path(file) += ".corrupt-2"), content);

        // The name stays usable: a flush writes a new file, and that is what the next start reads.
        so->data()["fresh"] = true;
        EXPECT_TRUE(so->flush());
        resetForTests();
        EXPECT_EQ(SharedObject::getLocal("save")->data(), Value({{"fresh", true}}));
    }
}

TEST_F(SharedObjectTest, FailedFlushKeepsTheOldFile) {
    auto so = SharedObject::getLocal("keep");
    so->data()["v"] = 1;
    ASSERT_TRUE(so->flush());
    const std::string before = readRaw(so->filePath());

    // A folder where the temporary file must go makes the write fail, even for root.
    const fs::path blocker = tempPathFor(so->filePath());
    fs::create_directory(blocker);
    so->data()["v"] = 2;
    log_.clear();
    // The flush fails at the temporary file, so the store's file still holds version 1, byte for
    // byte.
    EXPECT_FALSE(so->flush());
    EXPECT_TRUE(log_.contains("[SharedObject] "));
    EXPECT_EQ(readRaw(so->filePath()), before);
    EXPECT_TRUE(fs::is_directory(blocker));  // not ours to remove

    // Data that is not an object is refused without touching the file.
    fs::remove(blocker);
    // data() gives access to the whole value, so a caller can replace the object with a number;
    // flush has to check for this.
    so->data() = 5;
    log_.clear();
    EXPECT_FALSE(so->flush());
    EXPECT_TRUE(log_.contains("[SharedObject] "));
    EXPECT_EQ(readRaw(so->filePath()), before);

    // Neither failure spoils the store: with an object in place again, the same handle can be
    // flushed.
    so->data() = Value({{"v", 3}});
    EXPECT_TRUE(so->flush());
    resetForTests();
    EXPECT_EQ(SharedObject::getLocal("keep")->data()["v"], 3);
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(data_ / "stores"), fs::directory_iterator()), 1);
}

TEST_F(SharedObjectTest, TextsThatAreNotUtf8DoNotBreakTheStore) {
    auto so = SharedObject::getLocal("bytes");
    // The byte 0xFF never occurs in UTF-8. The flush still succeeds, but the text comes back
    // changed: the one bad byte is replaced by the three bytes of U+FFFD.
    so->data()["t"] = std::string("ok\xff", 3);
    EXPECT_TRUE(so->flush());
    resetForTests();
    EXPECT_EQ(SharedObject::getLocal("bytes")->data()["t"], "ok\xEF\xBF\xBD");  // U+FFFD
}

}  // namespace
}  // namespace rt::storage::test
