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
        ctrlEU_->hooks.formsClosed = [this] {
            ++formsClosed_;
            if (allFormsClosedFun) allFormsClosedFun();
        };
        ctrlEU_->hooks.showPrivacy = [this] { show(ctrlEU_.get()); };
        ctrlEU_->hooks.popupSize = [this] { return popupSize; };
        ctrlEU_->hooks.consentBase = [] { return consentBaseAddress(); };
    }
    root.addChild(ctrlEU_);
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
    ctrlEU_->btnMainConsent()->setScaleX(scale != 0 && scale == scale ? scale : 0);
}

void PrivacyPolicy::loadPopupData() {
    std::string base = consentBaseAddress();
    if (base.empty()) {
        rt::log(kLog, "no consent service address: the built-in script");
        loadDefaultGlobVar();
        return;
    }
    PlatformPrivacy platform;
    request_ = rt::net::Http::instance().get(scriptAddress(base, platform.applicationID(), platform.platformOS()),
                                             [this](const rt::net::Response& r) { answered(r); });
    popupRequestDelay_ = 0;
    watchdog_ = ctrlEU_->addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event&) { watchdog(); });
}

void PrivacyPolicy::answered(const rt::net::Response& r) {
    request_ = 0;
    if (!popupDataFromServer_.empty()) return;
    if (!r.ok()) {
        // Only a 2xx answer is a script; any other counts as a transport error.
        rt::debugLine("\t!!!!\tERROR [PrivacyPolice] loadPopupData: " +
                      (r.status ? "HTTP " + std::to_string(r.status) : std::string("no answer")));
        loadDefaultGlobVar();
        if (ctrlEU_->getVal("int_agree").is_null()) ctrlEU_->makeCallbackToServer(false);
        return;
    }
    if (severStringLoaded) severStringLoaded();
    const std::string& text = DEBUG_POPUPS_DATA ? *DEBUG_POPUPS_DATA : r.body;
    int closedBefore = formsClosed_;
    if (!ctrlEU_->parse(text)) {
        loadDefaultGlobVar();
        return;
    }
    if (text.empty()) return;  // does not count as taken: the watchdog's fallback still comes
    popupDataFromServer_ = text;
    // A first-run script that neither shows a popup nor closes the flow would hold play for ever.
    if (ctrlEU_->getVal("int_agree").is_null() && !ctrlEU_->popupShown() && formsClosed_ == closedBefore) {
        rt::log(kLog, "the script shows no popup and does not close the consent flow: the built-in script");
        loadDefaultGlobVar();
    }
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
    if (++popupRequestDelay_ <= POPUP_REQUST_DELAY) return;
    stopWatchdog();
    if (request_) rt::net::Http::instance().cancel(request_);
    request_ = 0;
    loadDefaultGlobVar();
}

void PrivacyPolicy::loadDefaultGlobVar() {
    rt::log(kLog, "loadDefaultGlobVar()");
    popupDataFromServer_ = CtrlEU::kBuiltInScript;
    ctrlEU_->parse(CtrlEU::kBuiltInScript);
    ctrlEU_->btnMainConsent()->setScaleX(rt::toInt(ctrlEU_->getVal("int_agree")));
}

std::shared_ptr<rt::MovieClip> PrivacyPolicy::btnMainPrivacy() const {
    return ctrlEU_ ? ctrlEU_->btnMainPrivacy() : nullptr;
}
std::shared_ptr<rt::MovieClip> PrivacyPolicy::btnMainConsent() const {
    return ctrlEU_ ? ctrlEU_->btnMainConsent() : nullptr;
}

rt::Value PrivacyPolicy::getGlobalValue(const std::string& name) const {
    return ctrlEU_ ? ctrlEU_->getVal(name) : rt::Value(nullptr);
}

void PrivacyPolicy::setGlobalValue(const std::string& name, const rt::Value& value) {
    if (!ctrlEU_) return;
    ctrlEU_->setVal(name, value);
    ctrlEU_->flushStore();
}

void PrivacyPolicy::makeCallbackToServer(bool checkCallBackVar) {
    if (ctrlEU_) ctrlEU_->makeCallbackToServer(checkCallBackVar);
}

}  // namespace game::privacy
