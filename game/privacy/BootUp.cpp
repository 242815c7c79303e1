#include "game/privacy/BootUp.h"

#include <stdexcept>

#include "game/localization/LocalizationGAMETITLE.h"
#include "game/privacy/PlatformPrivacy.h"
#include "game/privacy/PrivacyPolicy.h"
#include "game/shell/GameMain.h"
#include "runtime/core/Log.h"
#include "runtime/display/TextField.h"

namespace game::privacy {
namespace {
constexpr const char* kLog = "[BootUp] ";
}

std::shared_ptr<BootUp> BootUp::init() {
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
}

BootUp::~BootUp() = default;

void BootUp::resetForTests() {
    s_instance.reset();
    PrivacyPolicy::resetForTests();
}

void BootUp::initRoot() {
    removeEventListener(frameListener_);
    frameListener_ = 0;
    auto& kit = PrivacyPolicy::INS();
    std::weak_ptr<BootUp> weak = selfAs<BootUp>();
    kit.severStringLoaded = [weak] {
        auto self = weak.lock();
        auto* root = self ? dynamic_cast<GameMain*>(self->root()) : nullptr;
        if (auto bar = root ? root->bar_content() : nullptr) bar->setVisible(false);
    };
    kit.allFormsClosedFun = [weak] {
        if (auto self = weak.lock()) self->hndFormsClosed();
    };
    kit.btnConfigMagnetCorner = true;
    kit.popupSize = 1.19;
    kit.btnConfigSize = 0.75;
    kit.btnConfigBorder = -12;
    if (auto* p = parent()) kit.init(*p, STAGE_WIDTH, STAGE_HEIGHT);
    kit.show_EUbar = false;
    PlatformPrivacy platform;
    kit.setGlobalValue("str_os", platform.platformOS());
    if (!kit.getGlobalValue("int_agree").is_null()) hndFormsClosed();
}

void BootUp::hndFormsClosed() {
    // Play waits for the popups; the rest of the sequence runs once.
    if (started_) return;
    started_ = true;
    rt::log(kLog, "start-up: consent settled");
    startApp();
}

void BootUp::startApp() {
    // The loading bar comes back on its frame 1 with both texts.
    auto* root = dynamic_cast<GameMain*>(this->root());
    if (root) {
        if (auto bar = root->bar_content()) {
            bar->setVisible(true);
            bar->gotoAndStop(1);
            if (root->LOC) {
                if (auto f = bar->child<rt::TextField>("loading"))
                    root->locTx(*f, LocalizationGAMETITLE::IDS_TR_LOADING, 1, true, "caseUp");
                if (auto f = bar->child<rt::TextField>("wait"))
                    root->locTx(*f, LocalizationGAMETITLE::IDS_TR_PLEASE_WAIT, 1);
            }
        } else {
            rt::log(kLog, "the root has no loading bar; skipped");
        }
    } else {
        rt::log(kLog, "not on the root document; the loading bar is left alone");
    }
    PrivacyPolicy::INS().makeCallbackToServer();
    rt::Event acquired(CONSENT_ACQUIRE);
    dispatchEvent(acquired);
    _isInit = true;
    rt::log(kLog, " +++[CONSENT_ACQUIRE]:!!!!");
}

namespace {
bool flagSet(const char* name) { return rt::truthy(PrivacyPolicy::INS().getGlobalValue(name)); }
}  // namespace

bool BootUp::isCoppa() const { return flagSet("int_coppa"); }
bool BootUp::isCoppaEU() const { return flagSet("int_coppa_eu"); }
bool BootUp::isCoppaWR() const { return flagSet("int_coppa_wr"); }
bool BootUp::isFundingChoice() const { return flagSet("int_fundingchoice"); }
bool BootUp::isSkipFundingChoice() const { return flagSet("int_skip_fundingchoice"); }
bool BootUp::isUniqueIdAnalyticsAllowed() const { return flagSet("int_unique_id_analytics_allowed"); }

std::string BootUp::getContentRating() const {
    rt::Value v = PrivacyPolicy::INS().getGlobalValue("str_content_rating");
    return v.is_null() ? std::string() : rt::toString(v);
}

std::optional<std::string> BootUp::approximativeRegion() const {
    rt::Value v = PrivacyPolicy::INS().getGlobalValue("str_country");
    if (v.is_null()) return std::nullopt;
    return rt::toString(v);
}

int BootUp::agree() const { return rt::toInt(PrivacyPolicy::INS().getGlobalValue("int_agree")); }

std::string BootUp::os() const {
    rt::Value v = PrivacyPolicy::INS().getGlobalValue("str_os");
    return v.is_null() ? std::string() : rt::toString(v);
}

}  // namespace game::privacy
