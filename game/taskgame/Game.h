#pragma once
// The tooth-task game's treatment screen (art McGame). The player chooses a patient on the panel
// (choseChar); a random plan puts tasks of up to six kinds on the patient's teeth and gum spots;
// each kind is one level, opened with its kind button, played in the level window (win) that
// zooms from the whole mouth to one tooth. A completed level shows the level-complete window,
// every third completion of a screen is an ad moment, and a fully treated patient unlocks the
// next one (saved in the store "BrunholtDentist") and brings the win menu.
//
// The gesture component writes the last zoom factors, the two-finger pan flag and the last tilt
// reading here; the tasks read them. INS is the newest treatment screen.
//
// Its implementation is split by job: Game.cpp (start-up, patient choice, input, sound buttons,
// teardown), GamePlan.cpp (the plan and the mini mouth), GameFlow.cpp (levels, completion, ads).
#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "game/taskgame/GuiCtrl.h"
#include "runtime/core/Scheduler.h"
#include "runtime/display/MovieClip.h"

namespace game::taskgame {

class LevelProCtrl;
class WinZbAllMovement;
class WinLoad;
class BtnSfx;
class BtnMus;
class Symbol11_1552;

class Game : public rt::MovieClip {
public:
    static inline std::shared_ptr<Game> INS;
    static constexpr const char* ST_CHAR = "stChar";
    static constexpr const char* ST_BACK = "stBack";
    static constexpr const char* STORE = "BrunholtDentist";
    static constexpr int HIDE_X = 5000;
    // Ad moments of the app's run, for the ad network's and for the publisher's interstitial.
    static inline int _admobCounter = 0;
    static inline int _chartboostCounter = 0;
    // How long an interstitial request may go without an answer before the flow ends by itself.
    static constexpr double AD_WAIT_MS = 10000;

    Game();
    ~Game() override;

    // --- values the gesture component writes and the tasks read ---
    double zx = 1, zy = 1;
    bool twoFinger = false;
    // No tilt reading yet: NaN, so that every comparison with an unset reading is false.
    double accelX = std::numeric_limits<double>::quiet_NaN();
    double accelY = std::numeric_limits<double>::quiet_NaN();
    bool hasTilt() const { return accelX == accelX; }

    // --- the level flow ---
    void newLevelStart(int kind);
    void nextZub(const std::shared_ptr<ZubBase>& task, bool noSfx = false);
    void zubStart();
    void completeZub(const std::shared_ptr<ZubBase>& task);
    void closeBtnWin();
    void showBtnClose(bool visible);
    void hideWin();
    void showGuiAndDog();
    bool winGame() const;
    // The ad pacing step; read once per decision (it counts). True: no ad moment.
    bool showAdds();
    void free();

    // The saved newest open patient: a whole number 0 or more, anything else 0.
    static int readOpenChar();

    // --- state, for the level windows and tests ---
    std::shared_ptr<rt::MovieClip> win() const { return child<rt::MovieClip>("win"); }
    std::shared_ptr<rt::MovieClip> zbAll() const;
    std::shared_ptr<Symbol11_1552> panel() const;
    const std::array<TaskList, 6>& levels() const { return _zbArrLevel; }
    const std::array<int, 6>& doneLevels() const { return _doneLevels; }
    int openChar() const { return _openChar; }
    int charNow() const { return _charNow; }
    int lvl() const { return _lvl; }
    int pip() const { return _pip; }
    int addsDelayNow() const { return _addsDelayNow; }
    const std::string& state() const { return _state; }
    const std::shared_ptr<ZubBase>& zbNow() const { return _zbNow; }
    const std::shared_ptr<GuiCtrl>& gui() const { return _gui; }
    const std::shared_ptr<LevelProCtrl>& levelPro() const { return _levelProCtrl; }
    const std::shared_ptr<WinZbAllMovement>& winMove() const { return _winMove; }
    const std::shared_ptr<WinLoad>& winLoad() const { return _winLoad; }
    bool waitingForAd() const { return adWaiting_; }

private:
    void start();
    void onFrame();
    void onPanelClick(rt::Event& e);
    void charButtons();
    void onBack();
    // A pointer-up, a loss of focus or a dialog taking the pointer over: the pan flag goes and the
    // task hears a release.
    void release();
    // Lets a held press go when the leave dialog opens over the screen.
    void listenToLeaveDialog();
    void stopListeningToLeaveDialog();
    void placeSoundButtons(bool intoWindow);
    void generateLevel();
    void redrawMiniMouth();
    void checkWinLvl();
    void save();
    void requestInterstitial();
    void onAdEvent();
    void armAdWait();
    void adWaitOver();
    // Ends a pending interstitial request without touching the sound (the game is being left).
    void dropAdRequest();
    void stopAdWait();
    void freeLevelParts();
    void glowLevel(bool on);
    static void hidePart(rt::DisplayObject& part);
    static void showPart(rt::DisplayObject& part);
    void sfx(int n);

    bool started_ = false;
    std::string _state;
    int _openChar = 0;
    int _charNow = 0;
    int _pip = 0;
    int _lvl = 0;
    std::array<TaskList, 6> _zbArrLevel{};
    std::array<int, 6> _doneLevels{-1, -1, -1, -1, -1, -1};
    std::shared_ptr<ZubBase> _zbNow;
    std::shared_ptr<GuiCtrl> _gui;
    std::shared_ptr<LevelProCtrl> _levelProCtrl;
    std::shared_ptr<WinZbAllMovement> _winMove;
    std::shared_ptr<WinLoad> _winLoad;
    std::shared_ptr<BtnSfx> btnSfxCtrl_;
    std::shared_ptr<BtnMus> btnMusCtrl_;
    int _addsDelay = 3;
    int _addsDelayNow = 3;

    std::vector<std::pair<std::shared_ptr<rt::DisplayObject>, rt::ListenerId>> listeners_;
    rt::ListenerId frameId_ = 0, downId_ = 0, upId_ = 0, blurId_ = 0, leaveId_ = 0;
    std::weak_ptr<rt::DisplayObject> leaveDialog_;
    rt::ListenerId leaveDialogId_ = 0;
    bool adWaiting_ = false;
    rt::ListenerId adDismissId_ = 0, adFailId_ = 0;
    int adShownAtRequest_ = 0;
    rt::TaskId adWaitTask_ = 0;
};

}  // namespace game::taskgame
