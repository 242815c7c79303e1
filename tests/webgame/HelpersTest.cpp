// Listener bookkeeping, list helpers, the parameter event and the countdown registry.
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "WebgameFixture.h"
#include "game/webgame/DataVo.h"
#include "game/webgame/common/ParamEvent.h"
#include "game/webgame/common/TimeManager.h"
#include "game/webgame/utils/ArrayUtils.h"
#include "game/webgame/utils/EventMap.h"
#include "runtime/display/Sprite.h"

using namespace game::webgame;

namespace webgame_test {

// Four adds leave three records: the repeated one is dropped, while the third differs in its phase
// and the fourth in its dispatcher. The closing dispatch proves the removal from the outside,
// since a listener left on the dispatcher would raise the call count above zero.
TEST(EventMapTest, RecordsOncePerListenerAndRemovesThemTogether) {
    auto a = std::make_shared<rt::EventDispatcher>(), b = std::make_shared<rt::EventDispatcher>();
    int calls = 0;
    auto count = [&](rt::Event&) { ++calls; };
    EventMap map;
    rt::ListenerOwner owner;
    // The callback is a lambda and can't be compared, so a listener is recognised by this key of
    // owner and name. Adding and removing must use the same key.
    rt::ListenerKey click{owner, "onClick"};
    map.addListener(a, "click", click, count);
    map.addListener(a, "click", click, count);  // same dispatcher, type, listener and phase
    map.addListener(a, "click", click, count, true);
    map.addListener(b, "click", click, count, false, 5);
    EXPECT_EQ(map.size(), 3u);
    EXPECT_TRUE(a->hasListenerKey("click", click, false));
    EXPECT_TRUE(a->hasListenerKey("click", click, true));
    EXPECT_TRUE(b->hasListenerKey("click", click, false));

    // A listener never recorded is still taken off its dispatcher; the records stay.
    rt::ListenerKey other{owner, "other"};
    b->addEventListener("other", other, count);
    map.removeListener(b, "other", other);
    EXPECT_FALSE(b->hasEventListener("other"));
    EXPECT_EQ(map.size(), 3u);

    map.removeAllListener();
    EXPECT_EQ(map.size(), 0u);
    EXPECT_FALSE(a->hasEventListener("click"));
    EXPECT_FALSE(b->hasEventListener("click"));
    b.reset();  // a dispatcher that is gone is skipped
    map.addListener(a, "x", click, count);
    map.removeAllListener();
    EXPECT_FALSE(a->hasEventListener("x"));
    a->dispatchEvent(rt::Event("x"));
    EXPECT_EQ(calls, 0);
}

// Values of different types match when they mean the same, so the text "9" is found by the number
// 9, and the number 5 is deleted through the text "5". A search without a match gives -1; a delete
// without one gives an empty result and leaves the list as it was.
TEST(ArrayUtilsTest, SearchAndDeleteUseLooseEquality) {
    std::vector<std::string> locks{"2", "9"};
    EXPECT_EQ(ArrayUtils::container(locks, "9"), 1);
    EXPECT_EQ(ArrayUtils::getIndex(locks, 9), 1);
    EXPECT_EQ(ArrayUtils::container(std::vector<std::string>{""}, "9"), -1);
    std::vector<int> nums{4, 5, 6};
    EXPECT_FALSE(ArrayUtils::deleteItem(nums, 7));
    EXPECT_EQ(nums.size(), 3u);
    // The result is a list holding the removed element, not the element itself, which lets a miss
    // be told from a hit.
    auto removed = ArrayUtils::deleteItem(nums, std::string("5"));
    ASSERT_TRUE(removed);
    EXPECT_EQ(*removed, std::vector<int>{5});
    EXPECT_EQ(nums, (std::vector<int>{4, 6}));
    // Both pointers lead to the value 1, so a comparison of the pointed-to values would wrongly
    // find the second one in the list.
    auto p = std::make_shared<int>(1), q = std::make_shared<int>(1);
    std::vector<std::shared_ptr<int>> objs{p};
    EXPECT_EQ(ArrayUtils::container(objs, p), 0);
    EXPECT_EQ(ArrayUtils::container(objs, q), -1);  // objects by identity
    std::vector<double> out;
    // By now the list is {4, 6}. The second call appends its 9 behind those two and doesn't clear
    // the target, which gives {4, 6, 9}.
    ArrayUtils::vectToArr(nums, out);
    ArrayUtils::arrToVect(std::vector<int>{9}, out);
    EXPECT_EQ(out, (std::vector<double>{4, 6, 9}));
}

// Asking for as many elements as there are gives them in their order and leaves the source whole.
// Asking for fewer takes the picks out of the source, so a caller that still needs the full list
// has to pass a copy.
TEST(ArrayUtilsTest, RandomPicksReachEveryElementAndRespectTheCount) {
    rt::Random::global().seed(7);
    std::vector<int> three{1, 2, 3};
    EXPECT_EQ(ArrayUtils::getRandomList(three, 3), three);
    EXPECT_EQ(three.size(), 3u);
    // The inner catch checks the message and throws again, because the outer macro must still see
    // the exception to check its type.
    EXPECT_THROW(
        {
            try {
                ArrayUtils::getRandomList(three, 4);
            } catch (const std::out_of_range& e) {
                EXPECT_STREQ(e.what(), "不能超出范围");
                throw;
            }
        },
        std::out_of_range);
    // The source shrinks with each pick, so every round builds a new list. With even picks, 200
    // rounds make it practically impossible to miss one of three elements, and the fixed seed
    // keeps the run repeatable.
    std::set<int> picked;
    for (int i = 0; i < 200; ++i) {
        std::vector<int> list{1, 2, 3};
        auto one = ArrayUtils::getRandomList(list, 1);
        ASSERT_EQ(one.size(), 1u);
        EXPECT_EQ(list.size(), 2u);
        EXPECT_EQ(std::count(list.begin(), list.end(), one[0]), 0);
        picked.insert(one[0]);
    }
    EXPECT_EQ(picked, (std::set<int>{1, 2, 3}));  // the last element too
    std::vector<int> ten{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    auto six = ArrayUtils::getRandomList(ten, 6);
    EXPECT_EQ(six.size(), 6u);
    EXPECT_EQ(ten.size(), 4u);
    // Six picks and four leftovers merge into a set of ten only if no element was picked twice or
    // stayed behind after being picked.
    std::set<int> all(six.begin(), six.end());
    all.insert(ten.begin(), ten.end());
    EXPECT_EQ(all.size(), 10u);
}

TEST(ParamEventTest, CarriesItsValuesAndCopiesThem) {
    ParamEvent e(ParamEvent::PARAM_EVENT, 9, "lock");
    EXPECT_EQ(e.type(), "PARAM_EVENT");
    // The clone comes back as a base event pointer. The cast fails if the copy was cut down to the
    // base class and lost its values.
    auto copy = e.clone();
    auto* p = dynamic_cast<ParamEvent*>(copy.get());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->data(), 9);
    EXPECT_EQ(p->dataType(), "lock");
    EXPECT_TRUE(ParamEvent().data().is_null());
    EXPECT_TRUE(DataVo::data.is_object());
    EXPECT_EQ(DataVo::petNo, 3);
}

struct TimeFixture : WebgameTest {
    TimeManager& tm = API::timeManager();
    // Builds an item without registering it, so a test can attach callbacks before the manager
    // sees it.
    std::shared_ptr<TimeItem> item(const std::string& key, int ms) {
        auto it = std::make_shared<TimeItem>();
        it->key = key;
        it->totalTime = ms;
        return it;
    }
};

// The manager counts in frames: the text stays at zero until a frame has run, and the middle
// callback runs once per frame while the item is active.
TEST_F(TimeFixture, CountdownTextsPausesAndTheEnd) {
    auto clock = item("clock", 65000);
    int mids = 0;
    clock->midCallback = [&] { ++mids; };
    tm.init(root);
    tm.addItem(clock);
    EXPECT_TRUE(tm.isRunning());
    EXPECT_EQ(tm.getItemDes("clock"), "00 : 00");  // no frame has passed yet
    EXPECT_EQ(tm.getItemDes("none"), "");
    driver.runFrames(2);
    EXPECT_EQ(mids, 2);
    EXPECT_EQ(tm.getItemDes("clock"), "01 : 04");  // 64.97 s left, cut to whole seconds

    // Ten paused seconds would take 10000 ms off if they counted. After resuming, a single frame
    // may take about 33 ms, and the tolerance allows one millisecond more for rounding.
    const int left = clock->lastTime;
    tm.setActive("clock", false);
    EXPECT_FALSE(tm.getActive("clock"));
    driver.runFrames(framesFor(10));
    EXPECT_EQ(mids, 2);
    tm.setActive("clock", true);
    driver.runFrames(1);
    EXPECT_NEAR(clock->lastTime, left, 1000.0 / 30 + 1);  // the pause did not count

    struct Case {
        int ms;
        const char* text;
    };
    // The remaining time is written directly, so only the formatting is tested. 247000 ms is 4
    // minutes and 7 seconds, 9999 ms is cut to 9 seconds rather than rounded up, a time above one
    // hour still shows two fields, and a negative time reads as zero.
    const Case texts[] = {{247000, "04 : 07"}, {9999, "00 : 09"}, {3600000 + 61000, "01 : 01"}, {-5000, "00 : 00"}};
    for (const Case& c : texts) {
        clock->lastTime = c.ms;
        EXPECT_EQ(tm.getItemDes("clock"), c.text) << c.ms;
    }
}

// Adding an item under a key in use replaces the earlier one, whose end callback then never runs.
// Items with an end callback leave the registry when it is due, and the frame handler stays only
// while items remain.
TEST_F(TimeFixture, EndCallbacksReplacementsAndTheFrameHandler) {
    tm.init(root);
    std::vector<std::string> ends;
    auto quick = item("quick", 100);
    quick->endCallback = [&] { ends.push_back("quick"); };
    auto replaced = item("same", 100);
    replaced->endCallback = [&] { ends.push_back("replaced"); };
    auto endless = item("endless", 50);  // without an end call it counts on below zero
    tm.addItem(quick);
    tm.addItem(replaced);
    auto same = item("same", 200);
    // This runs while the manager is working through its items, so the registry has to cope with
    // an insertion at that point. The chained item then needs frames of its own, which puts its
    // end last.
    same->endCallback = [&] {
        ends.push_back("same");
        auto chained = item("chained", 30);  // a callback may add countdowns
        chained->endCallback = [&] { ends.push_back("chained"); };
        tm.addItem(chained);
    };
    tm.addItem(same);
    tm.addItem(endless);
    driver.runFrames(framesFor(0.5));
    EXPECT_EQ(ends, (std::vector<std::string>{"quick", "same", "chained"}));
    EXPECT_FALSE(tm.hasItem("quick"));
    ASSERT_TRUE(tm.hasItem("endless"));
    EXPECT_LT(tm.getItem("endless")->lastTime, 0);
    EXPECT_TRUE(tm.isRunning());
    // This was the last item, so its removal also takes the frame listener off the root. A second
    // removal finds nothing and returns null.
    EXPECT_EQ(tm.removeItem("endless"), endless);
    EXPECT_FALSE(tm.isRunning());
    EXPECT_FALSE(root->hasEventListener(rt::Event::ENTER_FRAME));
    EXPECT_FALSE(tm.removeItem("endless"));
}

// Each refusal has its own message, so the text tells which precondition failed. The first check
// needs a manager that no earlier test has left initialised. A refused item must not start the
// frame handler either.
TEST_F(TimeFixture, AddItemNeedsAFrameSourceAndAKey) {
    auto check = [&](const std::shared_ptr<TimeItem>& it, const char* text) {
        try {
            tm.addItem(it);
            ADD_FAILURE() << "no error";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), text);
        }
    };
    check(item("a", 10), "请先初始化[TimeManager]");
    tm.init(root);
    auto keyless = std::make_shared<TimeItem>();
    check(keyless, "时间管理需要一个key值");
    EXPECT_FALSE(tm.isRunning());
}

}  // namespace webgame_test
