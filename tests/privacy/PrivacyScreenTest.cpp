// The privacy screen in the whole game: opened from the settings button on the title, the text from
// the sample consent service cleaned and cached, scrolled by dragging within its limits, closed by
// its button; the retries without a connection; error pages and oversized texts never cached; a
// page longer than the screen shows cut; the cleaning against its one-pass-at-a-time definition.
#include <algorithm>
#include <random>

#include "game/privacy/BtnConfig.h"
#include "game/privacy/ConsentReport.h"
#include "game/privacy/PolicyText.h"
#include "game/privacy/PrivacyPolicy.h"
#include "runtime/device/OpenUrl.h"
#include "runtime/storage/Folders.h"
#include "privacy/ConsentServiceFixture.h"
#include "support/LoopbackServer.h"

namespace privacytest {
namespace {

using game::privacy::PrivacyPolicy;
using testsupport::LoopbackServer;
using testsupport::Reply;

// Runs the whole game against a loopback server and follows the privacy text from the request
// through cleaning to the text field and the cache file. The game asks for the text while it
// starts, so replies, the consent address and files on disk have to be in place before the start.
// Results are read from the PrivacyPolicy singleton: its field, the connect message and the retry
// count. The last test calls the text functions directly, without a game.
std::string samplePage() { return sampleFile("privacy.mobile.html"); }

class PrivacyScreenTest : public ConsentServiceTest {
protected:
    void look(const std::string& name) {
        if (const char* dir = std::getenv("DENTIST_PRIVACY_SNAPSHOTS")) driver().snapshot(std::string(dir) + "/" + name);
    }
    std::shared_ptr<rt::TextField> txt() { return PrivacyPolicy::INS().textField(); }
    // No value and an empty string are different results here: the retry test expects an empty
    // string after failed loads.
    std::optional<std::string> cached() { return PrivacyPolicy::loadString(PrivacyPolicy::TEXT_FILE); }
    bool onStage() { return PrivacyPolicy::INS().screen()->stage() != nullptr; }
    static constexpr const char* BTN = "privacyTxt.btnConfigMc.menu.btnPrv.btnMainPrivacy";
    LoopbackServer server_;
};

TEST_F(PrivacyScreenTest, OpenedFromTheSettingsButtonScrolledAndClosed) {
    server_.on("GET", "/privacy.mobile.html", Reply::text(samplePage()));
    rt::device::setRecordOnly(true);
    startWith(server_.baseUrl());
    ASSERT_TRUE(runUntil([&] { return root().currentFrame() == 2; }, 600));
    ASSERT_TRUE(waitFor([&] { return !PrivacyPolicy::INS().showsConnectMessage(); }));
    auto requests = server_.requestsTo("/privacy.mobile.html");
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_EQ(requests[0].query.size(), 2u) << "only the application id and the OS code";
    EXPECT_EQ(requests[0].queryValue("os"), "AND");

    std::string html = txt()->htmlText();
    ASSERT_NE(samplePage().find("<br /><br />"), std::string::npos);
    EXPECT_EQ(html.find("<br />"), std::string::npos) << "the page's line-break tags are gone";
    EXPECT_EQ(txt()->defaultTextFormat().size, 24) << "the text in the art's size, not the message's";
    EXPECT_EQ(txt()->text().find("Privacy</title>"), std::string::npos) << "only the body is kept";
    EXPECT_NE(txt()->text().find("Who we are"), std::string::npos);
    ASSERT_TRUE(cached());
    EXPECT_EQ(*cached(), html) << "cached as the field gives it back";

    ASSERT_TRUE(driver().isShown(BTN));
    runUntil([&] { return !root().getChildByName("fadeCover"); }, 90);
    look("settings_button_title.png");
    ASSERT_TRUE(driver().tap(BTN));
    runFrames(1);
    ASSERT_TRUE(onStage());
    EXPECT_EQ(txt()->y(), -340);
    look("privacy_screen_top.png");

    // A drag up moves the text up; one far past the end stops at the lower limit, and the thumb
    // follows from -260 to 295.
    auto thumb = PrivacyPolicy::INS().screen()->getChildByName("btnScroll");
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->y(), -260);
    driver().dragFromTo({600, 500}, {600, 300}, 10);
    runFrames(2);
    EXPECT_NEAR(txt()->y(), -540, 1);
    EXPECT_GT(thumb->y(), -260);
    double lower = 400 - txt()->height();
    // A finger stays on the screen: drags from near the bottom to the top edge, the last past the end.
    for (int i = 0; i < 10 && txt()->y() > lower; ++i) driver().dragFromTo({600, 700}, {600, 0}, 10);
    runFrames(2);
    EXPECT_EQ(txt()->y(), lower);
    EXPECT_NEAR(thumb->y(), 295, 0.01);
    look("privacy_screen_end.png");
    // A tap on the text's link opens its web address.
    std::string plain = txt()->text();
    auto at = plain.find("our web site");
    ASSERT_NE(at, std::string::npos);
    int index = int(game::privacy::policytext::characters(plain.substr(0, at))) + 2;
    rt::Rect box = txt()->getCharBoundaries(index);
    rt::Point p = txt()->localToGlobal({box.x + box.width / 2, box.y + box.height / 2});
    driver().tapAt(p.x, p.y);
    runFrames(1);
    ASSERT_EQ(rt::device::openedUrls().size(), 1u);
    EXPECT_EQ(rt::device::openedUrls()[0], "https://example.org/privacy");
    rt::device::clearOpenedUrls();
    for (int i = 0; i < 10 && txt()->y() < -340; ++i) driver().dragFromTo({600, 100}, {600, 3000}, 10);
    runFrames(2);
    EXPECT_EQ(txt()->y(), -340) << "not above the upper limit";
    EXPECT_TRUE(rt::device::openedUrls().empty()) << "drags open no link";

    ASSERT_TRUE(driver().tap("stage.privacyPolicy.btnClose"));
    runFrames(1);
    EXPECT_FALSE(onStage());
    EXPECT_EQ(txt()->y(), -340) << "the press on close started no drag";
    ASSERT_TRUE(driver().tap(BTN)) << "it opens again";
    runFrames(1);
    EXPECT_TRUE(onStage());
    ASSERT_TRUE(driver().tap("stage.privacyPolicy.btnClose"));

    // The home frame gives way to the timeline game: the button ends and its holder goes.
    auto btn = std::dynamic_pointer_cast<game::privacy::BtnConfig>(driver().find("privacyTxt.btnConfigMc"));
    ASSERT_TRUE(btn);
    root().gotoAndStop(11);
    runFrames(1);
    EXPECT_TRUE(btn->disposed());
    EXPECT_FALSE(root().getChildByName("privacyTxt"));
}

// Without a connection the text is asked for at start and again every 240 frames, five times; then
// no more. A later answer that is an error page is not cached and the retries go on.
TEST_F(PrivacyScreenTest, RetriesEvery240FramesFiveTimesAndErrorPagesAreNotCached) {
    // 4000 characters would pass the length rule, so the status 500 alone is the reason for
    // refusing this text.
    server_.on("GET", "/privacy.mobile.html", Reply::text(std::string(4000, 'x'), 500));
    startWith(server_.baseUrl());
    runFrames(2);
    int first = int(frames());
    std::vector<int> at;
    std::size_t seen = 0;
    // Five retries take 5 x 240 = 1200 frames. The other 300 are longer than one more interval, so
    // a sixth retry would be counted too.
    for (int i = 0; i < 1500; ++i) {
        runFrames(1);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        auto n = server_.requestsTo("/privacy.mobile.html").size();
        if (n > seen) {
            seen = n;
            at.push_back(int(frames()) - first);
        }
    }
    ASSERT_EQ(PrivacyPolicy::INS().retriesMade(), PrivacyPolicy::CALL_TRY_MAX);
    EXPECT_EQ(server_.requestsTo("/privacy.mobile.html").size(), 6u) << "the first request and five retries";
    EXPECT_TRUE(PrivacyPolicy::INS().showsConnectMessage());
    EXPECT_EQ(cached(), std::string()) << "no error page in the cache";
    EXPECT_TRUE(log_.contains("[errorPrivacyLoad]:HTTP 500"));
}

// A download that takes longer than the retry interval is left to finish, not asked for again.
TEST_F(PrivacyScreenTest, ARetryLeavesADownloadUnderWayAlone) {
    server_.on("GET", "/privacy.mobile.html", Reply::text(samplePage()));
    server_.holdReplies();
    startWith(server_.baseUrl());
    host_->setPaceWhileInFlight(false);  // the held answer would otherwise hold every frame
    ASSERT_TRUE(waitFor([&] { return server_.requestsTo("/privacy.mobile.html").size() == 1; }));
    runFrames(2 * PrivacyPolicy::CALL_TRY_EVERY_SEC + 10);
    EXPECT_EQ(server_.requestsTo("/privacy.mobile.html").size(), 1u);
    EXPECT_TRUE(log_.contains("[PrivacyPolicy] the privacy text is still coming: no new request"));
    server_.releaseReplies();
    host_->setPaceWhileInFlight(true);
    EXPECT_TRUE(waitFor([&] { return !PrivacyPolicy::INS().showsConnectMessage(); }));
    EXPECT_EQ(server_.requestsTo("/privacy.mobile.html").size(), 1u);
}

TEST_F(PrivacyScreenTest, TheThreeThousandCharacterRuleAndTheCacheLimit) {
    std::string body;
    // The reply is built from body when a request comes in, so a case only has to change the
    // string before its start.
    server_.on("GET", "/privacy.mobile.html", [&body](const testsupport::RecordedRequest&) { return Reply::text(body); });
    struct Case {
        const char* name;
        std::size_t length;
        bool shown, cached;
    };
    // Two separate limits: the length decides whether the text is shown, the size in bytes whether
    // it is also stored.
    const Case cases[] = {
        {"exactly 3000: shown", 3000, true, true},
        {"2999: the message", 2999, false, false},
        {"over 65,535 bytes: shown, not cached", 70000, true, false},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A data dir of its own for each case; otherwise the text cached by the first case would
        // be shown in the second.
        rt::storage::setDataDir(base_ / (std::string("d") + std::to_string(c.length)));
        body = std::string(c.length, 'a');
        beforeStart_ = [this] { game::privacy::consentBaseAddress() = server_.baseUrl(); };
        first ? start() : restart();
        first = false;
        runFrames(2);
        // In the 2999 case the message stays, so the wait is expected to run out after 60 frames;
        // the second half of the condition lets that pass and the next line checks the result.
        ASSERT_TRUE(waitFor([&] { return server_.requestsTo("/privacy.mobile.html").size() > 0 && !PrivacyPolicy::INS().showsConnectMessage(); }, 60) || !c.shown);
        EXPECT_EQ(!PrivacyPolicy::INS().showsConnectMessage(), c.shown);
        auto file = cached();
        EXPECT_EQ(file && !file->empty(), c.cached);
        // The wait above looks for any request, so those of this case must not be left for the
        // next one.
        server_.clearRequests();
    }
    EXPECT_TRUE(log_.contains("over what the cache holds; shown, not cached"));
}

// A later start shows the cached text at once, before any answer; a damaged cache file shows the
// message and the start goes on.
TEST_F(PrivacyScreenTest, TheCacheIsShownAtStartAndADamagedOneIsNoText) {
    // The file is written before the game has started, so the test makes its directory itself.
    rt::storage::createDirectory(rt::storage::Folder::App, PrivacyPolicy::DIRECTORY);
    // Long enough for the 3000-character rule, so the cached text counts as a real one.
    const std::string text = "<p>" + std::string(3200, 'p') + "</p>";
    ASSERT_TRUE(PrivacyPolicy::saveString(PrivacyPolicy::TEXT_FILE, text));
    startWith("");
    // No reply is set in this test, so the text can only come from the file.
    ASSERT_TRUE(runUntil([&] { return PrivacyPolicy::hasInstance(); }, 5));
    EXPECT_FALSE(PrivacyPolicy::INS().showsConnectMessage());
    std::uint8_t bad[] = {0xFF, 0xFF, 'x'};
    // Raw bytes are written past saveString, which would store a well-formed file.
    ASSERT_TRUE(rt::storage::writeBytes(rt::storage::Folder::App, PrivacyPolicy::getStoragePlace(PrivacyPolicy::TEXT_FILE), bad));
    restart();
    // Reaching frame 2 shows that the damaged file did not stop the start.
    ASSERT_TRUE(runUntil([&] { return root().currentFrame() == 2; }, 600));
    EXPECT_TRUE(PrivacyPolicy::INS().showsConnectMessage());
}

TEST(PolicyTextRules, CleaningLinksAndThumb) {
    using namespace game::privacy::policytext;
    // Everything outside the body goes, and inside it the line-break tags, the double space and
    // the tab. The single space in "no body" below stays.
    EXPECT_EQ(clean("<head>x</head><body>a<br /><br />b  c\td</body><p>after</p>"), "<body>abcd</body>");
    // Without a body the whole text is kept; a body that is not closed runs to the end.
    EXPECT_EQ(clean("no body<br />here"), "no bodyhere");
    EXPECT_EQ(clean("x<body>open"), "<body>open");
    EXPECT_EQ(styleLinks("<a href=\"u\">l</a>"), "<font color=\"#FF9715\"><b><a href=\"u\">l</a></b></font>");
    // A tag that merely begins with "a" is not a link and stays as it is.
    EXPECT_EQ(styleLinks("<abbr>k</abbr>"), "<abbr>k</abbr>");
    // The arguments are the text's y, its upper and its lower limit; the two limits map to the
    // ends of the thumb's way, -260 and 295.
    EXPECT_EQ(thumbY(-340, -340, -2000), -260);
    EXPECT_EQ(thumbY(-2000, -340, -2000), 295);
    // Five bytes, three characters: each é takes two bytes.
    EXPECT_EQ(characters("\xC3\xA9t\xC3\xA9"), 3u);
    EXPECT_TRUE(isPrivacyText(std::string(3000, 'a')));
    EXPECT_FALSE(isPrivacyText(std::string(2999, 'a')));
    EXPECT_TRUE(isWebAddress("https://example.org/x"));
    EXPECT_FALSE(isWebAddress("market://details?id=x"));
    EXPECT_FALSE(isWebAddress("javascript:void"));
}

// The cleaning as first written, one pass at a time, each pass searching from the start of the
// text: the definition the linear cleaning must give the same results as.
std::string referenceClean(std::string text) {
    auto replaceFirst = [&text](const std::string& what, const std::string& with) {
        auto at = text.find(what);
        if (at == std::string::npos) return false;
        text.replace(at, what.size(), with);
        return true;
    };
    for (int i = 0; i < game::privacy::policytext::CLEAN_PASSES; ++i) {
        bool any = replaceFirst("  ", "");
        any |= replaceFirst("\t", "");
        any |= replaceFirst("<br /><br />", "<br />");
        any |= replaceFirst("<br />", "");
        if (!any) break;
    }
    auto from = text.find("<body>");
    if (from == std::string::npos) from = 0;
    auto to = text.find("</body>", from);
    std::size_t end = to == std::string::npos ? text.size() : to + 7;
    return text.substr(from, end - from);
}

// Random texts of the pieces the cleaning looks for, and of pieces that become them once
// something between them goes ("<br" and " />" around a double space or a tab).
TEST(PolicyTextRules, CleaningGivesTheResultsOfItsDefinition) {
    const std::vector<std::string> pieces = {"  ", "\t", "<br />", "<br /><br />", "<body>", "</body>", "a", "b",
                                             " ", "<br", " />", "<", "x y"};
    std::mt19937 random(1234);
    struct Size {
        int texts, minPieces, maxPieces;
    };
    // Many short texts, and some long enough that the pass limit ends the cleaning.
    for (const Size size : {Size{4000, 0, 40}, Size{12, 8000, 12000}}) {
        for (int t = 0; t < size.texts; ++t) {
            std::string text;
            const int n = size.minPieces + int(random() % unsigned(size.maxPieces - size.minPieces + 1));
            for (int i = 0; i < n; ++i) text += pieces[random() % pieces.size()];
            ASSERT_EQ(game::privacy::policytext::clean(text), referenceClean(text)) << testing::PrintToString(text);
        }
    }
}

// A page longer than the screen shows: its start is shown and laid out over frames, the cut is
// logged once, and the field scrolls to its end.
TEST_F(PrivacyScreenTest, ALongPageIsCutOnceLaidOutAndScrolledToItsEnd) {
    using namespace game::privacy::policytext;
    std::string page = "<html><head><title>Privacy</title></head><body>";
    for (int n = 0; page.size() < 3 * MAX_SHOWN_BYTES; ++n)
        page += "  <p>Rule " + std::to_string(n) + ": we keep <a href=\"https://example.org/r/" + std::to_string(n) +
                "\">what you tell us</a> safe.<br /></p>\n";
    page += "</body></html>";
    server_.on("GET", "/privacy.mobile.html", Reply::text(page));
    startWith(server_.baseUrl());
    ASSERT_TRUE(runUntil([&] { return root().currentFrame() == 2; }, 600));
    ASSERT_TRUE(waitFor([&] { return !PrivacyPolicy::INS().showsConnectMessage(); }));
    ASSERT_TRUE(waitFor([&] { return txt()->height() != 15000; }, 100)) << "laid out within a few frames";
    EXPECT_LE(txt()->text().size(), MAX_SHOWN_BYTES);
    EXPECT_GT(txt()->text().size(), MAX_SHOWN_BYTES / 4);
    EXPECT_EQ(txt()->text().find('<'), std::string::npos) << "cut before a tag, never inside one";
    EXPECT_EQ(txt()->height(), txt()->textHeight() + 100);
    const auto& lines = log_.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("[PrivacyPolicy] the privacy page is") == 0; }),
              1);
    ASSERT_TRUE(driver().tap(BTN));
    runFrames(1);
    // Drags from near the bottom to the top edge, as a finger on the screen would, to the page's end.
    for (int i = 0; i < 1000 && txt()->y() > 400 - txt()->height(); ++i) driver().dragFromTo({600, 700}, {600, 0}, 1);
    runFrames(2);
    EXPECT_EQ(txt()->y(), 400 - txt()->height());
    // The last line shows in the screen's window (the mask from -348 to 316).
    const std::string& shown = txt()->text();
    const auto lastRule = shown.rfind("Rule ");
    ASSERT_NE(lastRule, std::string::npos);
    const rt::Rect box = txt()->getCharBoundaries(int(characters(shown.substr(0, lastRule))));
    EXPECT_GT(txt()->y() + box.y, -348);
    EXPECT_LT(txt()->y() + box.y + box.height, 316);
    look("privacy_screen_long_page_end.png");
}

}  // namespace
}  // namespace privacytest
