/*
 * Keeps the client's data in one process-wide State and its listeners in one dispatcher, and
 * serves both through static functions. init records the holder and start data, and initByEvent
 * then needs that holder to start the client and hook its key listener to the stage. show and hide
 * replace or drop the recorded banner area. The more-games flag is shared by the key listener and
 * hide, and both send the dismissed event when they clear it.
 */
#include "game/publisher/VobRelix.h"

#include <cctype>

#include "game/config.h"
#include "runtime/core/Log.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/Stage.h"

namespace game::publisher {
namespace {

constexpr const char* kLog = "[VOBRELIX] ";

struct State {
    // Held weakly, so recording the holder does not keep a closed display alive; every use has to
    // lock it and cope with null.
    std::weak_ptr<rt::DisplayObjectContainer> holder;
    std::string gameKey;
    int bannerVersion = 2;
    int bannerAlignment = 0;
    bool inited = false;
    std::optional<VobRelix::BannerArea> banner;
    bool moreGamesOpen = false;
    // The stage and the listener id are kept together because resetForTests needs both to take the
    // key listener off again.
    std::weak_ptr<rt::Stage> keyStage;
    rt::ListenerId keyListener = 0;
    std::string age = "-1";
    std::optional<std::string> udid;
    std::string moreGamesAppList;
    BannerParams params;
    BannerState bannerState;
};

// Built on first call, so code that runs during static initialisation can use it too.
State& state() {
    static State s;
    return s;
}

// Kept outside State so that resetForTests can replace the state while references handed out by
// DISPACHER() stay valid.
std::shared_ptr<rt::EventDispatcher>& dispatcher() {
    static auto d = std::make_shared<rt::EventDispatcher>();
    return d;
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

// The back key's default action (ending the app) is always prevented; the game's leave dialog
// answers it. While the more-games list is open, back and menu only close the list.
void onKey(rt::Event& e) {
    auto* key = dynamic_cast<rt::KeyboardEvent*>(&e);
    if (!key) return;
    if (key->keyCode == rt::Keyboard::BACK) key->preventDefault();
    if (state().moreGamesOpen && (key->keyCode == rt::Keyboard::BACK || key->keyCode == rt::Keyboard::MENU)) {
        // Cleared before the event goes out, so a listener that calls hide() finds the list closed
        // and sends no second dismissal.
        state().moreGamesOpen = false;
        rt::Event dismissed(VobRelix::MORE_APPS_DISMISSED);
        VobRelix::DISPACHER().dispatchEvent(dismissed);
        // Keeps listeners that come later on the same stage from acting on this press as well;
        // KEY_PRIORITY places this one ahead of those with a lower priority.
        key->stopImmediatePropagation();
    }
}

}  // namespace

rt::EventDispatcher& VobRelix::DISPACHER() { return *dispatcher(); }

void VobRelix::init(const std::shared_ptr<rt::DisplayObjectContainer>& holder, const std::string& gameKey,
                    int bannerVersion, int bannerAlignment) {
    State& s = state();
    s.holder = holder;
    s.bannerVersion = bannerVersion;
    s.bannerAlignment = bannerAlignment;
    if (isGameKey(gameKey)) {
        s.gameKey = gameKey;
    } else {
        // A refused key also wipes one recorded by an earlier init, so hasGameKey() reflects the
        // latest call.
        s.gameKey.clear();
        rt::log(kLog, gameKey.empty() ? "no game key is set" : "the game key is not 32 lowercase hexadecimal digits; ignored");
    }
}

void VobRelix::initByEvent(rt::Event*) {
    State& s = state();
    if (s.inited) return;
    auto holder = s.holder.lock();
    // Returns before inited is set, so a call made too early uses nothing up and a later one can
    // still start the client.
    if (!holder) return;
    s.inited = true;
    // The holder must be on a stage by now for the key listener to be added, as this part runs
    // once.
    if (auto* stage = holder->stage()) {
        auto st = std::static_pointer_cast<rt::Stage>(stage->self());
        s.keyStage = st;
        s.keyListener = st->addEventListener(rt::KeyboardEvent::KEY_DOWN, onKey, KEY_PRIORITY);
    }
    if (std::string(config::PUBLISHER_BASE_URL).empty() || s.gameKey.empty())
        rt::log(kLog, "started offline: no service address or game key, nothing is requested");
    else
        rt::log(kLog, "started");
}

bool VobRelix::inited() { return state().inited; }

void VobRelix::hndNewWork(rt::Event*) {
    if (!state().inited) rt::log(kLog, "network changed before the start");
}

void VobRelix::scanInstalledGames(const std::optional<std::string>& packageIds,
                                  const std::optional<std::string>& gameKeys) {
    if (!packageIds || !gameKeys || packageIds->empty() || gameKeys->empty()) return;
    // The registry takes the game key recorded at this moment and is then kept, so init has to
    // come first.
    if (!storageInstalledGames) storageInstalledGames = std::make_shared<StorageInstalledGames>(state().gameKey);
}

void VobRelix::show(const std::string& type, double x, double y, double width, double height,
                    const std::shared_ptr<rt::DisplayObjectContainer>& parent, double containerX, double containerY,
                    double containerWidth, double containerHeight, double thumbSize) {
    // Runs before the new area is stored: a listener to the dismissed event sees bannerArea()
    // empty, not half replaced.
    hide();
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
    state().banner = a;
}

bool VobRelix::hide() {
    State& s = state();
    s.banner.reset();
    // Removing the banner also closes an open more-games list.
    if (s.moreGamesOpen) {
        s.moreGamesOpen = false;
        rt::Event dismissed(MORE_APPS_DISMISSED);
        DISPACHER().dispatchEvent(dismissed);
    }
    return false;
}

void VobRelix::showMoreGamesApp(const std::shared_ptr<rt::DisplayObject>&) {
    rt::log(kLog, "more games: no list available");
}

void VobRelix::showInterstitialAds(const std::shared_ptr<rt::DisplayObject>&, double) {
    if (!state().inited) return;
    rt::log(kLog, "interstitial: no data");
}

// Refers to the stored value itself, which show and hide change; copy it to keep an area across
// those calls.
const std::optional<VobRelix::BannerArea>& VobRelix::bannerArea() { return state().banner; }
bool VobRelix::hasGameKey() { return !state().gameKey.empty(); }
bool VobRelix::moreGamesOpen() { return state().moreGamesOpen; }

std::string VobRelix::vobrelixURL() { return config::PUBLISHER_BASE_URL; }
// Null before init and again once the holder has been destroyed.
std::shared_ptr<rt::DisplayObjectContainer> VobRelix::STAGE() { return state().holder.lock(); }
const std::string& VobRelix::age() { return state().age; }
const std::string& VobRelix::gameKey() { return state().gameKey; }
int VobRelix::master_id() { return 0; }
const std::optional<std::string>& VobRelix::udid() { return state().udid; }
int VobRelix::bannerVersion() { return state().bannerVersion; }
int VobRelix::bannerAlign() { return state().bannerAlignment; }
bool VobRelix::appDeactivatedNow() { return false; }
const std::string& VobRelix::moreGamesAppList() { return state().moreGamesAppList; }
const BannerParams& VobRelix::params() { return state().params; }
BannerState& VobRelix::banner() { return state().bannerState; }
InterstitialAds* VobRelix::interstitialAds() { return nullptr; }
MoreGamesApp* VobRelix::moreGamesApp() { return nullptr; }
int VobRelix::getAuthLoaded() { return 0; }
int VobRelix::moreGameListloaded() { return -1; }
std::optional<std::string> VobRelix::getGUID() { return std::nullopt; }
void VobRelix::debugLog(const std::string& text) { rt::log(kLog, text); }
void VobRelix::getMoreApps() {}
void VobRelix::setServiceAddressForTests(const std::string&) {}

void VobRelix::resetForTests() {
    State& s = state();
    // Has to precede the assignment below, which wipes the stage and id that identify the
    // listener.
    if (auto st = s.keyStage.lock()) st->removeEventListener(s.keyListener);
    s = State{};
    storageInstalledGames.reset();
    moreGamesEnable = false;
    dispatcher()->removeAllEventListeners();
}

}  // namespace game::publisher
