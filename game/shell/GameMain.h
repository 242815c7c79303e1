#pragma once
// The root document: one clip of fifteen frames that the runtime creates at launch and never
// replaces. Frame 1 is the loading screen and the start-up, frame 2 ("startFrame") the home frame
// with the step container "main", frames 11 to 14 the timeline game, frame 15 the tooth-task game.
//
// The root owns what every part of the game shares: the busy flag, the sound switch, the ad wrapper,
// the rating prompt, the text catalogue, the leave and resume dialog. The games above it reach it by
// member name (GameMain::instance, or the display root cast to GameMain); the services beneath it
// only through the interfaces it implements and installs when it is made (privacy::AppRoot,
// ads::AppAds), and the consent flow reaches the publisher's client through the link the root
// installs beside them (privacy::PublisherLink).
//
// Its implementation is split by job: GameMain.cpp (construction, frame scripts, start-up),
// GameMainLoading.cpp (loading screen), GameMainSequencer.cpp (step sequencer) and
// GameMainRelays.cpp (sound switch, service relays, more-games action, way back from frame 15).
// The timeline game's state and operations (frames 11 to 14) come from timeline::TimelineGame.
#include <memory>
#include <string>
#include <vector>

#include "game/ads/AppAds.h"
#include "game/privacy/ServiceLinks.h"
#include "game/shell/AdUnitIds.h"
#include "game/timeline/TimelineGame.h"
#include "game/webgame/common/BusEvent.h"
#include "game/webgame/interfaces/IGameStep.h"
#include "runtime/core/Scheduler.h"
#include "runtime/core/Timer.h"
#include "runtime/core/Value.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/TextField.h"
#include "runtime/storage/SharedObject.h"

namespace game {

class LocalizationGAMETITLE;
namespace ads {
class AdMobAsV3;
class RateBoxExample;
}  // namespace ads
namespace taskgame {
class Main;
}
namespace shell {
class LeaveUi;
}

class GameMain : public rt::MovieClip,
                 public timeline::TimelineGame,
                 public privacy::AppRoot,
                 public ads::AppAds {
public:
    GameMain();
    ~GameMain() override;

    // The one root, from the end of its constructor on.
    static inline GameMain* instance = nullptr;
    // Name of the framework's saved store.
    static constexpr const char* gameTitle = "larkspin3";
    // The ad unit ids handed to the ad wrapper on frame 1 (build settings; tests give their own).
    static AdUnitIds& adUnitIds();

    // --- shared members ---
    // Busy flag: true and 1 busy; false, 0 and unset idle.
    rt::Value preloaderActive = rt::Value();
    std::shared_ptr<ads::AdMobAsV3> adMob;
    std::shared_ptr<ads::RateBoxExample> rateBox;
    std::shared_ptr<LocalizationGAMETITLE> LOC;
    int countPlay = 0;
    bool rate_box_ctrl = false;
    int char_num = 1;
    bool sound_form = false;
    bool game1_design5 = false, game1_design6 = false, game1_design7 = false;
    std::shared_ptr<shell::LeaveUi> leaveui;
    bool vobrelixInterstitial = false;
    bool VobRelixOutClick = false;
    std::shared_ptr<taskgame::Main> mn1;
    std::shared_ptr<rt::SharedObject> sharedObj;

    // Placed children, looked up by name on the current frame (null when not there).
    std::shared_ptr<rt::MovieClip> bar_content() const;
    std::shared_ptr<rt::DisplayObject> btnMusic() const;

    // The text operation: LOC's locText.
    void locTx(rt::TextField& field, const std::string& key, int maxLine = 3, bool setY = true,
               const std::string& caseMode = "caseNo");

    // --- loading screen ---
    int delaycount = 5;
    double totalFrameToLoad = 0;
    double frameLoaded = 0;
    double percentage = 0;
    int interstitialSkip = 0;
    std::shared_ptr<rt::Timer> timerPreloader;
    rt::TaskId intervalWaitLoadGame = 0;
    void progressing();
    void startGamePreloader();
    void doLoadGame();

    // --- step sequencer ---
    int m_currentStep = 0;
    std::shared_ptr<webgame::IGameStep> m_gameStep;
    std::shared_ptr<rt::DisplayObjectContainer> m_mainContainer;
    int admobCounter = 0;
    std::shared_ptr<rt::Timer> myTimerRateUs;
    double delay = 240000;
    int repeat = 1;
    bool check_nrom = false;
    // The step classes by index, created by class name from the art library.
    std::vector<std::string> m_clzList;
    void setStartScript();
    // A null event is the step change "with no message".
    void __nextGame(const webgame::BusEvent* event = nullptr);
    void __onlyShowNextGame(const webgame::BusEvent* event = nullptr);
    void __nextlevel(const webgame::BusEvent* event = nullptr);
    void __moreGame(const webgame::BusEvent* event = nullptr);
    void __skipGame(const webgame::BusEvent& event);
    void __showMid(const webgame::BusEvent& event);
    void in_level_to_normol();
    void completeHandler();
    void adMobclosedFnLoading();

    // --- sound switch, relays, more games, way back ---
    void activateSound(bool on);
    void sound_ctrl3_on();
    void sound_ctrl3_off();
    void startFirebase();
    void vobMoreAppsClicked();
    void vobMoreAppsDismissed();
    void vobBannerClicked();
    void vobInterstitialsClicked();
    void vobInterstitialsDisplayed();
    void vobInterstitialsDismissed();
    void vobrelixOnActivate();
    void btnLinkHandler(rt::Event* event = nullptr);
    void vobrelixMoreGames();
    void nextbaby_func();
    void removeclass1();
    // Plays a library sound once, on a channel nobody holds (the timeline game's one-shot sounds,
    // silent while the music is off or muted).
    void playsound(const std::string& name);

    void startFuncclass();

    // The busy reading of the flag: true and 1 are busy, anything else idle.
    static bool isBusy(const rt::Value& flag);

    // --- what the services beneath see of the root (privacy::AppRoot, ads::AppAds) ---
    const rt::Value& busyFlag() const override { return preloaderActive; }
    void setBusyFlag(const rt::Value& value) override { preloaderActive = value; }
    std::shared_ptr<rt::MovieClip> loadingBar() const override { return bar_content(); }
    bool hasTexts() const override { return LOC != nullptr; }
    void writeText(rt::TextField& field, const std::string& key, int maxLine, bool setY,
                   const std::string& caseMode) override {
        locTx(field, key, maxLine, setY, caseMode);
    }
    std::shared_ptr<privacy::ReloadableAds> reloadableAds() const override;
    std::shared_ptr<ads::AdMobAsV3> appAdMob() const override { return adMob; }
    std::shared_ptr<ads::RateBoxExample> appRateBox() const override { return rateBox; }

private:
    void stageSetUp();
    void frame1StartUp();
    void startLoadingScreen();
    void writeLoadingTexts();
    void registerRelays();
    void frame15();
    // The index a step change leads to; clearsCheckNrom tells whether it used the replay page's flag.
    int nextIndexFor(const webgame::BusEvent* event, bool& clearsCheckNrom) const;
    bool validIndex(int index) const { return index >= 0 && index < int(m_clzList.size()); }
    void disposeCurrentStep();
    // Creates the step of the current index and puts it into "main"; false when it cannot be made.
    bool showCurrentStep(bool withFade);
    void applyRateTimerRules();
    void ensureMainContainer();
    std::weak_ptr<GameMain> weakSelf();

    bool stageSetUpDone_ = false;
    rt::ListenerId addedListener_ = 0;
    rt::ListenerId progressListener_ = 0;
    std::vector<rt::ListenerId> relayIds_;
    bool loadingDisplayFaultLogged_ = false;
};

}  // namespace game
