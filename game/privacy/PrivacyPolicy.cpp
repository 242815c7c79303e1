/*
 * Carries the consent popups from start-up to the moment their script closes them. init() either
 * replays saved settings or starts a download, which answered() and the per-frame watchdog() race
 * to settle; popupDataFromServer_ being non-empty means a script has been settled on. A taken
 * script that later proves unplayable goes through refuseScript(), which ends in
 * loadDefaultGlobVar() like the other failures. The controller reports back through hooks that
 * capture this object, so they must be cleared before the kit is deleted.
 */
#include "game/privacy/PrivacyPolicy.h"

#include "game/privacy/ConsentReport.h"
#include "game/privacy/PlatformPrivacy.h"
#include "game/privacy/PrivacyBottomBar.h"
#include "game/privacy/elements/VobPicBase.h"
#include "runtime/core/Log.h"
#include "runtime/display/Stage.h"

namespace game::privacy {

namespace {
constexpr const char* kLog = "[PrivacyPolicy] ";
// Never destroyed at exit (the display tree may be gone by then); reachable, so not a leak.
PrivacyPolicy*& slot() {
    static PrivacyPolicy* s = nullptr;
    return s;
}
}  // namespace

PrivacyPolicy& PrivacyPolicy::INS() {
    if (!slot()) {
        slot() = new PrivacyPolicy();
        // Started once the slot holds the kit: the text's handlers reach it through INS().
        slot()->requestText();
    }
    return *slot();
}

bool PrivacyPolicy::hasInstance() { return slot() != nullptr; }

PrivacyPolicy::~PrivacyPolicy() = default;

// Everything that could still call into the kit is detached before the delete: the requests, the
// frame listeners and the controller's hooks all hold a raw pointer to it. Without an instance
// only the controller and picture state are reset.
void PrivacyPolicy::resetForTests() {
    if (auto* kit = slot()) {
        auto& http = rt::net::Http::instance();
        for (auto id : {kit->request_, kit->textRequest_, kit->barRequest_})
            if (id) http.cancel(id);
        kit->stopWatchdog();
        kit->disposeScrolling();
        kit->disposeLoading();
        kit->stopLayingOut();
        if (kit->screen_ && kit->screen_->parent()) kit->screen_->parent()->removeChild(kit->screen_.get());
        if (kit->bottomBar_ && kit->bottomBar_->parent()) kit->bottomBar_->parent()->removeChild(kit->bottomBar_.get());
        if (kit->ctrlEU_) kit->ctrlEU_->hooks = {};
        delete kit;
        slot() = nullptr;
    }
    CtrlEU::INS.reset();
    VobPicBase::resetForTests();
}

void PrivacyPolicy::init(rt::DisplayObjectContainer& root, int stageWidth, int stageHeight) {
    if (!ctrlEU_) {
        ctrlEU_ = CtrlEU::make(DEBUG_POPUP_ALWAYS_ASK_AGE != 1);
        // The count rises and the watch ends before the game's own callback runs; answered()
        // compares the count to learn whether the flow closed during its parse.
        ctrlEU_->hooks.formsClosed = [this] {
            ++formsClosed_;
            watching_ = false;
            if (allFormsClosedFun) allFormsClosedFun();
        };
        ctrlEU_->hooks.runEnded = [this] { runEnded(); };
        ctrlEU_->hooks.showPrivacy = [this] { show(ctrlEU_.get()); };
        ctrlEU_->hooks.popupSize = [this] { return popupSize; };
        ctrlEU_->hooks.consentBase = [] { return consentBaseAddress(); };
    }
    root.addChild(ctrlEU_);
    // The art is scaled evenly by height against 768 units, so a stage 1536 high gives a scale of
    // 2 whatever its width.
    double s = stageHeight / 768.0;
    ctrlEU_->setScaleX(s);
    ctrlEU_->setScaleY(s);
    ctrlEU_->setX(stageWidth / 2.0);
    ctrlEU_->setY(stageHeight / 2.0);
    ctrlEU_->aspectStageWH = double(stageWidth) / double(stageHeight);
    if (ctrlEU_->getVal("int_agree") == rt::Value(1)) {
        loadPopupSettings();
        return;
    }
    loadPopupData();
}

void PrivacyPolicy::loadPopupSettings() {
    ctrlEU_->parse(ctrlEU_->defaultSettingsData);
    double scale = rt::toNumber(ctrlEU_->getVal("int_btn_consent"));
    // A NaN is not equal to itself, so the second test turns a value that is not a number into 0,
    // which leaves the button without width.
    ctrlEU_->btnMainConsent()->setScaleX(scale != 0 && scale == scale ? scale : 0);
}

void PrivacyPolicy::loadPopupData() {
    std::string base = consentBaseAddress();
    if (base.empty()) {
        rt::log(kLog, "no consent service address: the built-in script");
        loadDefaultGlobVar();
        return;
    }
    // Noted before the request goes out, because the script that comes back may itself set
    // int_agree.
    firstStart_ = ctrlEU_->getVal("int_agree").is_null();
    PlatformPrivacy platform;
    request_ = rt::net::Http::instance().get(scriptAddress(base, platform.applicationID(), platform.platformOS()),
                                             [this](const rt::net::Response& r) { answered(r); });
    popupRequestDelay_ = 0;
    watchdog_ = ctrlEU_->addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event&) { watchdog(); });
}

void PrivacyPolicy::answered(const rt::net::Response& r) {
    request_ = 0;
    // An answer that comes after a script was settled on must not replace popups already in use.
    if (!popupDataFromServer_.empty()) return;
    if (!r.ok()) {
        // Only a 2xx answer is a script; any other counts as a transport error.
        rt::debugLine("\t!!!!\tERROR [PrivacyPolice] loadPopupData: " +
                      (r.status ? "HTTP " + std::to_string(r.status) : std::string("no answer")));
        loadDefaultGlobVar();
        // Asked after the built-in script has run: the report goes out only while int_agree is
        // still unset.
        if (ctrlEU_->getVal("int_agree").is_null()) ctrlEU_->makeCallbackToServer(false);
        return;
    }
    if (severStringLoaded) severStringLoaded();
    const std::string& text = DEBUG_POPUPS_DATA ? *DEBUG_POPUPS_DATA : r.body;
    int closedBefore = formsClosed_;
    // The store is kept before the parse, since the script may change values that a refusal has to
    // put back.
    auto before = ctrlEU_->keep();
    // While this is set runEnded() does nothing, so a run that ends inside the parse is judged
    // once, below, and not in the middle of being applied.
    applying_ = true;
    bool taken = ctrlEU_->parse(text);
    applying_ = false;
    if (!taken) {
        refuseScript(before, ctrlEU_->runFault());
        return;
    }
    if (text.empty()) return;  // does not count as taken: the watchdog's fallback still comes
    popupDataFromServer_ = text;
    // Only a first start waits on the script; once it has closed the flow, the script plays on.
    if (!firstStart_ || formsClosed_ != closedBefore) return;
    if (std::string fault = unplayable(); !fault.empty()) {
        refuseScript(before, fault);
        return;
    }
    // The popups show: every later run of the script (a press, a frame) is looked at until they
    // close the flow.
    watching_ = true;
    beforeScript_ = std::move(before);
}

// Gives the first reason found: a fault of the run, then no popup on show, then a popup that leads
// nowhere. The last is asked only when a popup is up.
std::string PrivacyPolicy::unplayable() const {
    if (!ctrlEU_->runFault().empty()) return ctrlEU_->runFault();
    if (!ctrlEU_->popupShown()) return "shows no popup and does not close the consent flow";
    return ctrlEU_->deadEnd();
}

void PrivacyPolicy::runEnded() {
    if (applying_ || !ctrlEU_) return;
    if (watching_) {
        if (std::string fault = unplayable(); !fault.empty()) refuseScript(beforeScript_, fault);
        return;
    }
    // Popups shown later (the Consent button) that lead nowhere would stay over the game.
    if (!ctrlEU_->popupShown()) return;
    std::string fault = ctrlEU_->runFault().empty() ? ctrlEU_->deadEnd() : ctrlEU_->runFault();
    if (fault.empty()) return;
    rt::log(kLog, "the script " + fault + ": the popups close");
    ctrlEU_->dispose();
}

void PrivacyPolicy::refuseScript(const CtrlEU::Kept& before, const std::string& fault) {
    // Cleared first, so that a run ending during the steps below cannot refuse the script a second
    // time.
    watching_ = false;
    // A copy: the kept state may be the member that is reused below.
    CtrlEU::Kept kept = before;
    rt::log(kLog, "the script " + (fault.empty() ? std::string("cannot be played") : fault) + ": the built-in script");
    // The popups are taken down before the store goes back, and the built-in script then starts
    // from the restored values.
    ctrlEU_->dispose();
    ctrlEU_->restore(kept);
    loadDefaultGlobVar();
    if (ctrlEU_->getVal("int_agree").is_null()) ctrlEU_->makeCallbackToServer(false);
}

void PrivacyPolicy::stopWatchdog() {
    if (watchdog_ && ctrlEU_) ctrlEU_->removeEventListener(watchdog_);
    watchdog_ = 0;
}

void PrivacyPolicy::watchdog() {
    if (!popupDataFromServer_.empty()) {
        stopWatchdog();
        return;
    }
    // The first 150 frames only count; the fallback comes on frame 151. An empty answer leaves the
    // count running, as it settles nothing.
    if (++popupRequestDelay_ <= POPUP_REQUST_DELAY) return;
    stopWatchdog();
    if (request_) rt::net::Http::instance().cancel(request_);
    request_ = 0;
    loadDefaultGlobVar();
}

void PrivacyPolicy::loadDefaultGlobVar() {
    rt::log(kLog, "loadDefaultGlobVar()");
    // Storing the built-in script marks the choice as settled: watchdog() removes itself on its
    // next frame and answered() drops a late answer.
    popupDataFromServer_ = CtrlEU::kBuiltInScript;
    ctrlEU_->parse(CtrlEU::kBuiltInScript);
    // The agreement value serves directly as the button's horizontal scale: 1 shows it at full
    // width, 0 gives it none.
    ctrlEU_->btnMainConsent()->setScaleX(rt::toInt(ctrlEU_->getVal("int_agree")));
}

std::shared_ptr<rt::MovieClip> PrivacyPolicy::btnMainPrivacy() const {
    return ctrlEU_ ? ctrlEU_->btnMainPrivacy() : nullptr;
}
std::shared_ptr<rt::MovieClip> PrivacyPolicy::btnMainConsent() const {
    return ctrlEU_ ? ctrlEU_->btnMainConsent() : nullptr;
}

// Before init() there is no controller and the result is null, the same as answered() expects for
// an unset int_agree.
rt::Value PrivacyPolicy::getGlobalValue(const std::string& name) const {
    return ctrlEU_ ? ctrlEU_->getVal(name) : rt::Value(nullptr);
}

// A write before init() is dropped without notice. After it, each call flushes the store, so a run
// of several writes flushes several times.
void PrivacyPolicy::setGlobalValue(const std::string& name, const rt::Value& value) {
    if (!ctrlEU_) return;
    ctrlEU_->setVal(name, value);
    ctrlEU_->flushStore();
}

void PrivacyPolicy::makeCallbackToServer(bool checkCallBackVar) {
    if (ctrlEU_) ctrlEU_->makeCallbackToServer(checkCallBackVar);
}

}  // namespace game::privacy
