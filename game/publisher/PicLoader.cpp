#include "game/publisher/PicLoader.h"

#include <algorithm>

#include "game/publisher/utils/StorageRight.h"
#include "runtime/art/Library.h"
#include "runtime/core/Digest.h"
#include "runtime/core/Log.h"

namespace game::publisher {
namespace {

constexpr const char* kLog = "[VOBRELIX] ";

}  // namespace

PicLoader::PicLoader(bool externalWrite) : externalWrite_(externalWrite) {
    registerBuiltIn("frame_default_150", "DsIntrsFrame150");
    registerBuiltIn("frame_default_177", "DsIntrsFrame177");
    registerBuiltIn("close_default_150", "DsIntrsBtnClose150");
    registerBuiltIn("close_default_177", "DsIntrsBtnClose177");
    registerBuiltIn("ads_default", "DsIntrsADS");
    ticker_ = std::make_shared<rt::EventDispatcher>();
    ticker_->addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event&) { ef(); });
}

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
        memory_[name] = std::make_shared<rt::BitmapData>(1, 1, true, 0);
        return;
    }
    auto bmd = std::make_shared<rt::BitmapData>(w, h, true, 0);
    bmd->draw(*art);
    memory_[name] = bmd;
}

bool PicLoader::acceptable(const std::shared_ptr<rt::BitmapData>& picture) {
    return picture && picture->width() > 0 && picture->height() > 0 && picture->width() <= MAX_SIDE &&
           picture->height() <= MAX_SIDE;
}

rt::storage::Folder PicLoader::folder() const {
    return externalWrite_ ? rt::storage::Folder::Documents : rt::storage::Folder::App;
}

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
            memory_[address] = bmd;
            dispatchLoadEvent(address);
        });
    diskReads_.push_back(*id);
}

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
        e.loader = loader.loadFromUrl(address, [this, alive, address](std::shared_ptr<rt::BitmapData> bmd,
                                                                      const std::string& error) {
            if (alive.expired()) return;
            for (auto& q : queue_)
                if (q.address == address) q.loader = 0;
            if (!acceptable(bmd)) {
                rt::log(kLog, "interstitial: a picture download failed (" + (error.empty() ? "too large" : rt::quoteOutside(error)) + ")");
                return;
            }
            picLoadedFromServer(address, std::move(bmd));
        });
    }
}

void PicLoader::picLoadedFromServer(const std::string& address, std::shared_ptr<rt::BitmapData> picture) {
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
    if (bytes.empty() ||
        !rt::storage::writeBytes(folder(), std::string(DIRECTORY) + "/" + convertUrl2File(address), bytes))
        rt::log(kLog, "interstitial: a picture could not be cached");
}

void PicLoader::dispatchLoadEvent(const std::string& address) {
    auto it = waiting_.find(address);
    if (it == waiting_.end()) return;
    auto list = std::move(it->second);
    waiting_.erase(it);
    auto bmd = memory_[address];
    for (auto& weak : list) {
        auto bitmap = weak.lock();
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
