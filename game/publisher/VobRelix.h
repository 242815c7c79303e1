#pragma once
// The publisher client's static facade: its start data, its start, the two gates that pace requests
// to the publisher's service, its components (the publisher's interstitial, the more-games list,
// the installed-games registry, the banner of promoted games) and its event dispatcher.
//
// The client starts once, after consent, on the first initByEvent. Without a service address or a
// valid game key it starts all the same but requests nothing (logged once).
#include <memory>
#include <optional>
#include <string>

#include "game/publisher/BannerState.h"
#include "game/publisher/utils/StorageInstalledGames.h"
#include "runtime/core/EventDispatcher.h"
#include "runtime/display/DisplayObjectContainer.h"

namespace game::publisher {

class InterstitialAds;
class MoreGamesApp;
struct GameInfo;

class VobRelix {
public:
    // The six events of DISPACHER().
    static constexpr const char* MOREAPPS_CLICKED = "moreAppsClicked";
    static constexpr const char* MOREAPPS_DISMISSED = "moreAppsDismissed";
    static constexpr const char* BANNER_CLICKED = "bannerClicked";
    static constexpr const char* INTERSTITIAL_CLICKED = "interstitialClicked";
    static constexpr const char* INTERSTITIAL_DISPLAYED = "interstitialDisplayed";
    static constexpr const char* INTERSTITIAL_DISMISSED = "interstitialDismissed";
    // The shell's names for the first two.
    static constexpr const char* MORE_APPS_CLICKED = MOREAPPS_CLICKED;
    static constexpr const char* MORE_APPS_DISMISSED = MOREAPPS_DISMISSED;
    // Priority of the client's key, activate and deactivate listeners: they run before the game's.
    static constexpr int KEY_PRIORITY = 100;
    // The first folder of the client's files and of the registry's local store.
    static constexpr const char* STORAGE_DIRECTORY = "orvandi";

    static rt::EventDispatcher& DISPACHER();
    // The base address of the publisher's service (ends in "/"; empty: offline).
    static std::string vobrelixURL();

    // Records the display holder (the client's stage) and the start data; sends nothing. A game key
    // that is not 32 lowercase hexadecimal digits is refused (logged, never printed) and left empty.
    static void init(const std::shared_ptr<rt::DisplayObjectContainer>& holder, const std::string& gameKey,
                     int bannerVersion = 2, int bannerAlignment = 0);
    // Starts the client once with the recorded data; later calls do nothing.
    static void initByEvent(rt::Event* event = nullptr);
    static bool inited();

    // The network changed: once started, runs the authentication gate; before, debug output only.
    static void hndNewWork(rt::Event* event = nullptr);
    // Two comma-separated lists of equal length, the sibling apps' package ids and their game keys:
    // when both are set and non-empty, makes the registry if needed and scans for sibling games.
    static void scanInstalledGames(const std::optional<std::string>& packageIds,
                                   const std::optional<std::string>& gameKeys);
    // The installed-games registry; empty until the first authentication attempt or scan.
    static inline std::shared_ptr<StorageInstalledGames> storageInstalledGames;
    // The more-games list may be opened: set from the list's disk cache and by accepted
    // authentication answers.
    static inline bool moreGamesEnable = false;

    // Removes a banner already shown, records the area and the parent, and 100 ms later builds the
    // banner from the waiting campaign, then asks for the next campaign.
    static void show(const std::string& type, double x, double y, double width, double height,
                     const std::shared_ptr<rt::DisplayObjectContainer>& parent, double containerX, double containerY,
                     double containerWidth, double containerHeight, double thumbSize = 0);
    // Closes the more-games list and removes the banner; returns false.
    static bool hide();
    // Fetches the list when the fetch gate allows it, then opens it over the clip's stage and
    // reports an impression when a list is available.
    static void showMoreGamesApp(const std::shared_ptr<rt::DisplayObject>& clip);
    // Shows the publisher's interstitial over the display's stage when the client has started and
    // holds interstitial data; otherwise nothing.
    static void showInterstitialAds(const std::shared_ptr<rt::DisplayObject>& display, double delayMilSec = 100);
    // The device id requests carry: the consent's tracking id while performance measurement is
    // allowed, else none.
    static std::optional<std::string> getGUID();
    // "[VOBRELIX] " and the text to debug output.
    static void debugLog(const std::string& text);
    // The more-games list request.
    static void getMoreApps();

    // Read by the components and the protocol.
    static std::shared_ptr<rt::DisplayObjectContainer> STAGE();
    static const std::string& age();
    static const std::string& gameKey();
    static int master_id();
    static const std::optional<std::string>& udid();
    static int bannerVersion();
    static int bannerAlign();
    static bool appDeactivatedNow();
    static const std::string& moreGamesAppList();
    static const BannerParams& params();
    static BannerState& banner();
    static InterstitialAds* interstitialAds();
    static MoreGamesApp* moreGamesApp();
    // The gates: authentication (0 open, -1 sent, 1 answered) and list fetch (0 open, -1 waiting,
    // 1 a list has arrived).
    static int getAuthLoaded();
    static int moreGameListloaded();

    // What the facade holds, for the dialogs and tests.
    struct BannerArea {
        std::string type;
        double x = 0, y = 0, width = 0, height = 0;
        double containerX = 0, containerY = 0, containerWidth = 0, containerHeight = 0, thumbSize = 0;
        std::weak_ptr<rt::DisplayObjectContainer> parent;
    };
    static const std::optional<BannerArea>& bannerArea();
    static bool hasGameKey();
    static bool moreGamesOpen();

    // Tests: the service's address in place of the build setting (empty: offline).
    static void setServiceAddressForTests(const std::string& base);
    static void resetForTests();
};

}  // namespace game::publisher
