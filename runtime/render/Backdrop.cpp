#include "runtime/render/Backdrop.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

#include "runtime/render/Compositor.h"
#include "runtime/render/FrameDiff.h"

namespace rt::render {
namespace {

constexpr int kMaxRects = 32;
constexpr int kMaxIdleFrames = 120;  // frames drawn without it before its pixels are freed
constexpr int kMaxUnusedAhead = 3;   // bottoms made ahead in a row that no frame kept
constexpr int kCompleteRows = 64;    // complete(): rows composited between two looks at the clock
// complete(): how far around the pixels frames draw over it is made ahead (a dragged tool or a
// brush moves less than this from one frame to the next, or to the start of the next stroke).
constexpr int kCompleteReach = 128;

IBox boundsOf(const std::vector<IBox>& rects) {
    IBox b;
    for (const IBox& r : rects) b = b.unite(r);
    return b;
}

long long overlap(const std::vector<IBox>& rects, const IBox& b) {
    long long total = 0;
    for (const IBox& r : rects) total += r.intersect(b).area();
    return total;
}

// Copies the pixels of rects from one ARGB32 surface to another of the same size, row by row: a
// plain copy, without the clip and the compositing a Cairo paint would set up for it.
void copyRects(cairo_surface_t* from, cairo_surface_t* to, int w, int h, const std::vector<IBox>& rects) {
    cairo_surface_flush(from);
    cairo_surface_flush(to);
    const unsigned char* src = cairo_image_surface_get_data(from);
    unsigned char* dst = cairo_image_surface_get_data(to);
    const int ss = cairo_image_surface_get_stride(from), ds = cairo_image_surface_get_stride(to);
    for (const IBox& box : rects) {
        const IBox r = box.intersect({0, 0, w, h});
        if (r.empty()) continue;
        const std::size_t bytes = std::size_t(r.width()) * 4;
        for (int y = r.y0; y < r.y1; ++y)
            std::memcpy(dst + std::ptrdiff_t(y) * ds + std::ptrdiff_t(r.x0) * 4,
                        src + std::ptrdiff_t(y) * ss + std::ptrdiff_t(r.x0) * 4, bytes);
        cairo_surface_mark_dirty_rectangle(to, r.x0, r.y0, r.width(), r.height());
    }
}

}  // namespace

Backdrop::~Backdrop() { release(); }

void Backdrop::release() {
    if (surface_) cairo_surface_destroy(surface_);
    if (valid_) cairo_region_destroy(valid_);
    surface_ = nullptr;
    valid_ = nullptr;
    held_.clear();
    near_ = {};
}

void Backdrop::reset() {
    ahead_.clear();
    held_.clear();
    near_ = {};
    lastPrefix_ = 0;
    if (valid_) {
        cairo_region_destroy(valid_);
        valid_ = cairo_region_create();
    }
}

std::size_t Backdrop::bytes() const { return surface_ ? std::size_t(width_) * std::size_t(height_) * 4 : 0; }

std::size_t Backdrop::apply(cairo_surface_t* target, int w, int h, const std::vector<Entry>& prev,
                            std::vector<Entry>& cur, const std::vector<IBox>& rects, std::uint32_t background,
                            DrawListBuilder& builder, Stats& stats) {
    // A frame that redraws nothing tells nothing of which bottom stays put (everything is equal to
    // the last frame): the bottom found before it is still the one to compare with.
    if (rects.empty()) return 0;
    ahead_.clear();
    // The unchanged bottom: entries equal to the last frame's, up to the first image that changed.
    std::size_t k = unchangedPrefix(prev, cur);
    for (std::size_t i = 0; i < k; ++i)
        if (!cur[i].damage.empty()) k = i;
    const bool stable = k == lastPrefix_;
    // The bottom this frame copies: the unchanged entries when they are those of the last frame
    // too (a bottom that moves every frame would only be composited twice). When the first
    // changed entry moves up and down from frame to frame (a tool dragged while what it touches
    // animates), the bottom held already, when it still lies unchanged under this frame's changes.
    // A held bottom of which some entries changed in place is held still where they did not show.
    std::size_t bottom = stable ? k : 0;
    const bool patchedBefore = patched_;
    patched_ = false;
    std::vector<IBox> stale;  // where a patch left the held bottom to be composited again
    if (surface_ && held_.size() > bottom) {
        if (held_.size() <= k) {
            if (holds(cur, held_.size())) bottom = held_.size();
        } else if (patch(cur, stale) && held_.size() > bottom) {
            bottom = held_.size();
            patched_ = true;
        }
    }
    lastPrefix_ = k;
    const bool speculative = speculative_;
    speculative_ = false;
    long long dirty = 0;
    for (const IBox& r : rects) dirty += r.area();
    auto below = [&](std::size_t n) {
        long long total = 0;
        for (std::size_t i = 0; i < n; ++i) total += overlap(rects, cur[i].bounds);
        return total;
    };
    // Worth it when the bottom's entries lie more than once over the dirty pixels. Not when an
    // opaque entry above hides the bottom in every dirty pixel (an image changing under a frame):
    // the composite leaves the bottom out then.
    auto worthIt = [&](std::size_t n, long long under) {
        return n > 0 && dirty > 0 && under >= 2 * dirty && !coveredFrom(cur, n, rects);
    };
    const long long belowBottom = below(bottom);
    if (!worthIt(bottom, belowBottom)) {
        // A new bottom worth it: prepare() may make it between frames, for the next frame to find
        // if that one keeps it. Not again and again for bottoms that never stay put.
        if (bottom != k && unusedAhead_ < kMaxUnusedAhead && worthIt(k, below(k))) {
            ++unusedAhead_;
            noteAhead(rects, k, w, h);
        }
        if (surface_ && ++idleFrames_ > kMaxIdleFrames) release();
        return 0;
    }
    idleFrames_ = 0;
    unusedAhead_ = 0;
    if (!hold(cur, bottom, w, h)) return 0;
    if (!fill(cur, rects, background, builder, stats)) {
        lastPrefix_ = 0;  // and counts as a new bottom next frame
        return 0;
    }
    copyRects(surface_, target, w, h, rects);
    stats.pixelsComposited += std::uint64_t(dirty);
    near_ = boundsOf(rects);
    // The bottom this frame left unchanged, lower than the one held, is made between frames for
    // the next frames to copy, when the held one was made for a thing taken to be dragged (it
    // holds all that lay under it, some of which the drag may change from its first frame on:
    // what a tool rubs) or is patched frame after frame (a layer of it keeps changing), and when
    // the patches cost more than it: each composites the whole held bottom again where the
    // changed layers are, where the lower one has only the layers between the two composited
    // over the dirty pixels.
    if ((speculative || (patched_ && patchedBefore)) && k < bottom && worthIt(k, below(k)) &&
        compositedAgain(cur, bottom, rects, stale) >= belowBottom - below(k))
        noteAhead(rects, k, w, h);
    // A held bottom far smaller than what this frame left unchanged (a layer of it changed a frame
    // ago, and it was held again from there): the larger one is made between frames, for the next
    // frame to copy if it keeps it.
    if (bottom < k) {
        const long long belowK = below(k);
        if (belowK >= 2 * belowBottom && worthIt(k, belowK)) noteAhead(rects, k, w, h);
    }
    return bottom;
}

void Backdrop::noteAhead(const std::vector<IBox>& rects, std::size_t k, int w, int h) {
    ahead_ = rects;
    aheadCount_ = k;
    aheadW_ = w;
    aheadH_ = h;
}

void Backdrop::prepare(const std::vector<Entry>& list, std::uint32_t background, DrawListBuilder& builder,
                       Stats& stats) {
    if (ahead_.empty()) return;
    const std::vector<IBox> rects = std::move(ahead_);
    ahead_.clear();
    if (list.size() < aheadCount_ || !hold(list, aheadCount_, aheadW_, aheadH_)) return;
    if (fill(list, rects, background, builder, stats)) near_ = boundsOf(rects);
}

bool Backdrop::complete(const std::vector<Entry>& list, std::uint32_t background, DrawListBuilder& builder,
                        Stats& stats, const std::function<bool()>& outOfTime) {
    // Only a bottom the last frame still has (one it drew over, or one it left for a frame or
    // two, as a pointer moving on to another place does), and only near where frames draw over
    // it: all of it at once would be a full composite between frames that pushes what the next
    // frame reads out of the processor's caches, for pixels few frames reach.
    const std::size_t count = held_.size();
    if (!surface_ || count == 0 || near_.empty() || list.size() < count) return true;
    IBox box = near_.grown(kCompleteReach, kCompleteReach, kCompleteReach, kCompleteReach);
    box = box.intersect({0, 0, width_, height_});
    cairo_rectangle_int_t all{box.x0, box.y0, box.width(), box.height()};
    if (box.empty() || cairo_region_contains_rectangle(valid_, &all) == CAIRO_REGION_OVERLAP_IN) return true;
    if (!holds(list, count)) return true;
    IBox extent;
    for (std::size_t i = 0; i < count; ++i) extent = extent.unite(list[i].bounds);
    box = box.intersect(extent);
    for (int y = box.y0; y < box.y1; y += kCompleteRows) {
        const IBox band{box.x0, y, box.x1, std::min(y + kCompleteRows, box.y1)};
        cairo_rectangle_int_t b{band.x0, band.y0, band.width(), band.height()};
        if (cairo_region_contains_rectangle(valid_, &b) == CAIRO_REGION_OVERLAP_IN) continue;
        if (outOfTime()) return false;
        if (!fill(list, {band}, background, builder, stats)) return true;  // a raster is not made yet
    }
    return true;
}

void Backdrop::prepareUnder(const std::vector<Entry>& list, std::size_t k, const IBox& box, bool anywhere, int w,
                            int h, std::uint32_t background, DrawListBuilder& builder, Stats& stats) {
    if (k == 0 || k > list.size() || box.empty()) return;
    long long below = 0;
    for (std::size_t i = 0; i < k; ++i) below += list[i].bounds.intersect(box).area();
    if (below < 2 * box.area() || !hold(list, k, w, h)) return;  // worth it as apply() judges it
    if (!fill(list, {box}, background, builder, stats)) return;
    lastPrefix_ = k;
    near_ = anywhere ? IBox{0, 0, w, h} : box;
    speculative_ = anywhere;
}

bool Backdrop::holds(const std::vector<Entry>& list, std::size_t k) const {
    if (k != held_.size() || list.size() < k) return false;
    for (std::size_t i = 0; i < k; ++i)
        if (!(heldOf(list[i]) == held_[i])) return false;
    return true;
}

bool Backdrop::hold(const std::vector<Entry>& list, std::size_t k, int w, int h) {
    if (!surface_ || width_ != w || height_ != h) {
        release();
        surface_ = newSurface(CAIRO_FORMAT_ARGB32, w, h);
        if (!surface_) return false;
        valid_ = cairo_region_create();
        width_ = w;
        height_ = h;
    }
    if (!holds(list, k)) {
        cairo_region_destroy(valid_);
        valid_ = cairo_region_create();
        held_.clear();
        for (std::size_t i = 0; i < k; ++i) held_.push_back(heldOf(list[i]));
    }
    return true;
}

long long Backdrop::compositedAgain(const std::vector<Entry>& list, std::size_t n, const std::vector<IBox>& rects,
                                   const std::vector<IBox>& stale) {
    cairo_region_t* in = cairo_region_create();
    for (const IBox& b : stale) {
        cairo_rectangle_int_t c{b.x0, b.y0, b.width(), b.height()};
        cairo_region_union_rectangle(in, &c);
    }
    cairo_region_t* dirty = cairo_region_create();
    for (const IBox& r : rects) {
        cairo_rectangle_int_t c{r.x0, r.y0, r.width(), r.height()};
        cairo_region_union_rectangle(dirty, &c);
    }
    cairo_region_intersect(in, dirty);
    const std::vector<IBox> boxes = regionBoxes(in, kMaxRects);
    cairo_region_destroy(dirty);
    cairo_region_destroy(in);
    long long total = 0;
    for (std::size_t i = 0; i < n && i < list.size(); ++i) total += overlap(boxes, list[i].bounds);
    return total;
}

bool Backdrop::patch(const std::vector<Entry>& list, std::vector<IBox>& stale) {
    if (!surface_ || held_.empty()) return false;
    // The held entries in order against the list's: one that changed in place, one that the list
    // no longer has, and one it has anew among them (found within a few entries) each leave the
    // backdrop stale where they were and are.
    constexpr std::size_t kLookFor = 8;
    std::vector<Held> now;
    stale.clear();
    std::size_t j = 0;
    for (std::size_t i = 0; i < held_.size();) {
        const Held& was = held_[i];
        std::size_t at = j;
        while (at < list.size() && at < j + kLookFor && (list[at].id != was.id || list[at].sub != was.sub)) ++at;
        if (at >= list.size() || at == j + kLookFor) {  // gone from the list
            stale.push_back(was.bounds);
            ++i;
            continue;
        }
        for (; j < at; ++j) {  // new under it
            now.push_back(heldOf(list[j]));
            stale.push_back(list[j].bounds);
        }
        now.push_back(heldOf(list[j]));
        if (!(now.back() == was)) {
            stale.push_back(was.bounds);
            stale.push_back(list[j].bounds);
        }
        ++i;
        ++j;
    }
    if (j == 0) return false;
    for (const IBox& b : stale) {
        cairo_rectangle_int_t c{b.x0, b.y0, b.width(), b.height()};
        cairo_region_subtract_rectangle(valid_, &c);
    }
    held_ = std::move(now);
    return true;
}

bool Backdrop::fill(const std::vector<Entry>& list, const std::vector<IBox>& rects, std::uint32_t background,
                    DrawListBuilder& builder, Stats& stats) {
    // What of the dirty pixels the backdrop does not hold yet: the bottom entries composited there.
    cairo_region_t* missing = cairo_region_create();
    for (const IBox& r : rects) {
        cairo_rectangle_int_t c{r.x0, r.y0, r.width(), r.height()};
        cairo_region_union_rectangle(missing, &c);
    }
    cairo_region_subtract(missing, valid_);
    if (!cairo_region_is_empty(missing)) {
        // Rasters not made yet may be hidden under what lies above (a fade cover): the frame is
        // composited as usual, which leaves them out, and the backdrop is made once they exist.
        cairo_rectangle_int_t ext;
        cairo_region_get_extents(missing, &ext);
        const IBox extent{ext.x, ext.y, ext.x + ext.width, ext.y + ext.height};
        for (std::size_t i = 0; i < held_.size(); ++i) {
            const Entry& e = list[i];
            if (e.kind == EntryKind::Blit && !e.raster && !e.bounds.intersect(extent).empty()) {
                cairo_region_destroy(missing);
                return false;
            }
        }
        const std::vector<IBox> todo = regionBoxes(missing, kMaxRects);
        std::vector<Entry> bottom(list.begin(), list.begin() + std::ptrdiff_t(held_.size()));
        composite(surface_, bottom, todo, background, builder, stats);
        for (const IBox& r : todo) {
            cairo_rectangle_int_t c{r.x0, r.y0, r.width(), r.height()};
            cairo_region_union_rectangle(valid_, &c);
        }
    }
    cairo_region_destroy(missing);
    return true;
}

}  // namespace rt::render
