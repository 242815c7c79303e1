/*
 * Checks value conversion and loose equality, the scheduler with its timers and timeouts, seeded
 * random numbers, and the escaping of text for the log. The scheduler tests share a fixture that
 * puts a virtual clock in place of the real one, so time passes only when a test calls frame().
 * That call advances the clock and then runs the tasks that have come due, which makes the order
 * of callbacks exact and repeatable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/core/Clock.h"
#include "runtime/core/Log.h"
#include "runtime/core/Random.h"
#include "runtime/core/Scheduler.h"
#include "runtime/core/Timer.h"
#include "runtime/core/Value.h"

using namespace rt;

TEST(Value, TruthinessAndConversions) {
    struct Case {
        Value v;
        bool truthy;
        double number;  // NaN compared with isnan
        std::string text;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<Case> cases = {
        {Value(), false, 0, "null"},
        {Value(false), false, 0, "false"},
        {Value(true), true, 1, "true"},
        {Value(0), false, 0, "0"},
        {Value(1), true, 1, "1"},
        {Value(0.0), false, 0, "0"},
        {Value(2.5), true, 2.5, "2.5"},
        {Value(""), false, 0, ""},
        {Value("0"), true, 0, "0"},
        {Value(" 12 "), true, 12, " 12 "},
        {Value("abc"), true, nan, "abc"},
        {Value::object(), true, nan, "{}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v.dump());
        EXPECT_EQ(truthy(c.v), c.truthy);
        // NaN is unequal to itself, so EXPECT_EQ would fail even for a correct result.
        if (std::isnan(c.number)) EXPECT_TRUE(std::isnan(toNumber(c.v)));
        else EXPECT_EQ(toNumber(c.v), c.number);
        EXPECT_EQ(toString(c.v), c.text);
    }
    EXPECT_FALSE(truthy(Value(nan)));
    // The fraction is dropped, not rounded, and text that is no number gives 0 although toNumber
    // gives NaN for it.
    EXPECT_EQ(toInt(Value("7.9")), 7);
    EXPECT_EQ(toInt(Value("x")), 0);
}

TEST(Value, LooseEquality) {
    EXPECT_TRUE(looseEquals(Value(1), Value("1")));
    EXPECT_TRUE(looseEquals(Value(true), Value(1)));
    EXPECT_TRUE(looseEquals(Value(), Value()));
    // Null converts to the number 0 but still does not equal 0, so the comparison cannot simply
    // convert both sides to numbers.
    EXPECT_FALSE(looseEquals(Value(), Value(0)));
    EXPECT_FALSE(looseEquals(Value("a"), Value("b")));
    EXPECT_FALSE(looseEquals(Value("x"), Value("x1")));
}

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override {
        setClock(&clock);
        Scheduler::instance().clear();
    }
    void TearDown() override {
        // Callbacks capture locals of the test body, which are gone by now; the scheduler is
        // shared between tests, so leftover tasks must be dropped. The clock is detached before
        // the member it points to is destroyed.
        Scheduler::instance().clear();
        setClock(nullptr);
    }
    // One frame of 1000/30 ms, then the timer phase.
    void frame() {
        clock.advance(1000.0 / 30);
        Scheduler::instance().runDue(clock.nowMs());
    }
    VirtualClock clock;
};

TEST_F(SchedulerTest, TimerRepeatsThenCompletes) {
    auto t = std::make_shared<Timer>(100, 3);
    std::vector<std::string> log;
    // The count is raised before the listeners run, so the first tick reads "t1".
    t->addEventListener(TimerEvent::TIMER, [&](Event&) { log.push_back(std::string("t").append(std::to_string(t->currentCount()))); });
    t->addEventListener(TimerEvent::TIMER_COMPLETE, [&](Event&) { log.push_back("done"); });
    t->start();
    EXPECT_TRUE(t->running());
    // Twenty frames are about 667 ms, well past the third tick at 300 ms, so a fourth tick would
    // show up in the log.
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_EQ(log, (std::vector<std::string>{"t1", "t2", "t3", "done"}));
    EXPECT_FALSE(t->running());
    t->start();  // a finished timer does not start again until reset
    EXPECT_FALSE(t->running());
    t->reset();
    EXPECT_EQ(t->currentCount(), 0);
    t->start();
    EXPECT_TRUE(t->running());
}

TEST_F(SchedulerTest, StopKeepsCountResetClearsIt) {
    Timer t(50);
    int ticks = 0;
    t.addEventListener(TimerEvent::TIMER, [&](Event&) { ++ticks; });
    t.start();
    for (int i = 0; i < 4; ++i) frame();
    t.stop();
    int at = ticks;
    for (int i = 0; i < 4; ++i) frame();
    EXPECT_EQ(ticks, at);
    EXPECT_EQ(t.currentCount(), at);
    t.reset();
    EXPECT_EQ(t.currentCount(), 0);
}

TEST_F(SchedulerTest, TimeoutsIntervalsAndClears) {
    std::string log;
    TaskId a = setTimeout([&] { log += "a"; }, 100);
    setTimeout([&] { log += "b"; }, 50);
    TaskId c = setTimeout([&] { log += "c"; }, 60);
    clearTimeout(c);
    TaskId iv = setInterval([&] { log += "i"; }, 40);
    (void)a;
    // Frames fall at about 33, 67, 100 and 133 ms. The one at 67 runs i(40) and b(50), sorted by
    // due time and not by creation. The interval counts on from its due time: counted from 67, its
    // second run would be due at 107 and one "i" would be missing.
    for (int i = 0; i < 4; ++i) frame();  // 133 ms
    clearInterval(iv);
    for (int i = 0; i < 6; ++i) frame();
    // Due order: i(40) b(50) i(80) a(100) i(120)
    EXPECT_EQ(log, "ibiai");
}

TEST_F(SchedulerTest, CallLaterRunsInTheNextTimerPhaseOnly) {
    int n = 0;
    callLater([&] {
        ++n;
        callLater([&] { ++n; });  // made during the phase: next frame
    });
    frame();
    EXPECT_EQ(n, 1);
    frame();
    EXPECT_EQ(n, 2);
}

TEST(Random, SeededSequencesRepeat) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 10; ++i) {
        double x = a.next();
        EXPECT_EQ(x, b.next());
        EXPECT_GE(x, 0.0);
        EXPECT_LT(x, 1.0);
        if (x != c.next()) differs = true;
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(a.nextInt(0), 0);
}

TEST(Log, OutsideTextIsEscapedAndCut) {
    struct Case {
        std::string in;
        std::string out;
    };
    // The explicit length 11 keeps the text after the embedded NUL. Bytes that are not valid UTF-8
    // are escaped one by one, and so is a validly encoded C1 control, while other multi-byte
    // characters pass unchanged.
    const Case cases[] = {
        {"plain popup_age", "plain popup_age"},
        {"line\nbreak\ttab\rret", "line\\nbreak\\ttab\\rret"},
        {std::string("nul\0esc\x1b[2J", 11), "nul\\x00esc\\x1b[2J"},
        {"\xff\xfe binary \xc3", "\\xff\\xfe binary \\xc3"},
        {"C1 \xc2\x9b kept \xc3\xa9 \xe6\x97\xa5", "C1 \\xc2\\x9b kept \xc3\xa9 \xe6\x97\xa5"},
    };
    for (const auto& c : cases) EXPECT_EQ(quoteOutside(c.in), c.out) << c.in;
    // Cut after 200 characters (a character may be several bytes), with the whole length noted.
    std::string longText;
    for (int i = 0; i < 300; ++i) longText += "\xc3\xa9";
    const std::string cut = quoteOutside(longText);
    // 200 characters of two bytes each make 400 bytes; a cut by bytes would keep half as much.
    EXPECT_EQ(cut.substr(0, 400), longText.substr(0, 400));
    EXPECT_EQ(cut.substr(400), "... (600 bytes)");
    // Exactly 200 characters is still within the limit, so no note is added.
    EXPECT_EQ(quoteOutside(std::string(200, 'a')), std::string(200, 'a'));
}
