// The EU cookie bar: when it shows (answer, agreement, debug switch, hideBar before the answer),
// its texts and layout, and its OK and learn-more actions.
#include <thread>

#include "game/privacy/ConsentReport.h"
#include "game/privacy/PrivacyBottomBar.h"
#include "privacy/KitFixture.h"
#include "support/LoopbackServer.h"

namespace privacytest {
namespace {

using game::privacy::PrivacyBottomBar;
using game::privacy::PrivacyPolicy;
using testsupport::Reply;

// Asks for the cookie bar against a loopback server and checks whether it ends up on a stage. A
// test sets the reply for /cookie.privacy.php, calls ask() and then reads shown(). The consent
// address is global, so SetUp points it at the server before the kit is made and TearDown clears
// it. The kit, the saved agreement and the server's request log last for a whole test, so rows of
// one test must reset what they depend on.
class CookieBarTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        game::privacy::consentBaseAddress() = server_.baseUrl();
        makeKit();
        driver_->runFrames(1);  // the start-up object switches the bar off on its first frame
    }
    void TearDown() override {
        game::privacy::consentBaseAddress().clear();
        KitTest::TearDown();
    }
    bool shown() { return PrivacyPolicy::INS().bottomBar()->stage() != nullptr; }
    // Asks for the bar and waits until the answer has been handled.
    void ask(int barHeight = 0) {
        // The log still holds requests of earlier calls, so the wait compares with this count;
        // waiting for a non-empty log would end at once on a second call.
        std::size_t before = server_.requestsTo("/cookie.privacy.php").size();
        PrivacyPolicy::INS().EUzone(root_, barHeight);
        // A logged request only proves that the question arrived. The second wait lasts until
        // nothing is pending, so the reply has come back as well.
        waitFor([&] { return server_.requestsTo("/cookie.privacy.php").size() > before; });
        driver_->runFrames(3);
        waitFor([&] { return rt::net::Http::instance().pending() == 0; });
        driver_->runFrames(1);
    }
    testsupport::LoopbackServer server_;
};

TEST_F(CookieBarTest, ShownOnlyWhenAskedForAndNotAgreed) {
    struct Case {
        const char* name;
        Reply reply;
        bool agreed;
        int debug;
        bool hideFirst;
        bool shown;
    };
    const std::string yes = R"({"ans":true,"text_msg":"","learn_more_msg":"","learn_more_link":"https://example.org/more","okay_button_msg":"OK"})";
    // The debug switch overrides a stored agreement and a false "ans", but not an unusable reply:
    // the last three rows have debug 1 and still expect no bar.
    const Case cases[] = {
        {"asked for", Reply::json(yes), false, 0, false, true},
        {"agreed before", Reply::json(yes), true, 0, false, false},
        {"agreed before, debug", Reply::json(yes), true, 1, false, true},
        {"ans false", Reply::json(R"({"ans":false})"), false, 0, false, false},
        {"ans false, debug", Reply::json(R"({"ans":false})"), false, 1, false, true},
        {"hidden before the answer", Reply::json(yes), false, 0, true, false},
        {"not JSON", Reply::text("<html>"), false, 1, false, false},
        {"not an object", Reply::json("[1,2]"), false, 1, false, false},
        {"an error page", Reply::json(yes, 500), false, 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& kit = PrivacyPolicy::INS();
        // Takes away the bar of the previous row, which would otherwise count as shown. A hideBar
        // before the question does not block the bar; one between question and answer does.
        kit.hideBar();
        kit.DEBUG = c.debug;
        PrivacyPolicy::saveString(PrivacyPolicy::AGREE_FILE, c.agreed ? "1" : "0");
        server_.on("GET", "/cookie.privacy.php", c.reply);
        // ask() would wait for the answer, too late for this row, so the bar is asked for and
        // hidden directly.
        if (c.hideFirst) {
            kit.EUzone(root_);
            kit.hideBar();
            waitFor([&] { return rt::net::Http::instance().pending() == 0; });
            driver_->runFrames(2);
        } else {
            ask();
        }
        EXPECT_EQ(shown(), c.shown);
    }
}

TEST_F(CookieBarTest, DefaultTextsOkAndLearnMore) {
    server_.on("GET", "/cookie.privacy.php",
               Reply::json(R"({"ans":true,"text_msg":"","learn_more_msg":"","learn_more_link":")" + server_.url("/more") +
                           R"(","okay_button_msg":"OK"})"));
    server_.on("GET", "/more", Reply::text("more"));
    ask(150);
    ASSERT_TRUE(shown());
    auto bar = PrivacyPolicy::INS().bottomBar();
    // The reply sent empty strings for both texts, so these are the built-in ones.
    EXPECT_EQ(bar->message(), "Privacy Policy and Terms of Service. Click on Learn More to know your options.");
    EXPECT_EQ(bar->learnMore(), "Learn More");
    auto txt = std::dynamic_pointer_cast<rt::TextField>(bar->getChildByName("txt"));
    ASSERT_TRUE(txt);
    EXPECT_NE(txt->htmlText().find("event:hndShowPrivacy"), std::string::npos);
    look("cookie_bar.png");

    ASSERT_TRUE(tap("stage.privacyBottomBar.link"));
    EXPECT_TRUE(PrivacyPolicy::INS().screen()->stage()) << "learn more opens the privacy screen";
    EXPECT_TRUE(waitFor([&] { return server_.requestsTo("/more").size() == 1; }));
    PrivacyPolicy::INS().hide();
    driver_->runFrames(1);

    ASSERT_TRUE(tap("stage.privacyBottomBar.btnOk"));
    EXPECT_FALSE(shown());
    // The server would still answer true, so the stored "1" is what keeps the next ask() from
    // showing the bar.
    EXPECT_EQ(PrivacyPolicy::loadString(PrivacyPolicy::AGREE_FILE), "1");
    ask();
    EXPECT_FALSE(shown()) << "agreed: not again";
}

TEST_F(CookieBarTest, ALowBarGivesTheOkButtonTheBarsHeightAndOtherLinksAreNotRequested) {
    server_.on("GET", "/cookie.privacy.php",
               Reply::json(R"({"ans":true,"learn_more_link":"javascript:void","okay_button_msg":"OK"})"));
    ask(60);
    ASSERT_TRUE(shown());
    auto bar = PrivacyPolicy::INS().bottomBar();
    auto ok = bar->getChildByName("btnOk");
    ASSERT_TRUE(ok);
    // A bar height of 60 gives a button 70 high; equal scales show that it keeps its proportions.
    EXPECT_NEAR(ok->height(), 70, 0.5);
    EXPECT_EQ(ok->scaleX(), ok->scaleY());
    bar->hndShowPrivacy();
    driver_->runFrames(2);
    // The path the link would have if it were taken as relative to the server's address.
    EXPECT_TRUE(server_.requestsTo("/javascript:void").empty());
    EXPECT_TRUE(log_.contains("the learn-more address is not a web address; not requested"));
}

}  // namespace
}  // namespace privacytest
