#include "runtime/render/RasterCache.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "runtime/render/Hash.h"

namespace rt::render {

Raster::~Raster() {
    if (pattern_) cairo_pattern_destroy(pattern_);
    if (surface) cairo_surface_destroy(surface);
}

// Returns null while there is no surface, and tries again on the next call. The raster keeps
// ownership, so a caller must not destroy the result.
cairo_pattern_t* Raster::pattern() {
    if (!pattern_ && surface) pattern_ = cairo_pattern_create_for_surface(surface);
    return pattern_;
}

namespace {

constexpr long long kClassifyPixels = 64 * 64;

// Premultiplied ARGB32 pixels of a surface, row by row, and which of them are looked for: opaque
// ones (alpha 255) or, with clear, fully transparent ones.
struct Pixels {
    const unsigned char* data;
    int stride, width, height;
    bool clear = false;
    const std::uint32_t* row(int y) const { return reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(y) * stride); }
    bool wanted(std::uint32_t px) const { return clear ? px == 0 : (px >> 24) == 0xFF; }
    bool wantedAt(int x, int y) const { return wanted(row(y)[x]); }
    bool rowWanted(int y, int x0, int x1) const {
        const std::uint32_t* p = row(y);
        if (clear) return std::all_of(p + x0, p + x1, [](std::uint32_t px) { return px == 0; });
        return std::all_of(p + x0, p + x1, [](std::uint32_t px) { return (px >> 24) == 0xFF; });
    }
    bool columnWanted(int x, int y0, int y1) const {
        for (int y = y0; y < y1; ++y)
            if (!wantedAt(x, y)) return false;
        return true;
    }
};

struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    long long area() const { return (long long)(x1 - x0) * (y1 - y0); }
};

// The wanted run of the middle row through the middle pixel, grown up and down while whole rows
// of that run are wanted (a background with shapes hanging over its edges keeps its rectangle).
Box acrossMiddle(const Pixels& p) {
    const int cx = p.width / 2, cy = p.height / 2;
    if (!p.wantedAt(cx, cy)) return {};
    Box b{cx, cy, cx + 1, cy + 1};
    while (b.x0 > 0 && p.wantedAt(b.x0 - 1, cy)) --b.x0;
    while (b.x1 < p.width && p.wantedAt(b.x1, cy)) ++b.x1;
    while (b.y0 > 0 && p.rowWanted(b.y0 - 1, b.x0, b.x1)) --b.y0;
    while (b.y1 < p.height && p.rowWanted(b.y1, b.x0, b.x1)) ++b.y1;
    return b;
}

// The same with the middle column, grown left and right.
Box downMiddle(const Pixels& p) {
    const int cx = p.width / 2, cy = p.height / 2;
    if (!p.wantedAt(cx, cy)) return {};
    Box b{cx, cy, cx + 1, cy + 1};
    while (b.y0 > 0 && p.wantedAt(cx, b.y0 - 1)) --b.y0;
    while (b.y1 < p.height && p.wantedAt(cx, b.y1)) ++b.y1;
    while (b.x0 > 0 && p.columnWanted(b.x0 - 1, b.y0, b.y1)) --b.x0;
    while (b.x1 < p.width && p.columnWanted(b.x1, b.y0, b.y1)) ++b.x1;
    return b;
}

// The larger of the two; the column walk reads across rows: only when the row walk found little.
Box middleBox(const Pixels& p) {
    Box b = acrossMiddle(p);
    if (b.area() * 2 < (long long)p.width * p.height) {
        Box d = downMiddle(p);
        if (d.area() > b.area()) b = d;
    }
    return b;
}

}  // namespace

void Raster::classify() {
    solid = false;
    opaqueX0 = opaqueY0 = opaqueX1 = opaqueY1 = 0;
    clearX0 = clearY0 = clearX1 = clearY1 = 0;
    // Small rasters hide little and are cheap to blend: not worth a look at every pixel.
    if (!surface || (long long)width * height < kClassifyPixels) return;
    cairo_surface_flush(surface);
    const Pixels p{cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface), width, height};
    if (!p.data) return;
    const std::uint32_t first = p.row(0)[0];
    solid = true;
    for (int y = 0; y < height && solid; ++y) {
        const std::uint32_t* r = p.row(y);
        for (int x = 0; x < width; ++x)
            if (r[x] != first) {
                solid = false;
                break;
            }
    }
    solidPixel = first;
    if (solid) {
        if ((first >> 24) == 0xFF) setOpaque();
        return;
    }
    // The middle pixel is opaque, clear or neither: at most one of the walks finds anything.
    const Box b = middleBox(p);
    opaqueX0 = b.x0, opaqueY0 = b.y0, opaqueX1 = b.x1, opaqueY1 = b.y1;
    Pixels holes = p;
    holes.clear = true;
    const Box c = middleBox(holes);
    clearX0 = c.x0, clearY0 = c.y0, clearX1 = c.x1, clearY1 = c.y1;
}

const RasterKey& RasterKey::seal() {
    Hasher h;
    h.add(std::uint64_t(kind)).add(content).add(extra).add(scaleX).add(scaleY).add(hasColor);
    // Left out without a transform, just as operator== ignores it then, so that equal keys get
    // equal hashes.
    if (hasColor) h.add(color);
    hash = h.value();
    return *this;
}

RasterBudget& RasterBudget::shared() {
    static RasterBudget* budget = new RasterBudget();  // never destroyed: caches outlive statics
    return *budget;
}

void RasterBudget::setLimit(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    limit_ = bytes;
    enforce();
}

std::size_t RasterBudget::limit() const {
    std::lock_guard lock(mutex_);
    return limit_;
}

std::size_t RasterBudget::bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

std::uint64_t RasterBudget::stamp() const {
    std::lock_guard lock(mutex_);
    return clock_;
}

bool RasterBudget::roomFor(std::size_t more, std::uint64_t usedBefore) const {
    std::lock_guard lock(mutex_);
    // A quarter of the budget stays free for what the next frames make or are hinted to need.
    const std::size_t limit = limit_ / 4 * 3;
    if (bytes_ + more <= limit) return true;
    if (more > limit) return false;
    // The rasters enforce() would evict, oldest first across the caches (those on the screen
    // passed over), until the total fits.
    std::vector<std::list<RasterCache::Node>::const_reverse_iterator> at;
    for (const RasterCache* c : caches_) at.push_back(c->lru_.crbegin());
    std::size_t over = bytes_ + more - limit;
    while (over > 0) {
        int oldest = -1;
        for (std::size_t i = 0; i < caches_.size(); ++i) {
            auto& it = at[i];
            while (it != caches_[i]->lru_.crend() && it->raster.use_count() > 1) ++it;
            if (it != caches_[i]->lru_.crend() && (oldest < 0 || it->stamp < at[std::size_t(oldest)]->stamp))
                oldest = int(i);
        }
        if (oldest < 0) return false;
        auto& it = at[std::size_t(oldest)];
        if (it->stamp >= usedBefore) return false;
        over -= std::min(over, it->raster->bytes());
        ++it;
    }
    return true;
}

void RasterBudget::add(RasterCache* c) {
    std::lock_guard lock(mutex_);
    caches_.push_back(c);
}

void RasterBudget::remove(RasterCache* c) {
    std::lock_guard lock(mutex_);
    caches_.erase(std::remove(caches_.begin(), caches_.end(), c), caches_.end());
}

// The least recently used raster of a cache that no draw list holds (end() when there is none).
std::list<RasterCache::Node>::iterator RasterCache::oldestFree() {
    for (auto it = lru_.rbegin(); it != lru_.rend(); ++it)
        if (it->raster.use_count() == 1) return std::prev(it.base());
    return lru_.end();
}

void RasterBudget::enforce() {
    std::lock_guard lock(mutex_);
    // A raster a draw list still holds (it is on the screen) is passed over: evicting it frees no
    // pixels, and the next frame would only make it again, and draw anew all that shows it.
    while (bytes_ > limit_) {
        RasterCache* oldest = nullptr;
        std::list<RasterCache::Node>::iterator victim;
        for (RasterCache* c : caches_) {
            auto it = c->oldestFree();
            if (it != c->lru_.end() && (!oldest || it->stamp < victim->stamp)) {
                oldest = c;
                victim = it;
            }
        }
        if (!oldest) break;
        oldest->evict(victim);
    }
}

void RasterBudget::bury(std::shared_ptr<Raster> raster) {
    std::lock_guard lock(mutex_);
    evictedBytes_ += raster->bytes();
    evicted_.push_back(std::move(raster));
    if (evictedBytes_ > limit_ / 8) releaseEvicted();
}

void RasterBudget::releaseEvicted() {
    std::vector<std::shared_ptr<Raster>> gone;
    {
        std::lock_guard lock(mutex_);
        gone.swap(evicted_);
        evictedBytes_ = 0;
    }
}

RasterCache::RasterCache() { shared_.add(this); }

RasterCache::~RasterCache() {
    clear();
    shared_.remove(this);
}

void RasterCache::use(std::list<Node>::iterator it, std::uint64_t frame) {
    it->lastUsed = frame;
    {
        std::lock_guard lock(shared_.mutex_);
        it->stamp = shared_.tick();
    }
    lru_.splice(lru_.begin(), lru_, it);
}

RasterPtr RasterCache::find(const RasterKey& key, std::uint64_t frame) {
    auto it = map_.find(key);
    if (it == map_.end()) return nullptr;
    use(it->second, frame);
    return it->second->raster;
}

std::uint64_t RasterCache::familyOf(const RasterKey& key) {
    Hasher h;
    h.add(std::uint64_t(key.kind)).add(key.content).add(key.extra).add(key.hasColor);
    if (key.hasColor) h.add(key.color);
    return h.value();
}

RasterPtr RasterCache::findNear(const RasterKey& key, std::uint64_t frame, double minRatio, double maxRatio,
                                double sizeX, double sizeY, double slack, double& scaleX, double& scaleY) {
    auto fam = families_.find(familyOf(key));
    if (fam == families_.end()) return nullptr;
    std::list<Node>::iterator best{};
    double bestDistance = 0;
    bool found = false;
    for (auto it : fam->second) {
        const RasterKey& k = it->key;
        if (k.kind != key.kind || k.content != key.content || k.extra != key.extra || k.hasColor != key.hasColor ||
            (key.hasColor && !(k.color == key.color)))
            continue;
        const double rx = key.scaleX / k.scaleX, ry = key.scaleY / k.scaleY;
        const bool nearX = (rx >= minRatio && rx <= maxRatio) || std::fabs(key.scaleX - k.scaleX) * sizeX <= slack;
        const bool nearY = (ry >= minRatio && ry <= maxRatio) || std::fabs(key.scaleY - k.scaleY) * sizeY <= slack;
        if (!nearX || !nearY || !(rx > 0) || !(ry > 0)) continue;
        const double distance = std::fabs(std::log(rx)) + std::fabs(std::log(ry));
        if (!found || distance < bestDistance) {
            best = it;
            bestDistance = distance;
            found = true;
        }
    }
    if (!found) return nullptr;
    use(best, frame);
    scaleX = best->key.scaleX;
    scaleY = best->key.scaleY;
    return best->raster;
}

void RasterCache::put(const RasterKey& key, RasterPtr raster, std::uint64_t frame) {
    erase(key);
    if (!raster) return;
    std::lock_guard lock(shared_.mutex_);
    bytes_ += raster->bytes();
    shared_.bytes_ += raster->bytes();
    const Raster* held = raster.get();
    lru_.push_front(Node{key, std::move(raster), frame, shared_.tick()});
    map_.emplace(key, lru_.begin());
    byRaster_[held] = lru_.begin();
    families_[familyOf(key)].push_back(lru_.begin());
    shared_.enforce();  // within the frame too: a screen change makes many rasters at once
}

void RasterCache::erase(const RasterKey& key) {
    auto it = map_.find(key);
    if (it != map_.end()) evict(it->second);
}

void RasterCache::evict(std::list<Node>::iterator it) {
    std::lock_guard lock(shared_.mutex_);
    bytes_ -= it->raster->bytes();
    shared_.bytes_ -= it->raster->bytes();
    map_.erase(it->key);
    byRaster_.erase(it->raster.get());
    auto fam = families_.find(familyOf(it->key));
    if (fam != families_.end()) {
        auto& v = fam->second;
        v.erase(std::remove(v.begin(), v.end(), it), v.end());
        if (v.empty()) families_.erase(fam);
    }
    // Nothing else holds it: its pixels go back to the system later, not in the middle of a frame.
    if (it->raster.use_count() == 1) shared_.bury(std::move(it->raster));
    lru_.erase(it);
}

void RasterCache::touch(const Raster* raster, std::uint64_t frame) {
    auto it = byRaster_.find(raster);
    if (it == byRaster_.end()) return;
    use(it->second, frame);
}

void RasterCache::trim(std::uint64_t frame, std::uint64_t idleFrames) {
    while (!lru_.empty()) {
        auto last = std::prev(lru_.end());
        bool idle = last->lastUsed + idleFrames < frame;
        if (bytes_ <= budget_ && !idle) break;
        evict(last);
    }
    shared_.enforce();
}

bool RasterCache::expireIdle(std::uint64_t frame, const std::function<bool()>& stop) {
    // The list is in order of use, so the idle entries are at its end.
    while (!lru_.empty() && lru_.back().lastUsed + kMaxIdleFrames < frame) {
        if (stop()) return true;
        evict(std::prev(lru_.end()));
        shared_.releaseEvicted();  // between frames already: freed now, within the time given
    }
    return false;
}

void RasterCache::clear() {
    std::lock_guard lock(shared_.mutex_);
    shared_.bytes_ -= bytes_;
    map_.clear();
    byRaster_.clear();
    families_.clear();
    lru_.clear();
    bytes_ = 0;
}

}  // namespace rt::render
