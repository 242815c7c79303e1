#pragma once
// What the privacy code needs of the layers above it, as small interfaces those layers implement and
// hand in at start-up: the root document (its busy flag, its loading bar, its text catalogue, the
// app's ads), the ads a regained network reloads, and the publisher's client that the start-up
// opens and a regained network renews. The privacy code calls only through these, so it builds and
// is tested without the shell, the ads or the publisher; where nothing is handed in, the call is
// skipped.
#include <memory>
#include <optional>
#include <string>

#include "runtime/core/EventDispatcher.h"
#include "runtime/core/Value.h"

namespace rt {
class MovieClip;
class TextField;
}  // namespace rt

namespace game::privacy {

// The app's ads as the network watcher sees them. The ad wrapper implements it.
class ReloadableAds {
public:
    // Dispatched on activationNotices() at the end of every activation notice.
    static constexpr const char* ACTIVATE_ON = "ACTIVATE_ON";

    virtual ~ReloadableAds() = default;
    // From a deactivation to the next activation.
    virtual bool inBackground() const = 0;
    // Where ACTIVATE_ON is dispatched.
    virtual rt::EventDispatcher& activationNotices() = 0;
    // Loads again what a lost network cut: an interstitial preloaded, then a rewarded ad.
    virtual void reloadAfterRegain() = 0;
};

// The root document as the services see it. The root implements it and installs itself when it is
// made; the start-up object and the push client also find it as their display root.
class AppRoot {
public:
    virtual ~AppRoot() = default;

    // The busy flag: true and 1 busy; false, 0 and unset idle.
    virtual const rt::Value& busyFlag() const = 0;
    virtual void setBusyFlag(const rt::Value& value) = 0;
    // The loading bar on the current frame; null when it is not there.
    virtual std::shared_ptr<rt::MovieClip> loadingBar() const = 0;
    // Whether the root's text catalogue is made; writeText writes nothing before.
    virtual bool hasTexts() const = 0;
    virtual void writeText(rt::TextField& field, const std::string& key, int maxLine, bool setY,
                           const std::string& caseMode) = 0;
    // The app's ads; null before the root made them.
    virtual std::shared_ptr<ReloadableAds> reloadableAds() const = 0;

    // The root handed in at start-up; null before it and after it is gone.
    static AppRoot* installed();
    static void install(AppRoot* root);
    // Clears the installed root when it is this one.
    static void uninstall(const AppRoot* root);
};

// The publisher's client as the consent flow calls it. The shell installs it at start-up.
class PublisherLink {
public:
    struct Rights {
        bool write = false, read = false;
    };

    virtual ~PublisherLink() = default;
    // Sets up the maker's shared store on Apple devices; before the consent values are read.
    virtual void openAppGroup() = 0;
    // Looks for the maker's other games from the consent service's lists (android only).
    virtual void scanInstalledGames(const std::optional<std::string>& appIds,
                                    const std::optional<std::string>& keys) = 0;
    // Repeats the client's authentication after the network came back.
    virtual void renewAfterRegain() = 0;
    // Reads the installed-games registry's rights again from the consent in force and gives them;
    // none when there is no registry.
    virtual std::optional<Rights> reloadRights() = 0;

    static PublisherLink* installed();
    static void install(PublisherLink* link);
    // Clears the installed link when it is this one.
    static void uninstall(const PublisherLink* link);
};

}  // namespace game::privacy
