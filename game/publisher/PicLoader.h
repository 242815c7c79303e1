#pragma once
// The publisher interstitial's pictures by name or address: five built-in pictures drawn from the
// art, pictures already in memory, a disk cache of earlier runs (only with the storage right), and
// downloads through a queue that a per-frame handler drives with growing waits and five tries.
// Pictures are decoded, and scaled to the size they are kept at, off the frame.
// A caller hands over a bitmap and the size it should take; the bitmap shows the picture at once
// when it can, otherwise when the picture arrives. An arriving picture is kept (in memory and on
// disk) at no more than twice the largest size its bitmaps show it at, for sharp screens.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/EventDispatcher.h"
#include "runtime/display/Bitmap.h"
#include "runtime/net/Picture.h"
#include "runtime/storage/Folders.h"

namespace game::publisher {

class PicLoader {
public:
    static constexpr int LOADER_DELAY = 2 * 30;
    static constexpr int LOADER_MAX_TRY = 5;
    static constexpr const char* DIRECTORY = "vobrelix/interstitialAds/images";
    // Pictures larger than this a side are refused (the panel is 1280 x 960).
    static constexpr int MAX_SIDE = 4096;
    // The disk cache's size in bytes: after each write the oldest pictures are removed until the
    // cache fits again.
    static constexpr std::uintmax_t DISK_BUDGET = 24u << 20;

    explicit PicLoader(bool externalWrite);
    ~PicLoader();
    PicLoader(const PicLoader&) = delete;
    PicLoader& operator=(const PicLoader&) = delete;

    // Has the bitmap show the named picture at the given size (-1 keeps the picture's own size in
    // that direction), now when it is in memory, otherwise when it arrives.
    void replaceBmd(const std::shared_ptr<rt::Bitmap>& bitmap, int width, int height, const std::string& nameOrAddress);
    // Asks again for every picture that a live bitmap still waits for and that is not on its way:
    // a picture dropped after its tries (offline, a failing server) gets a fresh round of tries.
    // How many were asked for again.
    int askAgainForMissing();

    // The cache file's name of an address: the SHA-256 of the whole address in hex, so that no two
    // addresses share a file and no address makes an overlong or unsafe name.
    static std::string convertUrl2File(const std::string& address);

    // --- state, for tests ---
    bool inMemory(const std::string& nameOrAddress) const { return memory_.count(nameOrAddress) != 0; }
    std::shared_ptr<rt::BitmapData> picture(const std::string& nameOrAddress) const;
    std::size_t queued() const { return queue_.size(); }
    // The frames (counted by this cache's per-frame handler from its creation) at which downloads
    // of an address were started.
    std::vector<long> attemptFrames(const std::string& address) const;
    rt::storage::Folder folder() const;
    void setDiskBudget(std::uintmax_t bytes) { diskBudget_ = bytes; }

private:
    struct Entry {
        std::string address;
        bool loaded = false;
        int wait = 0;
        int tries = 0;
        rt::net::PictureLoader::Id loader = 0;
    };
    struct Size {
        std::weak_ptr<rt::Bitmap> bitmap;
        int width = -1, height = -1;
    };
    void registerBuiltIn(const std::string& name, const std::string& symbol);
    void tryLoadFromDisk(const std::string& address);
    void startURL(const std::string& address);
    void ef();
    void picLoadedFromServer(const std::string& address, std::shared_ptr<rt::BitmapData> picture);
    void saveBmd(const std::string& address, const rt::BitmapData& picture);
    void keepWithinBudget(const std::string& written);
    rt::net::PictureShape shownShape(const std::string& address) const;
    std::shared_ptr<rt::BitmapData> atShownSize(const std::string& address, std::shared_ptr<rt::BitmapData> picture) const;
    void dispatchLoadEvent(const std::string& address);
    static bool acceptable(const std::shared_ptr<rt::BitmapData>& picture);

    bool externalWrite_;
    std::uintmax_t diskBudget_ = DISK_BUDGET;
    std::map<std::string, std::shared_ptr<rt::BitmapData>> memory_;
    std::map<std::string, std::vector<std::weak_ptr<rt::Bitmap>>> waiting_;
    std::map<const rt::Bitmap*, Size> sizes_;
    std::vector<rt::net::PictureLoader::Id> diskReads_;
    std::vector<Entry> queue_;
    std::map<std::string, std::vector<long>> attempts_;
    long frames_ = 0;
    std::shared_ptr<rt::EventDispatcher> ticker_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace game::publisher
