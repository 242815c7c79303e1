// The gold and unlock store through the real store files: seeding, restarts, gold changes and
// their errors, damaged stores, the unlock list and the gold counters.
#include <fstream>
#include <iterator>
#include <string>

#include "WebgameFixture.h"
#include "game/steps/commands/SOData.h"
#include "game/webgame/common/BusEventListener.h"
#include "game/webgame/common/GameType.h"
#include "game/webgame/common/ShareObjectManager.h"
#include "game/webgame/commonLink/component/GoldTxtMC.h"
#include "game/webgame/type/SaveType.h"
#include "runtime/display/TextField.h"
#include "runtime/storage/SharedObject.h"

using namespace game::webgame;
using game::steps::SOData;

namespace webgame_test {
namespace {

// Drives gold and unlocks through the static calls of SOData, then parses the store file itself,
// so the value in memory and the value on disk are checked separately. Constructing an SOData
// writes the starting keys, and a simulated restart makes later reads come from the file. A
// listener counts the FRESH_GOLD events that a gold change sends out. The same event updates the
// gold counters, so the fixture's own listener is part of the listener counts in the last test.
struct StoreFixture : WebgameTest {
    void SetUp() override {
        WebgameTest::SetUp();
        // Added after the base SetUp, which puts the framework statics back to their start state.
        API::eventListener().add(GameType::FRESH_GOLD, [this](const BusEvent&) { ++freshGold; });
    }
    fs::path storeFile() const { return rt::storage::storesDir() / rt::storage::storeFileName(kGameTitle); }
    rt::Value onDisk() const {
        std::ifstream in(storeFile());
        std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        return rt::Value::parse(text, nullptr, false);
    }
    // A new process: stores are read from their files again.
    void restart() {
        rt::storage::resetForTests();
        ShareObjectManager::resetForTests();
        // The constructor runs over the existing file here, so each restart also checks that
        // seeding keeps saved values.
        SOData seed;
    }
    static void writeFile(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before the caller goes on.
        std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
    }
    std::shared_ptr<GoldTxtMC> counter(double x) {
        auto c = rt::art::Library::instance().createAs<GoldTxtMC>("GoldTxtMC");
        c->setX(x);
        return c;
    }
    static std::string shown(const GoldTxtMC& c) { return c.child<rt::TextField>("txtGold")->text(); }
    int freshGold = 0;
};

}  // namespace

TEST_F(StoreFixture, FirstStartSeedsAndGoldAndUnlocksSurviveRestarts) {
    EXPECT_FALSE(fs::exists(storeFile()));
    SOData seed;
    EXPECT_EQ(onDisk(), rt::Value::parse(R"({"score": 0, "TOOL_KILL": ""})"));
    EXPECT_TRUE(SOData::goldChange(40));
    SOData::unLock(SaveType::TOOL_NOSE, "2");
    EXPECT_EQ(onDisk()["score"], 40);  // flushed at once
    restart();
    EXPECT_EQ(SOData::myGoldNum(), 40);
    // The list now comes from the file, so this has to append to the loaded "2" and give "2,9".
    SOData::unLock(SaveType::TOOL_NOSE, "9");
    restart();
    EXPECT_EQ(onDisk(), rt::Value::parse(R"({"score": 40, "TOOL_KILL": "2,9"})"));
    EXPECT_TRUE(SOData::hasLock(SaveType::TOOL_NOSE, "9"));
    EXPECT_TRUE(SOData::hasLock(SaveType::TOOL_NOSE, "2"));
    // "29" would match if the ids were joined without the comma, and an empty id would match in a
    // plain substring search.
    EXPECT_FALSE(SOData::hasLock(SaveType::TOOL_NOSE, "29"));
    EXPECT_FALSE(SOData::hasLock(SaveType::TOOL_NOSE, ""));
}

TEST_F(StoreFixture, GoldChangesAndTheirErrors) {
    // Each case starts from 40 gold; gold is the total expected afterwards, and accepted is the
    // result of goldChange.
    struct Case {
        const char* name;
        rt::Value change;
        bool accepted;
        int gold;
    };
    // Spending 40 leaves exactly 0 and is allowed, while 40 - 50 would be -10, so it is refused
    // and the 40 stays. Null counts as a change of 0, and 40 + 1e12 stops at the largest 32-bit
    // int.
    const Case cases[] = {
        {"gain", 100, true, 140},         {"refresh", 0, true, 40},
        {"spend all", -40, true, 0},      {"below zero", -50, false, 40},
        {"numeric text", "12", true, 52}, {"not a number", "lots", false, 40},
        {"null", nullptr, true, 40},      {"huge", 1e12, true, 2147483647},
    };
    SOData seed;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the event count and log are cleared, so that only goldChange can add to them.
        SOData::setIntValueDir(SaveType::SCORE, 40);
        freshGold = 0;
        log.clear();
        EXPECT_EQ(SOData::goldChange(c.change), c.accepted);
        EXPECT_EQ(SOData::myGoldNum(), c.gold);
        EXPECT_EQ(onDisk()["score"], c.gold);
        // A change of 0 also sends the event, which lets callers refresh the display without
        // altering the total.
        EXPECT_EQ(freshGold, c.accepted ? 1 : 0);
        EXPECT_EQ(log.contains("[SOData] gold has error"), !c.accepted);
    }
}

TEST_F(StoreFixture, ADamagedStoreReadsAsTheDefaultsAndOtherStoresStay) {
    writeFile(storeFile(), "{\"score\": 12");  // cut short
    auto other = rt::SharedObject::getLocal("log2");
    other->data()["game1_design5"] = true;
    ASSERT_TRUE(other->flush());
    // Drops the loaded stores, so the log2 check below reads its file and not the object still in
    // memory.
    rt::storage::resetForTests();
    SOData seed;
    EXPECT_EQ(SOData::myGoldNum(), 0);
    EXPECT_EQ(onDisk(), rt::Value::parse(R"({"score": 0, "TOOL_KILL": ""})"));
    EXPECT_EQ(rt::SharedObject::getLocal("log2")->data()["game1_design5"], true);
    EXPECT_TRUE(SOData::goldChange(30));
    EXPECT_EQ(SOData::myGoldNum(), 30);

    struct Field {
        const char* name;
        const char* store;
        int gold;
        bool hasFive;
        const char* afterUnlock;
    };
    // A bare number 5 as the list reads as the text "5", so unlocking 7 gives "5,7". With an empty
    // or missing list the result is "7", without a leading comma.
    const Field fields[] = {
        {"text gold", R"({"score": "abc", "TOOL_KILL": "5"})", 0, true, "5,7"},
        {"negative gold", R"({"score": -30, "TOOL_KILL": ""})", 0, false, "7"},
        {"fractional gold", R"({"score": 12.7})", 12, false, "7"},
        {"list not a text", R"({"score": 3, "TOOL_KILL": 5})", 3, true, "5,7"},
        {"list missing", R"({"score": 3})", 3, false, "7"},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.name);
        writeFile(storeFile(), f.store);
        // No SOData is constructed in this loop, so the fallbacks must come from the reading calls
        // and not from seeding.
        rt::storage::resetForTests();
        EXPECT_EQ(SOData::myGoldNum(), f.gold);
        EXPECT_EQ(SOData::hasLock(SaveType::TOOL_NOSE, "5"), f.hasFive);
        SOData::unLock(SaveType::TOOL_NOSE, "7");
        EXPECT_EQ(onDisk()["TOOL_KILL"], f.afterUnlock);
        EXPECT_TRUE(SOData::goldChange(10));
        EXPECT_EQ(SOData::myGoldNum(), f.gold + 10);
    }
}

TEST_F(StoreFixture, StoreAccessAndSmallOperations) {
    auto& store = ShareObjectManager::getInstance();
    EXPECT_EQ(store.GAME_NAME, "larkspin3");
    EXPECT_FALSE(store.hasShareData("x"));
    EXPECT_FALSE(store.deleteSharedData("x"));
    store.setShareData("x", 5);
    EXPECT_TRUE(log.contains("[ShareObjectManager] setShareData x"));
    EXPECT_TRUE(store.hasShareData("x"));
    EXPECT_TRUE(store.deleteSharedData("x"));
    restart();
    EXPECT_FALSE(ShareObjectManager::getInstance().hasShareData("x"));  // the deletion was saved

    SOData::setIntValueDir("n", 4);
    // setIntValue adds to the stored number and stops at zero: 4 - 10 gives 0, and the 7 added
    // next gives 7, not 1.
    SOData::setIntValue("n", -10);
    EXPECT_EQ(SOData::getIntValue("n"), 0);
    SOData::setIntValue("n", 7);
    EXPECT_EQ(SOData::getIntValue("n"), 7);
    EXPECT_EQ(SOData::getIntValue("absent"), 0);
    const int scores[] = {-5, 5, 10, 15, 20};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(SOData::getScoreByType(i), scores[i]);
    EXPECT_EQ(SOData::getScoreByType(5), 0);
    EXPECT_TRUE(log.contains("[SOData] getScoreByType: no score for type 5"));
    EXPECT_EQ(SOData::winNum, 10);
}

TEST_F(StoreFixture, GoldCountersFollowEveryChangeUntilTheyLeaveTheStage) {
    SOData seed;
    SOData::goldChange(40);
    auto a = counter(0), b = counter(300);
    EXPECT_EQ(shown(*a), "40");  // shown at once
    EXPECT_FALSE(a->mouseEnabled());
    EXPECT_FALSE(a->mouseChildren());
    root->addChild(a);
    root->addChild(b);
    SOData::goldChange(100);
    EXPECT_EQ(shown(*a), "140");
    EXPECT_EQ(shown(*b), "140");
    EXPECT_EQ(API::eventListener().count(GameType::FRESH_GOLD), 3u);  // two counters and the fixture

    // A step change: the new screen's counter exists before the old one leaves.
    auto next = counter(0);
    // The zero change reaches next although it is not on the stage yet: a counter listens from its
    // creation.
    SOData::goldChange(0);
    EXPECT_EQ(shown(*next), "140");
    root->removeChild(a);
    root->addChild(next);
    // Still three: b, next and the fixture. Removing a took its listener away, and placing next on
    // the stage did not register it twice.
    EXPECT_EQ(API::eventListener().count(GameType::FRESH_GOLD), 3u);
    SOData::goldChange(5);
    // Off the stage, a keeps the text of the last event it received.
    EXPECT_EQ(shown(*a), "140");
    EXPECT_EQ(shown(*next), "145");
    root->removeChildren();
    EXPECT_EQ(API::eventListener().count(GameType::FRESH_GOLD), 1u);
    {
        auto unplaced = counter(0);  // never on the stage: destroyed while registered
        EXPECT_EQ(API::eventListener().count(GameType::FRESH_GOLD), 2u);
    }
    EXPECT_EQ(API::eventListener().count(GameType::FRESH_GOLD), 1u);
    // Sends the event once more after the unplaced counter is gone; a listener left behind would
    // run on a destroyed object.
    EXPECT_TRUE(SOData::goldChange(1));
}

}  // namespace webgame_test
