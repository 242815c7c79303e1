// The first versions of the services the shell leans on: the ad wrapper over the simulated ad
// network, the rating prompt and button, the no-connection dialog, the publisher client's facade,
// and the tooth-task game's gesture component and sound manager.
#include "shell/ShellFixture.h"

#include "game/ads/RateBoxExample.h"
#include "game/ads/RateUsBtn.h"
#include "game/taskgame/Mobile.h"
#include "runtime/services/RatingService.h"

namespace shelltest {
namespace {

using game::ads::AdMobAsV3;
using rt::services::SimAdNetwork;

class ServicesTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        beforeStart_ = [] { game::GameMain::adUnitIds() = testAdUnits(); };
    }
    void record(rt::EventDispatcher& d) {
        for (const char* t : {AdMobAsV3::FAILED_LOAD, AdMobAsV3::SCREEN_DISMISSED, AdMobAsV3::REWARDED_CLOSED,
                              AdMobAsV3::TIMER_ENDED})
            d.addEventListener(t, [this](rt::Event& e) { events_.push_back(e.type()); });
    }
    std::vector<std::string> events_;
};

TEST_F(ServicesTest, AdWrapperStartsTheNetworkOnConsentAndPreloads) {
    start();
    runFrames(1);
    auto& ads = SimAdNetwork::sim();
    EXPECT_FALSE(root().adMob->started()) << "consent is not settled on frame 1";
    EXPECT_EQ(ads.initialiseCalls(), 0);
    ASSERT_TRUE(runUntil([] { return game::privacy::BootUp::instance()->isInit(); }, 30));
    EXPECT_TRUE(root().adMob->started());
    runMs(1000);
    ASSERT_EQ(ads.loads().size(), 2u);
    EXPECT_EQ(ads.loads()[0].format, rt::services::AdFormat::Interstitial);
    EXPECT_EQ(ads.loads()[0].adUnitId, "test-interstitial");
    EXPECT_EQ(ads.loads()[1].format, rt::services::AdFormat::RewardedInterstitial)
        << "rewarded ads are served as rewarded interstitials";
    EXPECT_EQ(ads.loads()[1].adUnitId, "test-rewarded");
}

TEST_F(ServicesTest, AdWrapperTakesTheIosUnitsOnIos) {
    beforeStart_ = [] {
        auto ids = testAdUnits();
        ids.interstitialIos = "ios-interstitial";
        ids.rewardedIos = "ios-rewarded";
        game::GameMain::adUnitIds() = ids;
    };
    options_.device = "ios";
    start();
    runFrames(1);
    EXPECT_EQ(root().adMob->interstitialUnitId(), "ios-interstitial");
    EXPECT_EQ(root().adMob->rewardedUnitId(), "ios-rewarded");
}

// An interstitial shows only more than 7000 ms after the last activation and not while the app is
// in the background; where it cannot, FAILED_LOAD comes instead.
TEST_F(ServicesTest, InterstitialAtOnceFollowsTheActivationRules) {
    start();
    runFrames(2);
    auto& ads = SimAdNetwork::sim();
    AdMobAsV3& ad = *root().adMob;
    record(ad);
    runMs(1000);
    ad.showInterstitialAd();
    EXPECT_EQ(events_, std::vector<std::string>{AdMobAsV3::FAILED_LOAD}) << "too soon after the activation";
    events_.clear();
    runMs(6200);
    rt::device::NativeApplication::instance().queueFocus(false);
    runFrames(1);
    ad.showInterstitialAd();
    EXPECT_TRUE(events_.empty()) << "switched off in the background: nothing at all";
    rt::device::NativeApplication::instance().queueFocus(true);
    runFrames(1);
    EXPECT_EQ(events_, std::vector<std::string>{AdMobAsV3::FAILED_LOAD}) << "the dropped request is answered";
    events_.clear();
    ad.showInterstitialAd();
    EXPECT_EQ(events_, std::vector<std::string>{AdMobAsV3::FAILED_LOAD}) << "the activation restarts the wait";
    events_.clear();
    runMs(7100);
    ad.showInterstitialAd();
    runFrames(1);
    ASSERT_TRUE(ads.shownFormat().has_value());
    ads.closeShownAd();
    runFrames(1);
    EXPECT_EQ(events_, std::vector<std::string>{AdMobAsV3::SCREEN_DISMISSED});
    runMs(700);
    EXPECT_EQ(ads.loads().back().format, rt::services::AdFormat::Interstitial) << "the next one is preloaded";
}

TEST_F(ServicesTest, OverlayWithoutAnAdReportsFailedLoadThenTimerEnded) {
    beforeStart_ = [] { SimAdNetwork::sim().setFill(false); };
    startToHome();
    record(*root().adMob);
    runMs(1200);
    root().adMob->showInterstitialAd(true);
    auto overlay = player().stage().getChildByName(AdMobAsV3::OVERLAY_NAME);
    ASSERT_TRUE(overlay);
    EXPECT_EQ(player().stage().getChildAt(player().stage().numChildren() - 1), overlay);
    runFrames(89);
    EXPECT_TRUE(events_.empty()) << "three seconds' worth of frames first";
    runFrames(1);
    EXPECT_EQ(events_, (std::vector<std::string>{AdMobAsV3::FAILED_LOAD, AdMobAsV3::TIMER_ENDED}));
    EXPECT_TRUE(overlay->parent()) << "the overlay stays 900 ms";
    runMs(1100);
    EXPECT_FALSE(overlay->parent());
}

// The tooth-task game's call: a check once a second for up to 4 s.
TEST_F(ServicesTest, LoadInterstitialWaitsUpToItsDelay) {
    startToHome();
    AdMobAsV3& ad = *root().adMob;
    record(ad);
    auto& ads = SimAdNetwork::sim();
    // Loaded already: shown after 3 s.
    ad.loadInterstitialAd(false, 4);
    runMs(2900);
    EXPECT_FALSE(ads.shownFormat().has_value());
    runMs(200);
    ASSERT_TRUE(ads.shownFormat().has_value());
    ads.closeShownAd();
    runFrames(1);
    // None to be had: the time runs out.
    ads.setFill(false);
    runMs(1000);
    events_.clear();
    ad.loadInterstitialAd(false, 4);
    runMs(4100);
    EXPECT_EQ(events_, (std::vector<std::string>{AdMobAsV3::FAILED_LOAD, AdMobAsV3::TIMER_ENDED}));
}

TEST_F(ServicesTest, RewardedAdGrantsOnlyWhenTheRewardCame) {
    startToHome();
    AdMobAsV3& ad = *root().adMob;
    record(ad);
    auto& ads = SimAdNetwork::sim();
    ad.showRewardAd();
    runFrames(1);
    ASSERT_TRUE(ads.shownFormat().has_value());
    EXPECT_FALSE(ad.didReceiveReward());
    runMs(5100);
    EXPECT_TRUE(ad.didReceiveReward());
    ads.closeShownAd();
    runFrames(1);
    EXPECT_EQ(events_, std::vector<std::string>{AdMobAsV3::REWARDED_CLOSED});
    // Nothing loaded and the network down: FAILED_LOAD and the no-connection dialog.
    rt::services::SimReachability::sim().setReachable(false);
    runFrames(1);
    events_.clear();
    ad.showRewardAd();
    EXPECT_EQ(events_, std::vector<std::string>{AdMobAsV3::FAILED_LOAD});
    EXPECT_FALSE(ad.didReceiveReward());
    EXPECT_TRUE(driver().isShown("stage.nnetworkDialog"));
}

TEST_F(ServicesTest, BannerCallsAreSafeWithoutABanner) {
    startToHome();
    log_.clear();
    // A view that never loaded: only the empty dark strip goes on the stage.
    root().adMob->setVisibility(true);
    EXPECT_TRUE(root().adMob->bannerVisibility());
    EXPECT_TRUE(root().adMob->subBanner()->stage());
    EXPECT_FALSE(root().adMob->secondBanner());
    root().adMob->setVisibility(false);
    EXPECT_FALSE(root().adMob->subBanner()->stage());
    int destroyed = 0;
    root().adMob->addEventListener(AdMobAsV3::DESTROY_BANNER, [&](rt::Event&) { ++destroyed; });
    root().adMob->destroyAd();
    EXPECT_EQ(destroyed, 1);
    // A destroyed view cannot show: logged, and the strip goes again.
    root().adMob->setVisibility(true);
    EXPECT_TRUE(log_.contains("cant change visibility - do you have an ad loaded?"));
    EXPECT_FALSE(root().adMob->subBanner()->stage());
}

// The review limit by installer store, and the busy flag around an in-app review.
TEST_F(ServicesTest, RatingPromptLimitsByStore) {
    using rt::device::InstallerStore;
    struct Case {
        InstallerStore store;
        std::vector<bool> limitAfterRequests;  // before the 1st, after the 1st, 2nd, 3rd, 4th request
        int reviewsShown;
    } cases[] = {
        {InstallerStore::GooglePlay, {false, true, true, true, true}, 2},
        {InstallerStore::AppStore, {false, false, false, false, true}, 4},
        {InstallerStore::Amazon, {false, false, false, false, false}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rt::device::toString(c.store));
        auto& rating = rt::services::SimRatingService::sim();
        beforeStart_ = [&] {
            game::GameMain::adUnitIds() = testAdUnits();
            rt::services::SimRatingService::sim().setInstallerStore(c.store);
        };
        if (root_)
            restart();
        else
            start();
        runFrames(2);
        auto box = root().rateBox;
        ASSERT_TRUE(box);
        int limitEvents = 0;
        box->addEventListener(game::ads::RateBoxExample::REVIEW_LIMIT_REACHED, [&](rt::Event&) { ++limitEvents; });
        for (size_t i = 0; i < c.limitAfterRequests.size(); ++i) {
            EXPECT_EQ(box->isRatingControllerLimitReached(), c.limitAfterRequests[i]) << "after " << i;
            if (i == c.limitAfterRequests.size() - 1) break;
            box->showRatingDialog();
            if (rating.reviewShowing()) rating.completeReview();
            if (rating.dialogShowing()) rating.answerDialog(rt::services::SimRatingService::Answer::Later);
            runFrames(1);
        }
        EXPECT_EQ(rating.reviewRequests(), c.reviewsShown);
        EXPECT_EQ(limitEvents, c.store == InstallerStore::AppStore ? 1 : 0);
        auto store = rt::SharedObject::getLocal(game::ads::RateBoxExample::storeName());
        EXPECT_EQ(store->data()["reviewControllerCounter"], c.reviewsShown);
        std::error_code ec;
        fs::remove_all(base_ / "data", ec);
    }
}

TEST_F(ServicesTest, InAppReviewIsBusyForTenSecondsAndRatingIsSaved) {
    startToHome();
    auto box = root().rateBox;
    root().preloaderActive = 0;
    box->showRatingDialog();
    EXPECT_EQ(root().preloaderActive, rt::Value(1));
    runMs(9900);
    EXPECT_EQ(root().preloaderActive, rt::Value(1));
    runMs(200);
    EXPECT_EQ(root().preloaderActive, rt::Value(0));
    // Rating in the service's own dialog is remembered for this version.
    auto& rating = rt::services::SimRatingService::sim();
    rating.completeReview();
    int rated = 0;
    box->addEventListener(game::ads::RateBoxExample::DID_RATE, [&](rt::Event&) { ++rated; });
    EXPECT_FALSE(box->didRateCurrentVersion());
    box->showRatingDialog();  // Google Play takes a second review request
    rating.completeReview();
    box->showRatingDialog();  // then the service's own dialog
    ASSERT_TRUE(rating.dialogShowing());
    rating.answerDialog(rt::services::SimRatingService::Answer::Rate);
    runFrames(1);
    EXPECT_EQ(rated, 1);
    EXPECT_TRUE(box->didRateCurrentVersion());
    restart();
    runFrames(2);
    EXPECT_TRUE(root().rateBox->didRateCurrentVersion());
}

TEST_F(ServicesTest, RatingPromptWithoutARatingServiceOffersNothing) {
    beforeStart_ = [] { rt::services::SimRatingService::sim().setSupported(false); };
    startToHome();
    auto box = root().rateBox;
    ASSERT_TRUE(box) << "the root makes it wherever ads are supported";
    EXPECT_FALSE(box->areRatingConditionsMet());
    EXPECT_FALSE(box->didRateCurrentVersion());
    EXPECT_FALSE(box->isRatingControllerLimitReached()) << "inert: every query answers false";
    box->showRatingDialog();
    EXPECT_FALSE(rt::services::SystemLayer::instance().isShowing());
}

// The rate-us button decides once, when first on the stage; it hides on rating or on the limit.
TEST_F(ServicesTest, RateUsButtonVisibility) {
    startToHome();
    auto makeButton = [&] {
        auto b = rt::art::Library::instance().createAs<game::ads::RateUsBtn>("RateUsBtn");
        root().addChild(b);
        return b;
    };
    auto shown = makeButton();
    EXPECT_TRUE(shown->visible()) << "not rated, limit open";
    rt::services::SimRatingService::sim().setInAppReviewShows(true);
    shown->displayRating();
    EXPECT_TRUE(shown->visible()) << "Google Play's limit event only comes at the fourth request";
    EXPECT_FALSE(makeButton()->visible()) << "a later button starts hidden once the limit is reached";
    root().removeChild(shown.get());
    root().addChild(shown);
    EXPECT_TRUE(shown->visible()) << "decided only the first time";
}

// Offline, a press on more games raises the no-connection dialog; while it shows it takes every press
// on the stage, so one OK brings the game back. A raise from code while one shows stacks a second.
TEST_F(ServicesTest, NoConnectionDialogTakesThePointerAndStacks) {
    startToHome();
    runMs(1600);  // the title step's fading cover takes the pointer while it shows
    root().gotoAndStop(11);
    rt::services::SimReachability::sim().setReachable(false);
    runFrames(1);
    auto dialogs = [&] {
        int n = 0;
        for (int i = 0; i < player().stage().numChildren(); ++i)
            n += player().stage().getChildAt(i)->name() == "nnetworkDialog";
        return n;
    };
    int presses = 0;  // on the button, under the dialog
    auto moreGames = driver().find("moreGames.more_btn1");
    ASSERT_TRUE(moreGames);
    moreGames->addEventListener(rt::MouseEvent::MOUSE_DOWN, [&](rt::Event&) { ++presses; }, /*priority=*/1);
    const rt::Point button = rt::host::Driver::centreOf(*moreGames);
    ASSERT_EQ(dialogs(), 0);
    driver().tapAt(button.x, button.y);
    ASSERT_EQ(dialogs(), 1);
    EXPECT_EQ(presses, 1);
    auto dialog = game::ads::NNetwork::INS->dialog();
    EXPECT_DOUBLE_EQ(dialog->x(), (1365 - dialog->width()) / 2);
    for (int i = 0; i < 10; ++i) {
        driver().tapAt(button.x, button.y);  // lands on the cover
        driver().tapAt(5, 5);                // so does a press anywhere else
    }
    EXPECT_EQ(dialogs(), 1);
    EXPECT_EQ(presses, 1) << "nothing behind the dialog was pressed";

    ASSERT_TRUE(driver().tap("stage.nnetworkDialog.okBtn.ok_label"));
    EXPECT_EQ(dialogs(), 0) << "the label is part of the button";
    EXPECT_FALSE(driver().find("stage.nnetworkCover"));
    runFrames(10);  // past the double-tap time: a tap right after the close is not taken
    driver().tapAt(button.x, button.y);
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(dialogs(), 1) << "a new raise after the close shows again";

    // Two raises: two dialogs on top of each other; each press closes the upper one.
    auto lower = game::ads::NNetwork::INS->dialog();
    root().btnLinkHandler();
    ASSERT_EQ(dialogs(), 2);
    auto upper = game::ads::NNetwork::INS->dialog();
    EXPECT_NE(upper, lower);
    ASSERT_TRUE(driver().tap("stage.nnetworkDialog#1.closeBtn"));
    EXPECT_EQ(dialogs(), 1);
    EXPECT_TRUE(lower->stage());
    runFrames(10);  // the lower close button lies where the upper one was: a quick second tap is not taken
    ASSERT_TRUE(driver().tap("stage.nnetworkDialog.closeBtn"));
    EXPECT_EQ(dialogs(), 0);
    EXPECT_FALSE(driver().find("stage.nnetworkCover"));
    runFrames(10);
    driver().tapAt(button.x, button.y);
    EXPECT_EQ(presses, 3) << "both covers went with their dialogs";
    root().gotoAndStop(2);
}

TEST_F(ServicesTest, PublisherFacadeKeepsItsStartDataAndStartsOnce) {
    using game::publisher::VobRelix;
    auto holder = std::make_shared<rt::Sprite>();
    for (auto [key, ok] : {std::pair{"", false}, std::pair{"0123456789ABCDEF0123456789abcdef", false},
                           std::pair{"0123456789abcdef0123456789abcde", false},
                           std::pair{"0123456789abcdef0123456789abcdef", true}}) {
        VobRelix::init(holder, key);
        EXPECT_EQ(VobRelix::hasGameKey(), ok) << key;
    }
    startToHome();
    EXPECT_TRUE(VobRelix::inited());
    EXPECT_EQ(std::count_if(log_.lines().begin(), log_.lines().end(),
                            [](const std::string& l) { return l.rfind("[VOBRELIX] started", 0) == 0; }),
              1);
    // Its key listener comes first and keeps the back key from ending the app on its own.
    root().leaveui.reset();
    std::vector<std::string> order;
    player().stage().addEventListener(rt::KeyboardEvent::KEY_DOWN, [&](rt::Event& e) {
        order.push_back(e.isDefaultPrevented() ? "prevented" : "open");
    });
    driver().key(rt::Keyboard::BACK);
    EXPECT_EQ(order, std::vector<std::string>{"prevented"});
    EXPECT_FALSE(player().exitRequested());
    // Nothing to show without the service's data.
    VobRelix::showInterstitialAds(root_);
    EXPECT_TRUE(log_.contains("[VOBRELIX] interstitial: no data"));
}

// Gestures and tilt go to the newest treatment screen; before one exists they are dropped.
TEST_F(ServicesTest, GestureComponentWritesIntoTheNewestTreatmentScreen) {
    startToHome();
    driver().pinch(1.5);
    driver().pan(10, 0);
    EXPECT_FALSE(game::taskgame::Game::INS);
    auto game = std::make_shared<game::taskgame::Game>();
    game::taskgame::Game::INS = game;
    driver().pinch(1.5);
    EXPECT_DOUBLE_EQ(game->zx, 1.5);
    EXPECT_DOUBLE_EQ(game->zy, 1.5);
    EXPECT_FALSE(game->twoFinger);
    driver().pan(10, 0);
    EXPECT_TRUE(game->twoFinger);
    driver().runScript(rt::Value::parse(R"([{"tilt": [0.5, -0.25]}])"));
    runFrames(3);
    EXPECT_DOUBLE_EQ(game->accelX, 0.5);
    EXPECT_DOUBLE_EQ(game->accelY, -0.25);
}

TEST_F(ServicesTest, OnlyTheFirstTaskSoundManagerTakesEffect) {
    startToHome();
    game::taskgame::SoundManager::create();
    auto first = game::taskgame::SoundManager::INS;
    ASSERT_TRUE(first && first->musicChannel());
    EXPECT_EQ(first->musicChannel()->loops(), 5000);
    game::taskgame::SoundManager::create();
    EXPECT_EQ(game::taskgame::SoundManager::INS, first);
    first->setMusEnabled(false);
    EXPECT_DOUBLE_EQ(first->musicChannel()->soundTransform().volume, 0);
    EXPECT_TRUE(first->musicChannel()->playing());
}

}  // namespace
}  // namespace shelltest
