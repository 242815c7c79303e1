// The whole game against the loopback publisher service: one authentication after consent (install
// true on a first start, false on the next), a campaign request when back opens the leave dialog,
// an impression from the more-games button; and the default build, with no address, offline.
#include <chrono>
#include <thread>

#include "game/privacy/AdvertConsent.h"
#include "game/privacy/BootUp.h"
#include "publisher/PublisherFixture.h"
#include "shell/ShellFixture.h"

namespace publishertest {
namespace {

using P = PublisherService;

class PlayThroughTest : public shelltest::ShellTest {
protected:
    void TearDown() override {
        shelltest::ShellTest::TearDown();
        AdvertConsent::resetForTests();
    }
    // Starts the game against the service; the consent rights are those the privacy forms leave.
    void startOnline() {
        beforeStart_ = [this] { VobRelix::setServiceAddressForTests(service_.baseUrl(), kKey); };
        start();
        ASSERT_TRUE(runUntil([] { return game::privacy::BootUp::hasInstance(); }, 5));
        auto boot = game::privacy::BootUp::instance();
        ASSERT_FALSE(boot->isInit());
        boot->addEventListener(game::privacy::BootUp::CONSENT_ACQUIRE,
                               [](rt::Event&) { AdvertConsent::installForTests(allRights(), std::string(kTracking)); });
    }
    // Frames with a short real pause between them, so loopback answers come in.
    bool waitFor(const std::function<bool()>& pred, int frames = 300) {
        for (int i = 0; i < frames; ++i) {
            if (pred()) return true;
            runFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return pred();
    }
    PublisherService service_;
};

TEST_F(PlayThroughTest, OneStartAuthenticatesAfterConsentAndTheScreensReport) {
    startOnline();
    ASSERT_TRUE(waitFor([&] { return service_.requestsTo(P::AUTH).size() == 1 && VobRelix::master_id() == 7; }));
    EXPECT_TRUE(game::privacy::BootUp::instance()->isInit()) << "only after consent";
    EXPECT_EQ(service_.requestsTo(P::AUTH)[0].queryValue("install"), "true");
    ASSERT_TRUE(runUntil([&] { return root().currentFrame() == 2; }, 400));

    driver().key(rt::Keyboard::BACK);
    ASSERT_TRUE(dialogOnStage()) << "back opens the leave dialog";
    ASSERT_TRUE(waitFor([&] { return service_.requestsTo(P::CAMPAIGN).size() == 1; }));
    EXPECT_TRUE(VobRelix::banner().isBuilt()) << "with the campaign of the authentication";
    ASSERT_TRUE(driver().tap("stage.leaveui.leave_ui.leaveui_no"));
    ASSERT_FALSE(dialogOnStage());

    runMs(1600);
    root().gotoAndStop(11);
    runFrames(1);
    ASSERT_TRUE(driver().tap("moreGames.more_btn1"));
    EXPECT_TRUE(VobRelix::moreGamesOpen());
    ASSERT_TRUE(waitFor([&] { return service_.requestsTo(P::MORE_IMPRESSION).size() == 1; }));
    EXPECT_EQ(service_.requestsTo(P::MORE_IMPRESSION)[0].queryValue("master_id"), "7");
    driver().key(rt::Keyboard::BACK);
    EXPECT_FALSE(VobRelix::moreGamesOpen());
    EXPECT_FALSE(dialogOnStage()) << "the key that closed the list went no further";
    EXPECT_EQ(service_.requestsTo(P::AUTH).size(), 1u);
    root().gotoAndStop(2);

    restart();
    startOnline();
    ASSERT_TRUE(waitFor([&] { return service_.requestsTo(P::AUTH).size() == 2; }));
    EXPECT_EQ(service_.requestsTo(P::AUTH)[1].queryValue("install"), "false") << "the second start";
}

TEST_F(PlayThroughTest, TheDefaultBuildPlaysOffline) {
    beforeStart_ = [] { AdvertConsent::installForTests(allRights(), std::string(kTracking)); };
    startToHome();
    EXPECT_TRUE(VobRelix::inited());
    driver().key(rt::Keyboard::BACK);
    runMs(500);
    EXPECT_TRUE(dialogOnStage());
    EXPECT_EQ(rt::net::Http::instance().pending(), 0u);
    EXPECT_EQ(service_.server().requestCount(), 0u);
    EXPECT_TRUE(log_.contains("[VOBRELIX] started offline"));
}

}  // namespace
}  // namespace publishertest
