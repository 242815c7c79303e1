// Hostile answers of the consent service on a first start: huge privacy pages and scripts that
// cannot be parsed, that recurse, that leave no popup and no goto=game, or whose popups hold
// nothing to press (at once or after a press). Every start still reaches the title's Play button,
// the "vobEU" store on disk holds no broken script to apply later and int_agree as the built-in
// script leaves it, and one line names the fault.
#include <algorithm>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "game/privacy/CtrlEU.h"
#include "game/privacy/PrivacyPolicy.h"
#include "privacy/ConsentServiceFixture.h"
#include "runtime/core/Log.h"
#include "runtime/storage/SharedObject.h"
#include "support/LoopbackServer.h"

namespace privacytest {
namespace {

using game::privacy::CtrlEU;
using game::privacy::PrivacyPolicy;
using testsupport::LoopbackServer;
using testsupport::Reply;

// A page of paragraphs that each hold a link, at least `bytes` long.
std::string linkedPage(std::size_t bytes) {
    std::string page = "<html><body>";
    page.reserve(bytes + 256);
    for (int n = 0; page.size() < bytes; ++n)
        page += "<p>Paragraph " + std::to_string(n) + " of our rules, with <a href=\"https://example.com/rules/" +
                std::to_string(n) + "\">a link to read more</a> about what we keep and why.</p>";
    return page + "</body></html>";
}

std::string singleWordPage(std::size_t bytes) { return "<html><body>" + std::string(bytes, 'w') + "</body></html>"; }

std::string randomBytes(std::size_t n) {
    std::mt19937 gen(7);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(gen() & 0xFF);
    return s;
}

std::string deepBraces(std::size_t depth) { return "popup_group:" + std::string(depth, '{') + std::string(depth, '}'); }

struct Row {
    const char* what;
    std::string page;    // the privacy page; empty: a plain one
    std::string script;  // the consent script
    const char* line;    // a fragment of the line that must be logged
    const char* tap = nullptr;  // an element of the first popup to press before the start goes on
};

// The line of a script that cannot be played; it comes once.
constexpr const char* kRefused = "[PrivacyPolicy] the script ";

std::vector<Row> rows() {
    // The page rows take the built-in script from the service; their line is the page's own.
    const std::string builtIn = CtrlEU::kBuiltInScript;
    const char* pageLine = "[PrivacyPolicy] the privacy ";
    return {
        {"a 1 MB page of linked paragraphs", linkedPage(1 << 20), builtIn, pageLine},
        {"a 20 MB page", linkedPage(20 << 20), builtIn, pageLine},
        {"a 400 KB single word", singleWordPage(400 << 10), builtIn, pageLine},
        {"a quote of the parameters left unclosed", "", "onStart:'int_iba=1; goto=game;",
         "[PrivacyPolicy] the script has a quote of the parameters that is not closed: the built-in script"},
        {"garbage bytes", "", randomBytes(4096), "[PrivacyPolicy] the script has a quote of the parameters"},
        {"braces nested 100,000 deep", "", deepBraces(100000),
         "[PrivacyPolicy] the script nests braces deeper than"},
        {"two popups whose onStart go to each other", "",
         "popup_group:{ popup_a:{ ctrl_a:{ onStart:'goto=popup_b;' } btn_a:{ text:'A', onPress:'goto=game;' } } "
         "popup_b:{ ctrl_b:{ onStart:'goto=popup_a;' } btn_b:{ text:'B', onPress:'goto=game;' } } }",
         "[PrivacyPolicy] the script shows popups from popups nested deeper than"},
        {"int_agree set without goto=game", "",
         "onStart:'int_agree=1; int_probe=9;' popup_group:{ popup_a:{ btn_a:{ text:'A', onPress:'goto=game;' } } }",
         "[PrivacyPolicy] the script shows no popup and does not close the consent flow: the built-in script"},
        {"a popup with text and no button", "", "popup_group:{ popup_a:{ txt_a:{ text:'Hello' } } }",
         "[PrivacyPolicy] the script shows popup 'popup_a' with nothing to press: the built-in script"},
        {"a press that goes to no popup", "",
         "popup_group:{ popup_a:{ btn_go:{ text:'Go', onPress:'int_probe=9; goto=popup_\x01nowhere;' } } }",
         "[PrivacyPolicy] the script goes to no popup 'popup_\\x01nowhere': the built-in script", "btn_go"},
        {"a press that goes to a popup with nothing to press", "",
         "popup_group:{ popup_a:{ btn_go:{ text:'Go', onPress:'goto=popup_dead;' } } "
         "popup_dead:{ txt_a:{ text:'Wait' } vec_b:{ defPic:'VecBgBlue' } } }",
         "[PrivacyPolicy] the script shows popup 'popup_dead' with nothing to press: the built-in script", "btn_go"},
    };
}

class HostileServiceTest : public ConsentServiceTest {
protected:
    // The store as the next start reads it from disk.
    rt::Value storeOnDisk() {
        std::ifstream in(rt::SharedObject::getLocal("vobEU")->filePath());
        rt::Value store = in ? rt::Value::parse(in, nullptr, false) : rt::Value::object();
        return store.is_object() ? store : rt::Value::object();
    }
};

TEST_F(HostileServiceTest, EveryFirstStartReachesTheTitle) {
    const std::string shortPage = "<html><body>" + std::string(4000, 'p') + "</body></html>";
    bool first = true;
    for (const auto& row : rows()) {
        SCOPED_TRACE(row.what);
        LoopbackServer server;
        std::string script = row.script;
        server.on("GET", "/consent.php", [script](const testsupport::RecordedRequest& r) {
            return r.hasQuery("application_id") ? Reply::text(script) : Reply::text("ok");
        });
        server.on("GET", "/privacy.mobile.html", Reply::text(row.page.empty() ? shortPage : row.page));
        log_.clear();
        rt::storage::setDataDir(base_ / std::to_string(std::hash<std::string>{}(row.what)));
        std::string base = server.baseUrl();
        beforeStart_ = [base] { game::privacy::consentBaseAddress() = base; };
        first ? start() : restart();
        first = false;
        if (row.tap) {
            std::string path = std::string("ctrlEU.curPopUp.") + row.tap;
            ASSERT_TRUE(waitFor([&] { return driver().isShown(path); }, 300)) << driver().dump();
            ASSERT_TRUE(driver().tap(path));
        }
        EXPECT_TRUE(waitFor([&] { return driver().isShown("main.#0.stepMC.btnPlay"); }, 900))
            << "the start never reached the title";
        const bool refused = row.page.empty();
        // A long page may come after the title; it must come, and the game goes on meanwhile.
        if (!refused) {
            EXPECT_TRUE(waitFor([&] { return !PrivacyPolicy::INS().showsConnectMessage(); }, 3000)) << "the page is shown";
        }
        EXPECT_TRUE(log_.contains(row.line)) << "missing line: " << row.line;
        auto lines = log_.lines();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find(kRefused) == 0; }),
                  refused ? 1 : 0);
        // As after a transport error: the consent report goes at once, without the check.
        std::size_t reports = 0;
        for (const auto& r : server.requestsTo("/consent.php")) reports += r.hasQuery("application_id") ? 0 : 1;
        EXPECT_EQ(reports, refused ? 1u : 0u);

        rt::Value store = storeOnDisk();
        std::string kept = store.value("defaultSettingsData", std::string(CtrlEU::kBuiltInScript));
        EXPECT_TRUE(kept == CtrlEU::kBuiltInScript) << "kept to apply later: " << rt::quoteOutside(kept, 80);
        ASSERT_TRUE(store.contains("level") && store["level"].is_object());
        const rt::Value& level = store["level"];
        EXPECT_TRUE(level.value("int_agree", rt::Value(nullptr)).is_null()) << level.dump();
        EXPECT_EQ(level.value("int_coppa", rt::Value(nullptr)), 1) << "the built-in values";
        EXPECT_TRUE(level.value("int_probe", rt::Value(nullptr)).is_null()) << "nothing of a broken script stays";
    }
}

}  // namespace
}  // namespace privacytest
