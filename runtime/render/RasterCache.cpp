#include "runtime/render/RasterCache.h"

#include <cairo.h>

#include "runtime/render/Hash.h"

namespace rt::render {

Raster::~Raster() {
    if (pattern_) cairo_pattern_destroy(pattern_);
    if (surface) cairo_surface_destroy(surface);
}

cairo_pattern_t* Raster::pattern() {
    if (!pattern_ && surface) pattern_ = cairo_pattern_create_for_surface(surface);
    return pattern_;
}

const RasterKey& RasterKey::seal() {
    Hasher h;
    h.add(std::uint64_t(kind)).add(content).add(extra).add(scaleX).add(scaleY).add(hasColor);
    if (hasColor) h.add(color);
    hash = h.value();
    return *this;
}

RasterPtr RasterCache::find(const RasterKey& key, std::uint64_t frame) {
    auto it = map_.find(key);
    if (it == map_.end()) return nullptr;
    it->second->lastUsed = frame;
    lru_.splice(lru_.begin(), lru_, it->second);
    return it->second->raster;
}

void RasterCache::put(const RasterKey& key, RasterPtr raster, std::uint64_t frame) {
    erase(key);
    if (!raster) return;
    bytes_ += raster->bytes();
    lru_.push_front(Node{key, std::move(raster), frame});
    map_.emplace(key, lru_.begin());
}

void RasterCache::erase(const RasterKey& key) {
    auto it = map_.find(key);
    if (it != map_.end()) evict(it->second);
}

void RasterCache::evict(std::list<Node>::iterator it) {
    bytes_ -= it->raster->bytes();
    map_.erase(it->key);
    lru_.erase(it);
}

void RasterCache::trim(std::uint64_t frame) {
    while (!lru_.empty()) {
        auto last = std::prev(lru_.end());
        bool idle = last->lastUsed + kMaxIdleFrames < frame;
        if (bytes_ <= budget_ && !idle) break;
        evict(last);
    }
}

void RasterCache::clear() {
    map_.clear();
    lru_.clear();
    bytes_ = 0;
}

}  // namespace rt::render
