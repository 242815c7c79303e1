// An offline device against a consent service on loopback: nothing is sent, the start reaches the
// title on the built-in values, and once the network is back requests go through. A network that
// goes away while the script is asked for ends the wait at once instead of at the watchdog.
#include "game/privacy/BootUp.h"
#include "game/privacy/CtrlEU.h"
#include "game/privacy/PrivacyPolicy.h"
#include "privacy/ConsentServiceFixture.h"
#include "runtime/net/Http.h"
#include "support/LoopbackServer.h"

namespace privacytest {
namespace {

using game::privacy::BootUp;
using game::privacy::PrivacyPolicy;
using testsupport::LoopbackServer;
using testsupport::Reply;

class OfflineStartTest : public ConsentServiceTest {
protected:
    // The sample service: the script for a request that names the app, "ok" for a report, the
    // sample privacy text.
    void serveSample() {
        server_.on("GET", "/consent.php", [](const testsupport::RecordedRequest& r) {
            return r.hasQuery("application_id") ? Reply::text(sampleFile("consent.php")) : Reply::text("ok");
        });
        server_.on("GET", "/privacy.mobile.html", Reply::text(sampleFile("privacy.mobile.html")));
    }
    bool consented() { return BootUp::hasInstance() && BootUp::instance()->isInit(); }
    bool step(const char* json) { return driver().runScript(rt::Value::parse(json)); }
    LoopbackServer server_;
};

TEST_F(OfflineStartTest, AnOfflineStartSendsNothingAndReachesTheTitle) {
    serveSample();
    options_.offline = true;
    startWith(server_.baseUrl());
    ASSERT_TRUE(runUntil([&] { return root().currentFrame() == 2; }, 400)) << "never left the loading screen";
    ASSERT_TRUE(consented());
    EXPECT_EQ(PrivacyPolicy::INS().getGlobalValue("int_coppa"), 1) << "the built-in values";
    runFrames(60);
    EXPECT_EQ(server_.requestCount(), 0u) << "the service is never reached";
    EXPECT_TRUE(log_.contains(rt::net::Http::NETWORK_DOWN));

    // The network comes back: a request goes out again.
    ASSERT_TRUE(step(R"([{"network": true}])"));
    int answered = 0;
    rt::net::Http::instance().get(server_.url("privacy.mobile.html"), [&](const rt::net::Response& r) {
        EXPECT_TRUE(r.ok()) << r.error;
        ++answered;
    });
    ASSERT_TRUE(waitFor([&] { return answered == 1; }, 100));
    EXPECT_EQ(server_.requestsTo("/privacy.mobile.html").size(), 1u);
}

TEST_F(OfflineStartTest, TheNetworkGoingAwayFailsTheScriptRequestInFlight) {
    serveSample();
    server_.holdReplies();
    startWith(server_.baseUrl());
    ASSERT_TRUE(waitFor([&] { return !server_.requestsTo("/consent.php").empty(); }, 60)) << "the script is asked for";
    const std::uint64_t offAt = frames();
    ASSERT_TRUE(step(R"([{"network": false}])"));
    ASSERT_TRUE(waitFor([&] { return consented(); }, 60));
    EXPECT_LT(frames() - offAt, 60u) << "no wait for the watchdog";
    EXPECT_EQ(PrivacyPolicy::INS().getGlobalValue("int_coppa"), 1) << "the built-in values";
    EXPECT_FALSE(PrivacyPolicy::INS().ctrl()->popupShown());
    const std::size_t sent = server_.requestCount();
    server_.releaseReplies();
    ASSERT_TRUE(runUntil([&] { return root().currentFrame() == 2; }, 400)) << "never left the loading screen";
    runFrames(30);
    EXPECT_EQ(server_.requestCount(), sent) << "nothing more is sent while offline";
}

}  // namespace
}  // namespace privacytest
