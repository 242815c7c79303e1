// The advertising identifier by status, platform and consent values: when the system's question is
// asked, what id and tracking flag come out, and that every path ends in IDFA_RECEIVED, the waited
// ones within five seconds.
#include "privacy/KitFixture.h"
#include "runtime/services/AdvertisingId.h"

namespace privacytest {
namespace {

using game::privacy::AdId;
using rt::services::SimAdvertisingId;
using rt::services::TrackingAuthorisation;

// Counts the IDFA_RECEIVED events and notes when each came, in milliseconds of the host's clock
// since loading began. The clock is the host's, so the seconds in these tests pass by running
// frames.
class AdIdTest : public KitTest {
protected:
    void listen() {
        AdId::channel().addEventListener(AdId::IDFA_RECEIVED, [this](rt::Event&) {
            ++received_;
            at_.push_back(host_->clock().nowMs() - startMs_);
        });
    }
    // The order matters: init() has to come before instance(), and the listener and the start time
    // have to be in place before loadIDFA(), which can dispatch its answer inside the call.
    void load() {
        AdId::init();
        listen();
        startMs_ = host_->clock().nowMs();
        AdId::instance().loadIDFA();
    }
    int received_ = 0;
    std::vector<double> at_;
    double startMs_ = 0;
};

// One row of inputs and expected results. With no status given, the ios rows can reach the
// question, while the android rows count as authorised. In these rows trackingEnabled is false
// only when an id came and the limit is off.
struct IdCase {
    const char* name;
    const char* device;
    std::optional<TrackingAuthorisation> status;
    int skip, skipIdfaForm, child, askIdfa;
    int answer;  // the question: -1 not asked, 0 deny, 1 allow
    bool limit;  // the service's limit-ad-tracking answer
    bool gotId, trackingEnabled;
};

TEST_F(AdIdTest, IdentifierByStatusPlatformAndValues) {
    const IdCase cases[] = {
        {"android, authorised", "android", std::nullopt, 1, 0, 0, 0, -1, false, true, false},
        {"android, authorised, limited tracking", "android", std::nullopt, 1, 0, 0, 0, -1, true, true, true},
        {"android, not determined: no question", "android", TrackingAuthorisation::NotDetermined, 1, 0, 0, 0, -1, false, false, true},
        {"denied", "android", TrackingAuthorisation::Denied, 1, 0, 0, 0, -1, false, false, true},
        {"ios, skip, no child: asked, allowed", "ios", std::nullopt, 1, 0, 0, 0, 1, false, true, false},
        {"ios, skip, no child: asked, denied", "ios", std::nullopt, 1, 0, 0, 0, 0, false, false, true},
        {"ios, child, idfa form skipped and ask: asked", "ios", std::nullopt, 0, 1, 1, 1, 1, false, true, false},
        {"ios, child without ask: not asked", "ios", std::nullopt, 1, 0, 1, 0, -1, false, false, true},
        {"ios, neither skip value: not asked", "ios", std::nullopt, 0, 0, 0, 0, -1, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row starts from a fresh boot with an empty record, so an id or event from the row
        // before cannot satisfy this one.
        game::privacy::BootUp::resetForTests();
        received_ = 0;
        at_.clear();
        makeKit(c.device);
        auto& sim = SimAdvertisingId::sim();
        sim.setAuthorisationStatus(c.status);
        sim.setLimitAdTracking(c.limit);
        set("str_os", std::string(c.device) == "ios" ? "IOS" : "AND");
        set("int_skip_fundingchoice", c.skip);
        set("int_skip_fundingchoice_idfa_form", c.skipIdfaForm);
        // All three child values are zeroed first and then int_coppa alone takes the row's value,
        // so the child answer depends on nothing else.
        for (const char* f : {"int_coppa", "int_coppa_eu", "int_coppa_wr"}) set(f, 0);
        set("int_coppa", c.child);
        set("int_ask_idfa", c.askIdfa);
        load();
        driver_->runFrames(3);
        EXPECT_EQ(sim.promptShowing(), c.answer >= 0);
        if (c.answer >= 0) {
            // Three frames are enough to show the question but must not produce an event; only the
            // answer below lets loading go on.
            EXPECT_EQ(received_, 0) << "the question waits for the user";
            ASSERT_TRUE(sim.answerPrompt(c.answer == 1));
        }
        // At 30 frames a second this is about 6.7 s, past the five second limit, so a path that
        // had to wait is finished too.
        driver_->runFrames(200);
        EXPECT_EQ(received_ >= 1, true);
        EXPECT_EQ(AdId::instance().id().has_value(), c.gotId);
        // The limited row still gets an id, but its value is not compared with the stored one.
        if (c.gotId && !c.limit) {
            EXPECT_EQ(AdId::instance().id(), sim.storedId());
        }
        EXPECT_EQ(AdId::instance().trackingEnabled(), c.trackingEnabled);
    }
}

TEST_F(AdIdTest, NoServiceAnswersInsideTheCall) {
    makeKit();
    SimAdvertisingId::sim().setSupported(false);
    load();
    // No frame has run since load(), so the event must have been dispatched inside loadIDFA()
    // itself.
    EXPECT_EQ(received_, 1);
    EXPECT_FALSE(AdId::instance().id());
    EXPECT_TRUE(AdId::instance().trackingEnabled());
}

// An authorised status waits for the identifier at most five ticks of a second; an identifier that
// comes in time is dispatched once and the limit then finds it and does nothing.
TEST_F(AdIdTest, AnAwaitedIdentifierHasAFiveSecondLimit) {
    for (bool never : {false, true}) {
        SCOPED_TRACE(never ? "never answered" : "answered after 2 s");
        game::privacy::BootUp::resetForTests();
        received_ = 0;
        at_.clear();
        makeKit();
        auto& sim = SimAdvertisingId::sim();
        sim.setNeverAnswer(never);
        sim.setAnswerDelayMs(2000);
        load();
        // Seven seconds run past the limit even when the identifier came after two. A count of
        // exactly one therefore also shows that the later limit did not dispatch again.
        driver_->runFrames(30 * 7);
        ASSERT_EQ(received_, 1);
        if (never) {
            EXPECT_GE(at_[0], 5000);
            // The limit is noticed on a frame, about 33 ms apart, so 100 ms leaves room for three
            // of them.
            EXPECT_LT(at_[0], 5000 + 100);
            EXPECT_FALSE(AdId::instance().id());
            EXPECT_TRUE(AdId::instance().trackingEnabled());
        } else {
            EXPECT_GE(at_[0], 2000);
            EXPECT_LT(at_[0], 2100);
            EXPECT_TRUE(AdId::instance().id());
        }
    }
}

TEST_F(AdIdTest, RestrictedGetsTheLimitToo) {
    makeKit();
    auto& sim = SimAdvertisingId::sim();
    sim.setAuthorisationStatus(TrackingAuthorisation::Restricted);
    // With the service silent, only the limit can end the wait; six seconds of frames take the
    // clock past it.
    sim.setNeverAnswer(true);
    load();
    driver_->runFrames(30 * 6);
    EXPECT_EQ(received_, 1);
    EXPECT_TRUE(AdId::instance().trackingEnabled());
}

TEST_F(AdIdTest, MadeOnlyThroughInit) {
    // The two messages differ, so each check proves which guard stopped it: asking for the
    // instance before init(), or constructing one directly. FAIL() leaves the test at once if
    // nothing is thrown.
    try {
        AdId::instance();
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Call init method first");
    }
    try {
        AdId direct;
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Instantiate with init() first");
    }
}

}  // namespace
}  // namespace privacytest
