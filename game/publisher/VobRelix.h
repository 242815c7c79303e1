#pragma once
// The publisher client's static facade: its start data, its start, its event dispatcher, the banner
// of promoted games, the more-games list and the publisher's own interstitial.
//
// This first version keeps the facade's contract without the publisher's service behind it: it holds
// no campaign, list or interstitial data, so the banner is never built, the more-games list never
// opens and the interstitial never shows; the key listener prevents the back key's default action.
#include <memory>
#include <optional>
#include <string>

#include "game/publisher/utils/StorageInstalledGames.h"
#include "runtime/core/EventDispatcher.h"
#include "runtime/display/DisplayObjectContainer.h"

namespace game::publisher {

class VobRelix {
public:
    // The six events of DISPACHER().
    static constexpr const char* MORE_APPS_CLICKED = "moreAppsClicked";
    static constexpr const char* MORE_APPS_DISMISSED = "moreAppsDismissed";
    static constexpr const char* BANNER_CLICKED = "bannerClicked";
    static constexpr const char* INTERSTITIAL_CLICKED = "interstitialClicked";
    static constexpr const char* INTERSTITIAL_DISPLAYED = "interstitialDisplayed";
    static constexpr const char* INTERSTITIAL_DISMISSED = "interstitialDismissed";
    // Priority of the client's key listener: it sees the keys before the game's dialogs.
    static constexpr int KEY_PRIORITY = 100;

    static rt::EventDispatcher& DISPACHER();

    // Records the display holder (the client's stage) and the start data; sends nothing. A game key
    // that is not 32 lowercase hexadecimal digits is refused (logged, never printed) and left empty.
    static void init(const std::shared_ptr<rt::DisplayObjectContainer>& holder, const std::string& gameKey,
                     int bannerVersion = 2, int bannerAlignment = 0);
    // Starts the client once with the recorded data; later calls do nothing.
    static void initByEvent(rt::Event* event = nullptr);
    static bool inited();

    // The network changed: once started, repeats the authentication request; before, nothing.
    static void hndNewWork(rt::Event* event = nullptr);
    // Two comma-separated lists of equal length, the sibling apps' package ids and their game keys:
    // makes the installed-games registry when both are set and non-empty. Otherwise nothing.
    static void scanInstalledGames(const std::optional<std::string>& packageIds,
                                   const std::optional<std::string>& gameKeys);
    // The installed-games registry; empty until the first authentication attempt or scan.
    static inline std::shared_ptr<StorageInstalledGames> storageInstalledGames;

    // Removes a banner already shown, records the area and the parent of the next banner.
    static void show(const std::string& type, double x, double y, double width, double height,
                     const std::shared_ptr<rt::DisplayObjectContainer>& parent, double containerX, double containerY,
                     double containerWidth, double containerHeight, double thumbSize = 0);
    static void hide();
    // Opens the more-games list over the clip's stage when a list is available; otherwise nothing.
    static void showMoreGamesApp(const std::shared_ptr<rt::DisplayObject>& clip);
    // Shows the publisher's interstitial over the display's stage when the client has started and
    // holds interstitial data; otherwise nothing.
    static void showInterstitialAds(const std::shared_ptr<rt::DisplayObject>& display, double delayMilSec = 100);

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

    static void resetForTests();
};

}  // namespace game::publisher
