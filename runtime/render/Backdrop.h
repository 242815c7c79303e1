#pragma once
// The composite of a frame's unchanged bottom entries, kept between frames: when a small part of
// the screen changes every frame above layers that do not (a task panel's pulsing rings, a brush
// stroke over the tooth and the mouth), those layers are composited once into the backdrop and
// each frame's dirty pixels start as a copy of it; only the entries from the first changed one up
// are composited on top. Internal to runtime/render.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/render/DrawList.h"

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_region cairo_region_t;

namespace rt::render {

class Backdrop {
public:
    Backdrop() = default;
    ~Backdrop();
    Backdrop(const Backdrop&) = delete;
    Backdrop& operator=(const Backdrop&) = delete;

    // For a frame that redraws rects of a target of w x h (cleared to background under the list):
    // when worth it, fills rects of the target with the composite of cur's first k entries (the
    // ones unchanged since prev, the same k as the frame before) and returns k, so that only
    // cur[k..] is composited over them; 0 when the frame is composited as usual.
    std::size_t apply(cairo_surface_t* target, int w, int h, const std::vector<Entry>& prev, std::vector<Entry>& cur,
                      const std::vector<IBox>& rects, std::uint32_t background, DrawListBuilder& builder,
                      Stats& stats);
    // Between frames: makes the bottom the last frame found new (not yet composited into the
    // backdrop, as it had not stayed put) over that frame's dirty pixels, so that the next frame,
    // if it keeps that bottom, only copies it. list is the last frame's.
    void prepare(const std::vector<Entry>& list, std::uint32_t background, DrawListBuilder& builder, Stats& stats);
    // Between frames, while the last frame's list (list) starts with the bottom it holds:
    // composites that bottom around the pixels the last frame that drew over it copied, a band
    // of rows at a time until outOfTime() says stop, so that the next frames, whose dirty pixels
    // move on to new places nearby (a tool dragged across the screen, a brush stroke), only copy
    // them. False when time ran out first.
    bool complete(const std::vector<Entry>& list, std::uint32_t background, DrawListBuilder& builder, Stats& stats,
                  const std::function<bool()>& outOfTime);
    // Between frames: makes the backdrop of the list's first k entries over box (where what lies
    // above them is about to move), and takes them for the bottom the next frame compares with,
    // so that frame, if it keeps them, only copies them. anywhere: what moves may land anywhere
    // in that frame (it follows the pointer), so complete() goes on to make the rest of the
    // screen.
    void prepareUnder(const std::vector<Entry>& list, std::size_t k, const IBox& box, bool anywhere, int w, int h,
                      std::uint32_t background, DrawListBuilder& builder, Stats& stats);
    // Forgets what it holds (the target was resized or recoloured).
    void reset();
    std::size_t bytes() const;

private:
    void release();
    cairo_surface_t* surface_ = nullptr;
    cairo_region_t* valid_ = nullptr;  // pixels holding the composite of the entries held
    int width_ = 0, height_ = 0;
    // The bottom entries it holds, as they were: an image's entry keeps its signature while its
    // pixels change, its version tells.
    struct Held {
        const DisplayObject* id;
        std::uint8_t sub;
        std::uint64_t sig, version;
        IBox bounds;
        bool operator==(const Held&) const = default;
    };
    std::vector<Held> held_;
    static Held heldOf(const Entry& e) { return {e.id, e.sub, e.sig, e.version, e.bounds}; }
    std::size_t lastPrefix_ = 0;
    bool speculative_ = false;  // made by prepareUnder for a thing that may land anywhere
    bool patched_ = false;      // the last frame's bottom was held through patch()
    int idleFrames_ = 0;
    IBox near_;  // the dirty pixels the last frame that drew over it copied (complete())
    // A new bottom for prepare(): the last frame's dirty pixels, its entry count and target size.
    std::vector<IBox> ahead_;
    std::size_t aheadCount_ = 0;
    int aheadW_ = 0, aheadH_ = 0;
    int unusedAhead_ = 0;  // bottoms noted for prepare() since a frame last used the backdrop
    // Notes the first k entries over rects of a w x h target as a bottom for prepare() to make.
    void noteAhead(const std::vector<IBox>& rects, std::size_t k, int w, int h);
    // Whether the list's first k entries are the ones held, as they were.
    bool holds(const std::vector<Entry>& list, std::size_t k) const;
    // The surface for a w x h target, holding the first k entries of the list (what it held is
    // forgotten when they differ); false when it cannot be made.
    bool hold(const std::vector<Entry>& list, std::size_t k, int w, int h);
    // When the list starts with the entries held but for some that changed in place, went or
    // came among them (a tooth under a dragged tool changed its state, a tool left its tray),
    // takes those for what it holds, valid still away from where the changed ones were and are
    // now (stale: those places); false when none of the list's entries is held.
    bool patch(const std::vector<Entry>& list, std::vector<IBox>& stale);
    // What the list's first n entries cover of rects within the stale places: the pixels a frame
    // composites again after a patch.
    static long long compositedAgain(const std::vector<Entry>& list, std::size_t n, const std::vector<IBox>& rects,
                                     const std::vector<IBox>& stale);
    // Composites the bottom (the list's first held_.size() entries) where rects lack it; false when a raster
    // it needs is not made yet.
    bool fill(const std::vector<Entry>& list, const std::vector<IBox>& rects, std::uint32_t background,
              DrawListBuilder& builder, Stats& stats);
};

}  // namespace rt::render
