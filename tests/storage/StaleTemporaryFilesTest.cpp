// Writes killed half-way leave "<file>.tmp-<pid>" behind wherever the game writes. The next start
// removes each one whose writer is not another running instance of the game (a process that is gone,
// an unrelated one that has the number now, the starting process itself) in every folder under the
// data folder, without following symbolic links and within its bounds.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "runtime/storage/Folders.h"
#include "runtime/storage/SharedObject.h"
#include "tests/storage/StorageFixture.h"

extern char** environ;

namespace rt::storage::test {
namespace {

using StaleTemporaryFilesTest = StorageTest;

std::string linkTarget(const std::string& link) {
    std::error_code ec;
    return fs::read_symlink(link, ec).string();
}

// A process that runs for the test's lifetime, killed and reaped at the end.
class Child {
public:
    enum Kind {
        Twin,       // a copy of this test program, waiting: to the sweep another instance of the game
        Unrelated,  // another program (sleep)
    };
    explicit Child(Kind kind) {
        if (kind == Twin) {
            pid_ = ::fork();
            if (pid_ == 0) {
                for (;;) ::pause();
            }
            return;
        }
        char name[] = "sleep", seconds[] = "60";
        char* argv[] = {name, seconds, nullptr};
        if (::posix_spawnp(&pid_, "sleep", nullptr, nullptr, argv, environ) != 0) pid_ = -1;
        // Until the new program runs, the child still is a copy of us.
        const std::string self = linkTarget("/proc/self/exe");
        for (int i = 0; i < 2000 && pid_ > 0 && linkTarget("/proc/" + std::to_string(pid_) + "/exe") == self; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Child() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

// The number of a process that has ended and been reaped: it names no one now.
pid_t gonePid() {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

std::string tempName(const std::string& file, long pid) { return file + ".tmp-" + std::to_string(pid); }

TEST_F(StaleTemporaryFilesTest, TheNextStartRemovesThemInEveryFolderButALiveInstancesOwn) {
    Child twin(Child::Twin), sleeper(Child::Unrelated);
    ASSERT_GT(twin.pid(), 0);
    ASSERT_GT(sleeper.pid(), 0);
    const struct {
        const char* who;
        long pid;
        bool kept;
    } owners[] = {
        {"pid 1", 1, false},
        {"an unrelated program", sleeper.pid(), false},
        {"a process that is gone", gonePid(), false},
        {"the starting process", ::getpid(), false},
        {"another instance of the game", twin.pid(), true},
    };
    const char* folders[] = {"stores", "app", "documents", "documents/orvandi/interstitialAds", "user/a/b/c"};
    // Names that only look alike are no temporary files of ours.
    const char* others[] = {"notes.tmp-x", ".tmp-7", "list.jsn.tmp-", "ico.ibm"};
    for (const char* folder : folders) {
        for (const auto& owner : owners) writeRaw(data_ / folder / tempName("support.tss", owner.pid), "half");
        for (const char* other : others) writeRaw(data_ / folder / other, "kept");
    }

    resetForTests();
    log_.clear();
    EXPECT_TRUE(isDirectory(Folder::Documents, "orvandi"));  // the run's first use of the data folder
    for (const char* folder : folders) {
        for (const auto& owner : owners) {
            const fs::path file = data_ / folder / tempName("support.tss", owner.pid);
            SCOPED_TRACE(std::string(folder) + ", " + owner.who);
            EXPECT_EQ(fs::exists(file), owner.kept);
            const std::string prefix = std::string(folder) == "stores" ? "[SharedObject] " : "[File] ";
            EXPECT_EQ(log_.contains(prefix + "removed a temporary file left by an interrupted write: " + file.string()),
                      !owner.kept);
        }
        for (const char* other : others) EXPECT_TRUE(fs::exists(data_ / folder / other)) << folder << "/" << other;
    }

    // Only at the start: a write of this run meets no second sweep.
    writeRaw(data_ / "documents" / tempName("later", ::getpid()), "half");
    EXPECT_TRUE(isDirectory(Folder::Documents, "orvandi"));
    SharedObject::getLocal("settings")->data();
    EXPECT_TRUE(fs::exists(data_ / "documents" / tempName("later", ::getpid())));
}

TEST_F(StaleTemporaryFilesTest, SymbolicLinksAreNeitherFollowedNorRemoved) {
    const fs::path elsewhere = base_ / "elsewhere";
    const std::string stale = tempName("f", gonePid());
    writeRaw(elsewhere / stale, "not the game's");
    fs::create_directories(data_ / "documents");
    fs::create_directory_symlink(elsewhere, data_ / "documents" / "linked");
    fs::create_symlink(elsewhere / stale, data_ / "documents" / stale);

    resetForTests();
    dataDir();
    EXPECT_TRUE(fs::exists(elsewhere / stale));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(data_ / "documents" / stale)));
    EXPECT_FALSE(log_.contains("removed a temporary file"));
}

TEST_F(StaleTemporaryFilesTest, OneSweepLooksNoFurtherThanItsBounds) {
    const pid_t gone = gonePid();
    const fs::path deep = data_ / "a" / "b" / "c" / "d" / tempName("deep", gone);  // inside four folders
    constexpr int kWide = 30;
    const struct {
        const char* what;
        SweepLimits limits;
        int deepRemoved;  // 1 yes, 0 no, -1 either (which entries come first is up to the file system)
        std::size_t removedAtMost;
        bool stopped;
    } cases[] = {
        {"four folders deep", {1000, 4}, 1, kWide + 1, false},
        {"three folders deep", {1000, 3}, 0, kWide, false},
        {"ten entries", {10, 16}, -1, 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeRaw(deep, "half");
        for (int i = 0; i < kWide; ++i) writeRaw(data_ / "wide" / tempName("f" + std::to_string(i), gone), "half");
        log_.clear();
        const std::size_t removed = sweepStaleTemporaryFiles(data_, c.limits);
        if (c.deepRemoved >= 0) {
            EXPECT_EQ(fs::exists(deep), c.deepRemoved == 0);
        }
        EXPECT_LE(removed, c.removedAtMost);
        if (!c.stopped) {
            EXPECT_EQ(removed, c.removedAtMost);
        }
        EXPECT_EQ(log_.contains("stopped looking for stale temporary files after 10 entries"), c.stopped);
    }
}

// The game's own start: the binary run on a data folder where killed writes left their files.
TEST_F(StaleTemporaryFilesTest, TheGameSweepsTheDataFolderWhenItStarts) {
    Child sleeper(Child::Unrelated);
    const long owners[] = {1, sleeper.pid(), gonePid(), ::getpid()};  // the test program is not the game
    const char* folders[] = {"stores", "app", "documents/orvandi", "user"};
    for (const char* folder : folders)
        for (long pid : owners) writeRaw(data_ / folder / tempName("file", pid), "half");
    const std::string cmd = std::string("'") + DENTIST_BINARY + "' --headless --quiet --frames 1 --data-dir '" +
                            data_.string() + "' 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::array<char, 512> buf{};
    std::string output;
    while (std::fgets(buf.data(), int(buf.size()), p)) output += buf.data();
    ASSERT_EQ(::pclose(p), 0) << output;
    for (const auto& entry : fs::recursive_directory_iterator(data_))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

}  // namespace
}  // namespace rt::storage::test
