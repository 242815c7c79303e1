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

int digitAt(const std::string& s, std::size_t i) {
    if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return 0;
    return s[i] - '0';
}

// A service count: a whole number held between 0 and the length of its list.
std::size_t clampedTotal(const rt::Value& list, std::size_t available) {
    auto it = list.find("total");
    if (it == list.end()) return available;
    const int total = rt::toInt(*it);
    if (total < 0) return 0;
    return std::min<std::size_t>(std::size_t(total), available);
}

}  // namespace

std::string MoreGamesApp::cacheDir() { return std::string(VobRelix::STORAGE_DIRECTORY) + "/moreApps"; }

MoreGamesApp::MoreGamesApp(std::string gameKey, ClickFunction onClick)
    : _vobrelixID(std::move(gameKey)), onClick_(std::move(onClick)) {
    view_ = std::make_unique<MoreGamesAppView>(
        [this](int i) { return i < 0 ? nullptr : getGameInfo(std::size_t(i)); },
        [this](const GameInfoPtr& entry) {
            if (entry && onClick_) onClick_(*entry);
        });
    _externalWrite = supportExternalWrite();
    loadListFromDisk();
    ticker_ = std::make_shared<rt::EventDispatcher>();
    ticker_->addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event&) { ef(); });
}

MoreGamesApp::~MoreGamesApp() {
    ticker_->removeAllEventListeners();
    for (auto& [info, id] : _iconLoaderLoadingNowDic) rt::net::PictureLoader::instance().cancel(id);
}

rt::storage::Folder MoreGamesApp::folder() const {
    return _externalWrite ? rt::storage::Folder::Documents : rt::storage::Folder::App;
}

bool MoreGamesApp::supportExternalWrite() const {
    if (!storageAllowed()) return false;
    return rt::storage::writeBytes(rt::storage::Folder::Documents, cacheDir() + "/support.tss", {});
}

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
    while (from <= text->size()) {
        auto to = text->find(',', from);
        if (to == std::string::npos) to = text->size();
        const std::string key = text->substr(from, to - from);
        from = to + 1;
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
        if (entry->key() != key) {
            rt::log(kLog, "more games cache: info file of " + key + " names another entry; skipped");
            continue;
        }
        entry->icon_bmp.reset();
        entry->icon_load_try = 0;
        entry->icon_load_timer = 0;
        _dicList[key] = entry;
        _viewList.push_back(key);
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
        info->icon_loaded = false;
        toIconLoaderNeedArr(info);
        return;
    }
    info->icon_loaded = true;
    std::weak_ptr<int> alive = life_;
    auto id = rt::net::PictureLoader::instance().decode(
        std::move(*bytes), [this, alive, info](std::shared_ptr<rt::BitmapData> bmp, const std::string& error) {
            if (alive.expired()) return;
            _iconLoaderLoadingNowDic.erase(info.get());
            if (bmp && bmp->width() <= MAX_ICON_SIDE && bmp->height() <= MAX_ICON_SIDE) {
                info->icon_bmp = bmp;
                redrawView();
                return;
            }
            rt::log(kLog, "more games cache: icon of " + info->key() + " unreadable (" +
                              (error.empty() ? "too large" : rt::quoteOutside(error)) + "); downloading it again");
            info->icon_loaded = false;
            toIconLoaderNeedArr(info);
        });
    _iconLoaderLoadingNowDic[info.get()] = id;
}

void MoreGamesApp::toIconLoaderNeedArr(const GameInfoPtr& info) {
    if (info->icon_loaded) return;
    if (std::find(_iconLoaderNeedArr.begin(), _iconLoaderNeedArr.end(), info) != _iconLoaderNeedArr.end()) return;
    _iconLoaderNeedArr.push_back(info);
    info->icon_load_timer = int(1 + _iconLoaderNeedArr.size()) * (ICON_LOADER_DELAY / 2);
}

void MoreGamesApp::ef() {
    for (std::size_t i = _iconLoaderNeedArr.size(); i-- > 0;) {
        GameInfoPtr info = _iconLoaderNeedArr[i];
        if (--info->icon_load_timer > 0) continue;
        ++info->icon_load_try;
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
    auto id = loader.loadFromUrl(info->icon_url, [this, alive, info](std::shared_ptr<rt::BitmapData> bmp,
                                                                     const std::string& error) {
        if (alive.expired()) return;
        _iconLoaderLoadingNowDic.erase(info.get());
        if (!bmp) {
            rt::log(kLog, "more games: icon of " + info->key() + " failed: " + rt::quoteOutside(error));
            return;
        }
        if (bmp->width() > MAX_ICON_SIDE || bmp->height() > MAX_ICON_SIDE) {
            rt::log(kLog, "more games: icon of " + info->key() + " is too large; refused");
            return;
        }
        iconLoadedFromServer(info, std::move(bmp));
    });
    _iconLoaderLoadingNowDic[info.get()] = id;
}

void MoreGamesApp::iconLoadedFromServer(const GameInfoPtr& info, std::shared_ptr<rt::BitmapData> picture) {
    _iconLoaderNeedArr.erase(std::remove(_iconLoaderNeedArr.begin(), _iconLoaderNeedArr.end(), info),
                             _iconLoaderNeedArr.end());
    if (info->icon_loaded) return;
    info->icon_loaded = true;
    writeInfo(*info);
    info->icon_bmp = picture;
    redrawView();
    if (!storageAllowed()) return;
    auto png = rt::net::encodePNG(*picture);
    if (png.empty() || !rt::storage::writeBytes(folder(), entryDir(info->key()) + "/ico.ibm", png))
        rt::log(kLog, "more games cache: icon of " + info->key() + " not written");
}

void MoreGamesApp::writeInfo(const GameInfo& info) {
    if (!storageAllowed()) return;
    if (!rt::storage::writeUTFFile(folder(), entryDir(info.key()) + "/info.jsn", info.toValue().dump()))
        rt::log(kLog, "more games cache: info of " + info.key() + " not written");
}

void MoreGamesApp::writeList(const std::vector<std::string>& keys) {
    if (!storageAllowed()) return;
    std::string text;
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
    const std::size_t total = clampedTotal(list, games.size());
    bool changed = false;
    std::vector<std::string> received;
    for (std::size_t i = 0; i < total; ++i) {
        if (!games[i].is_object()) {
            rt::log(kLog, "more games: a list entry that is not an object; skipped");
            continue;
        }
        auto fresh = std::make_shared<GameInfo>(GameInfo::fromValue(games[i]));
        fresh->icon_loaded = false;
        const std::string key = fresh->key();
        if (std::find(received.begin(), received.end(), key) != received.end()) continue;
        received.push_back(key);
        auto cached = _dicList.find(key);
        if (cached == _dicList.end()) {
            _dicList[key] = fresh;
            changed = true;
            fresh->icon_loaded = true;
            loadIconFromDisk(fresh);
        } else if (isNewVersion(fresh->icon_last_update, cached->second->icon_last_update) ||
                   fresh->featured != cached->second->featured) {
            _iconLoaderNeedArr.erase(
                std::remove(_iconLoaderNeedArr.begin(), _iconLoaderNeedArr.end(), cached->second),
                _iconLoaderNeedArr.end());
            cached->second = fresh;
            changed = true;
            toIconLoaderNeedArr(fresh);
        }
    }
    for (const auto& [key, info] : _dicList)
        if (std::find(received.begin(), received.end(), key) == received.end()) changed = true;
    if (changed) writeList(received);
    for (const auto& key : received)
        if (std::find(_viewList.begin(), _viewList.end(), key) == _viewList.end()) _viewList.push_back(key);
    redrawView();
}

bool MoreGamesApp::isNewVersion(const std::string& newStamp, const std::string& oldStamp) {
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
    if (wasOpen) VobRelix::DISPACHER().dispatchEvent(rt::Event(VobRelix::MORE_APPS_DISMISSED));
    view_->setVisible(false);
    return wasOpen;
}

}  // namespace game::publisher
