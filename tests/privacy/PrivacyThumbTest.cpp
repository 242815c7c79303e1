// The privacy screen's scroll thumb as the player meets it: at the top of its track when the screen
// opens, whatever the field shows (the connect message offline, a cached text, a downloaded one),
// and moving down its track, step by step, as the text is dragged up to its end.
#include <ostream>
#include <string>
#include <utility>

#include "game/privacy/PolicyText.h"
#include "game/privacy/PrivacyPolicy.h"
#include "runtime/storage/Folders.h"
#include "privacy/ConsentServiceFixture.h"
#include "support/LoopbackServer.h"

namespace privacytest {
namespace {

using game::privacy::PrivacyPolicy;
using testsupport::LoopbackServer;
using testsupport::Reply;

constexpr const char* BTN = "privacyTxt.btnConfigMc.menu.btnPrv.btnMainPrivacy";
constexpr double kTop = -260, kBottom = 295;  // the thumb's y at either end of its track

enum class Source { Offline, Cache, Download };

struct Case {
    const char* name;
    Source source;
    bool scrolls;  // the text is longer than the screen
};
void PrintTo(const Case& k, std::ostream* os) { *os << k.name; }

class PrivacyThumbTest : public ConsentServiceTest, public testing::WithParamInterface<Case> {
protected:
    std::shared_ptr<rt::TextField> txt() { return PrivacyPolicy::INS().textField(); }
    std::shared_ptr<rt::DisplayObject> thumb() { return PrivacyPolicy::INS().screen()->getChildByName("btnScroll"); }
    LoopbackServer server_;
};

// A text of many short lines, well over a screen's height.
std::string longText() {
    std::string html;
    for (int n = 0; n < 120; ++n) html += "<p>Rule " + std::to_string(n) + ": we keep what you tell us safe.</p>";
    return html;
}

TEST_P(PrivacyThumbTest, StartsAtTheTopAndFollowsTheTextDown) {
    const Case& k = GetParam();
    switch (k.source) {
        case Source::Offline:
            startWith("");
            break;
        case Source::Cache:
            rt::storage::createDirectory(rt::storage::Folder::App, PrivacyPolicy::DIRECTORY);
            ASSERT_TRUE(PrivacyPolicy::saveString(PrivacyPolicy::TEXT_FILE, longText()));
            startWith("");
            break;
        case Source::Download:
            server_.on("GET", "/privacy.mobile.html", Reply::text(sampleFile("privacy.mobile.html")));
            startWith(server_.baseUrl());
            break;
    }
    ASSERT_TRUE(runUntil([&] { return root().currentFrame() == 2; }, 600));
    if (k.source == Source::Download) {
        ASSERT_TRUE(waitFor([&] { return !PrivacyPolicy::INS().showsConnectMessage(); }));
    }
    EXPECT_EQ(PrivacyPolicy::INS().showsConnectMessage(), k.source == Source::Offline);
    runUntil([&] { return !root().getChildByName("fadeCover"); }, 90);
    ASSERT_TRUE(driver().tap(BTN));
    runFrames(1);
    ASSERT_TRUE(thumb());
    EXPECT_EQ(thumb()->y(), kTop) << "text at the top, thumb at the top";

    if (!k.scrolls) {
        // Nothing to scroll: drags either way leave the thumb at the top.
        for (auto [from, to] : {std::pair{600.0, 450.0}, std::pair{300.0, 600.0}}) {
            driver().dragFromTo({600, from}, {600, to}, 5);
            runFrames(2);
            EXPECT_EQ(thumb()->y(), kTop);
        }
        return;
    }
    const double ys = -340, ym = 400 - txt()->height();  // the field's limits: its place in the art, its end
    ASSERT_LT(ym, ys);
    EXPECT_EQ(txt()->y(), ys);
    // Drags up, 150 units at a time: the thumb moves down with every one, in the share of the text
    // scrolled, until both reach their ends.
    double last = thumb()->y();
    int drags = 0;
    for (; drags < 200 && txt()->y() > ym; ++drags) {
        driver().dragFromTo({600, 600}, {600, 450}, 5);
        runFrames(2);
        SCOPED_TRACE(testing::Message() << "drag " << drags << ", text at " << txt()->y());
        ASSERT_GT(thumb()->y(), last);
        EXPECT_NEAR(thumb()->y(), kTop + (kBottom - kTop) * (txt()->y() - ys) / (ym - ys), 0.01);
        last = thumb()->y();
    }
    EXPECT_GT(drags, 2) << "several drags to the end";
    EXPECT_EQ(txt()->y(), ym);
    EXPECT_NEAR(thumb()->y(), kBottom, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Sources, PrivacyThumbTest,
                         testing::Values(Case{"TheConnectMessageOffline", Source::Offline, false},
                                         Case{"ACachedText", Source::Cache, true},
                                         Case{"ADownloadedText", Source::Download, true}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The thumb's rule on its own: the ends of the scroll range, and no place outside its track.
TEST(PolicyTextThumb, EndsNothingToScrollAndNeverOffTheTrack) {
    using game::privacy::policytext::thumbY;
    struct Row {
        double y, ys, ym, thumb;
    };
    for (const Row& r : {Row{-340, -340, -2000, kTop}, Row{-2000, -340, -2000, kBottom},
                         Row{-1170, -340, -2000, (kTop + kBottom) / 2},
                         Row{0, -340, 0, kTop},       // the connect message, placed at the lower limit 0
                         Row{-100, -340, -100, kTop},  // a short text after a drag
                         Row{-340, -340, -340, kTop}, Row{-2500, -340, -2000, kBottom}, Row{-200, -340, -2000, kTop}}) {
        SCOPED_TRACE(testing::Message() << "y " << r.y << " between " << r.ys << " and " << r.ym);
        EXPECT_DOUBLE_EQ(thumbY(r.y, r.ys, r.ym), r.thumb);
    }
}

}  // namespace
}  // namespace privacytest
