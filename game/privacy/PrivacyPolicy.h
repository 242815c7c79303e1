#pragma once
// The privacy kit's one object and its facade to the rest of the game: it makes the consent
// controller, places it on the root and hands it the popup script (on a first run the one the
// consent service sends, watched for POPUP_REQUST_DELAY frames, with the built-in script as the
// fallback; on later runs the script saved from the first run), and it offers the typed global
// values, the consent report, the Privacy and Consent buttons and two hooks.
//
// It also shows the privacy screen (art McPolicy, named "privacyPolicy" on the stage): the privacy
// text downloaded from the consent service (only the application id and the OS code are sent),
// cached in "privacyPolicyOrvandi/privacypolicy.ptx", dragged to scroll, closed by its button. Without
// a usable text the screen says so and the download is tried again every CALL_TRY_EVERY_SEC frames,
// at most CALL_TRY_MAX times. The EU cookie bar belongs here too (EUzone, hideBar, saveAgree).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/privacy/CtrlEU.h"
#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/TextField.h"
#include "runtime/net/Http.h"

namespace game::privacy {

class PrivacyBottomBar;

class PrivacyPolicy {
public:
    static constexpr int POPUP_REQUST_DELAY = 150;
    static constexpr int CALL_TRY_EVERY_SEC = 240;
    static constexpr int CALL_TRY_MAX = 5;
    static constexpr int MIN_TEXT_LEN = 3000;
    static constexpr const char* TXT_PLEASE_CONNECT = "Please connect to Internet to read our Privacy Rules";
    static constexpr const char* DIRECTORY = "privacyPolicyOrvandi";
    static constexpr const char* TEXT_FILE = "privacypolicy.ptx";
    static constexpr const char* AGREE_FILE = "agree.ptx";
    static constexpr const char* LINK_COLOR = "#FF9715";
    static constexpr const char* SCREEN_NAME = "privacyPolicy";

    // The kit; made on the first call, which starts the privacy-text download.
    static PrivacyPolicy& INS();
    static bool hasInstance();
    // Forgets the kit and its controller (a new run in tests).
    static void resetForTests();

    // Debug switches: DEBUG 1 shows the cookie bar even when agreed or not asked for;
    // DEBUG_POPUP_ALWAYS_ASK_AGE 1 ignores the saved store; DEBUG_POPUPS_DATA replaces the service's
    // script when set.
    int DEBUG = 0;
    int DEBUG_POPUP_ALWAYS_ASK_AGE = 0;
    std::optional<std::string> DEBUG_POPUPS_DATA;
    double popupSize = 1;
    bool show_EUbar = false;
    std::function<void()> allFormsClosedFun;
    std::function<void()> severStringLoaded;
    bool btnConfigMagnetCorner = false;
    double btnConfigSize = 1;
    int btnConfigBorder = 5;

    // Makes and places the controller and starts the popup script.
    void init(rt::DisplayObjectContainer& root, int stageWidth, int stageHeight);

    // The privacy screen over everything on the container's stage; hide() takes it away.
    void show(rt::DisplayObject* container);
    void hide();
    void disposeScrolling();
    void disposeLoading();
    const std::shared_ptr<rt::MovieClip>& screen() const { return screen_; }
    std::shared_ptr<rt::TextField> textField() const;
    bool showsConnectMessage() const;
    int retriesMade() const { return callCount_; }

    std::shared_ptr<rt::MovieClip> btnMainPrivacy() const;
    std::shared_ptr<rt::MovieClip> btnMainConsent() const;
    rt::Value getGlobalValue(const std::string& name) const;
    // Writes the value and the store out.
    void setGlobalValue(const std::string& name, const rt::Value& value);
    void makeCallbackToServer(bool checkCallBackVar = true);

    // The EU cookie bar: asks the consent service for its texts and shows it on the root.
    void EUzone(const std::shared_ptr<rt::MovieClip>& root, int barHeight = 0);
    void hideBar();
    void saveAgree();
    const std::shared_ptr<PrivacyBottomBar>& bottomBar() const { return bottomBar_; }

    // The kit's files: "" for a missing file, nullopt for one that cannot be read.
    static std::optional<std::string> loadString(const std::string& file);
    static bool saveString(const std::string& file, const std::string& text);
    static std::string getStoragePlace(const std::string& file);
    // The privacy text's address: base + "privacy.mobile.html?application_id=..&os=..".
    std::string textUrl() const;

    const std::shared_ptr<CtrlEU>& ctrl() const { return ctrlEU_; }
    // Times the script has closed the consent flow in this run.
    int formsClosedCount() const { return formsClosed_; }

    ~PrivacyPolicy();

private:
    PrivacyPolicy();
    void loadPopupSettings();
    void loadPopupData();
    void answered(const rt::net::Response& r);
    void watchdog();
    void loadDefaultGlobVar();
    void stopWatchdog();
    // The fault that makes the script just applied, or the run of it just ended, unplayable while
    // the first start waits on it; empty when it plays on.
    std::string unplayable() const;
    // A script that cannot be played: back to the store as it was before it and the built-in
    // script, as after a transport error.
    void refuseScript(const CtrlEU::Kept& before, const std::string& fault);
    void runEnded();

    // The privacy text.
    void requestText();
    void getTextFromHtml(const rt::net::Response& r);
    void efLoadingTextFromServer();
    void updText(const std::string& text, bool cleaning);
    // A long text is laid out over frames; then the field takes its height.
    void fitFieldToText();
    void efLayingOutText();
    void stopLayingOut();
    void placeThumb();
    void hndDown(rt::Event& e);
    void efTextScrolling();
    void onTextClick(rt::Event& e);
    void cookieBarAnswer(const rt::net::Response& r);

    std::shared_ptr<CtrlEU> ctrlEU_;
    std::string popupDataFromServer_;
    rt::net::RequestId request_ = 0;
    rt::ListenerId watchdog_ = 0;
    int popupRequestDelay_ = 0;
    int formsClosed_ = 0;
    // int_agree was unset when the script was asked for: the start waits for the popups to close.
    bool firstStart_ = false;
    // The script being applied / a first start waiting on the popups of the script taken, with
    // the store as it was before that script.
    bool applying_ = false;
    bool watching_ = false;
    CtrlEU::Kept beforeScript_;

    std::shared_ptr<rt::MovieClip> screen_;
    std::shared_ptr<PrivacyBottomBar> bottomBar_;
    std::weak_ptr<rt::DisplayObjectContainer> root_;
    rt::net::RequestId textRequest_ = 0, barRequest_ = 0;
    rt::ListenerId retryListener_ = 0, scrollListener_ = 0, downListener_ = 0, upListener_ = 0, clickListener_ = 0;
    rt::ListenerId layoutListener_ = 0;
    std::weak_ptr<rt::Stage> upStage_;
    bool inited_ = false;
    bool press_ = false;
    double lastMouseY_ = 0, pressMouseY_ = 0;
    double txtYs_ = -340, txtYm_ = 0;
    // The field's format as the art made it; the connect message uses a larger one.
    rt::TextFormat textFormat_;
    int barHeight_ = 150;
    int callDelay_ = CALL_TRY_EVERY_SEC;
    int callCount_ = 0;
    std::weak_ptr<rt::MovieClip> par_;
    int parFrm_ = 0;
};

}  // namespace game::privacy
