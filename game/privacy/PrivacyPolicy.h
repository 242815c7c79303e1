#pragma once
// The privacy kit's one object and its facade to the rest of the game: it makes the consent
// controller, places it on the root and hands it the popup script (on a first run the one the
// consent service sends, watched for POPUP_REQUST_DELAY frames, with the built-in script as the
// fallback; on later runs the script saved from the first run), and it offers the typed global
// values, the consent report, the Privacy and Consent buttons and two hooks.
//
// This first version shows no privacy screen yet: show() only writes a debug line.
#include <functional>
#include <memory>
#include <string>

#include "game/privacy/CtrlEU.h"
#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/net/Http.h"

namespace game::privacy {

class PrivacyPolicy {
public:
    static constexpr int POPUP_REQUST_DELAY = 150;

    static PrivacyPolicy& INS();
    // Forgets the kit and its controller (a new run in tests).
    static void resetForTests();

    int DEBUG_POPUP_ALWAYS_ASK_AGE = 0;
    double popupSize = 1;
    bool show_EUbar = false;
    std::function<void()> allFormsClosedFun;
    std::function<void()> severStringLoaded;
    bool btnConfigMagnetCorner = false;
    double btnConfigSize = 1;
    int btnConfigBorder = 5;

    // Makes and places the controller and starts the popup script.
    void init(rt::DisplayObjectContainer& root, int stageWidth, int stageHeight);
    void show(rt::DisplayObject* container);

    std::shared_ptr<rt::MovieClip> btnMainPrivacy() const;
    std::shared_ptr<rt::MovieClip> btnMainConsent() const;
    rt::Value getGlobalValue(const std::string& name) const;
    // Writes the value and the store out.
    void setGlobalValue(const std::string& name, const rt::Value& value);
    void makeCallbackToServer(bool checkCallBackVar = true);

    const std::shared_ptr<CtrlEU>& ctrl() const { return ctrlEU_; }
    // Times the script has closed the consent flow in this run.
    int formsClosedCount() const { return formsClosed_; }

    ~PrivacyPolicy();

private:
    PrivacyPolicy() = default;
    void loadPopupSettings();
    void loadPopupData();
    void answered(const rt::net::Response& r);
    void watchdog();
    void loadDefaultGlobVar();
    void stopWatchdog();

    std::shared_ptr<CtrlEU> ctrlEU_;
    std::string popupDataFromServer_;
    rt::net::RequestId request_ = 0;
    rt::ListenerId watchdog_ = 0;
    int popupRequestDelay_ = 0;
    int formsClosed_ = 0;
};

}  // namespace game::privacy
