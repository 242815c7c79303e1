#include "game/publisher/PicLoader.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "game/publisher/utils/StorageRight.h"
#include "runtime/art/Library.h"
#include "runtime/core/Digest.h"
#include "runtime/core/Log.h"

namespace game::publisher {
namespace {

constexpr const char* kLog = "[VOBRELIX] ";

}  // namespace

// The built-in pictures enter memory_ under plain names before any request can come, so replaceBmd
// finds them there and does not treat the names as addresses to download.
PicLoader::PicLoader(bool externalWrite) : externalWrite_(externalWrite) {
    registerBuiltIn("frame_default_150", "DsIntrsFrame150");
    registerBuiltIn("frame_default_177", "DsIntrsFrame177");
    registerBuiltIn("close_default_150", "DsIntrsBtnClose150");
    registerBuiltIn("close_default_177", "DsIntrsBtnClose177");
    registerBuiltIn("ads_default", "DsIntrsADS");
    ticker_ = std::make_shared<rt::EventDispatcher>();
    ticker_->addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event&) { ef(); });
}

// Disk decodes and downloads are tracked in different places, so both are cancelled. A loader id
// of 0 in a queue entry means that nothing is under way.
PicLoader::~PicLoader() {
    ticker_->removeAllEventListeners();
    auto& loader = rt::net::PictureLoader::instance();
    for (auto id : diskReads_) loader.cancel(id);
    for (auto& e : queue_)
        if (e.loader) loader.cancel(e.loader);
}

// A built-in picture is its art symbol drawn once into a transparent bitmap of the symbol's size.
void PicLoader::registerBuiltIn(const std::string& name, const std::string& symbol) {
    auto& lib = rt::art::Library::instance();
    auto [w, h] = lib.symbolSize(symbol);
    auto art = lib.hasSymbol(symbol) ? lib.create(symbol) : nullptr;
    if (!art || w <= 0 || h <= 0) {
        rt::log(kLog, "interstitial: no art for the built-in picture " + symbol);
        // A transparent 1 x 1 picture stands in for missing art, so that a lookup of the name
        // still succeeds and does not fall through to disk and network.
        memory_[name] = std::make_shared<rt::BitmapData>(1, 1, true, 0);
        return;
    }
    auto bmd = std::make_shared<rt::BitmapData>(w, h, true, 0);
    bmd->draw(*art);
    memory_[name] = bmd;
}

// The check for both decoded cache files and downloads: a picture must exist, have no empty side
// and be at most MAX_SIDE each way.
bool PicLoader::acceptable(const std::shared_ptr<rt::BitmapData>& picture) {
    return picture && picture->width() > 0 && picture->height() > 0 && picture->width() <= MAX_SIDE &&
           picture->height() <= MAX_SIDE;
}

rt::storage::Folder PicLoader::folder() const {
    return externalWrite_ ? rt::storage::Folder::Documents : rt::storage::Folder::App;
}

// The digest turns an address of any length and characters into a fixed-length name of hexadecimal
// digits, the same on every run, so a picture saved once is found again.
std::string PicLoader::convertUrl2File(const std::string& address) { return rt::sha256Hex(address); }

std::shared_ptr<rt::BitmapData> PicLoader::picture(const std::string& nameOrAddress) const {
    auto it = memory_.find(nameOrAddress);
    return it == memory_.end() ? nullptr : it->second;
}

std::vector<long> PicLoader::attemptFrames(const std::string& address) const {
    auto it = attempts_.find(address);
    return it == attempts_.end() ? std::vector<long>{} : it->second;
}

void PicLoader::replaceBmd(const std::shared_ptr<rt::Bitmap>& bitmap, int width, int height,
                           const std::string& nameOrAddress) {
    if (!bitmap || nameOrAddress.empty()) return;
    // The bitmap shows this picture from now on: a picture it waited for before is no longer its
    // own, and must not replace this one when it arrives late.
    for (auto& [address, list] : waiting_)
        if (address != nameOrAddress)
            list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& w) { return w.lock() == bitmap; }),
                       list.end());
    if (auto it = memory_.find(nameOrAddress); it != memory_.end()) {
        bitmap->setBitmapData(it->second);
        if (width != -1) bitmap->setWidth(width);
        if (height != -1) bitmap->setHeight(height);
        return;
    }
    sizes_[bitmap.get()] = Size{bitmap, width, height};
    auto& list = waiting_[nameOrAddress];
    bool listed = false;
    for (auto& w : list)
        if (w.lock() == bitmap) listed = true;
    if (!listed) list.push_back(bitmap);
    tryLoadFromDisk(nameOrAddress);
}

int PicLoader::askAgainForMissing() {
    int asked = 0;
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        auto& list = it->second;
        list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.expired(); }), list.end());
        if (list.empty()) {
            it = waiting_.erase(it);
            continue;
        }
        const std::string& address = it->first;
        const bool queued =
            std::any_of(queue_.begin(), queue_.end(), [&](const Entry& e) { return e.address == address; });
        if (!queued && !memory_.count(address)) {
            startURL(address);
            ++asked;
        }
        ++it;
    }
    if (asked > 0) rt::log(kLog, "interstitial: asking again for " + std::to_string(asked) + " missing pictures");
    return asked;
}

void PicLoader::tryLoadFromDisk(const std::string& address) {
    const std::string file = std::string(DIRECTORY) + "/" + convertUrl2File(address);
    std::optional<std::vector<std::uint8_t>> bytes;
    if (storageAllowed() && rt::storage::exists(folder(), file)) bytes = rt::storage::readBytes(folder(), file);
    if (!bytes || bytes->empty()) {
        startURL(address);
        return;
    }
    std::weak_ptr<int> alive = life_;
    auto id = std::make_shared<rt::net::PictureLoader::Id>(0);
    // A cached picture was kept at its shown size already: it is decoded off the frame as it is.
    *id = rt::net::PictureLoader::instance().decode(
        std::move(*bytes), [this, alive, address, id](std::shared_ptr<rt::BitmapData> bmd, const std::string& error) {
            if (alive.expired()) return;
            diskReads_.erase(std::remove(diskReads_.begin(), diskReads_.end(), *id), diskReads_.end());
            if (memory_.count(address)) return;
            if (!acceptable(bmd)) {
                rt::log(kLog, "interstitial: a cached picture is unreadable (" + (error.empty() ? "too large" : rt::quoteOutside(error)) +
                                  "); downloading it again");
                startURL(address);
                return;
            }
            memory_[address] = atShownSize(address, std::move(bmd));
            dispatchLoadEvent(address);
        },
        rt::net::PictureShape{MAX_SIDE});
    diskReads_.push_back(*id);
}

// One queue entry serves an address, however many bitmaps wait for it.
void PicLoader::startURL(const std::string& address) {
    for (auto& e : queue_)
        if (e.address == address) return;
    queue_.push_back(Entry{address});
}

void PicLoader::ef() {
    ++frames_;
    auto& loader = rt::net::PictureLoader::instance();
    for (std::size_t i = queue_.size(); i-- > 0;) {
        Entry& e = queue_[i];
        if (e.loaded) {
            queue_.erase(queue_.begin() + long(i));
            continue;
        }
        if (--e.wait > 0) continue;
        if (++e.tries > LOADER_MAX_TRY) {
            if (e.loader) loader.cancel(e.loader);
            rt::log(kLog, "interstitial: a picture could not be downloaded in " + std::to_string(LOADER_MAX_TRY) +
                              " tries; dropped");
            queue_.erase(queue_.begin() + long(i));
            continue;
        }
        e.wait = e.tries * LOADER_DELAY;
        attempts_[e.address].push_back(frames_);
        // A download still under way (a slow link) goes on: starting it again would throw away
        // what has arrived and could keep a large picture from ever arriving.
        if (e.loader) continue;
        std::weak_ptr<int> alive = life_;
        const std::string address = e.address;
        e.loader = loader.loadFromUrl(
            address,
            [this, alive, address](std::shared_ptr<rt::BitmapData> bmd, const std::string& error) {
                if (alive.expired()) return;
                for (auto& q : queue_)
                    if (q.address == address) q.loader = 0;
                if (!acceptable(bmd)) {
                    rt::log(kLog, "interstitial: a picture download failed (" +
                                      (error.empty() ? "too large" : rt::quoteOutside(error)) + ")");
                    return;
                }
                picLoadedFromServer(address, std::move(bmd));
            },
            {}, shownShape(address));
    }
}

// The shape a download is decoded in, off the frame: refused over MAX_SIDE, and scaled down to
// cover twice the largest size the bitmaps waiting now show it at (as atShownSize keeps it); as
// sent when one of them shows it at its own size, or none waits.
rt::net::PictureShape PicLoader::shownShape(const std::string& address) const {
    rt::net::PictureShape shape{MAX_SIDE};
    auto it = waiting_.find(address);
    if (it == waiting_.end()) return shape;
    int w = 0, h = 0;
    for (const auto& weak : it->second) {
        auto bitmap = weak.lock();
        if (!bitmap) continue;
        auto s = sizes_.find(bitmap.get());
        if (s == sizes_.end() || s->second.width < 0 || s->second.height < 0) return shape;
        w = std::max(w, 2 * s->second.width);
        h = std::max(h, 2 * s->second.height);
    }
    if (w > 0 && h > 0) {
        shape.fitWidth = w;
        shape.fitHeight = h;
        shape.cover = true;
    }
    return shape;
}

// Twice the largest size a waiting bitmap shows the picture at, in both directions at one scale; the
// picture's own size when a bitmap shows it so (-1), or when no bitmap waits for it any more.
std::shared_ptr<rt::BitmapData> PicLoader::atShownSize(const std::string& address,
                                                       std::shared_ptr<rt::BitmapData> picture) const {
    auto it = waiting_.find(address);
    if (!picture || it == waiting_.end()) return picture;
    const double w = picture->width(), h = picture->height();
    double scale = 0;
    for (const auto& weak : it->second) {
        auto bitmap = weak.lock();
        if (!bitmap) continue;
        auto s = sizes_.find(bitmap.get());
        if (s == sizes_.end() || s->second.width < 0 || s->second.height < 0) return picture;
        scale = std::max({scale, 2.0 * s->second.width / w, 2.0 * s->second.height / h});
    }
    if (scale <= 0 || scale >= 1) return picture;
    return rt::net::fitPicture(picture, std::max(1, int(std::ceil(w * scale))), std::max(1, int(std::ceil(h * scale))));
}

void PicLoader::picLoadedFromServer(const std::string& address, std::shared_ptr<rt::BitmapData> picture) {
    picture = atShownSize(address, std::move(picture));
    memory_[address] = picture;
    saveBmd(address, *picture);
    dispatchLoadEvent(address);
    for (auto& e : queue_)
        if (e.address == address) e.loaded = true;
}

// Opaque pictures are kept as JPEG of quality 90; a picture with transparency as PNG, which keeps it.
// Only with the storage right; otherwise the picture lives in memory for this run.
void PicLoader::saveBmd(const std::string& address, const rt::BitmapData& picture) {
    if (!storageAllowed()) return;
    auto bytes = picture.transparent() ? rt::net::encodePNG(picture) : rt::net::encodeJPEG(picture, 90);
    const std::string name = convertUrl2File(address);
    if (bytes.empty() || !rt::storage::writeBytes(folder(), std::string(DIRECTORY) + "/" + name, bytes)) {
        rt::log(kLog, "interstitial: a picture could not be cached");
        return;
    }
    keepWithinBudget(name);
}

// Removes the oldest cache files (by their write time, then name) until the cache fits its budget.
// The picture just written goes last: only when it alone is over the budget; it stays in memory.
void PicLoader::keepWithinBudget(const std::string& written) {
    namespace fs = std::filesystem;
    auto names = rt::storage::list(folder(), DIRECTORY);
    auto dir = rt::storage::resolve(folder(), DIRECTORY);
    if (!names || !dir) return;
    struct File {
        fs::file_time_type time;
        std::string name;
        std::uintmax_t size;
    };
    std::vector<File> files;
    std::uintmax_t total = 0;
    for (const auto& name : *names) {
        std::error_code ec;
        const fs::path path = *dir / name;
        if (!fs::is_regular_file(fs::symlink_status(path, ec))) continue;
        const auto size = fs::file_size(path, ec);
        if (ec) continue;
        auto time = fs::last_write_time(path, ec);
        if (ec) continue;
        // The newest write sorts last whatever the clock says.
        if (name == written) time = fs::file_time_type::max();
        files.push_back(File{time, name, size});
        total += size;
    }
    if (total <= diskBudget_) return;
    std::sort(files.begin(), files.end(),
              [](const File& a, const File& b) { return a.time != b.time ? a.time < b.time : a.name < b.name; });
    int removed = 0;
    for (const auto& f : files) {
        if (total <= diskBudget_) break;
        if (!rt::storage::remove(folder(), std::string(DIRECTORY) + "/" + f.name)) continue;
        total -= f.size;
        ++removed;
    }
    rt::log(kLog, "interstitial: picture cache over its budget of " + std::to_string(diskBudget_) + " bytes; removed the " +
                      std::to_string(removed) + " oldest");
}

void PicLoader::dispatchLoadEvent(const std::string& address) {
    auto it = waiting_.find(address);
    if (it == waiting_.end()) return;
    // The list is taken out of waiting_ before the bitmaps are filled, so each waiting request is
    // served once.
    auto list = std::move(it->second);
    waiting_.erase(it);
    auto bmd = memory_[address];
    for (auto& weak : list) {
        auto bitmap = weak.lock();
        // A bitmap destroyed while waiting is skipped; its size record is removed by the sweep at
        // the end.
        if (!bitmap) continue;
        bitmap->setBitmapData(bmd);
        if (auto s = sizes_.find(bitmap.get()); s != sizes_.end()) {
            if (s->second.width != -1) bitmap->setWidth(s->second.width);
            if (s->second.height != -1) bitmap->setHeight(s->second.height);
            sizes_.erase(s);
        }
    }
    // Records of bitmaps that are gone.
    for (auto s = sizes_.begin(); s != sizes_.end();)
        s = s->second.bitmap.expired() ? sizes_.erase(s) : std::next(s);
}

}  // namespace game::publisher
