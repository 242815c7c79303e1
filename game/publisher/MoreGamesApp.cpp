#include "game/publisher/MoreGamesApp.h"

#include <algorithm>

#include "game/publisher/VobRelix.h"
#include "runtime/display/DisplayObject.h"

namespace game::publisher {

MoreGamesApp::MoreGamesApp(std::string gameKey, ClickFunction onClick)
    : gameKey_(std::move(gameKey)), onClick_(std::move(onClick)) {}

void MoreGamesApp::newGamesListFromServer(const rt::Value& list) {
    if (!list.is_object() || !list.contains("games") || !list["games"].is_array()) return;
    const rt::Value& games = list["games"];
    int total = list.contains("total") ? rt::toInt(list["total"]) : 0;
    std::size_t n = static_cast<std::size_t>(std::clamp(total, 0, static_cast<int>(games.size())));
    for (std::size_t i = 0; i < n; ++i) {
        auto entry = std::make_shared<GameInfo>(GameInfo::fromValue(games[i]));
        std::string key = entry->key();
        dicList_[key] = entry;
        if (std::find(viewList_.begin(), viewList_.end(), key) == viewList_.end()) viewList_.push_back(key);
    }
    view_.redraw(viewList_);
}

std::shared_ptr<GameInfo> MoreGamesApp::getGameInfo(std::size_t index) const {
    if (index >= viewList_.size()) return nullptr;
    auto it = dicList_.find(viewList_[index]);
    return it == dicList_.end() ? nullptr : it->second;
}

void MoreGamesApp::show(const std::shared_ptr<rt::DisplayObject>& clip) {
    if (!clip || !clip->stage()) return;
    view_.show(clip->stage());
}

bool MoreGamesApp::hide() {
    bool wasOpen = view_.visible();
    view_.setVisible(false);
    if (wasOpen) {
        rt::Event dismissed(VobRelix::MOREAPPS_DISMISSED);
        VobRelix::DISPACHER().dispatchEvent(dismissed);
    }
    return wasOpen;
}

void MoreGamesApp::click(std::size_t index) const {
    if (auto entry = getGameInfo(index); entry && onClick_) onClick_(*entry);
}

}  // namespace game::publisher
