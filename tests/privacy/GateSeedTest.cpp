// The parents' gate draws its questions from the run's seed, chosen as the game's start chooses it:
// fresh installs started without a seed each draw their own questions, two started with the same
// seed draw the same ones.
#include <optional>
#include <string>
#include <vector>

#include "game/privacy/PrivacyPolicy.h"
#include "game/privacy/elements/VobGates.h"
#include "privacy/ConsentServiceFixture.h"
#include "runtime/core/Random.h"
#include "support/LoopbackServer.h"

namespace privacytest {
namespace {

using testsupport::LoopbackServer;
using testsupport::Reply;

class GateSeedTest : public ConsentServiceTest {
protected:
    void SetUp() override {
        ConsentServiceTest::SetUp();
        server_.on("GET", "/consent.php", [](const testsupport::RecordedRequest& r) {
            return r.hasQuery("application_id") ? Reply::text(sampleFile("consent.php")) : Reply::text("ok");
        });
        server_.on("GET", "/privacy.mobile.html", Reply::text(sampleFile("privacy.mobile.html")));
    }

    std::string text(const std::string& path) {
        auto tf = std::dynamic_pointer_cast<rt::TextField>(driver().find(path));
        return tf ? tf->text() : "<none>";
    }
    bool tapNow(const std::string& path) {
        bool ok = driver().tap(path);
        runFrames(1);
        return ok;
    }
    // The question on show: the task and its six answers.
    std::string question() {
        std::string q = text(std::string(P) + "prtask_task.mc.txt_task");
        for (int i = 0; i < 6; ++i) q += " | " + text(std::string(P) + "prtask_task.mc.b" + std::to_string(i) + ".txt");
        return q;
    }

    // A fresh install started with `seed` (none: as the game starts without --seed). A seven-year-old
    // reaches the parents' gate; its first question, and the one after a wrong answer.
    std::vector<std::string> questionsOfAFreshInstall(std::optional<std::uint64_t> seed) {
        rt::storage::setDataDir(base_ / ("install-" + std::to_string(++installs_)));
        beforeStart_ = [this, seed] {
            game::privacy::consentBaseAddress() = server_.baseUrl();
            rt::seedGlobalRandom(seed);
        };
        installs_ == 1 ? start() : restart();
        std::vector<std::string> asked;
        if (!waitFor([&] { return driver().isShown(std::string(P) + "agebtns20_age.mc.b12"); })) {
            ADD_FAILURE() << "the age popup never showed";
            return asked;
        }
        EXPECT_TRUE(tapNow(std::string(P) + "agebtns20_age.mc.b12"));  // 7
        EXPECT_TRUE(tapNow(std::string(P) + "btn_next"));
        auto task = std::dynamic_pointer_cast<game::privacy::VobParentsTask>(
            game::privacy::PrivacyPolicy::INS().ctrl()->element("prtask_task"));
        if (!task || !driver().isShown(std::string(P) + "prtask_task.mc.b0")) {
            ADD_FAILURE() << "the parents' gate never showed";
            return asked;
        }
        asked.push_back(question());
        for (int i = 0; i < 6; ++i) {
            const std::string b = std::string(P) + "prtask_task.mc.b" + std::to_string(i);
            if (text(b + ".txt") != std::to_string(task->result)) {
                EXPECT_TRUE(tapNow(b));
                break;
            }
        }
        EXPECT_EQ(task->errorK, 1);
        asked.push_back(question());
        return asked;
    }

    LoopbackServer server_;
    int installs_ = 0;
    static constexpr const char* P = "ctrlEU.curPopUp.";
};

TEST_F(GateSeedTest, FreshInstallsWithoutASeedAskTheirOwnQuestionsAndAGivenSeedRepeatsThem) {
    struct Case {
        const char* what;
        std::optional<std::uint64_t> first, second;
        bool same;
    } cases[] = {
        {"no seed, twice", std::nullopt, std::nullopt, false},
        {"seed 7, twice", 7, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto first = questionsOfAFreshInstall(c.first);
        const auto second = questionsOfAFreshInstall(c.second);
        ASSERT_EQ(first.size(), 2u);
        ASSERT_EQ(second.size(), 2u);
        // Two products with six answers each: equal by chance about once in 10^20 fresh pairs.
        if (c.same)
            EXPECT_EQ(first, second);
        else
            EXPECT_NE(first, second);
    }
    EXPECT_TRUE(log_.contains("[Random] seeded from the system's entropy: "));
}

}  // namespace
}  // namespace privacytest
