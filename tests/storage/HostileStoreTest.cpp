// Store files a hostile user (or a crash) left behind: too deep to walk, not a file at all, and the
// temporary files of writes that were killed. Each is a clear debug line, nothing saved is lost and
// the game starts.
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <random>

#include "game/localization/LanguageFile.h"
#include "runtime/storage/SharedObject.h"
#include "tests/storage/StorageFixture.h"

namespace rt::storage::test {
namespace {

using HostileStoreTest = StorageTest;

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Puts something other than a regular file at `path`.
void makeFifo(const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }
void makeSocket(const fs::path& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(path.string().size(), sizeof addr.sun_path);
    std::strcpy(addr.sun_path, path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
}
// A device that never ends: reading it whole would never stop.
void makeDevice(const fs::path& path) { fs::create_symlink("/dev/zero", path); }
void makeFolder(const fs::path& path) { fs::create_directories(path / "inside"); }

TEST_F(HostileStoreTest, UnusableStoreFilesAreSetAsideAndTheStoreStartsEmpty) {
    struct Row {
        const char* what;
        std::function<void(const fs::path&)> plant;
        const char* line;
    };
    auto content = [](std::string text) { return [text](const fs::path& p) { writeRaw(p, text); }; };
    const Row rows[] = {
        {"valid JSON nested 50,000 deep", content("{\"a\":" + nested(50000) + "}"), "[SharedObject] store \"save\" nests deeper than 256 levels"},
        {"one level beyond the limit", content("{\"a\":" + nested(256) + "}"), "[SharedObject] store \"save\" nests deeper"},
        {"a FIFO", makeFifo, "[SharedObject] not a regular file where a file was expected"},
        {"a socket", makeSocket, "[SharedObject] not a regular file where a file was expected"},
        {"a link to a device", makeDevice, "[SharedObject] not a regular file where a file was expected"},
        {"a folder", makeFolder, "[SharedObject] a folder where a file was expected"},
    };
    const fs::path file = data_ / "stores" / "save.json";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fs::remove_all(data_ / "stores");
        fs::create_directories(data_ / "stores");
        row.plant(file);
        resetForTests();
        log_.clear();

        auto so = SharedObject::getLocal("save");
        EXPECT_TRUE(so->data().is_object());
        EXPECT_TRUE(so->data().empty());
        EXPECT_TRUE(log_.contains(row.line));
        EXPECT_TRUE(log_.contains("moved the unreadable store to "));
        // The damaged thing is kept, under the first free name, exactly as it was.
        const fs::path aside = fs::path(file) += ".corrupt-1";
        EXPECT_TRUE(fs::exists(fs::symlink_status(aside)));
        EXPECT_FALSE(fs::exists(fs::symlink_status(file)));

        so->data()["fresh"] = true;
        EXPECT_TRUE(so->flush());
        resetForTests();
        EXPECT_EQ(SharedObject::getLocal("save")->data(), Value({{"fresh", true}}));
    }
}

TEST_F(HostileStoreTest, DepthUpToTheLimitAndBracketsInTextsAreKept) {
    const fs::path file = data_ / "stores" / "save.json";
    const std::string cases[] = {
        "{\"a\":" + nested(255) + "}",                                   // 256 levels with the outer object
        "{\"t\":\"" + std::string(100000, '[') + "\"}",                  // brackets inside a text
        "{\"t\":\"\\\"" + std::string(1000, '{') + "\",\"u\":[1]}",      // after an escaped quote
    };
    for (const auto& text : cases) {
        writeRaw(file, text);
        resetForTests();
        log_.clear();
        auto so = SharedObject::getLocal("save");
        EXPECT_EQ(so->data(), Value::parse(text));
        EXPECT_TRUE(so->flush());
        EXPECT_TRUE(log_.lines().empty());
    }
}

TEST_F(HostileStoreTest, TheLanguageFileReaderRefusesWhatIsNotAFile) {
    const fs::path folder = base_ / "lang";
    fs::create_directories(folder);
    writeRaw(folder / "Fine.txt", "Hallo");
    makeFifo(folder / "Fifo.txt");
    makeDevice(folder / "Device.txt");
    makeFolder(folder / "Folder.txt");
    game::langfile::setDataFolder(folder);
    EXPECT_EQ(game::langfile::read("Fine"), "Hallo");
    for (const char* name : {"Fifo", "Device", "Folder"}) {
        SCOPED_TRACE(name);
        log_.clear();
        EXPECT_EQ(game::langfile::read(name), "");
        EXPECT_TRUE(log_.contains("[Localization] ")) << name;
        EXPECT_TRUE(log_.contains("where a file was expected")) << name;
    }
    game::langfile::setDataFolder({});
}

TEST_F(HostileStoreTest, StaleTemporaryFilesAreSweptAtStart) {
    const fs::path stores = data_ / "stores";
    auto so = SharedObject::getLocal("kept");
    so->data()["v"] = 1;
    ASSERT_TRUE(so->flush());
    // A process that is gone, this process itself, and a process that runs but is not the game
    // (pid 1 always runs).
    pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string stale[] = {"kept.json.tmp-" + std::to_string(gone), "other.json.tmp-" + std::to_string(::getpid()),
                                 "busy.json.tmp-1"};
    for (const auto& name : stale) writeRaw(stores / name, "{\"half");
    writeRaw(stores / "notes.tmp-x", "not ours");

    resetForTests();
    log_.clear();
    EXPECT_EQ(SharedObject::getLocal("kept")->data(), Value({{"v", 1}}));
    for (const auto& name : stale) {
        EXPECT_FALSE(fs::exists(stores / name)) << name;
        EXPECT_TRUE(log_.contains("removed a temporary file left by an interrupted write: " + (stores / name).string()));
    }
    EXPECT_TRUE(fs::exists(stores / "notes.tmp-x"));
}

// Writers killed at random moments during their flushes: after the next start every store is one
// of the versions that was written in full, nothing is set aside and no temporary file is left.
TEST_F(HostileStoreTest, KillsDuringWritesLeaveEveryStoreValid) {
    constexpr int kStores = 3, kKills = 40;
    const std::string payload(64 * 1024, 'x');
    std::mt19937 random(11);
    for (int kill = 0; kill < kKills; ++kill) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (long round = 0;; ++round) {
                for (int s = 0; s < kStores; ++s) {
                    auto store = SharedObject::getLocal("store" + std::to_string(s));
                    store->data()["round"] = round;
                    store->data()["payload"] = payload;
                    store->flush();
                }
            }
        }
        ::usleep(std::uniform_int_distribution<useconds_t>(1000, 6000)(random));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
    }

    resetForTests();
    for (int s = 0; s < kStores; ++s) {
        auto store = SharedObject::getLocal("store" + std::to_string(s));
        if (!fs::exists(store->filePath())) continue;  // killed before its first write ever finished
        EXPECT_TRUE(store->data()["round"].is_number()) << store->name();
        EXPECT_EQ(store->data()["payload"], payload) << store->name();
    }
    for (const auto& entry : fs::directory_iterator(data_ / "stores")) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
        EXPECT_EQ(name.find(".corrupt-"), std::string::npos) << name;
    }
    EXPECT_FALSE(log_.contains("cannot"));
}

}  // namespace
}  // namespace rt::storage::test
