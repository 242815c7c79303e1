// The installed-games registry: its places, file bytes, rights, the scan and the app-group store.
#include "game/publisher/utils/StorageInstalledGames.h"
#include "publisher/PublisherFixture.h"
#include "runtime/device/AppInfo.h"
#include "runtime/device/Capabilities.h"
#include "runtime/device/NativeApplication.h"
#include "runtime/storage/Folders.h"
#include "runtime/storage/LengthPrefixed.h"

namespace publishertest {
namespace {

using game::publisher::AppGroup;
using game::publisher::StorageInstalledGames;
using rt::storage::Folder;

// Checks the registry that joins the game keys kept in several places into one list and saves it
// back, as the consent rights and the device allow. Tests that start from existing lists plant
// them in files or the shared store, call newRun() so that they are read from disk, set the
// rights, and only then build the registry, because its constructor does the reading and writing.
// On Apple devices the app-group store takes over once its notice has come. The scan tests add
// keys of sibling games whose package folders stand beside this game's own.
constexpr const char* kFile = "orvandi/installedList/installedGames.str";
const std::string kOwn = kKey;

class RegistryTest : public PublisherTest {
protected:
    // Arguments are write, then read; storage and measurement stay granted, so only the registry's
    // own two rights vary.
    void rights(bool write, bool read) { AdvertConsent::installForTests({true, write, read, true}); }
    std::optional<std::string> file(Folder f) { return rt::storage::readUTFFile(f, kFile); }
    rt::Value store() { return rt::SharedObject::getLocal("orvandi/installedList")->data()["list"]; }
    void setStore(const std::string& text) {
        auto so = rt::SharedObject::getLocal("orvandi/installedList");
        so->data()["list"] = text;
        so->flush();
    }
    // The app ends and starts again: stores are read from disk again.
    void newRun() { rt::storage::resetForTests(); }
};

TEST_F(RegistryTest, AFirstRunWritesTheOwnKeyToAllFourPlaces) {
    rights(true, true);
    StorageInstalledGames reg(kOwn);
    EXPECT_TRUE(reg.externalWrite());
    EXPECT_EQ(reg.istalledGames(), kOwn);
    for (Folder f : {Folder::App, Folder::Documents, Folder::User}) EXPECT_EQ(file(f), kOwn);
    EXPECT_EQ(store(), kOwn);
    EXPECT_TRUE(rt::storage::exists(Folder::Documents, "orvandi/installedList/support.tss"));
    auto bytes = rt::storage::readBytes(Folder::App, kFile);
    ASSERT_TRUE(bytes);
    // 34 is the 2 length bytes plus the 32 characters of the key.
    ASSERT_EQ(bytes->size(), 34u);
    EXPECT_EQ((*bytes)[0], 0);
    EXPECT_EQ((*bytes)[1], 32) << "two bytes of length, high byte first, then the UTF-8 bytes";
    EXPECT_EQ(std::string(bytes->begin() + 2, bytes->end()), kOwn);
    // The store keeps its name, which the sibling games share, as one file in the stores folder.
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(rt::storage::storesDir())) names.push_back(e.path().filename().string());
    EXPECT_EQ(std::count(names.begin(), names.end(), "orvandi%2FinstalledList.json"), 1);
    EXPECT_FALSE(fs::exists(rt::storage::storesDir() / "orvandi")) << "no folder made from the name";
}

TEST_F(RegistryTest, TheListIsTheUnionOfThePlacesInReadingOrder) {
    ASSERT_TRUE(rt::storage::writeUTFFile(Folder::App, kFile, "aaa,bbb"));
    ASSERT_TRUE(rt::storage::writeUTFFile(Folder::User, kFile, "ab,,ccc,"));
    setStore("bbb,ddd");
    newRun();
    rights(true, true);
    StorageInstalledGames reg(kOwn);
    // App aaa,bbb gives bbb, aaa; User ab,,ccc, gives only ccc; the store bbb,ddd gives ddd, as
    // bbb is already in. This game's key, found nowhere, is added last.
    EXPECT_EQ(reg.istalledGames(), "bbb,aaa,ccc,ddd," + kOwn) << "each source reversed, pieces under 3 dropped";
    EXPECT_EQ(file(Folder::App), reg.istalledGames()) << "saved in that order";
    EXPECT_EQ(store(), reg.istalledGames());
}

TEST_F(RegistryTest, DamagedPlacesAddNothing) {
    // The length bytes 0x0050 promise 80 bytes, but 3 follow; the Documents file below has not
    // even a whole length, and the store holds a number where text belongs.
    const std::vector<std::uint8_t> shortFile{0x00, 0x50, 'a', 'b', 'c'};
    ASSERT_TRUE(rt::storage::writeBytes(Folder::App, kFile, shortFile));
    ASSERT_TRUE(rt::storage::writeBytes(Folder::Documents, kFile, std::vector<std::uint8_t>{0x07}));
    auto so = rt::SharedObject::getLocal("orvandi/installedList");
    so->data()["list"] = 42;
    so->flush();
    newRun();
    rights(true, true);
    StorageInstalledGames reg(kOwn);
    EXPECT_EQ(reg.istalledGames(), kOwn);
}

// Writing without the read right used to replace the shared places with this game's key alone,
// wiping the siblings' keys. They are kept now, and still never read into the list that is sent.
TEST_F(RegistryTest, WritingWithoutReadingKeepsTheSiblingsKeys) {
    ASSERT_TRUE(rt::storage::writeUTFFile(Folder::App, kFile, "sibling1"));
    setStore("sibling2");
    newRun();
    rights(true, false);
    StorageInstalledGames reg(kOwn);
    EXPECT_EQ(reg.istalledGames(), kOwn);
    EXPECT_EQ(file(Folder::App), "sibling1,sibling2," + kOwn);
    EXPECT_EQ(store(), "sibling1,sibling2," + kOwn);
    reg.installedGamesRemoveThis(kOwn);
    // The saved sibling1, sibling2 and own key are read from the end, which gives own key,
    // sibling2, sibling1; dropping the own key leaves the two in turned order.
    EXPECT_EQ(file(Folder::App), "sibling2,sibling1") << "a removed key is not brought back by the merge";
}

TEST_F(RegistryTest, ReadingWithoutWritingTouchesNothing) {
    ASSERT_TRUE(rt::storage::writeUTFFile(Folder::App, kFile, "aaa"));
    newRun();
    rights(false, true);
    StorageInstalledGames reg(kOwn);
    EXPECT_FALSE(reg.externalWrite());
    // Without the write right not even this game's own key joins the list.
    EXPECT_EQ(reg.istalledGames(), "aaa");
    EXPECT_EQ(file(Folder::App), "aaa");
    EXPECT_FALSE(rt::storage::exists(Folder::Documents, "orvandi/installedList/support.tss"));
    rights(false, false);
    reg.loadStorageRights();
    EXPECT_FALSE(reg.enabledRead());
    StorageInstalledGames none(kOwn);
    EXPECT_EQ(none.istalledGames(), "") << "an empty list is the empty text";
}

TEST_F(RegistryTest, OnAppleDevicesTheAppGroupStoreHoldsTheList) {
    rt::device::setProfile(rt::device::DeviceProfile::ios());
    AppGroup::groupNumber() = "1234";
    AppGroup::init();
    EXPECT_THROW(AppGroup direct, std::logic_error);
    EXPECT_FALSE(AppGroup::instance().isEnabled()) << "until the service's notice";
    rights(true, true);
    StorageInstalledGames before(kOwn);
    EXPECT_FALSE(before.externalWrite()) << "no documents or user files on Apple devices";
    // Frames have to run for the notice to arrive; the registry made above therefore started with
    // the plain files.
    runMs(100);
    ASSERT_TRUE(AppGroup::instance().isEnabled());
    ASSERT_TRUE(AppGroup::instance().setKeyValue("installedGames", "aaa,bbb"));
    StorageInstalledGames reg(kOwn);
    EXPECT_TRUE(reg.enabledAppGroup());
    EXPECT_EQ(reg.istalledGames(), "bbb,aaa," + kOwn);
    EXPECT_EQ(AppGroup::instance().getKeyValue("installedGames"), "bbb,aaa," + kOwn);
    EXPECT_EQ(file(Folder::App), kOwn) << "written by the registry made before the notice, not since";

    // An earlier registry switches to the store at its next rights reload.
    before.loadStorageRights();
    EXPECT_TRUE(before.enabledAppGroup());
}

TEST_F(RegistryTest, WithoutAGroupNumberTheAppGroupStaysDisabled) {
    rt::device::setProfile(rt::device::DeviceProfile::ios());
    AppGroup::groupNumber() = "";
    AppGroup::init();
    // The same wait that enables the group in the test above, so it is the empty number that keeps
    // it off.
    runMs(100);
    EXPECT_FALSE(AppGroup::instance().isEnabled());
    rights(true, true);
    StorageInstalledGames reg(kOwn);
    EXPECT_FALSE(reg.enabledAppGroup());
}

class ScanTest : public RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        savedInfo_ = rt::device::appInfo();
        auto info = savedInfo_;
        // The id decides this game's folder under Android/data, and so where siblings are looked
        // for.
        info.id = "air.com.orvandi.dentist";
        rt::device::setAppInfo(info);
        parent_ = base_ / "data/external/Android/data";
        fs::create_directories(parent_ / "air.com.orvandi.teeth");
        // A one-part name with a folder of its own, for the case of odd ids: x is accepted there
        // and brings k5x.
        fs::create_directories(parent_ / "x");
    }
    void TearDown() override {
        // App info is global and would otherwise carry over into later tests.
        rt::device::setAppInfo(savedInfo_);
        RegistryTest::TearDown();
    }
    rt::device::AppInfo savedInfo_;
    fs::path parent_;
};

TEST_F(ScanTest, SiblingsAreFoundByTheirPackageFolders) {
    const std::string teeth = "11111111111111111111111111111111", absent = "22222222222222222222222222222222";
    struct Case {
        const char* name;
        std::string ids, keys, list;
    };
    // Ids and keys are paired by position, and a sibling's key counts only if its package folder
    // exists, so the absent one is left out. Skipped ids keep the pairing: after four refused
    // names x still gets k5x. A list that lacks this game adds nothing, though the teeth folder is
    // there. With unequal lists the pairs that exist are still used.
    const Case cases[] = {
        {"siblings beside the own folder", "air.com.orvandi.dentist,air.com.orvandi.teeth,air.com.orvandi.gone",
         kOwn + "," + teeth + "," + absent, kOwn + "," + teeth},
        {"own key missing", "air.com.orvandi.teeth", teeth, kOwn},
        {"hostile ids", "air.com.orvandi.dentist,../x,a/b,,1a.b,x", kOwn + ",k1x,k2x,k3x,k4x,k5x", kOwn + ",k5x"},
        {"unequal lists", "air.com.orvandi.dentist,air.com.orvandi.teeth,air.com.orvandi.gone", kOwn + "," + teeth,
         kOwn + "," + teeth},
    };
    for (const Case& c : cases) {
        rt::net::Http::instance().cancelAll();
        resetStatics();
        rt::storage::resetForTests();
        std::error_code ec;
        // Only the four places of the list are removed; data/external must stay, as it holds the
        // sibling folders made in SetUp.
        fs::remove_all(base_ / "data/app", ec);
        fs::remove_all(base_ / "data/stores", ec);
        fs::remove_all(base_ / "data/documents", ec);
        fs::remove_all(base_ / "data/user", ec);
        consent(allRights());
        VobRelix::init(root_, kKey);
        VobRelix::scanInstalledGames(c.ids, c.keys);
        ASSERT_TRUE(VobRelix::storageInstalledGames) << c.name;
        EXPECT_EQ(VobRelix::storageInstalledGames->istalledGames(), c.list) << c.name;
    }
    // The log runs over all cases: ../x, a/b, the empty id and 1a.b are the four refused names,
    // and one case has lists of unequal length.
    EXPECT_GE(logged("is not a dotted name; skipped"), 4);
    EXPECT_EQ(logged("differ in length"), 1);

    // Drops the registry left by the last case, so a null one below shows that neither call made a
    // new one.
    resetStatics();
    VobRelix::init(root_, kKey);
    VobRelix::scanInstalledGames(std::string(""), kOwn);
    VobRelix::scanInstalledGames(std::nullopt, kOwn);
    EXPECT_FALSE(VobRelix::storageInstalledGames) << "empty or missing lists do nothing";
}

TEST_F(ScanTest, NoExternalFilesFolderOnIos) {
    rt::device::setProfile(rt::device::DeviceProfile::ios());
    EXPECT_FALSE(rt::device::NativeApplication::instance().externalFilesDirectory());
    rt::device::setProfile(rt::device::DeviceProfile::android());
    EXPECT_EQ(rt::device::NativeApplication::instance().externalFilesDirectory(),
              parent_ / "air.com.orvandi.dentist" / "files");
    rt::device::setProfile(rt::device::DeviceProfile::ios());
    rights(true, true);
    StorageInstalledGames reg(kOwn);
    // The teeth folder exists, so on Android this call would add its key; here the list stays as
    // it was.
    reg.retrieveInstalledGamesFromExternalFilesDir(kOwn, "air.com.orvandi.dentist,air.com.orvandi.teeth",
                                                   kOwn + ",11111111111111111111111111111111");
    EXPECT_EQ(reg.istalledGames(), kOwn);
    EXPECT_EQ(logged("no external files folder"), 1);
}

}  // namespace
}  // namespace publishertest
