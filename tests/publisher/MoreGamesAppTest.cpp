// The more-games list's data: version stamps, the merge of service lists into the cache, the icon
// download queue, and the disk cache read back at the next start.
#include <gtest/gtest.h>

#include "game/publisher/MoreGamesApp.h"
#include "publisher/PublisherViewFixture.h"
#include "runtime/storage/LengthPrefixed.h"
#include "support/LoopbackServer.h"

namespace {

using game::publisher::GameInfo;
using game::publisher::GameInfoPtr;
using game::publisher::MoreGamesApp;
using rt::storage::Folder;

// Stamps are compared place by place, not as numbers. 10 against 9 is not newer, because 1 is
// below 9 at the first place, while 19 against 1 is newer, being longer after an equal start.
// Equal stamps are not newer, so an unchanged entry is left alone.
TEST(MoreGamesAppStamps, NewerByTheFirstDifferingDigit) {
    struct Case {
        const char* fresh;
        const char* old;
        bool newer;
    } cases[] = {
        {"212", "199", true}, {"1-02", "1-02", false}, {"10", "9", false}, {"19", "1", true},
        {"", "5", false},     {"abc", "1", false},     {"1", "", true},    {"0001", "0000", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MoreGamesApp::isNewVersion(c.fresh, c.old), c.newer) << c.fresh << " against " << c.old;
}

TEST(MoreGamesAppEntries, ConversionsTakeWholeNumbersAndTexts) {
    // The fields arrive with the wrong types on purpose: a number in a string is read (12), a
    // fraction is cut off (345.9 gives 345), a number becomes text, and null or unreadable text
    // gives 0.
    auto info = std::make_shared<GameInfo>(GameInfo::fromValue(rt::Value::parse(
        R"({"campaign_id":"12","id_game":345.9,"title":7,"icon_loaded":"true","featured":null,"priority":"x"})")));
    EXPECT_EQ(info->key(), "12_345");
    EXPECT_EQ(info->title, "7");
    EXPECT_FALSE(info->icon_loaded);  // only a true Boolean counts
    EXPECT_EQ(info->featured, 0);
    EXPECT_EQ(info->priority, 0);
    // A value that is no object still gives an entry, with both ids 0, rather than an exception.
    EXPECT_EQ(GameInfo::fromValue(rt::Value("not an object")).key(), "0_0");
    auto back = GameInfo::fromValue(info->toValue());
    EXPECT_EQ(back.key(), "12_345");
    EXPECT_TRUE(back.toValue()["icon_bmp"].is_null());
    // A key is two whole numbers joined by an underscore, and the first may be negative. Its
    // halves become directory names in the cache, so a key with dots or a slash must be refused.
    for (const char* key : {"12_345", "-1_3"}) EXPECT_TRUE(GameInfo::isKey(key)) << key;
    for (const char* key : {"", "12", "../x_1", "1_a", "1_2/3", "_1"}) EXPECT_FALSE(GameInfo::isKey(key)) << key;
}

// The cache is read while the app is constructed, so a test prepares the files first and calls
// make() afterwards. Taps on games are recorded by key in clicked_.
class MoreGamesAppTest : public pubtest::PublisherViewTest {
protected:
    const std::string key_ = "0123456789abcdef0123456789abcdef";
    std::string listFile() const { return MoreGamesApp::cacheDir() + "/list_" + key_ + ".jsn"; }

    std::unique_ptr<MoreGamesApp> make() {
        return std::make_unique<MoreGamesApp>(key_, [this](const game::publisher::GameInfo& g) { clicked_.push_back(g.key()); });
    }
    // A cache as an earlier run leaves it: the list and each key's info file (icons not loaded).
    void writeCache(Folder folder, const std::vector<std::string>& keys, const std::string& stamp = "100") {
        // Key 1_2 puts its info under 1/2/info.jsn, and the list file holds the keys joined by
        // commas. A failed ASSERT leaves just this helper, not the calling test.
        std::string list;
        for (const auto& k : keys) {
            list += (list.empty() ? "" : ",") + k;
            // The first underscore splits the key, so 3_7 is campaign 3 and game 7. std::stoi
            // throws if either half does not begin with a number.
            auto cut = k.find('_');
            rt::Value info{{"campaign_id", std::stoi(k.substr(0, cut))}, {"id_game", std::stoi(k.substr(cut + 1))},
                           {"title", "Cached " + k}, {"icon_url", ""}, {"icon_last_update", stamp},
                           {"market_url", "market://details?id=" + k}, {"featured", 0}, {"priority", 0},
                           {"icon_loaded", false}};
            ASSERT_TRUE(rt::storage::writeUTFFile(
                folder, MoreGamesApp::cacheDir() + "/" + k.substr(0, cut) + "/" + k.substr(cut + 1) + "/info.jsn",
                info.dump()));
        }
        ASSERT_TRUE(rt::storage::writeUTFFile(folder, listFile(), list));
    }
    // Builds an answer shaped like the service's, with total equal to the number of games. Titles
    // begin with Fresh here and with Cached in writeCache, which tells afterwards which of the two
    // entries was kept.
    static rt::Value listOf(const std::vector<std::pair<std::string, std::string>>& keyStamps) {
        rt::Value games = rt::Value::array();
        for (const auto& [k, stamp] : keyStamps) {
            auto cut = k.find('_');
            games.push_back({{"campaign_id", std::stoi(k.substr(0, cut))}, {"id_game", std::stoi(k.substr(cut + 1))},
                             {"title", "Fresh " + k}, {"icon_url", ""}, {"icon_last_update", stamp},
                             {"market_url", "market://x"}, {"priority", 0}, {"featured", 0}});
        }
        return {{"total", games.size()}, {"games", games}};
    }
    std::vector<std::string> clicked_;
};

TEST_F(MoreGamesAppTest, MergeRewritesTheListOnlyWhenItChanged) {
    consent(true);
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> received;
        bool written;
        std::string listAfter;
        std::vector<std::string> viewAfter;
    } cases[] = {
        {"the same keys and stamps", {{"1_1", "100"}, {"1_2", "100"}}, false, "", {"1_1", "1_2"}},
        {"the same keys in another order", {{"1_2", "100"}, {"1_1", "100"}}, false, "", {"1_1", "1_2"}},
        {"one new key", {{"3_7", "100"}}, true, "3_7", {"1_1", "1_2", "3_7"}},
        {"a newer stamp", {{"1_1", "200"}, {"1_2", "100"}}, true, "1_1,1_2", {"1_1", "1_2"}},
        {"an older stamp", {{"1_1", "099"}, {"1_2", "100"}}, false, "", {"1_1", "1_2"}},
        {"an empty list", {}, true, "", {"1_1", "1_2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rt::storage::remove(Folder::Documents, "orvandi");
        rt::storage::remove(Folder::App, "orvandi");
        auto probe = make();
        writeCache(probe->folder(), {"1_1", "1_2"});
        auto app = make();
        ASSERT_TRUE(app->cachedListLoaded());
        ASSERT_TRUE(rt::storage::remove(app->folder(), listFile()));
        app->newGamesListFromServer(listOf(c.received));
        auto list = rt::storage::readUTFFile(app->folder(), listFile());
        EXPECT_EQ(list.has_value(), c.written);
        if (c.written && list) {
            EXPECT_EQ(*list, c.listAfter);
        }
        EXPECT_EQ(app->viewList(), c.viewAfter);
    }
}

TEST_F(MoreGamesAppTest, ANewerOrRefeaturedEntryReplacesTheCachedOneAndIsDownloadedAgain) {
    consent(true);
    writeCache(make()->folder(), {"1_1", "1_2"});
    auto app = make();
    auto before = app->entry("1_2");
    auto list = listOf({{"1_1", "100"}, {"1_2", "100"}});
    // The stamp of 1_2 stays at 100, so the changed featured value alone must cause the
    // replacement.
    list["games"][1]["featured"] = 1;
    // A title is not compared: with equal stamp and featured value the cached entry stays, old
    // title included.
    list["games"][0]["title"] = "A title change alone";
    app->newGamesListFromServer(list);
    EXPECT_NE(app->entry("1_2"), before);
    EXPECT_EQ(app->entry("1_2")->featured, 1);
    EXPECT_FALSE(app->entry("1_2")->icon_loaded);
    EXPECT_EQ(app->entry("1_1")->title, "Cached 1_1");
}

TEST_F(MoreGamesAppTest, ServerCountsAreHeldToTheList) {
    struct Case {
        int games, total;
        // The smaller of games and total, and not below zero: 3 games with total 10 give 3, with
        // total 2 give 2, with total -4 give 0.
        std::size_t taken;
    } cases[] = {{3, 10, 3}, {3, -4, 0}, {3, 2, 2}, {0, 5, 0}};
    for (const auto& c : cases) {
        auto app = make();
        app->newGamesListFromServer(pubtest::gamesList(c.games, "", c.total));
        EXPECT_EQ(app->viewList().size(), c.taken) << c.games << " games, total " << c.total;
        // The index just past the last entry gives null instead of reading beyond the list.
        EXPECT_EQ(app->getGameInfo(c.taken), nullptr);
            }
    auto app = make();
    // Answers without a games array, or that are no object at all, must be ignored without an
    // exception and leave the list empty.
    for (const char* bad : {R"({"total":2})", R"({"games":"x"})", "[]", "null"})
        app->newGamesListFromServer(rt::Value::parse(bad));
    EXPECT_TRUE(app->viewList().empty());
}

TEST_F(MoreGamesAppTest, EntriesQueuedTogetherStartFifteenFramesApart) {
    auto app = make();
    app->newGamesListFromServer(pubtest::gamesList(3));
    ASSERT_EQ(app->queued(), 3u);
    // Entry i starts with a timer of 30 + 15 * i, so the attempts do not all fall on one frame.
    // After 60 frames the first entry has tried at 30 and 60, and the third at 60 for the first
    // time.
    EXPECT_EQ(app->getGameInfo(0)->icon_load_timer, 30);
    EXPECT_EQ(app->getGameInfo(1)->icon_load_timer, 45);
    EXPECT_EQ(app->getGameInfo(2)->icon_load_timer, 60);
    runFrames(30);
    EXPECT_EQ(app->getGameInfo(0)->icon_load_try, 1);
    EXPECT_EQ(app->getGameInfo(1)->icon_load_try, 0);
    runFrames(30);  // the first entry's second attempt comes 30 frames after its first
    EXPECT_EQ(app->getGameInfo(0)->icon_load_try, 2);
    EXPECT_EQ(app->getGameInfo(2)->icon_load_try, 1);
}

TEST_F(MoreGamesAppTest, DownloadedIconsAreCachedAndShownAtTheNextStartBeforeAnyAnswer) {
    consent(true);
    testsupport::LoopbackServer server;
    for (int i = 0; i < 3; ++i)
        server.on("GET", "/icon" + std::to_string(i) + ".png",
                  testsupport::Reply::bytes(pubtest::picturePNG(64, 0xFF3CC65A + i), "image/png"));
    {
        auto app = make();
        app->newGamesListFromServer(pubtest::gamesList(3, server.url("icon")));
        ASSERT_TRUE(waitFor([&] { return app->queued() == 0; }, 600));
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(app->getGameInfo(i)->icon_bmp);
        auto info = rt::storage::readUTFFile(app->folder(), MoreGamesApp::cacheDir() + "/1/100/info.jsn");
        ASSERT_TRUE(info);
        EXPECT_TRUE(rt::Value::parse(*info)["icon_loaded"].get<bool>());
        auto png = rt::storage::readBytes(app->folder(), MoreGamesApp::cacheDir() + "/1/100/ico.ibm");
        ASSERT_TRUE(png && png->size() > 8);
        EXPECT_EQ((*png)[1], 'P');
    }
    const auto served = server.requests().size();
    rt::storage::resetForTests();
    game::publisher::VobRelix::moreGamesEnable = false;
    auto app = make();
    EXPECT_TRUE(app->cachedListLoaded());
    EXPECT_TRUE(game::publisher::VobRelix::moreGamesEnable);  // the list may open before any answer
    EXPECT_EQ(app->viewList(), (std::vector<std::string>{"1_100", "1_101", "1_102"}));
    // Decoded off the frame, they come on some later frame, and never from the network.
    EXPECT_TRUE(waitFor(
        [&] {
            for (int i = 0; i < 3; ++i)
                if (!app->getGameInfo(i)->icon_bmp) return false;
            return true;
        },
        600));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(app->getGameInfo(i)->icon_bmp) << i;
    EXPECT_EQ(server.requests().size(), served);
}

TEST_F(MoreGamesAppTest, WithoutTheStorageRightNothingIsReadOrWritten) {
    testsupport::LoopbackServer server;
    server.on("GET", "/icon0.png", testsupport::Reply::bytes(pubtest::picturePNG(32, 0xFFFF9715), "image/png"));
    consent(true);
    // Written while consent still holds, so there is a cache that the app could read and must
    // leave alone.
    writeCache(Folder::Documents, {"1_1"});
    consent(false);
    game::publisher::VobRelix::moreGamesEnable = true;
    auto app = make();
    EXPECT_FALSE(app->cachedListLoaded());
    EXPECT_TRUE(game::publisher::VobRelix::moreGamesEnable);  // unread, so left as it was
    EXPECT_FALSE(app->externalWrite());
    app->newGamesListFromServer(pubtest::gamesList(1, server.url("icon")));
    // The icon is still downloaded and kept in memory; the missing right stops the disk cache, not
    // the list itself.
    ASSERT_TRUE(waitFor([&] { return app->getGameInfo(0)->icon_bmp != nullptr; }, 300));
    EXPECT_FALSE(rt::storage::exists(Folder::App, "orvandi"));
    EXPECT_FALSE(rt::storage::exists(Folder::Documents, MoreGamesApp::cacheDir() + "/1/100"));
    // The old list file is unchanged, although a list with another key has been received.
    EXPECT_EQ(*rt::storage::readUTFFile(Folder::Documents, listFile()), "1_1");
}

TEST_F(MoreGamesAppTest, DamagedCacheFilesAreSkippedOrDownloadedAgain) {
    consent(true);
    auto folder = make()->folder();
    writeCache(folder, {"1_1", "1_2", "1_3"});
    const std::string dir = MoreGamesApp::cacheDir();
    ASSERT_TRUE(rt::storage::writeUTFFile(folder, dir + "/1/2/info.jsn", "{not json"));
    auto three = rt::Value::parse(*rt::storage::readUTFFile(folder, dir + "/1/3/info.jsn"));
    // The info now claims a loaded icon, while the picture file below holds four bytes that are no
    // image. The app must find this out when it reads the picture.
    three["icon_loaded"] = true;
    ASSERT_TRUE(rt::storage::writeUTFFile(folder, dir + "/1/3/info.jsn", three.dump()));
    const std::uint8_t junk[] = {1, 2, 3, 4};
    ASSERT_TRUE(rt::storage::writeBytes(folder, dir + "/1/3/ico.ibm", junk));
    // Two of the six keys survive: the path-like and the empty one are not valid keys, 1_2 has
    // unreadable info, and 1_9 has no info file.
    ASSERT_TRUE(rt::storage::writeUTFFile(folder, listFile(), "1_1,../../x_1,1_2,,1_3,1_9"));
    auto app = make();
    EXPECT_EQ(app->viewList(), (std::vector<std::string>{"1_1", "1_3"}));
    runFrames(2);
    EXPECT_FALSE(app->entry("1_3")->icon_loaded);
    // Both remaining entries wait for a download: 1_1 because its icon was not loaded before, 1_3
    // because its stored picture could not be read.
    EXPECT_EQ(app->queued(), 2u);
    EXPECT_TRUE(log_.contains("not a JSON object"));
}

// Lists far beyond the cap: each merge takes the first MAX_ENTRIES entries, the view keeps what the
// last list named and drops the oldest of the rest, and replaced entries are queued once.
TEST_F(MoreGamesAppTest, HugeListsAreCutToTheCapAndMergedByKey) {
    consent(true);
    writeCache(make()->folder(), {"1_1", "1_2"});
    auto app = make();
    ASSERT_EQ(app->queued(), 2u);
    const std::size_t cap = MoreGamesApp::MAX_ENTRIES;
    auto keysFrom = [](int first, std::size_t n) {
        std::vector<std::string> keys;
        for (std::size_t i = 0; i < n; ++i) keys.push_back("1_" + std::to_string(first + int(i)));
        return keys;
    };
    auto listFrom = [](int first, int n, const char* stamp) {
        rt::Value games = rt::Value::array();
        for (int i = 0; i < n; ++i)
            games.push_back({{"campaign_id", 1}, {"id_game", first + i}, {"title", "Game " + std::to_string(i)},
                             {"icon_url", ""}, {"icon_last_update", stamp}, {"market_url", "market://x"},
                             {"priority", i}, {"featured", 0}});
        return rt::Value{{"total", n}, {"games", std::move(games)}};
    };
    struct Case {
        int first;
        const char* stamp;
        int viewFirst;        // the view afterwards: cap keys from this game on
        int replacedFrom;     // entries from here up to the previous list's end got a newer stamp
    } cases[] = {{100, "100", 100, 0}, {350, "200", 350, 350}, {350, "200", 350, 0}};
    int previousEnd = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        log_.clear();
        GameInfoPtr before = c.replacedFrom ? app->entry("1_" + std::to_string(c.replacedFrom)) : nullptr;
        app->newGamesListFromServer(listFrom(c.first, 12000, c.stamp));
        EXPECT_TRUE(log_.contains("only the first 500 are taken"));
        EXPECT_EQ(app->viewList(), keysFrom(c.viewFirst, cap));
        auto written = rt::storage::readUTFFile(app->folder(), listFile());
        ASSERT_TRUE(written);
        EXPECT_EQ(std::count(written->begin(), written->end(), ','), long(cap) - 1);
        EXPECT_EQ(written->substr(0, written->find(',')), "1_" + std::to_string(c.first));
        // Only the shown entries wait for icons, each once.
        EXPECT_EQ(app->queued(), cap);
        EXPECT_FALSE(app->entry("1_1"));
        EXPECT_FALSE(app->entry("1_" + std::to_string(c.viewFirst - 1)));
        if (c.replacedFrom) {
            EXPECT_NE(app->entry("1_" + std::to_string(c.replacedFrom)), before);
            EXPECT_EQ(app->entry("1_" + std::to_string(previousEnd - 1))->icon_last_update, c.stamp);
        }
        EXPECT_EQ(app->getGameInfo(cap - 1)->key(), "1_" + std::to_string(c.viewFirst + int(cap) - 1));
        EXPECT_EQ(app->getGameInfo(cap), nullptr);
        previousEnd = c.first + int(cap);
    }
}

}  // namespace
