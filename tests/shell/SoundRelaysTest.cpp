// The sound switch by frame, the publisher relays, the more-games action and the tooth-task game's
// way in and out.
#include "shell/ShellFixture.h"

#include "game/taskgame/Mobile.h"
#include "game/webgame/common/GameType.h"
#include "runtime/services/PushNotifications.h"

namespace shelltest {
namespace {

using game::publisher::VobRelix;
using game::taskgame::SoundManager;

class SoundRelaysTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        startToHome();
    }
    void relay(const char* type) {
        rt::Event e(type);
        VobRelix::DISPACHER().dispatchEvent(e);
    }
    void focus(bool active) {
        rt::device::NativeApplication::instance().queueFocus(active);
        runFrames(1);
    }
    // Mode select, then its third mode: the root on frame 15 with the tooth-task game.
    void enterTaskGame() {
        send(game::webgame::GameType::NEXT_GAME, 1, std::string("stay"));
        ASSERT_TRUE(tapStep("stepMC.lev3"));
        ASSERT_EQ(root().currentFrame(), 15);
        runFrames(1);
        ASSERT_TRUE(SoundManager::INS);
    }
    double taskMusicVolume() { return SoundManager::INS->musicChannel()->soundTransform().volume; }
};

TEST_F(SoundRelaysTest, TheSoundSwitchActsOnTheMusicOfTheRootsFrame) {
    // Frame 2: the step game's music.
    root().activateSound(false);
    EXPECT_TRUE(stepMusicMuted());
    root().activateSound(true);
    EXPECT_FALSE(stepMusicMuted());
    // Frame 15: the tooth-task music; on only when its own button asked for it.
    enterTaskGame();
    EXPECT_TRUE(stepMusicMuted()) << "the mode select silenced the step game's music";
    EXPECT_DOUBLE_EQ(taskMusicVolume(), 0.7);
    root().activateSound(false);
    EXPECT_DOUBLE_EQ(taskMusicVolume(), 0);
    root().activateSound(true);
    EXPECT_DOUBLE_EQ(taskMusicVolume(), 0) << "sound_form is clear";
    root().sound_form = true;
    root().activateSound(true);
    EXPECT_DOUBLE_EQ(taskMusicVolume(), 0.7);
    EXPECT_FALSE(root().sound_form);
    EXPECT_TRUE(SoundManager::INS->musicChannel()->playing()) << "the loop plays on in both states";
}

class FrameOneSound : public ShellTest {};
TEST_F(FrameOneSound, TheSwitchDoesNothingOnTheLoadingScreen) {
    start();
    runFrames(3);
    auto& music = game::webgame::MusicController::getInstance();
    double before = music.soundVolume();
    root().activateSound(false);
    EXPECT_EQ(music.soundVolume(), before);
}

// Frame 15 makes the tooth-task game; its leave button brings the root back to frame 2 with the
// mode-select step that stayed in "main", the step game's music back and the tooth-task music off.
TEST_F(SoundRelaysTest, FrameFifteenAndBackThroughNextbabyFunc) {
    send(game::webgame::GameType::NEXT_GAME, 1, std::string("stay"));
    auto modeSelect = root().m_gameStep;
    const int playsBefore = root().countPlay;  // the title and mode-select steps count plays too
    ASSERT_TRUE(tapStep("stepMC.lev3"));
    runFrames(1);
    EXPECT_FALSE(root().getChildByName("main")) << "main neither shows nor takes input on frame 15";
    ASSERT_TRUE(root().mn1);
    EXPECT_EQ(root().mn1->parent(), &root());
    EXPECT_EQ(game::taskgame::Main::INS.lock(), root().mn1);
    EXPECT_EQ(root().countPlay, playsBefore + 1) << "the menu was built once";
    EXPECT_TRUE(std::dynamic_pointer_cast<game::taskgame::Mobile>(root().mn1->getChildAt(0)))
        << "its own gesture component comes first";
    // The menu, then the curtain brings the treatment screen with the patient panel at rest.
    ASSERT_TRUE(runUntil([&] { return driver().tappable("taskGame.game.choseChar.btnReplay"); }, 120));
    ASSERT_TRUE(driver().tap("taskGame.game.choseChar.btnReplay"));
    runFrames(1);
    EXPECT_EQ(root().currentFrame(), 2);
    EXPECT_EQ(root().m_currentStep, 1);
    EXPECT_EQ(root().m_gameStep, modeSelect);
    EXPECT_TRUE(driver().isShown("main.#0.stepMC.lev1")) << "the mode-select step shows again";
    EXPECT_EQ(root().countPlay, 0);
    EXPECT_FALSE(stepMusicMuted());
    EXPECT_DOUBLE_EQ(taskMusicVolume(), 0);
    EXPECT_EQ(root().mn1->parent(), nullptr);
    // A second entry makes a new game but keeps the first sound manager, switched on again.
    auto firstManager = SoundManager::INS;
    ASSERT_TRUE(tapStep("stepMC.lev3"));
    runFrames(1);
    EXPECT_EQ(SoundManager::INS, firstManager);
    EXPECT_DOUBLE_EQ(taskMusicVolume(), 0.7);
}

// A tap in the more-games list that leads to the store: sound off, no resume dialog on leaving,
// sound on when the app comes back; closing the list then only shows the banner again.
TEST_F(SoundRelaysTest, MoreGamesClickThenLeavingTheApp) {
    relay(VobRelix::MORE_APPS_CLICKED);
    EXPECT_TRUE(root().VobRelixOutClick);
    EXPECT_TRUE(root().vobrelixInterstitial);
    EXPECT_TRUE(stepMusicMuted());
    focus(false);
    EXPECT_FALSE(leaveUi()->resumeOn) << "no resume dialog after a publisher click";
    EXPECT_FALSE(root().vobrelixInterstitial) << "the loss of focus clears the flag";
    focus(true);
    EXPECT_FALSE(stepMusicMuted());
    EXPECT_FALSE(root().VobRelixOutClick);
    root().adMob->setVisibility(false);
    relay(VobRelix::MORE_APPS_DISMISSED);
    EXPECT_FALSE(stepMusicMuted());
    EXPECT_TRUE(root().adMob->bannerVisibility());
    // The next loss of focus raises the resume dialog again.
    focus(false);
    EXPECT_TRUE(leaveUi()->resumeOn);
}

TEST_F(SoundRelaysTest, MoreGamesClickWithoutLeavingTheApp) {
    for (const char* click : {VobRelix::MORE_APPS_CLICKED, VobRelix::BANNER_CLICKED, VobRelix::INTERSTITIAL_CLICKED}) {
        SCOPED_TRACE(click);
        relay(click);
        EXPECT_TRUE(stepMusicMuted());
        relay(VobRelix::MORE_APPS_DISMISSED);
        EXPECT_FALSE(stepMusicMuted()) << "closing the list switches the sound on";
        EXPECT_FALSE(root().VobRelixOutClick);
        root().vobrelixInterstitial = false;
    }
}

// An activate notice while the resume panel is open clears the click without switching the sound
// on; the tap on the panel does.
TEST_F(SoundRelaysTest, ActivateWhileTheResumePanelIsOpenLeavesTheSoundToThePanel) {
    focus(false);
    ASSERT_TRUE(leaveUi()->resumeOn);
    relay(VobRelix::MORE_APPS_CLICKED);
    focus(true);
    EXPECT_FALSE(root().VobRelixOutClick);
    EXPECT_TRUE(stepMusicMuted());
    ASSERT_TRUE(driver().tap("stage.leaveui.resume_ui"));
    EXPECT_FALSE(stepMusicMuted());
}

TEST_F(SoundRelaysTest, ThePublishersInterstitialHoldsTheResumeDialogBackWithoutTouchingTheSound) {
    relay(VobRelix::INTERSTITIAL_DISPLAYED);
    EXPECT_TRUE(root().vobrelixInterstitial);
    EXPECT_FALSE(stepMusicMuted());
    relay(VobRelix::INTERSTITIAL_DISMISSED);
    EXPECT_FALSE(root().vobrelixInterstitial);
    EXPECT_FALSE(root().VobRelixOutClick);
    EXPECT_TRUE(root().adMob->bannerVisibility());
    EXPECT_FALSE(stepMusicMuted());
}

TEST_F(SoundRelaysTest, RelaysListenAtPriorityTen) {
    std::vector<std::string> order;
    VobRelix::DISPACHER().addEventListener(VobRelix::MORE_APPS_CLICKED, [&](rt::Event&) {
        order.push_back(root().VobRelixOutClick ? "after relay" : "before relay");
    });
    relay(VobRelix::MORE_APPS_CLICKED);
    ASSERT_EQ(order.size(), 1u);
    EXPECT_EQ(order[0], "after relay");
}

// The more-games action: the no-connection dialog with the network down (banner untouched), the
// list otherwise, also where network information is unsupported.
TEST_F(SoundRelaysTest, MoreGamesActionWithTheNetworkUpAndDown) {
    auto& net = rt::services::SimReachability::sim();
    root().adMob->setVisibility(true);
    net.setReachable(false);
    runFrames(1);
    log_.clear();
    send(game::webgame::GameType::MORE_GAME);
    EXPECT_TRUE(driver().isShown("stage.nnetworkDialog"));
    EXPECT_TRUE(root().adMob->bannerVisibility());
    EXPECT_FALSE(log_.contains("[VOBRELIX] more games"));
    ASSERT_TRUE(driver().tap("stage.nnetworkDialog.okBtn"));
    EXPECT_FALSE(driver().find("stage.nnetworkDialog"));

    struct Case {
        const char* what;
        bool supported, reachable;
    } cases[] = {{"network up", true, true}, {"no network information", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net.setSupported(c.supported);
        net.setReachable(c.reachable);
        runFrames(1);
        root().adMob->setVisibility(true);
        log_.clear();
        root().btnLinkHandler();
        EXPECT_FALSE(driver().find("stage.nnetworkDialog"));
        EXPECT_FALSE(root().adMob->bannerVisibility()) << "the banner is hidden before the list";
        EXPECT_TRUE(log_.contains("[VOBRELIX] more games: no list available"));
    }
}

TEST_F(SoundRelaysTest, PushClientStartsOnConsentAndAsksNothingWithoutConsentRights) {
    // The built-in values of an offline start are a child's: no personalised ads, so no question.
    EXPECT_TRUE(log_.contains("[NPushNotification] isInit false, isIBA false, selectPersonalisedAds false"));
    EXPECT_TRUE(rt::services::SimPushNotifications::sim().isSetUp());
    EXPECT_FALSE(rt::services::SimPushNotifications::sim().userPrivacyConsent());
    EXPECT_FALSE(rt::services::SimPushNotifications::sim().promptShowing());
}

}  // namespace
}  // namespace shelltest
