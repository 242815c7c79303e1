// The consent report on a loopback consent service: what it carries, how it is escaped, which
// answers count, and what the store holds afterwards.
#include "privacy/PrivacyFixture.h"
#include "support/LoopbackServer.h"

namespace privacytest {
namespace {

using testsupport::LoopbackServer;
using testsupport::Reply;

// Runs the consent report against a loopback server and compares what arrived with the
// controller's table. A test points base_url_ at a server before make() builds the controller,
// fills the table by script or setVal, and then calls makeCallbackToServer. The answer shows up in
// int_callback, where 1 means a report is due and 0 means it has been answered. Expectations on
// that value come after the request has finished and one more frame has run.
class ReportTest : public PrivacyTest {
protected:
    // The count is taken before the call, so the wait ends on a new request and not on an earlier
    // one. Use it where a request is expected, since the condition cannot hold without one.
    void sendAndWait(bool check = true) {
        std::size_t before = server_.requestsTo("/consent.php").size();
        ctrl_->makeCallbackToServer(check);
        waitFor([&] { return server_.requestsTo("/consent.php").size() > before && rt::net::Http::instance().pending() == 0; });
        driver_->runFrames(1);
    }
    LoopbackServer server_;
};

TEST_F(ReportTest, CarriesTheTableMinusTheMenuFlagEscaped) {
    base_url_ = server_.baseUrl();
    server_.on("GET", "/consent.php", Reply::text("ok"));
    auto& c = make(true);
    // The value a&b=c holds both query separators, so unescaped it would split into extra pairs.
    apply("onStart:'int_agree=1; str_probe=str_a&b=c; str_country=str_EU; btnMainConsent=0.5; int_from_menu=1; goto=game;'");
    c.setVal("str_os", "AND");
    c.setVal("str_space", "two words");
    sendAndWait();
    auto got = server_.requestsTo("/consent.php");
    ASSERT_EQ(got.size(), 1u);
    std::map<std::string, std::string> q(got[0].query.begin(), got[0].query.end());
    // int_callback is 1 although the script does not set it: goto=game makes a report due when it
    // was unset. int_btn_consent goes out as 0.5, the stored value, where getVal would cut it to
    // 0.
    std::map<std::string, std::string> want = {{"int_callback", "1"}, {"int_agree", "1"}, {"str_probe", "a&b=c"},
                                               {"str_country", "EU"}, {"int_btn_consent", "0.5"}, {"str_os", "AND"},
                                               {"str_space", "two words"}};
    EXPECT_EQ(q, want) << "the whole table but int_from_menu, each value as written";
    // The map folds repeated names together, so the raw pair count is what would reveal a name
    // sent twice.
    EXPECT_EQ(got[0].query.size(), want.size());
    EXPECT_EQ(c.getVal("int_callback"), 0) << "a 2xx answer ends the report's due";
    // The file on disk holds the answered state.
    rt::storage::resetForTests();
    auto store = rt::SharedObject::getLocal("vobEU");
    EXPECT_EQ(store->data()["level"]["int_callback"], 0);
    EXPECT_EQ(store->data()["level"]["str_probe"], "a&b=c");
}

TEST_F(ReportTest, OnlyA2xxAnswerCountsAndADueReportStaysDue) {
    struct Row {
        const char* what;
        std::function<void(LoopbackServer&)> route;
        // A refused row has no route and takes the address of a closed port.
        bool refused;
        int callbackAfter;
    };
    const Row rows[] = {
        {"200", [](LoopbackServer& s) { s.on("GET", "/consent.php", Reply::text("")); }, false, 0},
        {"404", [](LoopbackServer& s) { s.on("GET", "/consent.php", Reply::empty(404)); }, false, 1},
        {"500", [](LoopbackServer& s) { s.on("GET", "/consent.php", Reply::text("oops", 500)); }, false, 1},
        {"refused", nullptr, true, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        LoopbackServer server;
        testsupport::ClosedPort closed;
        if (row.route) row.route(server);
        base_url_ = row.refused ? closed.baseUrl() : server.baseUrl();
        // The controller of the previous row leaves the tree before make() adds the next.
        if (ctrl_) root_->removeChild(ctrl_);
        auto& c = make();
        c.setVal("int_callback", 1);
        c.makeCallbackToServer();
        // A refused connection never reaches the server, so there is no request to count and the
        // end of the pending call is the one sign.
        if (row.refused)
            waitFor([&] { return rt::net::Http::instance().pending() == 0; });
        else
            waitFor([&] { return server.requestCount() == 1 && rt::net::Http::instance().pending() == 0; });
        driver_->runFrames(1);
        EXPECT_EQ(c.getVal("int_callback"), row.callbackAfter);
        if (row.callbackAfter == 1) {
            EXPECT_TRUE(log_.contains("[CtrlEU] the consent report was not taken"));
        }
    }
}

TEST_F(ReportTest, TheCheckAndAnEmptyTable) {
    base_url_ = server_.baseUrl();
    server_.on("GET", "/consent.php", Reply::text("ok"));
    auto& c = make();
    // Neither 2 nor null counts as due: the check asks for exactly 1, not for a value that is set.
    c.setVal("int_callback", 2);
    c.makeCallbackToServer();
    c.setVal("int_callback", nullptr);
    c.makeCallbackToServer();
    driver_->runFrames(5);
    EXPECT_EQ(server_.requestCount(), 0u) << "with the check only int_callback 1 sends";

    // Without the check, a table of nothing but int_from_menu: neither "?" nor pairs.
    root_->removeChild(ctrl_);
    auto& d = make();
    d.setVal("int_from_menu", 1);
    // The base address already ends in a slash, so the file name is appended directly.
    EXPECT_EQ(game::privacy::reportAddress(base_url_, d.dicVal()), base_url_ + "consent.php");
    sendAndWait(false);
    auto got = server_.requestsTo("/consent.php");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].query.empty());
}

}  // namespace
}  // namespace privacytest
