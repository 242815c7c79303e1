#include "game/publisher/VobRelix.h"

#include <cctype>

#include "game/privacy/AdvertConsent.h"
#include "game/privacy/BootUp.h"
#include "game/publisher/VobRelixState.h"
#include "game/publisher/extension/Vobrelix.h"
#include "game/publisher/utils/Path.h"
#include "game/publisher/utils/Requests.h"
#include "runtime/core/Log.h"
#include "runtime/core/Scheduler.h"
#include "runtime/device/NativeApplication.h"
#include "runtime/device/OpenUrl.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/Stage.h"
#include "runtime/services/Reachability.h"

namespace game::publisher {
namespace {

constexpr const char* kLog = "[VOBRELIX] ";
// The longest debug line: room for a quoted 200-character answer and what the line says about it.
constexpr std::size_t kMaxLogChars = 600;
constexpr double kAuthGateMs = 6000;
constexpr double kListGateMs = 1500;
constexpr double kBannerDelayMs = 100;

// Kept outside State so that resetForTests can replace the state while references handed out by
// DISPACHER() stay valid.
std::shared_ptr<rt::EventDispatcher>& dispatcher() {
    static auto d = std::make_shared<rt::EventDispatcher>();
    return d;
}

std::optional<StartUpValues>& startUpOverride() {
    static std::optional<StartUpValues> v;
    return v;
}

std::string& gameKeyOverride() {
    static std::string key;
    return key;
}

// Exactly 32 characters from 0-9 and a-f; a key with a single uppercase "A" fails.
bool isGameKey(const std::string& key) {
    if (key.size() != 32) return false;
    // The cast matters because std::isdigit is undefined for negative values, which a plain char
    // can hold.
    for (char c : key)
        if (!std::isdigit(static_cast<unsigned char>(c)) && !(c >= 'a' && c <= 'f')) return false;
    return true;
}

void dispatch(const char* type) {
    rt::Event e(type);
    VobRelix::DISPACHER().dispatchEvent(e);
}

// The authentication gate: a request goes out only while it is at 0.
void getAuthHnd() {
    FacadeState& s = facade();
    if (s.getAuthLoaded != 0 || !s.online) return;
    if (!VobRelix::storageInstalledGames)
        VobRelix::storageInstalledGames = std::make_shared<StorageInstalledGames>(s.gameKey);
    s.getAuthLoaded = -1;
    armAuthTimer();
    requests::getAuth();
}

void onAuthTimer() {
    FacadeState& s = facade();
    s.getAuthLoadTimer->reset();
    s.getAuthLoaded = 0;
}

void onListTimer() {
    FacadeState& s = facade();
    s.moreGameListloadTimer->reset();
    if (s.moreGameListloaded != 1) s.moreGameListloaded = 0;
}

// Back: the system's default (leaving the app) is always prevented. Back and menu close an open
// more-games list, and then the key reaches no later listener (the leave dialog among them).
void onKey(rt::Event& e) {
    auto* key = dynamic_cast<rt::KeyboardEvent*>(&e);
    if (!key) return;
    const bool back = key->keyCode == rt::Keyboard::BACK;
    if (back) key->preventDefault();
    if (!back && key->keyCode != rt::Keyboard::MENU) return;
    auto* list = facade().moreGames.get();
    if (list && list->hide()) key->stopImmediatePropagation();
}

void moreGamesClicked(const GameInfo& entry) {
    dispatch(VobRelix::MOREAPPS_CLICKED);
    rt::device::openUrl(entry.market_url);
    requests::moreAppSendClick(entry.campaign_id, entry.id_game);
}

void interstitialClicked(const rt::Value& game) {
    dispatch(VobRelix::INTERSTITIAL_CLICKED);
    if (!game.is_object()) return;
    rt::device::openUrl(game.contains("market_url") ? rt::toString(game["market_url"]) : "");
    requests::interstitialClick(game);
}

void startClient(const std::string& gameKey, int bannerVersion, int bannerAlign) {
    FacadeState& s = facade();
    s.age = startUpValues().contentRating;
    s.bannerVersion = bannerVersion;
    s.bannerAlign = bannerAlign;
    s.params = BannerParams{};
    s.params.key = gameKey;
    if (s.inited) {
        VobRelix::debugLog("already initiated");
        return;
    }
    s.inited = true;
    s.online = !Path::baseAddress().empty() && !gameKey.empty();
    if (!s.online) VobRelix::debugLog("started offline: no service address or game key, nothing is requested");

    s.interstitial = std::make_unique<InterstitialAds>(gameKey, interstitialClicked);
    s.moreGames = std::make_unique<MoreGamesApp>(gameKey, moreGamesClicked);

    s.getAuthLoadTimer = std::make_shared<rt::Timer>(kAuthGateMs);
    s.getAuthLoadTimer->addEventListener(rt::TimerEvent::TIMER, [](rt::Event&) { onAuthTimer(); });
    s.moreGameListloadTimer = std::make_shared<rt::Timer>(kListGateMs);
    s.moreGameListloadTimer->addEventListener(rt::TimerEvent::TIMER, [](rt::Event&) { onListTimer(); });

    getAuthHnd();

    try {
        s.networkListener = rt::services::Reachability::instance().addEventListener(
            rt::services::NetworkChangeEvent::NETWORK_CHANGE, [](rt::Event& e) { VobRelix::hndNewWork(&e); });
    } catch (const std::exception&) {
        VobRelix::debugLog("ERROR:: could not instantiate hndNewWork");
    }

    try {
        extension::Vobrelix::init();
    } catch (const std::exception& e) {
        VobRelix::debugLog(std::string("ERROR::") + e.what());
    }

    s.moreGameListloaded = -1;
    s.moreGameListloadTimer->start();

    auto& app = rt::device::NativeApplication::instance();
    s.deactivateListener = app.addEventListener(
        rt::Event::DEACTIVATE, [](rt::Event&) { facade().appDeactivatedNow = true; }, VobRelix::KEY_PRIORITY);
    s.activateListener = app.addEventListener(
        rt::Event::ACTIVATE, [](rt::Event&) { facade().appDeactivatedNow = false; }, VobRelix::KEY_PRIORITY);
    if (auto holder = s.holder.lock(); holder && holder->stage()) {
        auto stage = std::static_pointer_cast<rt::Stage>(holder->stage()->self());
        s.keyStage = stage;
        s.keyListener = stage->addEventListener(rt::KeyboardEvent::KEY_DOWN, onKey, VobRelix::KEY_PRIORITY);
    } else {
        VobRelix::debugLog("no stage: the back and menu keys are not watched");
    }
}

}  // namespace

FacadeState& facade() {
    static FacadeState s;
    return s;
}

StartUpValues startUpValues() {
    if (startUpOverride()) return *startUpOverride();
    StartUpValues v;
    if (!privacy::BootUp::hasInstance()) return v;
    auto boot = privacy::BootUp::instance();
    v.contentRating = boot->getContentRating();
    v.trackingId = boot->trackingId();
    v.advertiserId = boot->advertiserId();
    v.iba = boot->isIBA();
    return v;
}

void setStartUpValuesForTests(std::optional<StartUpValues> values) { startUpOverride() = std::move(values); }

std::string maskId(const std::optional<std::string>& id) {
    if (!id) return "none";
    if (id->size() <= 4) return std::string(id->size(), '*');
    return "..." + id->substr(id->size() - 4);
}

std::string maskAddress(const std::string& address) {
    std::string out = address;
    for (const std::string name : {"&udid=", "&device_id="}) {
        std::size_t at = out.find(name);
        if (at == std::string::npos) continue;
        std::size_t from = at + name.size();
        std::size_t to = out.find('&', from);
        std::string value = out.substr(from, to == std::string::npos ? std::string::npos : to - from);
        out.replace(from, value.size(), maskId(value));
    }
    return out;
}

void armAuthTimer() {
    FacadeState& s = facade();
    if (!s.getAuthLoadTimer) return;
    s.getAuthLoadTimer->reset();
    s.getAuthLoadTimer->start();
}

rt::EventDispatcher& VobRelix::DISPACHER() { return *dispatcher(); }

std::string VobRelix::vobrelixURL() { return Path::baseAddress(); }

void VobRelix::init(const std::shared_ptr<rt::DisplayObjectContainer>& holder, const std::string& gameKey,
                    int bannerVersion, int bannerAlignment) {
    FacadeState& s = facade();
    const std::string& key = gameKeyOverride().empty() ? gameKey : gameKeyOverride();
    s.holder = holder;
    s.startBannerVersion = bannerVersion;
    s.startBannerAlign = bannerAlignment;
    if (isGameKey(key)) {
        s.gameKey = key;
    } else {
        s.gameKey.clear();
        debugLog(key.empty() ? "no game key is set" : "the game key is not 32 lowercase hexadecimal digits; ignored");
    }
}

void VobRelix::initByEvent(rt::Event*) {
    FacadeState& s = facade();
    if (s.inited) return;
    if (s.holder.expired()) return;
    initWithData(s.gameKey, s.startBannerVersion, s.startBannerAlign);
}

void VobRelix::initWithData(const std::string& gameKey, int bannerVersion, int bannerAlign) {
    startClient(gameKey, bannerVersion, bannerAlign);
}

bool VobRelix::inited() { return facade().inited; }

void VobRelix::hndNewWork(rt::Event*) {
    if (!facade().inited) {
        debugLog("network changed before the start");
        return;
    }
    getAuthHnd();
}

void VobRelix::scanInstalledGames(const std::optional<std::string>& packageIds,
                                  const std::optional<std::string>& gameKeys) {
    if (!packageIds || !gameKeys || packageIds->empty() || gameKeys->empty()) return;
    const std::string& key = facade().gameKey;
    if (!storageInstalledGames) storageInstalledGames = std::make_shared<StorageInstalledGames>(key);
    storageInstalledGames->retrieveInstalledGamesFromExternalFilesDir(key, *packageIds, *gameKeys);
}

void VobRelix::show(const std::string& type, double x, double y, double width, double height,
                    const std::shared_ptr<rt::DisplayObjectContainer>& parent, double containerX, double containerY,
                    double containerWidth, double containerHeight, double thumbSize) {
    FacadeState& s = facade();
    if (s.banner.isBuilt()) hide();
    BannerArea a;
    a.type = type;
    a.x = x;
    a.y = y;
    a.width = width;
    a.height = height;
    a.parent = parent;
    a.containerX = containerX;
    a.containerY = containerY;
    a.containerWidth = containerWidth;
    a.containerHeight = containerHeight;
    a.thumbSize = thumbSize;
    s.bannerArea = a;
    BannerParams p;
    p.key = s.params.key;
    p.type = type;
    p.x = x;
    p.y = y;
    p.width = width;
    p.height = height;
    p.cont_x = containerX;
    p.cont_y = containerY;
    p.cont_width = containerWidth;
    p.cont_height = containerHeight;
    p.thumb_size = thumbSize;
    s.params = p;
    std::weak_ptr<rt::DisplayObjectContainer> weakParent = parent;
    s.showTask = rt::setTimeout(
        [weakParent] {
            FacadeState& st = facade();
            st.showTask = 0;
            auto holder = weakParent.lock();
            if (!holder) {
                VobRelix::debugLog("banner: its holder is gone; nothing built");
            } else if (st.banner.hasNextWithGames()) {
                st.banner.takeNext();
                st.banner.build(st.bannerVersion == 1 ? 1 : 2, st.params, holder);
            }
            requests::getCampaign();
        },
        kBannerDelayMs);
}

bool VobRelix::hide() {
    FacadeState& s = facade();
    if (s.moreGames) s.moreGames->hide();
    s.banner.remove();
    s.bannerArea.reset();
    return false;
}

void VobRelix::showMoreGamesApp(const std::shared_ptr<rt::DisplayObject>& clip) {
    FacadeState& s = facade();
    if (!s.inited) return;
    if (s.moreGameListloaded == 0) {
        s.moreGameListloaded = -1;
        s.moreGameListloadTimer->reset();
        s.moreGameListloadTimer->start();
        requests::getMoreApps();
    }
    if (!moreGamesEnable) {
        debugLog("more games: no list available");
        return;
    }
    s.moreGames->show(clip);
    requests::moreAppSendImpressions();
}

void VobRelix::showInterstitialAds(const std::shared_ptr<rt::DisplayObject>& display, double delayMilSec) {
    FacadeState& s = facade();
    if (!s.inited) return;
    s.interstitial->show(display, delayMilSec);
    const rt::Value& data = s.interstitial->DATA();
    if (data.is_null()) {
        debugLog("interstitial: no data");
        return;
    }
    dispatch(INTERSTITIAL_DISPLAYED);
    if (!data.is_object() || !data.contains("games") || !data["games"].is_array() || data["games"].empty()) return;
    requests::interstitialSendImpressions(data["games"][0]);
}

std::optional<std::string> VobRelix::getGUID() {
    auto consent = privacy::AdvertConsent::instance();
    if (!consent || !consent->measureAdPerformanceSupported()) return std::nullopt;
    return consent->getTrackingId();
}

// Every line of the publisher client goes out as one line: whatever part of it came from the service
// (answers are quoted and cut to 200 characters where they are put in), a control character left in
// it is escaped here, so no answer can start a line of its own or drive the terminal.
void VobRelix::debugLog(const std::string& text) { rt::log(kLog, rt::quoteOutside(text, kMaxLogChars)); }

void VobRelix::getMoreApps() { requests::getMoreApps(); }

std::shared_ptr<rt::DisplayObjectContainer> VobRelix::STAGE() { return facade().holder.lock(); }
const std::string& VobRelix::age() { return facade().age; }
const std::string& VobRelix::gameKey() { return facade().gameKey; }
int VobRelix::master_id() { return facade().master_id; }
const std::optional<std::string>& VobRelix::udid() { return facade().udid; }
int VobRelix::bannerVersion() { return facade().bannerVersion; }
int VobRelix::bannerAlign() { return facade().bannerAlign; }
bool VobRelix::appDeactivatedNow() { return facade().appDeactivatedNow; }
const std::string& VobRelix::moreGamesAppList() { return facade().moreGamesAppList; }
const BannerParams& VobRelix::params() { return facade().params; }
BannerState& VobRelix::banner() { return facade().banner; }
InterstitialAds* VobRelix::interstitialAds() { return facade().interstitial.get(); }
MoreGamesApp* VobRelix::moreGamesApp() { return facade().moreGames.get(); }
int VobRelix::getAuthLoaded() { return facade().getAuthLoaded; }
int VobRelix::moreGameListloaded() { return facade().moreGameListloaded; }
const std::optional<VobRelix::BannerArea>& VobRelix::bannerArea() { return facade().bannerArea; }
bool VobRelix::hasGameKey() { return !facade().gameKey.empty(); }
bool VobRelix::moreGamesOpen() { return facade().moreGames && facade().moreGames->isOpen(); }

void VobRelix::setServiceAddressForTests(const std::string& base, const std::string& gameKey) {
    Path::baseAddress() = base;
    gameKeyOverride() = gameKey;
}

void VobRelix::resetForTests() {
    FacadeState& s = facade();
    if (auto st = s.keyStage.lock()) st->removeEventListener(s.keyListener);
    if (s.networkListener) rt::services::Reachability::instance().removeEventListener(s.networkListener);
    auto& app = rt::device::NativeApplication::instance();
    if (s.activateListener) app.removeEventListener(s.activateListener);
    if (s.deactivateListener) app.removeEventListener(s.deactivateListener);
    if (s.getAuthLoadTimer) s.getAuthLoadTimer->stop();
    if (s.moreGameListloadTimer) s.moreGameListloadTimer->stop();
    if (s.showTask) rt::clearTimeout(s.showTask);
    s.moreGames.reset();
    s.interstitial.reset();
    s = FacadeState{};
    storageInstalledGames.reset();
    moreGamesEnable = false;
    dispatcher()->removeAllEventListeners();
    startUpOverride().reset();
    Path::resetForTests();
    gameKeyOverride().clear();
    extension::Vobrelix::resetForTests();
}

}  // namespace game::publisher
