#pragma once
// The consent controller: interprets the consent-popup script that the maker's service sends (or
// the built-in one), keeps the typed global values with their store "vobEU" and the consent
// report, and shows the script's popups in its container `curPopUp` above a shadow.
//
// The script comes from outside, so every reading is bounded: a script over kMaxScriptBytes is
// refused, braces nest at most kMaxBraceDepth deep, command lists at most kMaxCommandDepth, gotos
// at most kMaxGotoDepth, and one run of the script (its application, a press, a frame) carries out
// at most kMaxCommandsPerRun commands, makes at most kMaxPopupsPerRun popups and
// kMaxElementsPerRun elements. A failing command never throws out of the controller: it ends the
// command text it belongs to, with a debug line. What makes a script unplayable (it cannot be
// read, it recurses, it goes to a popup it lacks) is kept as the run's fault, and deadEnd() tells
// whether the popup on show has anything that takes a press, so the privacy kit can tell a script
// that would hold the start for ever.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/privacy/ScriptPaths.h"
#include "game/privacy/ScriptText.h"
#include "runtime/core/Value.h"
#include "runtime/display/MovieClip.h"
#include "runtime/storage/SharedObject.h"

namespace game::privacy {

class VobPopup;

class CtrlEU : public rt::MovieClip, public ScriptTarget {
public:
    // The script applied when no other can be had: hides the Consent button, turns the child rules
    // on, leaves consent to the ad network's form but skips it at start, decides that no report is
    // due, keeps int_agree unset and closes the consent flow.
    static const char* const kBuiltInScript;
    static constexpr std::size_t kMaxScriptBytes = 256 * 1024;
    static constexpr int kMaxCommandDepth = 32;
    static constexpr int kMaxGotoDepth = 4;
    static constexpr std::size_t kMaxBraceDepth = 64;
    static constexpr int kMaxCommandsPerRun = 20000;
    static constexpr int kMaxPopupsPerRun = 64;
    static constexpr int kMaxElementsPerRun = 256;

    // The most recently made controller; elements run their command texts through it.
    static std::shared_ptr<CtrlEU> INS;

    // What the controller asks of the privacy kit; each may be left empty.
    struct Hooks {
        std::function<void()> formsClosed;       // the script closed the consent flow
        std::function<void()> showPrivacy;       // goto=privacy and the Privacy button
        std::function<double()> popupSize;       // factor on the popups' vertical scale (1)
        std::function<std::pair<int, int>()> screenPixels;  // the screen's width and height
        std::function<std::string()> consentBase;  // base address of the consent service
        // A run of the script has ended (runFault() and deadEnd() tell how it left the popups).
        // Without it, a goto to a missing popup closes the popups and, while int_agree is unset,
        // applies the built-in script.
        std::function<void()> runEnded;
    };

    // What the script has kept to apply later and its table, to go back to when a script proves
    // unplayable.
    struct Kept {
        rt::Value table;
        bool linked = false;
        std::string script;
        rt::Value store;
    };

    // Loads the store "vobEU" when loadPrev is true. Use make() so INS is set.
    explicit CtrlEU(bool loadPrev = true);
    ~CtrlEU() override;
    static std::shared_ptr<CtrlEU> make(bool loadPrev = true);

    Hooks hooks;
    double aspectStageWH = 1;
    std::string defaultSettingsData;

    // Applies a script. False when it is refused whole (too long); true otherwise, also when a part
    // of it failed (logged; runFault() names what makes it unplayable).
    bool parse(const std::string& text);
    // The first fault of the last run of the script that makes it unplayable, as words that follow
    // "the script " ("goes to no popup 'x'"); empty when none.
    const std::string& runFault() const { return runFault_; }
    // While a popup shows: empty when one of its elements takes a press that can lead on (an
    // element with press commands that can be hit, or, with per-frame commands in the popup, a
    // button, a link or a gate), else the words that name the dead end. Empty when no popup shows.
    std::string deadEnd() const;
    // The name of the popup made last.
    const std::string& currentPopup() const { return currentPopup_; }
    Kept keep() const;
    // Goes back to what keep() gave: the table, the script kept to apply later and the store.
    void restore(const Kept& kept);
    std::vector<ScriptObject> parseObj(const std::string& text) const;
    // Runs a command text / one command; throws ScriptError when a command fails.
    void parseCmdList(const std::string& text);
    void parseCmd(const std::string& text);
    void gotoPopup(const std::string& name);
    void popupXY(double x, double y);

    // Typed global values.
    rt::Value getVal(const std::string& name) const;
    void setVal(const std::string& name, const rt::Value& value);
    const rt::Value& dicVal() const { return dicVal_; }
    // The consent report; with the check only while int_callback is the integer 1.
    void makeCallbackToServer(bool checkCallBackVar = true);
    // Writes the table into the store and out to storage.
    void save();
    // Writes the store out (the facade's writes); logs a failure.
    void flushStore();

    // The Consent button's press: the consent settings again.
    void showSettings();
    // After the ad network's consent form opened from the Consent button: the installed-games
    // registry recomputes its rights and a consent summary goes to the debug output.
    static void reloadRights();
    // The popups close: the per-frame pass stops, the elements go, the shadow goes.
    void dispose();

    std::shared_ptr<rt::MovieClip> btnMainPrivacy() const { return btnMainPrivacy_; }
    std::shared_ptr<rt::MovieClip> btnMainConsent() const { return btnMainConsent_; }
    std::shared_ptr<VobPopup> curPopUp() const { return curPopUp_; }
    std::shared_ptr<rt::MovieClip> bgShadow() const { return bgShadow_; }
    // The popups of the last script that had a popup group.
    const std::vector<ScriptObject>& popups() const { return popups_; }
    bool popupShown() const { return efInited_; }
    bool parsed() const { return parsed_; }
    // An element of the current popup by script name ("this" is the container).
    rt::DisplayObjectPtr element(const std::string& name) const;

    rt::DisplayObjectPtr scriptPart(const std::string& name) override;

    static void log_trace(const std::string& msg);

private:
    struct Run;
    struct Depth;
    // Keeps the first fault of the current run.
    void noteFault(const std::string& words);
    void load();
    void screenSizeStretch();
    void makePopup(const std::string& name);
    void makeElement(const std::string& name, const std::string& block, unsigned generation);
    void removeCurPopup();
    void enterFrame();
    void toGame();
    void doResult(const std::string& cmd);
    bool checkCondition(const std::string& cond);
    rt::Value toValue(const std::string& token);
    void assign(const std::string& target, const rt::Value& value);
    void setInTable(const std::string& name, const rt::Value& stored);
    void startEf();
    void stopEf();

    std::shared_ptr<rt::MovieClip> btnMainPrivacy_, btnMainConsent_, bgShadow_;
    std::shared_ptr<VobPopup> curPopUp_;
    std::vector<ScriptObject> popups_;
    bool parsed_ = false;
    bool efInited_ = false;
    std::string saveName_ = "vobEU";
    rt::Value dicVal_ = rt::Value::object();
    // The table has been loaded from the store or saved into it: the store's `level` follows it.
    bool linked_ = false;
    std::vector<std::pair<std::string, rt::DisplayObjectPtr>> elements_;
    rt::ListenerId efListener_ = 0;
    int cmdDepth_ = 0;
    int gotoDepth_ = 0;
    // The run of the script under way and what it may still do.
    bool running_ = false;
    int commandsLeft_ = kMaxCommandsPerRun, popupsLeft_ = kMaxPopupsPerRun, elementsLeft_ = kMaxElementsPerRun;
    std::string runFault_;
    std::string currentPopup_;
    // Counts popups made, so a popup replaced while it is being built stops building.
    unsigned popupGeneration_ = 0;
    // The container's scale and x before any script scaled it.
    double baseScaleY_ = 1, baseX_ = 0;
    bool baseKept_ = false;
    std::string lastEfFailure_;
};

}  // namespace game::privacy
