#pragma once
// The renderer's raster cache: drawn content kept as premultiplied ARGB32 image surfaces.
//
// An entry is found by what was drawn (a Graphics content id, a text field's content hash, a
// BitmapData and its version, a filter/mask group's signature), the pixel scale it was drawn at and
// the colour transform baked into it. Entries are shared: every instance of one art symbol drawn at
// one scale uses one raster. The cache is bounded by bytes (least recently used entries go first)
// and by age (entries no frame has used for a while go), so it cannot grow without limit; the draw
// list holds its rasters by shared_ptr, so evicting an entry never frees pixels still on screen.
// Every cache of the process (the window's renderer, the one BitmapData::draw uses, any other)
// also counts against one shared budget (RasterBudget): while their rasters together are over it,
// the least recently used raster of all of them goes, whichever cache holds it, but for rasters a
// draw list still holds (they are on the screen, and evicting them would free nothing).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "runtime/display/Geometry.h"
#include "runtime/text/TextLayout.h"

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_pattern cairo_pattern_t;

namespace rt {
class BitmapData;
}

namespace rt::render {

// Everything a text field's raster depends on.
struct TextKey {
    text::TextContent content;
    bool background = false, border = false;
    std::uint32_t backgroundColor = 0, borderColor = 0;
    bool operator==(const TextKey&) const = default;
};

// One cached image. Raster pixel (0, 0) sits at (originX, originY) of the scaled content space, i.e.
// content point p maps to raster point S p - origin with S the entry's scale.
struct Raster {
    Raster() = default;
    Raster(const Raster&) = delete;
    Raster& operator=(const Raster&) = delete;
    ~Raster();

    cairo_surface_t* surface = nullptr;
    int width = 0, height = 0;
    int originX = 0, originY = 0;
    // A surface pattern over the image, made once and re-used for every blit of it.
    cairo_pattern_t* pattern();
    std::size_t bytes() const { return std::size_t(width) * std::size_t(height) * 4; }

    // What the pixels are, found once when the raster is made (classify()): every pixel the same
    // (solidPixel, premultiplied ARGB), and a rectangle of raster pixels that are all opaque (empty
    // when none was found). The compositor fills solid rasters instead of reading them, copies
    // wholly opaque ones without blending and skips what their opaque part covers.
    bool solid = false;
    std::uint32_t solidPixel = 0;
    int opaqueX0 = 0, opaqueY0 = 0, opaqueX1 = 0, opaqueY1 = 0;
    bool hasOpaquePart() const { return opaqueX1 > opaqueX0 && opaqueY1 > opaqueY0; }
    bool whollyOpaque() const { return opaqueX0 == 0 && opaqueY0 == 0 && opaqueX1 == width && opaqueY1 == height; }
    // Likewise a rectangle of raster pixels that are all fully transparent (a frame's window onto
    // what lies under it): source-over of them changes nothing, so the compositor leaves it out.
    int clearX0 = 0, clearY0 = 0, clearX1 = 0, clearY1 = 0;
    bool hasClearPart() const { return clearX1 > clearX0 && clearY1 > clearY0; }
    void classify();
    // Marks every pixel opaque (an image without an alpha channel).
    void setOpaque() { opaqueX0 = 0, opaqueY0 = 0, opaqueX1 = width, opaqueY1 = height; }

    // Checks that protect a hit against a key that was reused: the text the raster shows (compared
    // in full on every hit, so a hash collision cannot show the wrong text) and the image it was
    // converted from (an address can be reused once the image is gone).
    std::unique_ptr<TextKey> text;
    std::weak_ptr<const BitmapData> bitmap;
    // An opaque image's raster drawn from the image's own pixels: them, held (null for a copy).
    std::shared_ptr<const std::vector<std::uint32_t>> pixels;
    // An image's raster is brought up to date in place: the image version it shows, and the image
    // pixels the last update converted again, in the frame it did so (a second Bitmap showing the
    // same image that frame changed there too).
    std::uint64_t bitmapVersion = 0;
    int changedX0 = 0, changedY0 = 0, changedX1 = 0, changedY1 = 0;
    std::uint64_t changedFrame = 0;
    // Tells this image's rasters apart: a raster made again (after an eviction) is another one,
    // whatever the image, so the entries showing it are drawn again.
    std::uint64_t serial = 0;

private:
    cairo_pattern_t* pattern_ = nullptr;
};
using RasterPtr = std::shared_ptr<Raster>;

struct RasterKey {
    enum class Kind : std::uint8_t { Graphics, Text, Bitmap, Group } kind = Kind::Graphics;
    std::uint64_t content = 0;  // content id, content hash, image address or group signature
    std::uint64_t extra = 0;    // image version, images of bitmap fills
    double scaleX = 1, scaleY = 1;
    bool hasColor = false;      // a colour transform is baked into the pixels
    ColorTransform color;
    std::uint64_t hash = 0;     // of all the above: set by seal() before the key is used
    const RasterKey& seal();
    bool operator==(const RasterKey& o) const {
        return hash == o.hash && kind == o.kind && content == o.content && extra == o.extra && scaleX == o.scaleX &&
               scaleY == o.scaleY && hasColor == o.hasColor && (!hasColor || color == o.color);
    }
};

struct RasterKeyHash {
    std::size_t operator()(const RasterKey& k) const { return std::size_t(k.hash); }
};

class RasterCache;

// The byte budget all raster caches of the process share, and the bytes they hold together.
// 36 MB holds what each screen shows and what its next frames are made ahead for: a headless
// process that prepares between frames stays near 112 MB resident through the three games played
// in turn (the goal is 120 MB; at 40 MB it was 117-119 MB).
class RasterBudget {
public:
    static constexpr std::size_t kDefaultLimit = 36u << 20;
    static RasterBudget& shared();

    void setLimit(std::size_t bytes);
    std::size_t limit() const;
    std::size_t bytes() const;
    // The order of use so far (a raster used later has a larger stamp).
    std::uint64_t stamp() const;
    // Whether rasters of this many bytes more fit in three quarters of the budget, or would fit once
    // rasters last used before the stamp usedBefore were evicted (for rasters made on a guess, which
    // must not push out what shows, nor fill the room the next frames need).
    bool roomFor(std::size_t more, std::uint64_t usedBefore) const;
    // Frees the evicted rasters nothing else held. Eviction leaves them for this (freeing a raster
    // returns its pages to the system, which takes time): a host calls it between frames. They
    // are freed at once when they come to an eighth of the budget.
    void releaseEvicted();

private:
    friend class RasterCache;
    void add(RasterCache* c);
    void remove(RasterCache* c);
    // Evicts least recently used rasters of all caches until the total is within the limit.
    void enforce();
    // Orders uses across caches (a stamp per look-up or insertion).
    std::uint64_t tick() { return ++clock_; }

    mutable std::recursive_mutex mutex_;
    std::vector<RasterCache*> caches_;
    std::size_t bytes_ = 0;
    std::size_t limit_ = kDefaultLimit;
    std::uint64_t clock_ = 0;
    // Evicted rasters no draw list or entry held, not freed yet (releaseEvicted).
    void bury(std::shared_ptr<Raster> raster);
    std::vector<std::shared_ptr<Raster>> evicted_;
    std::size_t evictedBytes_ = 0;
};

class RasterCache {
public:
    // No cap of its own beyond the shared budget unless setBudget() gives one.
    static constexpr std::size_t kDefaultBudget = ~std::size_t(0);
    // Frames an entry may stay unused before it is dropped (a looping animation keeps its frames).
    static constexpr std::uint64_t kMaxIdleFrames = 120;

    RasterCache();
    ~RasterCache();
    RasterCache(const RasterCache&) = delete;
    RasterCache& operator=(const RasterCache&) = delete;

    RasterPtr find(const RasterKey& key, std::uint64_t frame);
    // A raster of the same content and colour as key at another scale, within the given ratios of
    // key's scale on each axis (key's scale over the raster's), or on an axis where the content
    // (size units wide) would be drawn at most slack pixels larger or smaller than the raster; the
    // nearest one, counted as used. Its scale is set in scaleX, scaleY. Null when there is none.
    RasterPtr findNear(const RasterKey& key, std::uint64_t frame, double minRatio, double maxRatio, double sizeX,
                       double sizeY, double slack, double& scaleX, double& scaleY);
    void put(const RasterKey& key, RasterPtr raster, std::uint64_t frame);
    void erase(const RasterKey& key);
    // Counts a raster as used in this frame, as a find() of its key would (a draw list entry kept
    // from the last frame holds the raster, not its key); nothing when it is not cached.
    void touch(const Raster* raster, std::uint64_t frame);
    // Drops entries over the byte budget (least recently used first) and those no frame has used
    // for more than idleFrames frames, then, while the shared budget is exceeded, the least
    // recently used entries of every cache.
    void trim(std::uint64_t frame, std::uint64_t idleFrames = kMaxIdleFrames);
    // Drops, least recently used first, the entries trim(frame) would drop as idle, while stop()
    // says go on; returns whether some are left. Freeing a screen's worth of rasters takes a few
    // milliseconds: a host does it between frames instead of in the frame that finds them idle.
    bool expireIdle(std::uint64_t frame, const std::function<bool()>& stop);
    void clear();

    void setBudget(std::size_t bytes) { budget_ = bytes; }
    std::size_t budget() const { return budget_; }
    std::size_t bytes() const { return bytes_; }
    std::size_t size() const { return map_.size(); }

private:
    friend class RasterBudget;
    struct Node {
        RasterKey key;
        RasterPtr raster;
        std::uint64_t lastUsed;  // this cache's frame
        std::uint64_t stamp;     // the shared budget's order of use
    };
    void evict(std::list<Node>::iterator it);
    // Counts an entry as used in this frame: most recently used, here and in the shared budget.
    void use(std::list<Node>::iterator it, std::uint64_t frame);
    std::list<Node>::iterator oldestFree();
    std::list<Node> lru_;  // most recently used first
    std::unordered_map<RasterKey, std::list<Node>::iterator, RasterKeyHash> map_;
    std::unordered_map<const Raster*, std::list<Node>::iterator> byRaster_;
    // The entries of each content and colour, at whatever scale (findNear).
    std::unordered_map<std::uint64_t, std::vector<std::list<Node>::iterator>> families_;
    static std::uint64_t familyOf(const RasterKey& key);
    std::size_t bytes_ = 0;
    std::size_t budget_ = kDefaultBudget;
    RasterBudget& shared_ = RasterBudget::shared();
};

}  // namespace rt::render
