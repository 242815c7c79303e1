/*
 * Keeps the list of entries in two parts that change together: _dicList maps a key to its entry
 * and _viewList holds the display order. The constructor fills both from disk, and
 * newGamesListFromServer later merges into them. Entries without an icon wait in a queue that ef()
 * counts down once a frame; a finished download leaves the queue, is written to disk and redraws
 * the view. Decodes and downloads share _iconLoaderLoadingNowDic, which lets them be cancelled,
 * and their callbacks check life_ before touching the object.
 */
#include "game/publisher/MoreGamesApp.h"

#include <algorithm>
#include <cctype>

#include "game/publisher/VobRelix.h"
#include "game/publisher/utils/StorageRight.h"
#include "runtime/core/Log.h"
#include "runtime/storage/LengthPrefixed.h"

namespace game::publisher {
namespace {

constexpr const char* kLog = "[VOBRELIX] ";

// Icons are decoded off the frame and handed back at the size a row keeps them at; a larger
// one is refused from its header.
constexpr rt::net::PictureShape kIconShape{MoreGamesApp::MAX_ICON_SIDE, MoreGamesAppView::KEPT_ICON_SIDE,
                                           MoreGamesAppView::KEPT_ICON_SIDE};

// The cast matters because std::isdigit is undefined for a negative char, which a byte above 127
// can be.
int digitAt(const std::string& s, std::size_t i) {
    if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return 0;
    return s[i] - '0';
}

// A service count: a whole number held between 0 and the length of its list.
std::size_t clampedTotal(const rt::Value& list, std::size_t available) {
    // With three games, a missing total gives 3, a total of 10 gives 3 and a total of -1 gives 0.
    auto it = list.find("total");
    if (it == list.end()) return available;
    const int total = rt::toInt(*it);
    // Tested before the conversion to std::size_t, which would turn a negative number into a huge
    // one and let the whole list through.
    if (total < 0) return 0;
    return std::min<std::size_t>(std::size_t(total), available);
}

}  // namespace

std::string MoreGamesApp::cacheDir() { return std::string(VobRelix::STORAGE_DIRECTORY) + "/moreApps"; }

MoreGamesApp::MoreGamesApp(std::string gameKey, ClickFunction onClick)
    : _vobrelixID(std::move(gameKey)), onClick_(std::move(onClick)) {
    // Made before the cache is read, because a finished icon decode ends in redrawView(), which
    // dereferences view_.
    view_ = std::make_unique<MoreGamesAppView>(
        [this](int i) { return i < 0 ? nullptr : getGameInfo(std::size_t(i)); },
        [this](const GameInfoPtr& entry) {
            if (entry && onClick_) onClick_(*entry);
        });
    // Must come before loadListFromDisk(): folder() depends on this flag, and every cache path is
    // resolved against that folder.
    _externalWrite = supportExternalWrite();
    loadListFromDisk();
    ticker_ = std::make_shared<rt::EventDispatcher>();
    ticker_->addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event&) { ef(); });
}

MoreGamesApp::~MoreGamesApp() {
    // The listener and the loader callbacks capture this. Listeners are removed and pending loads
    // cancelled here; a callback that still runs later finds its weak copy of life_ expired and
    // returns.
    ticker_->removeAllEventListeners();
    for (auto& [info, id] : _iconLoaderLoadingNowDic) rt::net::PictureLoader::instance().cancel(id);
}

rt::storage::Folder MoreGamesApp::folder() const {
    return _externalWrite ? rt::storage::Folder::Documents : rt::storage::Folder::App;
}

// Probes by writing an empty file under Documents. Without the storage right, or when the write
// fails, the cache uses the App folder for the life of this object.
bool MoreGamesApp::supportExternalWrite() const {
    if (!storageAllowed()) return false;
    return rt::storage::writeBytes(rt::storage::Folder::Documents, cacheDir() + "/support.tss", {});
}

// Splits at the first underscore only: "ab_12_x" gives "ab/12_x" below the cache root. A key
// without one is used for both levels, since npos + 1 wraps to 0: "ab" gives "ab/ab".
std::string MoreGamesApp::entryDir(const std::string& key) const {
    auto cut = key.find('_');
    return cacheDir() + "/" + key.substr(0, cut) + "/" + key.substr(cut + 1);
}

void MoreGamesApp::loadListFromDisk() {
    if (!storageAllowed()) return;
    auto text = rt::storage::readUTFFile(folder(), cacheDir() + "/list_" + _vobrelixID + ".jsn");
    if (!text || text->empty()) {
        VobRelix::moreGamesEnable = false;
        return;
    }
    std::size_t from = 0;
    // from ends at size + 1 after the last piece, which stops the loop. For "a,b" it goes 0, 2, 4.
    // A trailing comma yields one empty key, which is skipped without a log line.
    while (from <= text->size()) {
        if (_viewList.size() >= MAX_ENTRIES) {
            rt::log(kLog, "more games cache: the list holds more than " + std::to_string(MAX_ENTRIES) +
                              " entries; the rest are skipped");
            break;
        }
        auto to = text->find(',', from);
        if (to == std::string::npos) to = text->size();
        const std::string key = text->substr(from, to - from);
        from = to + 1;
        // Checked before the key becomes part of a path. The look-up also drops a key that is
        // listed twice, so _viewList holds no duplicates.
        if (!GameInfo::isKey(key) || _dicList.count(key)) {
            if (!key.empty()) rt::log(kLog, "more games cache: skipped a list entry that is not a key");
            continue;
        }
        auto info = rt::storage::readUTFFile(folder(), entryDir(key) + "/info.jsn");
        if (!info || info->empty()) continue;
        rt::Value parsed = rt::Value::parse(*info, nullptr, false);
        if (!parsed.is_object()) {
            rt::log(kLog, "more games cache: info file of " + key + " is not a JSON object; skipped");
            continue;
        }
        auto entry = std::make_shared<GameInfo>(GameInfo::fromValue(parsed));
        // The entry is filed under the listed key while its own key() later builds its paths, so
        // the two have to agree.
        if (entry->key() != key) {
            rt::log(kLog, "more games cache: info file of " + key + " names another entry; skipped");
            continue;
        }
        // Load state belongs to one run: whatever the file held, the picture is fetched anew and
        // the retry count starts at 0.
        entry->icon_bmp.reset();
        entry->icon_load_try = 0;
        entry->icon_load_timer = 0;
        _dicList[key] = entry;
        _viewList.push_back(key);
        // The flag only says that an icon was stored earlier. loadIconFromDisk() queues a download
        // itself if the file is gone or unreadable.
        if (entry->icon_loaded) loadIconFromDisk(entry);
        else toIconLoaderNeedArr(entry);
    }
    cachedListLoaded_ = !_viewList.empty();
    VobRelix::moreGamesEnable = cachedListLoaded_;
}

void MoreGamesApp::loadIconFromDisk(const GameInfoPtr& info) {
    std::optional<std::vector<std::uint8_t>> bytes;
    if (storageAllowed() && rt::storage::exists(folder(), entryDir(info->key()) + "/ico.ibm"))
        bytes = rt::storage::readBytes(folder(), entryDir(info->key()) + "/ico.ibm");
    if (!bytes || bytes->empty()) {
        // Cleared first, because toIconLoaderNeedArr() ignores an entry whose icon_loaded is set.
        info->icon_loaded = false;
        toIconLoaderNeedArr(info);
        return;
    }
    // Set while the decode is still running, which keeps the entry out of the download queue until
    // the result is known.
    info->icon_loaded = true;
    std::weak_ptr<int> alive = life_;
    auto id = rt::net::PictureLoader::instance().decode(
        std::move(*bytes),
        [this, alive, info](std::shared_ptr<rt::BitmapData> bmp, const std::string& error) {
            if (alive.expired()) return;
            _iconLoaderLoadingNowDic.erase(info.get());
            if (bmp) {
                info->icon_bmp = std::move(bmp);
                redrawView();
                return;
            }
            rt::log(kLog, "more games cache: icon of " + info->key() + " unreadable (" + rt::quoteOutside(error) +
                              "); downloading it again");
            info->icon_loaded = false;
            toIconLoaderNeedArr(info);
        },
        kIconShape);
    // The raw pointer stays valid as a key while the load is pending, since the callback holds a
    // shared pointer to the same entry.
    _iconLoaderLoadingNowDic[info.get()] = id;
}

void MoreGamesApp::toIconLoaderNeedArr(const GameInfoPtr& info) {
    if (info->icon_loaded || needAt_.count(info.get())) return;
    // The place is taken before push_back, so it is the index the entry is about to get.
    needAt_[info.get()] = _iconLoaderNeedArr.size();
    _iconLoaderNeedArr.push_back(info);
    // Spreads out the first attempts. needAt_ already counts this entry, so the first one queued
    // waits 2 * 15 = 30 frames, the second 45 and the third 60.
    info->icon_load_timer = int(1 + needAt_.size()) * (ICON_LOADER_DELAY / 2);
}

void MoreGamesApp::fromIconLoaderNeedArr(const GameInfo* info) {
    auto at = needAt_.find(info);
    if (at == needAt_.end()) return;
    _iconLoaderNeedArr[at->second].reset();
    needAt_.erase(at);
    // Null places are cleared out once they are the larger part, which keeps removals linear overall.
    if (_iconLoaderNeedArr.size() > 2 * needAt_.size() + 16) compactIconLoaderNeedArr();
}

void MoreGamesApp::compactIconLoaderNeedArr() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < _iconLoaderNeedArr.size(); ++i) {
        if (!_iconLoaderNeedArr[i]) continue;
        // Recorded before the move, which leaves place i null. For [A, null, B], A stays at 0, B
        // moves to 1 and the list shrinks to two places.
        needAt_[_iconLoaderNeedArr[i].get()] = kept;
        if (i != kept) _iconLoaderNeedArr[kept] = std::move(_iconLoaderNeedArr[i]);
        ++kept;
    }
    _iconLoaderNeedArr.resize(kept);
}

void MoreGamesApp::ef() {
    for (std::size_t i = _iconLoaderNeedArr.size(); i-- > 0;) {
        // A copy of the pointer, so the entry stays alive during the call even if its place in the
        // queue is cleared.
        GameInfoPtr info = _iconLoaderNeedArr[i];
        if (!info || --info->icon_load_timer > 0) continue;
        ++info->icon_load_try;
        // The wait grows by 30 frames with each attempt, with no upper limit on tries. A first
        // entry starting from 0 tries is attempted at frames 30, 60, 120 and 210. It stays queued
        // until an icon arrives or the entry is replaced or trimmed.
        info->icon_load_timer = info->icon_load_try * ICON_LOADER_DELAY;
        startDownload(info);
    }
}

void MoreGamesApp::startDownload(const GameInfoPtr& info) {
    auto& loader = rt::net::PictureLoader::instance();
    // A download still under way (a slow link) goes on rather than starting again from nothing.
    if (_iconLoaderLoadingNowDic.count(info.get())) return;
    if (info->icon_url.empty()) {
        rt::log(kLog, "more games: entry " + info->key() + " has no icon address");
        return;
    }
    std::weak_ptr<int> alive = life_;
    auto id = loader.loadFromUrl(
        info->icon_url,
        [this, alive, info](std::shared_ptr<rt::BitmapData> bmp, const std::string& error) {
            if (alive.expired()) return;
            // Erased on failure too; otherwise the check at the top of startDownload() would block
            // every later retry.
            _iconLoaderLoadingNowDic.erase(info.get());
            if (!bmp) {
                rt::log(kLog, "more games: icon of " + info->key() + " failed: " + rt::quoteOutside(error));
                return;
            }
            iconLoadedFromServer(info, std::move(bmp));
        },
        {}, kIconShape);
    _iconLoaderLoadingNowDic[info.get()] = id;
}

void MoreGamesApp::iconLoadedFromServer(const GameInfoPtr& info, std::shared_ptr<rt::BitmapData> picture) {
    fromIconLoaderNeedArr(info.get());
    if (info->icon_loaded) return;
    // Set before writeInfo(), so that the info is saved from an entry marked as having its icon,
    // the mark loadListFromDisk() tests. If writing the picture fails below, the next run finds no
    // icon file and downloads it again.
    info->icon_loaded = true;
    writeInfo(*info);
    // Kept, and cached, at the size a row shows it (twice that for sharp screens), not as sent:
    // the loader has made it so.
    info->icon_bmp = picture;
    redrawView();
    if (!storageAllowed()) return;
    auto png = rt::net::encodePNG(*picture);
    if (png.empty() || !rt::storage::writeBytes(folder(), entryDir(info->key()) + "/ico.ibm", png))
        rt::log(kLog, "more games cache: icon of " + info->key() + " not written");
}

// Runs when an icon has been downloaded. A listed key without an info file is passed over by
// loadListFromDisk().
void MoreGamesApp::writeInfo(const GameInfo& info) {
    if (!storageAllowed()) return;
    if (!rt::storage::writeUTFFile(folder(), entryDir(info.key()) + "/info.jsn", info.toValue().dump()))
        rt::log(kLog, "more games cache: info of " + info.key() + " not written");
}

void MoreGamesApp::writeList(const std::vector<std::string>& keys) {
    if (!storageAllowed()) return;
    std::string text;
    // Produces "a,b" for two keys, the form loadListFromDisk() splits again, so a key must not
    // contain a comma.
    for (std::size_t i = 0; i < keys.size(); ++i) text += (i ? "," : "") + keys[i];
    if (!rt::storage::writeUTFFile(folder(), cacheDir() + "/list_" + _vobrelixID + ".jsn", text))
        rt::log(kLog, "more games cache: list not written");
}

void MoreGamesApp::newGamesListFromServer(const rt::Value& list) {
    if (!list.is_object() || !list.contains("games") || !list["games"].is_array()) {
        rt::log(kLog, "more games: a list without games; nothing merged");
        return;
    }
    const rt::Value& games = list["games"];
    std::size_t total = clampedTotal(list, games.size());
    if (total > MAX_ENTRIES) {
        rt::log(kLog, "more games: a list of " + std::to_string(total) + " entries; only the first " +
                          std::to_string(MAX_ENTRIES) + " are taken");
        total = MAX_ENTRIES;
    }
    bool changed = false;
    std::vector<std::string> received;
    std::unordered_set<std::string> receivedKeys;
    for (std::size_t i = 0; i < total; ++i) {
        if (!games[i].is_object()) {
            rt::log(kLog, "more games: a list entry that is not an object; skipped");
            continue;
        }
        auto fresh = std::make_shared<GameInfo>(GameInfo::fromValue(games[i]));
        // The service's own value for this flag does not count; only a picture held here does.
        fresh->icon_loaded = false;
        const std::string key = fresh->key();
        // When a key occurs twice in one list, the first entry wins.
        if (!receivedKeys.insert(key).second) continue;
        received.push_back(key);
        auto cached = _dicList.find(key);
        if (cached == _dicList.end()) {
            _dicList[key] = fresh;
            changed = true;
            fresh->icon_loaded = true;
            // An earlier run may have left this entry's icon on disk; if not, this call queues the
            // download.
            loadIconFromDisk(fresh);
        } else if (isNewVersion(fresh->icon_last_update, cached->second->icon_last_update) ||
                   fresh->featured != cached->second->featured) {
            // The old object leaves the queue before it is replaced, because needAt_ is keyed by
            // the object's address and not by its key.
            fromIconLoaderNeedArr(cached->second.get());
            cached->second = fresh;
            changed = true;
            toIconLoaderNeedArr(fresh);
        }
    }
    // An entry kept from before that this list no longer names changes the list too.
    if (_dicList.size() > receivedKeys.size()) changed = true;
    // Only the received keys are saved. Entries the service no longer names remain in the view for
    // this run but are not loaded in the next.
    if (changed) writeList(received);
    std::unordered_set<std::string> shown(_viewList.begin(), _viewList.end());
    // Keys already shown keep their position and new ones are added at the end, so rows do not
    // jump about on a merge.
    for (const auto& key : received)
        if (shown.insert(key).second) _viewList.push_back(key);
    if (_viewList.size() > MAX_ENTRIES) trimView(receivedKeys);
    redrawView();
}

// The oldest entries that the last list did not name go first; the received ones (at most
// MAX_ENTRIES) all stay.
void MoreGamesApp::trimView(const std::unordered_set<std::string>& received) {
    // The caller has checked that the view is over the limit; otherwise this unsigned subtraction
    // would wrap. With 520 keys shown, the first 20 that were not received go.
    std::size_t excess = _viewList.size() - MAX_ENTRIES;
    std::vector<std::string> kept;
    kept.reserve(MAX_ENTRIES);
    for (auto& key : _viewList) {
        if (excess > 0 && !received.count(key)) {
            --excess;
            if (auto it = _dicList.find(key); it != _dicList.end()) {
                // The queue and any running load are cleared while the entry can still be reached
                // through it, and only then is it erased from _dicList.
                fromIconLoaderNeedArr(it->second.get());
                if (auto loading = _iconLoaderLoadingNowDic.find(it->second.get());
                    loading != _iconLoaderLoadingNowDic.end()) {
                    rt::net::PictureLoader::instance().cancel(loading->second);
                    _iconLoaderLoadingNowDic.erase(loading);
                }
                _dicList.erase(it);
            }
            continue;
        }
        kept.push_back(std::move(key));
    }
    _viewList = std::move(kept);
}

bool MoreGamesApp::isNewVersion(const std::string& newStamp, const std::string& oldStamp) {
    // Compares position by position, not as whole numbers, so both stamps need the same layout.
    // "130" against "129" differs first at 3 and 2 and is newer; "123" against "12" is newer
    // because 3 meets a missing 0; equal stamps are not newer.
    for (std::size_t i = 0; i < newStamp.size(); ++i) {
        const int a = digitAt(newStamp, i), b = digitAt(oldStamp, i);
        if (a != b) return a > b;
    }
    return false;
}

GameInfoPtr MoreGamesApp::getGameInfo(std::size_t index) const {
    if (index >= _viewList.size()) return nullptr;
    auto it = _dicList.find(_viewList[index]);
    return it == _dicList.end() ? nullptr : it->second;
}

GameInfoPtr MoreGamesApp::entry(const std::string& key) const {
    auto it = _dicList.find(key);
    return it == _dicList.end() ? nullptr : it->second;
}

void MoreGamesApp::redrawView() { view_->redraw(_viewList); }

void MoreGamesApp::click(std::size_t index) const {
    // Takes the same path as a tap in the view; an index past the end or an empty click function
    // does nothing.
    if (auto entry = getGameInfo(index); entry && onClick_) onClick_(*entry);
}

void MoreGamesApp::show(const std::shared_ptr<rt::DisplayObject>& clip) {
    auto* stage = clip ? clip->stage() : nullptr;
    if (!stage) {
        rt::log(kLog, "more games: the clip is not on a stage; nothing shown");
        return;
    }
    view_->show(*stage);
}

bool MoreGamesApp::hide() {
    const bool wasOpen = view_->visible();
    // Sent before the view is hidden, so a listener that asks isOpen() during the event still gets
    // true.
    if (wasOpen) VobRelix::DISPACHER().dispatchEvent(rt::Event(VobRelix::MORE_APPS_DISMISSED));
    view_->setVisible(false);
    return wasOpen;
}

}  // namespace game::publisher
