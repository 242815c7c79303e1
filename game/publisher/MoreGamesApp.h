#pragma once
// The list of the publisher's games that the more-games screen offers, and its view.
//
// First version: keeps the entries and the view order it is handed, opens and closes the view; no
// disk cache and no icons yet, so it never sets VobRelix::moreGamesEnable at construction.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/publisher/GameInfo.h"
#include "game/publisher/MoreGamesAppView.h"
#include "runtime/core/Value.h"

namespace rt {
class DisplayObject;
}

namespace game::publisher {

class MoreGamesApp {
public:
    // Called with the tapped row's entry.
    using ClickFunction = std::function<void(const GameInfo& entry)>;

    MoreGamesApp(std::string gameKey, ClickFunction onClick);

    // Merges a service list ({"total": n, "games": [...]}, the first n games taken) and redraws.
    void newGamesListFromServer(const rt::Value& list);
    // The entry at that view index, or null.
    std::shared_ptr<GameInfo> getGameInfo(std::size_t index) const;
    // The keys in the order the view shows them.
    const std::vector<std::string>& viewList() const { return viewList_; }
    // Opens the view on the clip's stage.
    void show(const std::shared_ptr<rt::DisplayObject>& clip);
    // Closes the view; whether it was open ("moreAppsDismissed" is dispatched when it was).
    bool hide();
    bool isOpen() const { return view_.visible(); }
    // The row tapped: hands its entry to the click function.
    void click(std::size_t index) const;

    MoreGamesAppView& view() { return view_; }

private:
    std::string gameKey_;
    ClickFunction onClick_;
    std::map<std::string, std::shared_ptr<GameInfo>> dicList_;
    std::vector<std::string> viewList_;
    MoreGamesAppView view_;
};

}  // namespace game::publisher
