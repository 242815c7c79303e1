// The network watcher's notice sequences and the push client's statuses and payloads.
#include "game/ads/AdMobAsV3.h"
#include "game/privacy/NPushNotification.h"
#include "game/privacy/NetworkInfoState.h"
#include "privacy/KitFixture.h"
#include "runtime/device/OpenUrl.h"
#include "runtime/services/PushNotifications.h"
#include "runtime/services/Reachability.h"

#include <string>
#include <vector>

namespace privacytest {
namespace {

using game::privacy::NetworkInfoState;
using game::privacy::NPushNotification;
using rt::services::PushAuthorisation;
using rt::services::SimPushNotifications;

// Both the ads object and the watcher live for the whole test, and notices are dispatched straight
// on the shared Reachability instance, so a test decides their exact order.
class WatcherTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        makeKit();
        auto stage = std::static_pointer_cast<rt::Stage>(host_->player().stage().self());
        ad_ = std::make_shared<game::ads::AdMobAsV3>(stage, "b", "i", "b", "i");
        watcher_ = std::make_unique<NetworkInfoState>(ad_);
    }
    // The watcher goes first because it was made over the ads object; the kit underneath both is
    // torn down last.
    void TearDown() override {
        watcher_.reset();
        ad_.reset();
        KitTest::TearDown();
    }
    // The simulated state is set before the event is sent, so a listener that asks the simulator
    // during the dispatch gets the same answer the event carries.
    void notice(bool reachable) {
        rt::services::SimReachability::sim().setInitialState(reachable);
        rt::services::NetworkChangeEvent e(rt::services::NetworkChangeEvent::NETWORK_CHANGE, reachable);
        rt::services::Reachability::instance().dispatchEvent(e);
    }
    std::shared_ptr<game::ads::AdMobAsV3> ad_;
    std::unique_ptr<NetworkInfoState> watcher_;
};

// Steps: 'u' up notice, 'd' down notice, 'B' to the background, 'A' activation.
TEST_F(WatcherTest, ReloadsOnARegainOnlyAndOnceAtTheNextActivation) {
    struct Case {
        const char* steps;
        int reloads;
    };
    const Case cases[] = {
        {"uu", 0},       // one network replaced by another
        {"du", 1},       // lost, then back
        {"u", 0},        // the first notice is only recorded, whatever came before
        {"dudu", 2},
        {"dBuA", 1},     // back while in the background: at the activation
        {"dBudu", 0},    // still waiting for the activation
        {"dBuduAA", 1},  // two regains in the background: one reload
        {"dudududududu", 6},  // a flapping network
    };
    // Trace of "dBuduAA": the loss is recorded, the first regain is held because the ads are in
    // the background, the second regain adds nothing to what is held, the first activation reloads
    // once and the second finds nothing waiting. The count is 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        // A fresh watcher for each row starts its count at zero and remembers no earlier notice,
        // which is what lets a lone "u" expect 0 even after rows that ended in other states.
        watcher_ = std::make_unique<NetworkInfoState>(ad_);
        // The ads object is shared by the rows, and a row such as "dBudu" ends in the background,
        // so the mode has to be put back here.
        ad_->deactivateMode = false;
        for (const char* s = c.steps; *s; ++s) {
            if (*s == 'u' || *s == 'd') notice(*s == 'u');
            if (*s == 'B') ad_->deactivateMode = true;
            if (*s == 'A') {
                // The mode is cleared before the event goes out, so a listener that checks it
                // during the dispatch already finds the ads in the foreground.
                ad_->deactivateMode = false;
                rt::Event on(game::ads::AdMobAsV3::ACTIVATE_ON);
                ad_->dispatchEvent(on);
            }
        }
        EXPECT_EQ(watcher_->reloads(), c.reloads);
    }
}

class PushTest : public KitTest {
protected:
    // Sets up everything the push client consults before it asks: the kit for the device, the
    // network state and the consent. The order matters, since askAuthorisation() comes last and
    // decides from what is in place by then.
    void startClient(const std::string& device, bool select, bool network = true) {
        makeKit(device);
        // Made over no ads at all, as these tests look only at the push side.
        boot_->networkState = std::make_shared<NetworkInfoState>(nullptr);
        rt::services::SimReachability::sim().setInitialState(network);
        // Only the second and third values follow select; the first and last are the same for
        // every caller.
        game::privacy::AdvertConsent::installForTests({true, select, select, false});
        root_->setName("root");
        NPushNotification push(root_);
        push.askAuthorisation();
        // The handle is gone; the client lives on in its registrations.
    }
};

TEST_F(PushTest, AsksOnlyWithTheRightAndANetwork) {
    struct Case {
        const char* name;
        const char* device;
        bool select, network;
        bool consentGiven, asked, registered;
    };
    const Case cases[] = {
        {"android, right, network: registers", "android", true, true, true, false, true},
        {"no right: nothing given, nothing asked", "android", false, true, false, false, false},
        {"no network: nothing", "android", true, false, false, false, false},
        {"ios: the question", "ios", true, true, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row builds a kit of its own through startClient, so the start-up state of the
        // previous row is dropped first.
        game::privacy::BootUp::resetForTests();
        startClient(c.device, c.select, c.network);
        driver_->runFrames(30);
        auto& sim = SimPushNotifications::sim();
        EXPECT_EQ(sim.userPrivacyConsent(), c.consentGiven);
        EXPECT_EQ(sim.promptShowing(), c.asked);
        EXPECT_EQ(sim.registered(), c.registered);
        // Only the ios row gets here. It has to be unregistered while the question is showing and
        // registered after the answer, which shows that the answer itself causes the registration.
        if (c.asked) {
            ASSERT_TRUE(sim.answerPrompt(true));
            driver_->runFrames(30);
            EXPECT_TRUE(sim.registered()) << "an allowed answer registers";
        }
    }
    EXPECT_FALSE(log_.contains(SimPushNotifications::sim().token())) << "the token is never written whole";
}

TEST_F(PushTest, AReceivedMarketUrlOpensWebAndStoreAddressesOnly) {
    rt::device::setRecordOnly(true);
    startClient("android", true);
    driver_->runFrames(30);
    auto& sim = SimPushNotifications::sim();
    ASSERT_TRUE(sim.registered());
    // The kind defaults to Received, so only the last row has to name another. That row carries a
    // web address that would be opened if received, which leaves the kind as the sole reason for
    // nothing being opened.
    struct Case {
        const char* payload;
        const char* opened;  // nullptr: nothing
        SimPushNotifications::Kind kind = SimPushNotifications::Kind::Received;
    };
    const Case cases[] = {
        {R"({"market_url":"market://details?id=com.example.game"})", "market://details?id=com.example.game"},
        {R"({"market_url":"https://example.org/new"})", "https://example.org/new"},
        {R"({"market_url":null})", nullptr},
        {R"({"title":"hi"})", nullptr},
        {R"({"market_url":"javascript:void"})", nullptr},
        {R"({"market_url":"file:///etc/passwd"})", nullptr},
        {R"({"market_url":42})", nullptr},
        {"not json {", nullptr},
        {R"(["market_url"])", nullptr},
        {R"({"market_url":"https://example.org/sel"})", nullptr, SimPushNotifications::Kind::Selected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        // Emptied for each payload, so the size check below counts this payload's address alone.
        rt::device::clearOpenedUrls();
        // The injection must succeed: otherwise an empty list would only mean that the payload
        // never arrived, not that it was refused.
        ASSERT_TRUE(sim.injectNotification(c.payload, c.kind));
        driver_->runFrames(2);
        if (c.opened) {
            ASSERT_EQ(rt::device::openedUrls().size(), 1u);
            EXPECT_EQ(rt::device::openedUrls()[0], c.opened);
        } else {
            EXPECT_TRUE(rt::device::openedUrls().empty());
        }
    }
}

// A payload comes from outside: its debug line is escaped and cut, however large or odd it is.
TEST_F(PushTest, APayloadIsLoggedEscapedAndCut) {
    startClient("android", true);
    driver_->runFrames(30);
    auto& sim = SimPushNotifications::sim();
    ASSERT_TRUE(sim.registered());
    // 10 bytes of JSON opening, 204800 letters and 2 closing bytes make 204812 bytes.
    std::string big = R"({"title":")" + std::string(200 * 1024, 'x') + R"("})";
    struct Case {
        const char* name;
        std::string payload;
        std::string shown;  // a part of the debug line
    };
    // In the first row a cut after 200 bytes keeps the 10 opening bytes and 190 letters, hence
    // substr(10). The second row holds a real newline and escape byte, which JSON does not allow
    // inside a string, so the debug line is expected even for a payload that does not parse.
    const Case cases[] = {
        {"200 KB", big, std::string(200, 'x').substr(10) + "... (" + std::to_string(big.size()) + " bytes)"},
        {"control characters", "{\"title\":\"a\nb\x1b[2J\"}", "a\\nb\\x1b[2J"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log_.clear();
        ASSERT_TRUE(sim.injectNotification(c.payload));
        driver_->runFrames(2);
        const std::string prefix = "[NPushNotification] payload: ";
        std::vector<std::string> lines;
        for (const auto& line : log_.lines())
            if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        // The log was cleared before the injection, so exactly one line with the prefix must
        // belong to this payload.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.shown), std::string::npos) << lines[0];
        // For the large payload, 200 bytes kept plus the 18 of "... (204812 bytes)" come to 218,
        // inside the allowance of 240.
        EXPECT_LE(lines[0].size(), prefix.size() + 240);
        // The cast matters where char is signed: a byte from 0x80 up would otherwise compare as
        // negative and fail.
        for (char ch : lines[0]) EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << "no control character is written";
    }
}

}  // namespace
}  // namespace privacytest
