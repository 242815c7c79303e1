/*
 * Runs the start-up sequence from the consent popups to the moment the game may begin. The first
 * frame event calls initRoot(), which sets up the popup kit; its closing leads to
 * hndFormsClosed(), then requestIDFA(), then startApp(), which dispatches CONSENT_ACQUIRE. Several
 * routes can reach the last two steps, so _requestedIDFA and _started let them do their work once
 * per object. The kit's global values carry the answers from step to step and feed the getters at
 * the end.
 */
#include "game/privacy/BootUp.h"

#include <stdexcept>

#include "game/localization/LocalizationGAMETITLE.h"
#include "game/privacy/AdId.h"
#include "game/privacy/AdvertConsent.h"
#include "game/privacy/NetworkInfoState.h"
#include "game/privacy/PlatformPrivacy.h"
#include "game/privacy/PrivacyPolicy.h"
#include "game/privacy/Redact.h"
#include "game/privacy/ServiceLinks.h"
#include "runtime/art/Library.h"
#include "runtime/core/Log.h"
#include "runtime/device/ApplicationDefaults.h"
#include "runtime/device/DeviceId.h"
#include "runtime/display/TextField.h"

namespace game::privacy {
namespace {
constexpr const char* kLog = "[BootUp] ";
}

std::shared_ptr<BootUp> BootUp::init() {
    // s_instance does not own the object: the caller must keep the returned pointer, or the object
    // dies and the next init() builds a new one.
    if (auto existing = s_instance.lock()) return existing;
    s_initCalling = true;
    std::shared_ptr<BootUp> made;
    try {
        made = std::make_shared<BootUp>();
    } catch (...) {
        s_initCalling = false;
        throw;
    }
    s_initCalling = false;
    s_instance = made;
    return made;
}

// Also throws after a successful init() once the last owner has let the object go.
std::shared_ptr<BootUp> BootUp::instance() {
    auto p = s_instance.lock();
    if (!p) throw std::logic_error("Call init method first");
    return p;
}

BootUp::BootUp() {
    if (!s_initCalling) throw std::logic_error("Instantiate with init() first");
    setName("bootUp");
    // The flow starts on the first frame event after construction, when the root's first frame
    // has finished its own start-up.
    frameListener_ = addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event&) { initRoot(); });
    // The ad network's consent form writes its IAB TCF values into the shared default preferences.
    auto& defaults = rt::device::ApplicationDefaults::instance();
    defaults.setUseSharedDefaults(true);
    defaults.addEventListener(rt::device::ApplicationDefaultsEvent::CHANGE, rt::ListenerKey(owner_, "defaultsChanged"),
                              [](rt::Event&) {});
}

BootUp::~BootUp() = default;

void BootUp::resetForTests() {
    // Drops just the weak reference; an object that a test still holds lives on but is no longer
    // found by instance().
    s_instance.reset();
    PrivacyPolicy::resetForTests();
    AdvertConsent::resetForTests();
    AdId::resetForTests();
}

void BootUp::log_trace(const std::string& msg) { rt::log(kLog, msg); }

void BootUp::initRoot() {
    // ENTER_FRAME keeps repeating, so the listener goes first and the set-up below runs once.
    removeEventListener(frameListener_);
    frameListener_ = 0;
    if (auto* publisher = PublisherLink::installed())
        publisher->openAppGroup();
    else
        log_trace("no publisher client; the app group is not set up");
    auto& kit = PrivacyPolicy::INS();
    // The kit keeps these callbacks and may outlive this object; through the weak pointer a late
    // call does nothing instead of touching freed memory.
    std::weak_ptr<BootUp> weak = selfAs<BootUp>();
    kit.severStringLoaded = [weak] {
        if (auto self = weak.lock()) self->hndSeverStringLoaded();
    };
    kit.allFormsClosedFun = [weak] {
        if (auto self = weak.lock()) self->hndFormsClosed();
    };
    kit.btnConfigMagnetCorner = true;
    kit.popupSize = 1.19;
    kit.btnConfigSize = 0.75;
    kit.btnConfigBorder = -12;
    if (auto* p = parent())
        kit.init(*p, STAGE_WIDTH, STAGE_HEIGHT);
    else
        log_trace("not on a parent; the consent popups have no place");
    kit.show_EUbar = false;
    PlatformPrivacy platform;
    kit.setGlobalValue("str_os", platform.platformOS());
    // Any stored int_agree, even 0, counts as an answer already given, so the flow goes on without
    // waiting for the popups to close.
    if (!kit.getGlobalValue("int_agree").is_null()) hndFormsClosed();
}

void BootUp::hndSeverStringLoaded() {
    auto* root = dynamic_cast<AppRoot*>(this->root());
    // The bar stays hidden behind the popups until startApp() shows it again.
    if (auto bar = root ? root->loadingBar() : nullptr) bar->setVisible(false);
}

// Runs when the popups close and again at the end of startApp(), so the log shows what the consent
// flow changed. A missing key is written as "null".
void BootUp::logTcfValues() const {
    if (!rt::device::ApplicationDefaults::isSupported()) return;
    auto& defaults = rt::device::ApplicationDefaults::instance();
    for (const char* key : {"IABTCF_gdprApplies", "IABTCF_TCString", "IABTCF_VendorConsents",
                            "IABTCF_VendorLegitimateInterests", "IABTCF_PurposeConsents",
                            "IABTCF_PurposeLegitimateInterests", "IABTCF_PublisherConsent",
                            "IABTCF_PublisherLegitimateInterests", "IABTCF_SpecialFeaturesOptIns"}) {
        auto v = defaults.getString(key);
        // The TC string identifies the user's choices: only its tail is written.
        std::string shown = std::string(key) == "IABTCF_TCString" ? redact(v) : v.value_or("null");
        log_trace(std::string(key) + ": " + rt::quoteOutside(shown));
    }
}

void BootUp::hndFormsClosed() {
    logTcfValues();
    // Registered before the consent object is made: without ads it completes inside init().
    AdvertConsent::channel().addEventListener(AdvertConsent::COMPLETED, rt::ListenerKey(owner_, "requestIDFA"),
                                              [this](rt::Event&) { requestIDFA(); });
    // Where ads are not supported, requestIDFA() has already run when this returns. The branches
    // below then reach it a second time, or start a loadConsent() whose COMPLETED is no longer
    // listened for; neither repeats the request.
    AdvertConsent::init();
    auto& kit = PrivacyPolicy::INS();
    if (kit.getGlobalValue("int_fundingchoice") == rt::Value(1)) {
        if (auto* root = dynamic_cast<AppRoot*>(this->root())) root->setBusyFlag(1);
        // With the skip flag set the consent form is passed over and the rights rest on the
        // strings init() read. Otherwise the flow pauses until loadConsent() ends in COMPLETED.
        // The instance is not null here, since init() has just made sure of it.
        if (rt::truthy(kit.getGlobalValue("int_skip_fundingchoice")))
            requestIDFA();
        else
            AdvertConsent::instance()->loadConsent();
    } else {
        requestIDFA();
    }
}

void BootUp::requestIDFA() {
    // Reached from COMPLETED and directly from hndFormsClosed(), which itself can run more than
    // once; later arrivals stop here.
    if (_requestedIDFA) {
        log_trace("ALREADY REQUESTED IFDA, WAIT MORE");
        return;
    }
    _requestedIDFA = true;
    // Taken off so that a consent flow run later in the game does not lead back into start-up.
    AdvertConsent::channel().removeEventListener(AdvertConsent::COMPLETED, rt::ListenerKey(owner_, "requestIDFA"));
    // Must be registered before loadIDFA(), which may dispatch IDFA_RECEIVED before it returns.
    AdId::channel().addEventListener(AdId::IDFA_RECEIVED, rt::ListenerKey(owner_, "startApp"),
                                     [this](rt::Event&) { startApp(); });
    AdId::init();
    AdId::instance().loadIDFA();
}

void BootUp::startApp() {
    AdId::channel().removeEventListener(AdId::IDFA_RECEIVED, rt::ListenerKey(owner_, "startApp"));
    // A second guard beside the removed listener: the work below, CONSENT_ACQUIRE included,
    // happens once per object.
    if (_started) return;
    _started = true;
    auto& kit = PrivacyPolicy::INS();
    auto consent = AdvertConsent::instance();
    _advertiserId = AdId::instance().id();
    // The runtime's random per-install id, never a hardware one.
    if (rt::device::ApplicationDefaults::isSupported())
        _trackingId = rt::device::deviceUniqueId();
    else
        _trackingId.reset();
    // Set before CONSENT_ACQUIRE, so its listeners can already read the tracking id from the
    // consent object.
    if (consent) consent->setTrackingId(_trackingId);
    // trackingEnabled() is true when the user limits tracking, so the device setting overrides the
    // popups. If they left int_iba at 1 and tracking is limited, it becomes 0, _IBA is false, and
    // an adult in the EU whom no form asked gets the refusing lists below.
    if (AdId::instance().trackingEnabled()) kit.setGlobalValue("int_iba", 0);
    _IBA = kit.getGlobalValue("int_iba") == rt::Value(1);

    // An adult in the EU whom no consent form asked: the rights follow the popups' answer, all four
    // only where interest-based ads were accepted (int_iba 1), none otherwise. In memory only.
    rt::Value funding = kit.getGlobalValue("int_fundingchoice");
    if (consent && (funding.is_null() || funding == rt::Value(0)) && consent->ageToConsent() && consent->gdprSupported()) {
        if (_IBA) {
            // "1" fills purpose 1, which gives storage; the ten ones in the next line fill
            // purposes 3, 4 and 7, which the other three rights need.
            consent->setPublisherConsent("1");
            consent->setPublisherLegitimateInterest("1111111111");
        } else {
            // "0" becomes ten false entries and replaces what was read from the defaults, so
            // storage is refused and both profile rights with it.
            consent->setPublisherConsent("0");
            consent->setPublisherLegitimateInterest("0");
        }
    }

    auto* root = dynamic_cast<AppRoot*>(this->root());
    if (root) {
        if (auto bar = root->loadingBar()) {
            bar->setVisible(true);
            bar->gotoAndStop(1);
            if (root->hasTexts()) {
                if (auto f = bar->child<rt::TextField>("loading"))
                    root->writeText(*f, LocalizationGAMETITLE::IDS_TR_LOADING, 1, true, "caseUp");
                if (auto f = bar->child<rt::TextField>("wait"))
                    root->writeText(*f, LocalizationGAMETITLE::IDS_TR_PLEASE_WAIT, 1, true, "caseNo");
            }
        } else {
            log_trace("the root has no loading bar; skipped");
        }
    } else {
        log_trace("not on the root document; the loading bar is left alone");
    }
    kit.makeCallbackToServer();
    // os() is empty when str_os was not stored, and an empty name takes this branch as well.
    if (os() != "IOS") {
        // Keeps a value that is not there apart from one that is an empty text.
        auto text = [&](const char* name) -> std::optional<std::string> {
            rt::Value v = kit.getGlobalValue(name);
            if (v.is_null()) return std::nullopt;
            return rt::toString(v);
        };
        if (auto* publisher = PublisherLink::installed())
            publisher->scanInstalledGames(text("str_app_ids"), text("str_keys"));
        else
            log_trace("no publisher client; the installed games are not looked for");
    }
    // Made before the dispatch, so that listeners of CONSENT_ACQUIRE find it in place. Off the
    // root document it gets a null ads object.
    networkState = std::make_shared<NetworkInfoState>(root ? root->reloadableAds() : nullptr);
    rt::Event acquired(CONSENT_ACQUIRE);
    dispatchEvent(acquired);
    // Set after the dispatch: code that runs inside CONSENT_ACQUIRE still sees it false.
    _isInit = true;

    std::string summary = " +++[CONSENT_ACQUIRE]:!!!!";
    for (const char* name : {"int_iba", "str_country", "int_agree", "int_coppa", "int_coppa_eu", "int_coppa_wr",
                             "int_parental_check", "int_callback", "int_btn_consent", "str_content_rating",
                             "int_fundingchoice"})
        summary += std::string(" ") + name + "=" + rt::quoteOutside(rt::toString(kit.getGlobalValue(name)), 60);
    log_trace(summary);
    log_trace("advertising id " + redact(_advertiserId) + ", tracking id " + redact(_trackingId));
    logTcfValues();
}

void BootUp::addConfigBtn(rt::DisplayObjectContainer& holder) {
    // The button depends on the art library; when the art is missing the holder gets no child and
    // the caller is not told.
    auto btn = rt::art::Library::instance().create("BtnConfigMc");
    if (!btn) {
        log_trace("no art for the privacy settings button; skipped");
        return;
    }
    btn->setName("btnConfigMc");
    holder.addChild(btn);
}

namespace {
// Does not create the kit: before it exists, names read as an empty value, so flags are false and
// texts are empty. Values are looked up on each call, so a change in the kit shows at once.
rt::Value global(const char* name) {
    return PrivacyPolicy::hasInstance() ? PrivacyPolicy::INS().getGlobalValue(name) : rt::Value();
}
bool flagSet(const char* name) { return rt::truthy(global(name)); }
}  // namespace

bool BootUp::isCoppa() const { return flagSet("int_coppa"); }
bool BootUp::isCoppaEU() const { return flagSet("int_coppa_eu"); }
bool BootUp::isCoppaWR() const { return flagSet("int_coppa_wr"); }
bool BootUp::isFundingChoice() const { return flagSet("int_fundingchoice"); }
bool BootUp::isSkipFundingChoice() const { return flagSet("int_skip_fundingchoice"); }
bool BootUp::isUniqueIdAnalyticsAllowed() const { return flagSet("int_unique_id_analytics_allowed"); }

std::string BootUp::getContentRating() const {
    rt::Value v = global("str_content_rating");
    return v.is_null() ? std::string() : rt::toString(v);
}

// The country text is passed on as stored. AdvertConsent compares it with exactly "EU", so a
// missing value or any other text counts as outside the EU.
std::optional<std::string> BootUp::approximativeRegion() const {
    rt::Value v = global("str_country");
    if (v.is_null()) return std::nullopt;
    return rt::toString(v);
}

int BootUp::agree() const { return rt::toInt(global("int_agree")); }

// Empty until initRoot() has stored str_os in the kit.
std::string BootUp::os() const {
    rt::Value v = global("str_os");
    return v.is_null() ? std::string() : rt::toString(v);
}

}  // namespace game::privacy
