#pragma once
// The more-games list: starts from the disk cache of earlier runs, merges every list the publisher's
// service sends, downloads missing or newer icons through a frame-driven retry queue (each decoded,
// and scaled to the size a row keeps it at, off the frame by the picture loader), keeps list,
// entries and icons on disk (only with the storage right) and owns the list view. A list holds at
// most MAX_ENTRIES entries (the rest are dropped with one log line); a merge takes time linear in
// the sizes of the lists, every look-up going by the entry's key.
#include <functional>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <memory>
#include <string>
#include <vector>

#include "game/publisher/GameInfo.h"
#include "game/publisher/construct/MoreGamesAppView.h"
#include "runtime/core/EventDispatcher.h"
#include "runtime/net/Picture.h"
#include "runtime/storage/Folders.h"

namespace game::publisher {

class MoreGamesApp {
public:
    static constexpr int ICON_LOADER_DELAY = 30;
    // Icons larger than this a side are refused from their header: an icon row shows 108 x 108.
    static constexpr int MAX_ICON_SIDE = 2048;
    // Entries taken from one service list or from the cache, and shown at most.
    static constexpr std::size_t MAX_ENTRIES = 500;
    // Called with the tapped row's entry.
    using ClickFunction = std::function<void(const GameInfo& entry)>;

    MoreGamesApp(std::string gameKey, ClickFunction onClick);
    ~MoreGamesApp();
    MoreGamesApp(const MoreGamesApp&) = delete;
    MoreGamesApp& operator=(const MoreGamesApp&) = delete;

    // Merges a service list (an object with total and games) and redraws the view.
    void newGamesListFromServer(const rt::Value& list);
    // The entry at a view index, or null.
    GameInfoPtr getGameInfo(std::size_t index) const;
    // The keys in the order the view shows them.
    const std::vector<std::string>& viewList() const { return _viewList; }
    // Opens the view on the clip's stage (nothing when it is off the stage).
    void show(const std::shared_ptr<rt::DisplayObject>& clip);
    // Closes the view; dispatches "moreAppsDismissed" when it was open and returns whether it was.
    bool hide();
    bool isOpen() const { return view_->visible(); }
    // The row at that view index tapped: hands its entry to the click function.
    void click(std::size_t index) const;

    // Whether the cache read at construction held at least one entry.
    bool cachedListLoaded() const { return cachedListLoaded_; }

    // "Newer" by the first differing digit of the new stamp (a missing or non-digit character counts 0).
    static bool isNewVersion(const std::string& newStamp, const std::string& oldStamp);

    // --- state, for tests ---
    std::size_t queued() const { return needAt_.size(); }
    GameInfoPtr entry(const std::string& key) const;
    MoreGamesAppView& view() { return *view_; }
    const MoreGamesAppView& view() const { return *view_; }
    bool externalWrite() const { return _externalWrite; }
    // The cache's folder and its root: "orvandi/moreApps" under documents or app storage.
    rt::storage::Folder folder() const;
    static std::string cacheDir();

private:
    bool supportExternalWrite() const;
    void loadListFromDisk();
    void loadIconFromDisk(const GameInfoPtr& info);
    void toIconLoaderNeedArr(const GameInfoPtr& info);
    void fromIconLoaderNeedArr(const GameInfo* info);
    void compactIconLoaderNeedArr();
    // Drops entries that are neither in the view nor received, so that the view keeps MAX_ENTRIES.
    void trimView(const std::unordered_set<std::string>& received);
    void ef();
    void startDownload(const GameInfoPtr& info);
    void iconLoadedFromServer(const GameInfoPtr& info, std::shared_ptr<rt::BitmapData> picture);
    void writeInfo(const GameInfo& info);
    void writeList(const std::vector<std::string>& keys);
    std::string entryDir(const std::string& key) const;
    void redrawView();

    std::string _vobrelixID;
    bool _externalWrite = false;
    bool cachedListLoaded_ = false;
    std::unordered_map<std::string, GameInfoPtr> _dicList;
    std::vector<std::string> _viewList;
    // The download queue in the order entries joined it; a removed entry leaves a null place until
    // the next compaction, so that a removal does not shift the queue. needAt_ gives each queued
    // entry's place.
    std::vector<GameInfoPtr> _iconLoaderNeedArr;
    std::unordered_map<const GameInfo*, std::size_t> needAt_;
    std::map<GameInfo*, rt::net::PictureLoader::Id> _iconLoaderLoadingNowDic;
    ClickFunction onClick_;
    std::unique_ptr<MoreGamesAppView> view_;
    std::shared_ptr<rt::EventDispatcher> ticker_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace game::publisher
