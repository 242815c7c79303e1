// The whole game with its consent service on loopback: the sample popups answered by real taps
// reach the title; a restart shows none and asks for no script; a service that refuses, answers
// 404 or stays silent gives the built-in values at once or at the 151st frame.
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "game/privacy/ConsentReport.h"
#include "game/privacy/PrivacyPolicy.h"
#include "game/privacy/elements/VobGates.h"
#include "shell/ShellFixture.h"
#include "support/LoopbackServer.h"

namespace privacytest {
namespace {

using game::privacy::PrivacyPolicy;
using testsupport::LoopbackServer;
using testsupport::Reply;

std::string sampleScript() {
    std::ifstream in(std::string(DENTIST_TEST_DIR) + "/data/consent-service/consent.php");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ConsentFlowTest : public shelltest::ShellTest {
protected:
    void TearDown() override {
        game::privacy::consentBaseAddress().clear();
        shelltest::ShellTest::TearDown();
    }
    void startWith(const std::string& base) {
        beforeStart_ = [base] { game::privacy::consentBaseAddress() = base; };
        start();
    }
    // Frames with a short real pause between them, so loopback answers come in.
    bool waitFor(const std::function<bool()>& pred, int frames = 200) {
        for (int i = 0; i < frames; ++i) {
            if (pred()) return true;
            runFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return pred();
    }
    bool shown(const std::string& path) { return driver().isShown(path); }
    bool tapNow(const std::string& path) {
        bool ok = driver().tap(path);
        runFrames(1);
        return ok;
    }
    void look(const std::string& name) {
        if (const char* dir = std::getenv("DENTIST_PRIVACY_SNAPSHOTS")) driver().snapshot(std::string(dir) + "/" + name);
    }
    bool consented() { return BootUp::hasInstance() && BootUp::instance()->isInit(); }
    rt::Value val(const std::string& n) { return PrivacyPolicy::INS().getGlobalValue(n); }
    std::vector<testsupport::RecordedRequest> scriptRequests() {
        std::vector<testsupport::RecordedRequest> out;
        for (auto& r : server_.requestsTo("/consent.php"))
            if (r.hasQuery("application_id")) out.push_back(r);
        return out;
    }
    using BootUp = game::privacy::BootUp;
    LoopbackServer server_;
    static constexpr const char* P = "ctrlEU.curPopUp.";
};

TEST_F(ConsentFlowTest, AnAdultAnswersThePopupsReachesTheTitleAndIsNotAskedAgain) {
    server_.on("GET", "/consent.php", [](const testsupport::RecordedRequest& r) {
        return r.hasQuery("application_id") ? Reply::text(sampleScript()) : Reply::text("ok");
    });
    startWith(server_.baseUrl());
    ASSERT_TRUE(waitFor([&] { return shown(std::string(P) + "agebtns20_age.mc.b1"); })) << driver().dump();
    EXPECT_FALSE(consented()) << "play waits for the popups";
    EXPECT_FALSE(root().bar_content()->visible()) << "the loading bar hides when the script arrives";
    look("popup_age.png");
    ASSERT_TRUE(tapNow(std::string(P) + "agebtns20_age.mc.b1"));  // 18+
    ASSERT_TRUE(tapNow(std::string(P) + "btn_next"));
    ASSERT_TRUE(shown(std::string(P) + "btn_accept"));
    look("popup_consent.png");
    ASSERT_TRUE(tapNow(std::string(P) + "btn_accept"));
    EXPECT_TRUE(consented());
    EXPECT_FALSE(PrivacyPolicy::INS().ctrl()->bgShadow()->parent()) << "the popups closed";
    ASSERT_TRUE(waitFor([&] { return server_.requestsTo("/consent.php").size() == 2; }));
    ASSERT_TRUE(runUntil([&] { return root().currentFrame() == 2; }, 400));
    runFrames(1);
    EXPECT_EQ(stepClass(), "HomeGameStep");

    auto script = scriptRequests();
    ASSERT_EQ(script.size(), 1u);
    EXPECT_EQ(script[0].queryValue("os"), "AND");
    auto report = server_.requestsTo("/consent.php")[1];
    EXPECT_EQ(report.queryValue("int_agree"), "1");
    EXPECT_EQ(report.queryValue("int_age"), "18");
    EXPECT_EQ(report.queryValue("int_iba"), "1");
    EXPECT_EQ(report.queryValue("str_country"), "EU");
    EXPECT_EQ(report.queryValue("str_probe"), "a&b=c") << "escaped on the way";
    EXPECT_EQ(report.queryValue("int_callback"), "1");
    EXPECT_FALSE(report.hasQuery("int_from_menu"));
    ASSERT_TRUE(waitFor([&] { return val("int_callback") == rt::Value(0); }));

    restart();
    bool popupSeen = false;
    ASSERT_TRUE(runUntil([&] {
        auto c = PrivacyPolicy::INS().ctrl();
        popupSeen = popupSeen || (c && c->popupShown());
        return root().currentFrame() == 2;
    }, 400));
    EXPECT_FALSE(popupSeen);
    EXPECT_EQ(scriptRequests().size(), 1u) << "a later start asks for no script";
    EXPECT_EQ(val("int_agree"), 1);
    EXPECT_EQ(val("str_country"), "EU");
    EXPECT_EQ(PrivacyPolicy::INS().btnMainConsent()->scaleX(), 1) << "the saved scale of the Consent button";
}

TEST_F(ConsentFlowTest, AChildGoesToTheParentsTaskAndTwoWrongAnswersSetTheChildRules) {
    server_.on("GET", "/consent.php", [](const testsupport::RecordedRequest& r) {
        return r.hasQuery("application_id") ? Reply::text(sampleScript()) : Reply::text("ok");
    });
    startWith(server_.baseUrl());
    ASSERT_TRUE(waitFor([&] { return shown(std::string(P) + "agebtns20_age.mc.b12"); }));
    ASSERT_TRUE(tapNow(std::string(P) + "agebtns20_age.mc.b12"));  // 7
    ASSERT_TRUE(tapNow(std::string(P) + "btn_next"));
    ASSERT_TRUE(shown(std::string(P) + "prtask_task.mc.b0"));
    auto task = std::dynamic_pointer_cast<game::privacy::VobParentsTask>(PrivacyPolicy::INS().ctrl()->element("prtask_task"));
    ASSERT_TRUE(task);
    look("popup_parents_flag.png");
    for (int round = 0; round < 2 && !consented(); ++round) {
        for (int i = 0; i < 6; ++i) {
            std::string b = std::string(P) + "prtask_task.mc.b" + std::to_string(i);
            auto tf = std::dynamic_pointer_cast<rt::TextField>(driver().find(b + ".txt"));
            if (tf && tf->text() != std::to_string(task->result)) {
                ASSERT_TRUE(tapNow(b));
                break;
            }
        }
        if (round == 0) look("popup_parents_flag_wrong.png");
    }
    EXPECT_TRUE(consented());
    EXPECT_EQ(val("int_age"), 7);
    EXPECT_EQ(val("int_coppa"), 1);
    EXPECT_EQ(val("int_coppa_eu"), 1);
    EXPECT_EQ(val("int_iba"), 0);
    EXPECT_EQ(val("int_agree"), 1);
    ASSERT_TRUE(runUntil([&] { return root().currentFrame() == 2; }, 400));
}

TEST_F(ConsentFlowTest, AServiceThatRefusesOrAnswers404GivesTheBuiltInValuesAtOnce) {
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind == 0 ? "refused" : "404");
        testsupport::ClosedPort closed;
        LoopbackServer server;
        server.on("GET", "/consent.php", Reply::empty(404));
        std::string base = kind == 0 ? closed.baseUrl() : server.baseUrl();
        beforeStart_ = [base] { game::privacy::consentBaseAddress() = base; };
        kind == 0 ? start() : restart();
        ASSERT_TRUE(waitFor([&] { return consented(); }, 40));
        EXPECT_LT(frames(), 40u);
        EXPECT_EQ(val("int_coppa"), 1);
        EXPECT_EQ(val("int_coppa_wr"), 1);
        EXPECT_EQ(val("int_skip_fundingchoice"), 1);
        EXPECT_TRUE(val("int_agree").is_null()) << "the next start asks again";
        EXPECT_FALSE(PrivacyPolicy::INS().ctrl()->popupShown());
        EXPECT_TRUE(log_.contains("ERROR [PrivacyPolice] loadPopupData: "));
        if (kind == 1) {
            EXPECT_TRUE(waitFor([&] { return server.requestCount() == 2; }, 100)) << "the script request, then the report";
        }
        ASSERT_TRUE(runUntil([&] { return root().currentFrame() == 2; }, 400));
    }
}

TEST_F(ConsentFlowTest, ASilentServiceGivesTheBuiltInValuesAtThe151stFrame) {
    server_.on("GET", "/consent.php", Reply::text(sampleScript()).withDelay(20000));
    startWith(server_.baseUrl());
    int at = 0;
    for (int i = 0; i < 200 && !at; ++i) {
        runFrames(1);
        if (consented()) at = int(frames());
    }
    // The kit starts on the second frame; its watchdog counts from the next one.
    EXPECT_EQ(at, 2 + 151);
    EXPECT_EQ(val("int_coppa"), 1);
    EXPECT_FALSE(PrivacyPolicy::INS().ctrl()->popupShown());
    EXPECT_EQ(rt::net::Http::instance().pending(), 0u) << "the request is dropped";
}

TEST_F(ConsentFlowTest, WithoutAnAddressNothingIsAskedAndPlayGoesOn) {
    startWith("");
    ASSERT_TRUE(runUntil([&] { return consented(); }, 5));
    EXPECT_EQ(frames(), 2u);
    EXPECT_EQ(server_.requestCount(), 0u);
    EXPECT_TRUE(log_.contains("[PrivacyPolicy] no consent service address: the built-in script"));
}

}  // namespace
}  // namespace privacytest
