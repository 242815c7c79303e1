// The app, documents and user folders: the operations, and paths that try to leave their folder.
#include "runtime/storage/Folders.h"
#include "tests/storage/StorageFixture.h"

namespace rt::storage::test {
namespace {

using FoldersTest = StorageTest;

// The same file name goes under all three roots, so removing the User copy and still finding the
// App copy shows that the folders share nothing.
TEST_F(FoldersTest, RootsLiveUnderTheDataDir) {
    EXPECT_EQ(folderRoot(Folder::App), data_ / "app");
    EXPECT_EQ(folderRoot(Folder::Documents), data_ / "documents");
    EXPECT_EQ(folderRoot(Folder::User), data_ / "user");
    for (Folder f : {Folder::App, Folder::Documents, Folder::User}) {
        EXPECT_EQ(list(f, ""), std::vector<std::string>{});  // never written: empty, not an error
        EXPECT_TRUE(writeBytes(f, "same.bin", bytesOf("x")));
    }
    // Looks at the disk itself, because a root that was wrong in the same way for writing and for
    // exists would otherwise go unnoticed.
    EXPECT_TRUE(fs::exists(data_ / "documents" / "same.bin"));
    EXPECT_TRUE(remove(Folder::User, "same.bin"));
    EXPECT_TRUE(exists(Folder::App, "same.bin"));
    EXPECT_FALSE(exists(Folder::User, "same.bin"));
}

TEST_F(FoldersTest, FilesAndFoldersRoundTrip) {
    // Zero bytes in the middle and a 0xFF show that content is carried by its length and is
    // neither cut at a zero nor treated as text.
    const std::vector<std::uint8_t> binary = {0, 1, 0xFF, 0, 'a'};
    EXPECT_TRUE(writeBytes(Folder::App, "pics/new/a.bin", binary));  // parents created
    EXPECT_TRUE(writeBytes(Folder::App, "pics/new/empty", {}));
    // The "." part and the doubled slash drop out, so this lands in pics/new/c; the listing below
    // finds it beside a.bin.
    EXPECT_TRUE(writeBytes(Folder::App, "./pics//new/c", bytesOf("c")));
    EXPECT_TRUE(createDirectory(Folder::App, "pics/new/b/deep"));
    EXPECT_TRUE(createDirectory(Folder::App, "pics/new/b/deep"));  // already there

    EXPECT_TRUE(exists(Folder::App, "pics/new/a.bin"));
    EXPECT_FALSE(isDirectory(Folder::App, "pics/new/a.bin"));
    EXPECT_TRUE(isDirectory(Folder::App, "pics/new/"));
    EXPECT_FALSE(exists(Folder::App, "pics/none"));
    EXPECT_EQ(readBytes(Folder::App, "pics/new/a.bin"), binary);
    EXPECT_EQ(readBytes(Folder::App, "pics/new/empty"), std::vector<std::uint8_t>{});
    // Names come back bare and sorted, although "empty" was written before "c" and "b". Files and
    // folders are mixed, and "deep" is absent because only one level is listed.
    EXPECT_EQ(list(Folder::App, "pics/new"), (std::vector<std::string>{"a.bin", "b", "c", "empty"}));
    EXPECT_EQ(list(Folder::App, "."), std::vector<std::string>{"pics"});

    EXPECT_TRUE(writeBytes(Folder::App, "pics/new/a.bin", bytesOf("replaced")));
    EXPECT_EQ(readBytes(Folder::App, "pics/new/a.bin"), bytesOf("replaced"));

    // Each failing call gives its own "[File] " line.
    log_.clear();
    // The argument is evaluated before the body runs, so the call's line is already in the log
    // when it is searched. Clearing it afterwards keeps one call's line from vouching for the next
    // call.
    auto failedLogged = [&](bool failed) {
        bool logged = log_.contains("[File] ");
        log_.clear();
        return failed && logged;
    };
    EXPECT_TRUE(failedLogged(!readBytes(Folder::App, "pics/none")));
    EXPECT_TRUE(failedLogged(!readBytes(Folder::App, "pics")));  // a folder
    EXPECT_TRUE(failedLogged(!list(Folder::App, "pics/new/a.bin")));
    // Creating a folder that exists succeeds, as above, but a file of that name makes it fail.
    EXPECT_TRUE(failedLogged(!createDirectory(Folder::App, "pics/new/a.bin")));
    EXPECT_TRUE(failedLogged(!writeBytes(Folder::App, "pics/new/b", bytesOf("x"))));  // a folder is in the way
    // An empty path means the folder's root: list accepts it, while writing to it and removing it
    // fail.
    EXPECT_TRUE(failedLogged(!writeBytes(Folder::App, "", bytesOf("x"))));
    EXPECT_TRUE(failedLogged(!remove(Folder::App, "pics/none")));
    EXPECT_TRUE(failedLogged(!remove(Folder::App, "")));
    EXPECT_TRUE(isDirectory(Folder::App, "pics/new/b"));

    EXPECT_TRUE(remove(Folder::App, "pics/new/a.bin"));
    EXPECT_TRUE(remove(Folder::App, "pics"));  // recursively
    EXPECT_EQ(list(Folder::App, ""), std::vector<std::string>{});
    // Emptying the folder through its last entry leaves the root in place.
    EXPECT_TRUE(fs::is_directory(data_ / "app"));
}

TEST_F(FoldersTest, SymbolicLinksInsideTheFolderAreFollowed) {
    ASSERT_TRUE(writeBytes(Folder::User, "real/f", bytesOf("f")));
    // A relative link target is resolved from the folder that holds the link, so "real" means
    // user/real and stays inside.
    fs::create_directory_symlink("real", data_ / "user" / "alias");
    EXPECT_EQ(readBytes(Folder::User, "alias/f"), bytesOf("f"));
    EXPECT_TRUE(remove(Folder::User, "alias"));  // the link goes, its target stays
    EXPECT_TRUE(exists(Folder::User, "real/f"));
}

TEST_F(FoldersTest, PathsThatLeaveTheFolderAreRefused) {
    // Besides giving "a" for the cases below, this brings the documents folder into being, which
    // must exist before links can be planted in it.
    ASSERT_TRUE(createDirectory(Folder::Documents, "a"));
    const fs::path docs = data_ / "documents";
    fs::create_directory_symlink(outside_, docs / "out");                   // leads outside
    fs::create_symlink(outside_ / "victim", docs / "victimLink");           // a file outside
    fs::create_symlink(outside_ / "not-there", docs / "dangling");          // would create outside
    // Counted from documents/a, the first ".." gives documents, the second data_ and the third the
    // parent of data_, where outside/ lies.
    fs::create_directory_symlink("../../../outside", docs / "a" / "up");    // relative, outside
    const std::string victim = (outside_ / "victim").string();

    // "a/../b" and "../documents/a" would end up inside the folder again and are refused all the
    // same. The two strings with a zero byte need their explicit lengths (10 and 2): without them
    // they would end at "a", which is a valid folder.
    const std::string cases[] = {
        "../x", "..", "a/../../x", "a/../b", "../documents/a", "../../outside/victim", victim, "/",
        std::string("a\0/../../x", 10), std::string("a\0", 2), "out", "out/victim", "out/new",
        "victimLink", "dangling", "dangling/x", "a/up/victim", "a/up/../outside/victim",
    };
    for (const auto& path : cases) {
        SCOPED_TRACE(path);
        log_.clear();
        EXPECT_EQ(resolve(Folder::Documents, path), std::nullopt);
        EXPECT_FALSE(exists(Folder::Documents, path));
        EXPECT_FALSE(isDirectory(Folder::Documents, path));
        EXPECT_FALSE(createDirectory(Folder::Documents, path));
        EXPECT_EQ(readBytes(Folder::Documents, path), std::nullopt);
        EXPECT_FALSE(writeBytes(Folder::Documents, path, bytesOf("overwritten")));
        EXPECT_FALSE(remove(Folder::Documents, path));
        EXPECT_EQ(list(Folder::Documents, path), std::nullopt);
        // One line for each of the eight calls above, so exists and isDirectory also report a
        // refused path instead of just answering false.
        EXPECT_EQ(log_.lines().size(), 8u);
        // rfind with position 0 can match only at the very start, which makes this a prefix test.
        for (const auto& line : log_.lines()) EXPECT_EQ(line.rfind("[File] refused ", 0), 0u) << line;
    }
    // A real system file is not even read.
    EXPECT_EQ(readBytes(Folder::Documents, "/etc/passwd"), std::nullopt);
    EXPECT_FALSE(exists(Folder::Documents, "/etc/passwd"));
    // The fixture checks that outside/ is as it was; the links themselves are still in place.
    EXPECT_TRUE(fs::is_symlink(docs / "dangling"));
    // Writing through the "dangling" link would have created this file.
    EXPECT_FALSE(fs::exists(outside_ / "not-there"));
}

TEST_F(FoldersTest, FailedWriteKeepsTheOldFile) {
    ASSERT_TRUE(writeBytes(Folder::App, "save.dat", bytesOf("old")));
    const fs::path target = data_ / "app" / "save.dat";
    const fs::path blocker = tempPathFor(target);  // a folder in the temporary file's place
    fs::create_directory(blocker);
    log_.clear();
    // The new content goes to the temporary path first. With a folder there the write stops before
    // save.dat is touched, so the old bytes remain.
    EXPECT_FALSE(writeBytes(Folder::App, "save.dat", bytesOf("new")));
    EXPECT_TRUE(log_.contains("[File] "));
    EXPECT_EQ(readRaw(target), "old");
    fs::remove(blocker);
    // The same call works once the folder is gone, so a failed write leaves nothing behind that
    // blocks later ones.
    EXPECT_TRUE(writeBytes(Folder::App, "save.dat", bytesOf("new")));
    EXPECT_EQ(readRaw(target), "new");
    EXPECT_EQ(list(Folder::App, ""), std::vector<std::string>{"save.dat"});  // no temporary file left
}

}  // namespace
}  // namespace rt::storage::test
