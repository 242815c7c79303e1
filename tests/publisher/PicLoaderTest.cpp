// The interstitial's picture cache: built-in pictures, the download queue's tries, delivery to
// waiting bitmaps at their sizes, cache file names and formats, and the storage right.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>

#include "game/publisher/PicLoader.h"
#include "publisher/PublisherViewFixture.h"
#include "support/LoopbackServer.h"

namespace {

using game::publisher::PicLoader;
using rt::storage::Folder;

// Drives the picture loader on a headless player and judges it from outside, by the bitmaps it
// fills, its queue, the frames of its tries, its memory and its files. A download test sets the
// storage right, gives a loopback server its routes, creates the loader and asks with replaceBmd;
// nothing arrives until frames run. The server answers in real time while tries are counted in
// frames, so waitFor runs frames with a short real pause each, and exact try schedules are checked
// with runFrames. The fixture gives each test a fresh data directory, so cache files found on disk
// come from that test alone.
class PicLoaderTest : public pubtest::PublisherViewTest {
protected:
    // The path is relative to Folder::App and has no extension, so a cached file's format can only
    // be told from its bytes.
    std::string cacheFile(const std::string& address) {
        return std::string(PicLoader::DIRECTORY) + "/" + PicLoader::convertUrl2File(address);
    }
};

TEST(PicLoaderNames, EachAddressHasItsOwnSafeName) {
    // Pairs that one character swap would have given the same name, and an overlong address.
    const std::string longAddress = "http://example.com/" + std::string(5000, 'a') + ".png";
    // Swapping '/' for '#' and '.' for '$' would turn the first address into the second. The last
    // one is 19 + 5000 + 4 = 5023 characters, too long to serve as a file name itself.
    const std::vector<std::string> addresses = {"images/uploads/a.png", "images#uploads#a$png", "a:b", "a@b",
                                                "a/b", "a.b", longAddress};
    std::set<std::string> names;
    for (const auto& a : addresses) {
        const std::string name = PicLoader::convertUrl2File(a);
        // The length is fixed whatever the address, and with hex digits alone the name holds no
        // separator or dot, so it stays a single path component.
        EXPECT_EQ(name.size(), 64u) << a.substr(0, 40);
        EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), std::string::npos) << name;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), addresses.size());
    // The name must depend on the address alone, since a later run finds the file by computing the
    // name again.
    EXPECT_EQ(PicLoader::convertUrl2File("a.b"), PicLoader::convertUrl2File("a.b"));
}

TEST_F(PicLoaderTest, TheFiveBuiltInPicturesAreServedAtOnce) {
    PicLoader pic(false);
    for (const char* name : {"frame_default_150", "frame_default_177", "close_default_150", "close_default_177", "ads_default"}) {
        auto bmp = std::make_shared<rt::Bitmap>();
        // No frame runs between this call and the check, so a built-in picture has to be set
        // inside replaceBmd itself.
        pic.replaceBmd(bmp, -1, -1, name);
        ASSERT_TRUE(bmp->bitmapData()) << name;
        EXPECT_GT(bmp->bitmapData()->width(), 1) << name;
    }
    auto sized = std::make_shared<rt::Bitmap>();
    // A size of -1 leaves that side alone: the width is stretched to 200 while the height stays at
    // the picture's own 96, with no scaling in proportion.
    pic.replaceBmd(sized, 200, -1, "close_default_150");
    EXPECT_DOUBLE_EQ(sized->width(), 200);
    EXPECT_DOUBLE_EQ(sized->height(), 96);
    EXPECT_EQ(pic.queued(), 0u);
    // A close button keeps its transparent corners.
    EXPECT_EQ(pic.picture("close_default_150")->getPixel32(0, 0) >> 24, 0u);
}

TEST_F(PicLoaderTest, AFailingAddressIsTriedFiveTimesThenDroppedAndAskingAgainStartsAfresh) {
    PicLoader pic(false);
    // Nothing is expected to listen on this port, so each try fails without any server in the
    // test.
    const std::string address = "http://127.0.0.1:1/never.png";
    auto bmp = std::make_shared<rt::Bitmap>();
    pic.replaceBmd(bmp, 10, 10, address);
    runFrames(900);
    // The gap grows by 60 frames after each try: 1 + 60 = 61, + 120 = 181, + 180 = 361, + 240 =
    // 601. A fifth gap of 300 ends at frame 901.
    EXPECT_EQ(pic.attemptFrames(address), (std::vector<long>{1, 61, 181, 361, 601}));
    // After the fifth try the address stays queued for its last gap, so it is still there at frame
    // 900 and gone one frame later.
    EXPECT_EQ(pic.queued(), 1u);
    runFrames(1);
    EXPECT_EQ(pic.queued(), 0u);
    EXPECT_FALSE(bmp->bitmapData());
    pic.replaceBmd(bmp, 10, 10, address);
    runFrames(62);
    // The record of tries outlives the drop, so the new ones are appended. Asked for after frame
    // 901, the address is tried at 902 and, with the gap back at 60, at 962.
    EXPECT_EQ(pic.attemptFrames(address), (std::vector<long>{1, 61, 181, 361, 601, 902, 962}));
}

TEST_F(PicLoaderTest, TwoWaitingBitmapsGetOneDownloadEachAtItsOwnSize) {
    consent(true);
    testsupport::LoopbackServer server;
    server.on("GET", "/creative.png", testsupport::Reply::bytes(pubtest::picturePNG(40, 0xFF3C8CE7), "image/png"));
    PicLoader pic(false);
    auto a = std::make_shared<rt::Bitmap>(), b = std::make_shared<rt::Bitmap>(), own = std::make_shared<rt::Bitmap>();
    own->setScaleX(2);
    pic.replaceBmd(a, 100, 50, server.url("creative.png"));
    pic.replaceBmd(b, 20, -1, server.url("creative.png"));
    pic.replaceBmd(own, -1, -1, server.url("creative.png"));
    // Three bitmaps ask for one address, yet it takes a single place in the queue.
    EXPECT_EQ(pic.queued(), 1u);
    // Waiting for the first bitmap is enough only because the others are filled in the same
    // delivery; they are checked below without another frame.
    ASSERT_TRUE(waitFor([&] { return a->bitmapData() != nullptr; }, 200));
    EXPECT_DOUBLE_EQ(a->width(), 100);
    EXPECT_DOUBLE_EQ(a->height(), 50);
    EXPECT_DOUBLE_EQ(b->width(), 20);
    // Only the width was asked for, so the height is the served picture's own 40.
    EXPECT_DOUBLE_EQ(b->height(), 40);
    EXPECT_DOUBLE_EQ(own->width(), 80);  // its own size under its own scale
}

// A bitmap given another picture while its first one is still on the way keeps the second.
TEST_F(PicLoaderTest, APictureArrivingAfterTheBitmapWasGivenAnotherIsNotShownThere) {
    consent(true);
    testsupport::LoopbackServer server;
    server.on("GET", "/old.png", testsupport::Reply::bytes(pubtest::picturePNG(40, 0xFF3C8CE7), "image/png"));
    PicLoader pic(false);
    auto bmp = std::make_shared<rt::Bitmap>(), other = std::make_shared<rt::Bitmap>();
    pic.replaceBmd(bmp, -1, -1, server.url("old.png"));
    // This second bitmap is the witness that the old picture did arrive. Without it the last check
    // could pass merely because the download was not finished.
    pic.replaceBmd(other, -1, -1, server.url("old.png"));
    pic.replaceBmd(bmp, -1, -1, "close_default_150");
    const auto shown = bmp->bitmapData();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(waitFor([&] { return other->bitmapData() != nullptr; }, 200));
    // Compares the picture objects themselves, so even a late replacement of the same size would
    // be noticed.
    EXPECT_EQ(bmp->bitmapData(), shown);
}

TEST_F(PicLoaderTest, OpaquePicturesAreCachedAsJpegAndTransparentOnesAsPngAndReadBackNextRun) {
    consent(true);
    testsupport::LoopbackServer server;
    server.on("GET", "/opaque.png", testsupport::Reply::bytes(pubtest::picturePNG(32, 0xFFFF9715), "image/png"));
    server.on("GET", "/close.png", testsupport::Reply::bytes(pubtest::picturePNG(32, 0x80E74C3C, true), "image/png"));
    {
        // The inner scope destroys this loader and its memory, leaving the second loader only the
        // disk to read from.
        PicLoader pic(false);
        auto a = std::make_shared<rt::Bitmap>(), b = std::make_shared<rt::Bitmap>();
        pic.replaceBmd(a, -1, -1, server.url("opaque.png"));
        pic.replaceBmd(b, -1, -1, server.url("close.png"));
        ASSERT_TRUE(waitFor([&] { return a->bitmapData() && b->bitmapData(); }, 200));
    }
    auto jpeg = rt::storage::readBytes(Folder::App, cacheFile(server.url("opaque.png")));
    auto png = rt::storage::readBytes(Folder::App, cacheFile(server.url("close.png")));
    ASSERT_TRUE(jpeg && png);
    // FF D8 opens a JPEG stream, although the server sent a PNG: the loader encodes the cached
    // copy itself. A PNG has 'P' as its second byte.
    EXPECT_EQ((*jpeg)[0], 0xFF);
    EXPECT_EQ((*jpeg)[1], 0xD8);
    EXPECT_EQ((*png)[1], 'P');
    const auto served = server.requests().size();

    PicLoader again(false);
    auto c = std::make_shared<rt::Bitmap>();
    again.replaceBmd(c, -1, -1, server.url("close.png"));
    // Decoded off the frame: on some later frame, never from the network.
    ASSERT_TRUE(waitFor([&] { return c->bitmapData() != nullptr; }, 200));
    // Half transparency has to survive the round trip through the disk; JPEG has no alpha channel
    // and would lose it.
    EXPECT_EQ(c->bitmapData()->getPixel32(5, 5) >> 24, 0x80u);
    EXPECT_EQ(server.requests().size(), served);
}

TEST_F(PicLoaderTest, WithoutTheStorageRightPicturesStayInMemory) {
    // Only the storage right is withheld here; the fixture grants the other rights either way.
    consent(false);
    testsupport::LoopbackServer server;
    server.on("GET", "/opaque.png", testsupport::Reply::bytes(pubtest::picturePNG(16, 0xFF3CC65A), "image/png"));
    PicLoader pic(false);
    auto a = std::make_shared<rt::Bitmap>();
    pic.replaceBmd(a, -1, -1, server.url("opaque.png"));
    ASSERT_TRUE(waitFor([&] { return a->bitmapData() != nullptr; }, 200));
    EXPECT_TRUE(pic.inMemory(server.url("opaque.png")));
    EXPECT_FALSE(rt::storage::exists(Folder::App, "vobrelix"));
    EXPECT_FALSE(rt::storage::exists(Folder::Documents, "vobrelix"));
}

TEST_F(PicLoaderTest, BadPicturesAndDamagedCacheFilesEndInADownloadOrNothing) {
    consent(true);
    testsupport::LoopbackServer server;
    server.on("GET", "/text.png", testsupport::Reply::text("this is no picture"));
    server.on("GET", "/good.png", testsupport::Reply::bytes(pubtest::picturePNG(8, 0xFF3CC65A), "image/png"));
    // The first four bytes match the PNG signature and then the data breaks off, so a look at the
    // opening bytes alone would not reveal the damage.
    const std::uint8_t junk[] = {0x89, 'P', 'N', 'G', 0, 0};
    ASSERT_TRUE(rt::storage::writeBytes(Folder::App, cacheFile(server.url("good.png")), junk));
    // waitFor stops after an unknown number of frames, so the start is noted to let the test end
    // at exactly 200 frames.
    const auto start = long(host_->player().framesRun());
    PicLoader pic(false);
    auto bad = std::make_shared<rt::Bitmap>(), good = std::make_shared<rt::Bitmap>();
    pic.replaceBmd(bad, 10, 10, server.url("text.png"));
    pic.replaceBmd(good, 10, 10, server.url("good.png"));
    pic.replaceBmd(good, 10, 10, "");
    ASSERT_TRUE(waitFor([&] { return good->bitmapData() != nullptr; }, 170));
    // The wait above takes at most 170 frames, so the remainder is positive. Frame 200 lies
    // between the third try at 181 and the fourth at 361, which makes the list of exactly three
    // tries certain.
    runFrames(int(start + 200 - long(host_->player().framesRun())));
    EXPECT_EQ(pic.attemptFrames(server.url("good.png")).front(), 1);
    EXPECT_FALSE(bad->bitmapData());
    // An answer that arrives but cannot be decoded counts as a failed try and follows the same
    // schedule as an unreachable address.
    EXPECT_EQ(pic.attemptFrames(server.url("text.png")), (std::vector<long>{1, 61, 181}));
}

}  // namespace

TEST_F(PicLoaderTest, ALargePictureIsKeptAtTwiceTheLargestSizeItIsShownAt) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> shown;  // the sizes its bitmaps ask for
        int kept;                                // the side it is kept at, in memory and on disk
    };
    // The largest side asked for by any of the bitmaps decides: 2 * 100 = 200, then 2 * 300 = 600.
    // A bitmap that asks for the picture's own size keeps it whole at 2048.
    const Case cases[] = {
        {"one", {{100, 50}}, 200},
        {"two", {{100, 50}, {20, 300}}, 600},
        {"own", {{100, 50}, {-1, -1}}, 2048},
    };
    consent(true);
    testsupport::LoopbackServer server;
    for (const auto& c : cases)
        server.on("GET", std::string("/") + c.name + ".png",
                  testsupport::Reply::bytes(pubtest::picturePNG(2048, 0xFF3C8CE7), "image/png"));
    PicLoader pic(false);
    for (const auto& c : cases) {
        const std::string address = server.url(std::string(c.name) + ".png");
        std::vector<std::shared_ptr<rt::Bitmap>> bitmaps;
        // All the bitmaps ask before a frame runs, so every size is known when the picture arrives
        // and is scaled down.
        for (auto [w, h] : c.shown) {
            bitmaps.push_back(std::make_shared<rt::Bitmap>());
            pic.replaceBmd(bitmaps.back(), w, h, address);
        }
        ASSERT_TRUE(waitFor([&] { return bitmaps.front()->bitmapData() != nullptr; }, 200)) << c.name;
        EXPECT_EQ(pic.picture(address)->width(), c.kept) << c.name;
        EXPECT_EQ(pic.picture(address)->height(), c.kept) << c.name;
        for (std::size_t i = 0; i < bitmaps.size(); ++i) {
            // The bitmaps share one picture object, and their different sizes come from their own
            // scaling: in "two" the same 600 pixel picture is shown 100 wide by one and 20 wide by
            // the other.
            EXPECT_EQ(bitmaps[i]->bitmapData(), pic.picture(address)) << c.name;
            auto [w, h] = c.shown[i];
            if (w >= 0) {
                EXPECT_DOUBLE_EQ(bitmaps[i]->width(), w) << c.name;
            }
            if (h >= 0) {
                EXPECT_DOUBLE_EQ(bitmaps[i]->height(), h) << c.name;
            }
        }
        // The file holds the reduced picture too, not the bytes the server sent.
        auto bytes = rt::storage::readBytes(Folder::App, cacheFile(address));
        ASSERT_TRUE(bytes) << c.name;
        auto cached = rt::net::decodePicture(bytes->data(), bytes->size());
        ASSERT_TRUE(cached) << c.name;
        EXPECT_EQ(cached->width(), c.kept) << c.name;
    }
}

TEST_F(PicLoaderTest, TheDiskCacheStaysWithinItsBudgetRemovingTheOldestFirst) {
    namespace fs = std::filesystem;
    consent(true);
    testsupport::LoopbackServer server;
    for (int i = 0; i < 5; ++i)
        server.on("GET", "/p" + std::to_string(i) + ".png",
                  testsupport::Reply::bytes(pubtest::picturePNG(64, 0x80E74C3C, true), "image/png"));
    auto address = [&](int i) { return server.url("p" + std::to_string(i) + ".png"); };
    // Gives the real path, because the test sets write times and reads file sizes directly through
    // the filesystem library.
    auto file = [&](int i) { return *rt::storage::resolve(Folder::App, cacheFile(address(i))); };
    PicLoader pic(false);
    std::uintmax_t side = 0;
    std::vector<std::shared_ptr<rt::Bitmap>> bitmaps;
    // Each picture is cached in turn; the write times are set apart so the order is certain.
    for (int i = 0; i < 5; ++i) {
        bitmaps.push_back(std::make_shared<rt::Bitmap>());
        pic.replaceBmd(bitmaps.back(), -1, -1, address(i));
        ASSERT_TRUE(waitFor([&] { return bitmaps.back()->bitmapData() != nullptr; }, 200)) << i;
        ASSERT_TRUE(fs::exists(file(i))) << i;
        // Later writes are newer; p3 is given the oldest time although it came after p1 and p2.
        fs::last_write_time(file(i), fs::file_time_type::clock::now() - std::chrono::hours(i == 3 ? 100 : 10 - i));
        // The size of a cached file is known only once the first is written. All five pictures are
        // alike, so a budget of three and a half files has room for three but not four.
        if (i == 0) {
            side = fs::file_size(file(0));
            pic.setDiskBudget(3 * side + side / 2);
        }
        std::uintmax_t total = 0;
        // Adds up the whole folder after each write, so the budget must hold at every step and not
        // just at the end.
        for (const auto& e : fs::directory_iterator(file(0).parent_path())) total += e.file_size();
        EXPECT_LE(total, 3 * side + side / 2) << i;
    }
    // The fourth write removed p0, the oldest; the fifth removed p3, whose time was the oldest.
    const bool kept[] = {false, true, true, false, true};
    // Write time decides, not order of arrival: when p4 is written, p1 is 9 hours old and p3 is
    // 100, so p3 goes.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(fs::exists(file(i)), kept[i]) << i;
    // Removal touches the disk alone; the pictures whose files are gone can still be shown from
    // memory.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(pic.inMemory(address(i))) << i;

    // A budget below one picture keeps none on disk; the picture still shows from memory.
    pic.setDiskBudget(side / 2);
    // A new address is needed, as the first five are in memory and would not have to be
    // downloaded.
    server.on("GET", "/p5.png", testsupport::Reply::bytes(pubtest::picturePNG(64, 0x80E74C3C, true), "image/png"));
    auto last = std::make_shared<rt::Bitmap>();
    pic.replaceBmd(last, -1, -1, address(5));
    ASSERT_TRUE(waitFor([&] { return last->bitmapData() != nullptr; }, 200));
    // The files kept until now have to go as well, while the folder itself must remain, since
    // is_empty throws on a missing path.
    EXPECT_TRUE(fs::is_empty(file(0).parent_path()));
}
