// The whole game against the loopback publisher service: one authentication after consent (install
// true on a first start, false on the next), the leave dialog's banner with its games (one impression
// a game, a tapped icon's click report) and its campaign request, an impression from the more-games
// button, the facade's interstitial until its close button; and the default build, offline.

#include "game/privacy/AdvertConsent.h"
#include "game/privacy/BootUp.h"
#include "game/publisher/construct/Frame1.h"
#include "publisher/PublisherFixture.h"
#include "shell/ShellFixture.h"
#include "support/Fixtures.h"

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
        return testsupport::waitFor(pred, [this] { runFrames(1); }, frames);
    }
    // The driver's path of a shown object: "stage." and the names down to it.
    static std::string pathOf(const rt::DisplayObject& object) {
        std::string path = object.name();
        for (auto* p = object.parent(); p && p->parent(); p = p->parent()) path = p->name() + "." + path;
        return "stage." + path;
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
    ASSERT_TRUE(VobRelix::banner().isBuilt()) << "with the campaign of the authentication";
    const auto& icons = VobRelix::banner().icons();
    std::vector<std::string> games;
    for (const auto& icon : icons) games.push_back(icon->game_id());
    EXPECT_EQ(games, (std::vector<std::string>{"300", "301", "302"}));
    ASSERT_TRUE(icons[0]->stage()) << "the first icon is shown";
    ASSERT_TRUE(driver().tap(pathOf(*icons[0]) + ".pic"));
    ASSERT_TRUE(waitFor([&] { return service_.requestsTo(P::BANNER_CLICK).size() == 1; }));
    const auto click = service_.requestsTo(P::BANNER_CLICK)[0];
    EXPECT_EQ(click.method, "POST");
    EXPECT_EQ(click.formValue("id_game"), "300");
    EXPECT_EQ(click.formValue("creative_id"), "40");
    EXPECT_EQ(click.formValue("master_id"), "7");
    // The carousel goes round every game and on to the first again: one impression a game.
    runMs(3 * 1000 * game::publisher::BannerState::CAROUSEL_SECONDS + 500);
    ASSERT_TRUE(waitFor([&] { return service_.requestsTo(P::BANNER_IMPRESSION).size() >= 3; }));
    std::vector<std::string> shown;
    for (const auto& r : service_.requestsTo(P::BANNER_IMPRESSION)) shown.push_back(r.queryValue("game_id"));
    EXPECT_EQ(shown, (std::vector<std::string>{"300", "301", "302"}));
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
    runFrames(1);

    // The facade's interstitial, with the authentication's data, until its close button.
    int dismissed = 0;
    VobRelix::DISPACHER().addEventListener(VobRelix::INTERSTITIAL_DISMISSED, [&](rt::Event&) { ++dismissed; });
    VobRelix::showInterstitialAds(root().self());
    ASSERT_TRUE(waitFor([&] { return service_.requestsTo(P::INTERSTITIAL_IMPRESSION).size() == 1; }));
    runMs(2000);
    ASSERT_TRUE(driver().tap("stage.vobInterstitial.btnClose"));
    runMs(2000);
    EXPECT_EQ(dismissed, 1);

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
