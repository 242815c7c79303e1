#include "runtime/render/Renderer.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <unordered_set>

#include "runtime/display/BitmapData.h"
#include "runtime/display/DisplayRevision.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/ShowHint.h"
#include "runtime/display/Stage.h"
#include "runtime/render/Backdrop.h"
#include "runtime/render/BandedDraw.h"
#include "runtime/render/CairoDraw.h"
#include "runtime/render/Compositor.h"
#include "runtime/render/DrawList.h"
#include "runtime/render/FrameDiff.h"
#include "runtime/render/Hash.h"
#include "runtime/render/RasterCache.h"
#include "runtime/text/TextLayout.h"

namespace rt::render {
namespace {

constexpr int kMaxDirtyRects = 32;  // more than this: their bounding box

// What BitmapData::draw has done in this process, for every renderer's statistics.
struct BitmapDrawCounters {
    std::uint64_t draws = 0, pixels = 0;
    double ms = 0;
};
BitmapDrawCounters& bitmapDrawCounters() {
    static BitmapDrawCounters c;
    return c;
}

}  // namespace

struct Renderer::Impl {
    cairo_surface_t* surface = nullptr;
    int width = 0, height = 0;
    std::uint32_t background = 0xFFFFFFFF;
    bool fullDirty = true;
    RasterCache cache;
    Stats stats;
    DrawListBuilder builder{cache, stats};
    std::vector<Entry> prev, cur;
    // The list of the frame before the last, let go between frames (prepare) by a host that
    // prepares: its entries hold rasters, and freeing a large list is no work for a frame.
    std::vector<Entry> spent;
    Backdrop backdrop;
    std::vector<Rect> dirty;
    std::vector<IBox> forced;  // pixels to redraw next frame whatever the diff says
    // What the last frame was drawn from, to tell when it still holds.
    const DisplayObject* lastRoot = nullptr;
    Matrix lastToPixels;
    std::uint64_t lastRevision = 0;
    std::string lastLanguage;
    BitmapDrawCounters drawsBefore = bitmapDrawCounters();  // at the last resetStats()
    std::uint64_t lastPrepared = 0;  // the frame after which prepare() last ran (0: never)
    bool nearScales = false;         // setNearScaleRasters
    bool standInsShown = false;      // the last frame drew stand-ins: the next one looks again
    // BitmapData::draw: the list of a draw, which of its entries are drawn, the surfaces over the
    // pixels drawn into (kept while the same pixels are drawn into) and the scratch surface a
    // transparent image is drawn in.
    std::vector<Entry> drawList;
    std::vector<bool> drawable;
    std::vector<Entry> ahead;  // prepare: the list of a hinted subtree
    BandedDraw banded;
    cairo_surface_t* scratch = nullptr;

    // Makes the rasters the list's entries wait for; false when time ran out first.
    bool realiseAll(std::vector<Entry>& list, const std::function<bool()>& outOfTime) {
        for (Entry& e : list) {
            if (e.raster || !e.pending) continue;
            if (outOfTime()) return false;
            builder.realise(e);
        }
        return true;
    }

    // prepare: makes the rasters of the hinted subtrees under the last frame's root (ShowHint.h),
    // each built at the matrix it will show through; false when time ran out. A hint is used up
    // when its rasters are made, or dropped when its object is gone or shows already (made
    // visible; one that is visible but out of sight by its place, or hinted at its next place,
    // stays until its rasters are made).
    bool prepareHinted(const std::function<bool()>& outOfTime) {
        auto& hints = showHints();
        for (std::size_t i = 0; i < hints.size();) {
            const std::shared_ptr<DisplayObject> obj = hints[i].object.lock();
            // A stand-in (never on a tree) is drawn ahead as it is; it goes once it is put on one.
            const bool standIn = obj && hints[i].standIn;
            if (!obj || (standIn ? obj->parent() != nullptr : obj->visible() && !hints[i].visibleNow)) {
                hints.erase(hints.begin() + std::ptrdiff_t(i));
                continue;
            }
            // The alpha and colour transform its ancestors give it, and whether it is under the root
            // this renderer draws (another renderer's, or not on a tree yet: left for later).
            std::vector<const DisplayObject*> chain;
            const DisplayObject* o = obj.get();
            if (!standIn)
                for (; o && o != lastRoot; o = o->parent()) chain.push_back(o);
            if (!o || !lastRoot) {
                ++i;
                continue;
            }
            double alpha = 1;
            ColorTransform ct;
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                alpha *= clamp01((*it)->alpha());
                if (!(*it)->colorTransform().isIdentity()) ct = ct.concat((*it)->colorTransform());
            }
            const Matrix toPixels = hints[i].toStage.then(lastRoot->concatenatedMatrix().inverted()).then(lastToPixels);
            ahead.clear();
            builder.buildAhead(*obj, toPixels, alpha, ct, {0, 0, width, height}, ahead);
            const bool made = realiseAll(ahead, outOfTime);
            ahead.clear();
            if (!made) return false;
            hints.erase(hints.begin() + std::ptrdiff_t(i));
        }
        return true;
    }

    // prepare: the rasters the next frame of each clip under the last frame's root will need, so
    // that an animation (a mark popping in, a tool's working clip) makes none in its frames: a
    // playing clip's next frame, or the one after a stopped clip's frame, which code plays on
    // from. Children that stay are looked at only when a tween moves them; children the frame
    // makes are drawn from their art (a shape, or a symbol no code is bound to, as it shows on
    // its first frame). Done once per clip, frame and placement, after the display changed, and
    // again before the rasters it made would be found idle and freed (a tool a child picks up
    // after a while still finds its art). Rasters made on a guess take only the room of the
    // shared budget that rasters of recent frames leave (RasterBudget::roomFor); a frame whose
    // rasters found none (a screen that has just replaced another finds the budget full of what
    // the old one showed in its last frames) is looked at again, once, when those are no longer
    // recent, not only when the rasters made would be idle. Recent counts the frames the host
    // showed, idle ones included: a screen that sits still while a child looks at it lets what the
    // old one showed age out. The next frame of a shown clip that plays is no guess: it is made
    // whatever that room. False when time ran out.
    struct Look {
        std::uint64_t due = 0;  // the frame to look again from (a shown frame when crowded)
        bool crowded = false;   // some of its rasters found no room
        bool early(std::uint64_t built, std::uint64_t shown) const { return (crowded ? shown : built) < due; }
    };
    std::unordered_map<std::uint64_t, Look> lookedAhead;  // what was looked at
    std::uint64_t lookAheadRevision = 0, lookedAheadAt = 0;
    std::uint64_t lookAgainAt = ~std::uint64_t(0);  // the first shown frame a crowded-out look is due again
    static constexpr int kMaxArtDepth = 8;
    static constexpr long long kMaxHiddenAheadPixels = 256 * 256;
    bool inHidden = false;  // the walk is at a hidden object
    // The shared budget's stamp as each of the last frames shown began: rasters used since the
    // oldest of them are what shows (a kept subtree counts its rasters as used a slice a frame).
    // A frame that found the display unchanged counts once the host prepares after it.
    static constexpr std::size_t kRecentFrames = 32;
    std::array<std::uint64_t, kRecentFrames> frameStamps{};
    std::uint64_t shownFrames = 0;
    std::uint64_t renders = 0, rendersPrepared = 0;  // render calls, and their count when prepare() last ran
    void frameShown() { frameStamps[++shownFrames % kRecentFrames] = RasterBudget::shared().stamp(); }
    std::uint64_t recentStamp() const { return frameStamps[(shownFrames + 1) % kRecentFrames]; }
    static constexpr std::uint64_t kLookAgainFrames = RasterCache::kMaxIdleFrames / 2;

    bool prepareNextFrames(const std::function<bool()>& outOfTime) {
        if (!lastRoot) return true;
        const std::uint64_t revision = displayRevision();
        if (revision == lookAheadRevision && builder.frame < lookedAheadAt + kLookAgainFrames &&
            shownFrames < lookAgainAt)
            return true;
        if (lookedAhead.size() > 4096) lookedAhead.clear();  // a bound; at worst some are made again
        inHidden = false;
        lookAgainAt = ~std::uint64_t(0);
        if (!lookAheadUnder(*lastRoot, lastToPixels, 1, {}, outOfTime)) {
            lookAgainAt = 0;  // the next prepare goes on where time ran out (what was looked at is skipped)
            return false;
        }
        lookAheadRevision = revision;
        lookedAheadAt = builder.frame;
        return true;
    }

    // The clips under obj, whose content goes to pixels through m.
    bool lookAheadUnder(const DisplayObject& obj, const Matrix& m, double alpha, const ColorTransform& ct,
                        const std::function<bool()>& outOfTime) {
        // asContainer()/asMovieClip() only report what the object is; they are not const.
        auto& o = const_cast<DisplayObject&>(obj);
        const DisplayObjectContainer* cont = o.asContainer();
        if (!cont) return true;
        if (const MovieClip* clip = o.asMovieClip())
            if (!lookAheadClip(*clip, m, alpha, ct, outOfTime)) return false;
        for (const auto& k : cont->children()) {
            if (!k) continue;
            const Matrix km = k->matrix().then(m);
            const double a = alpha * clamp01(k->alpha());
            if (!finite(km) || a <= 0) continue;
            const ColorTransform c = k->colorTransform().isIdentity() ? ct : ct.concat(k->colorTransform());
            // Placed off the target (a tool waiting to be picked up), what it shows now is not
            // drawn either; what lies under it may show (a screen placed a little off the corner).
            const bool offTarget = km.tx < 0 || km.ty < 0 || km.tx > width || km.ty > height;
            if (k->visible()) {
                if (!lookAheadUnder(*k, km, a, c, outOfTime)) return false;
                if (!offTarget) continue;
            }
            // A hidden clip on what shows, or one placed off the target: code shows it, or brings
            // it in, and plays it on in one go (a check mark, a tool picked up). Only its own
            // frames and their small rasters: what lies deeper in hidden parts (a hidden screen)
            // would crowd out the rasters of what shows.
            const MovieClip* clip = k->asMovieClip();
            if (!clip) continue;
            inHidden = true;
            const bool done = lookAheadClip(*clip, km, a, c, outOfTime);
            inHidden = false;
            if (!done) return false;
        }
        return true;
    }

    // A stopped clip of a few frames (a button's or a slot's states) is sent by code to any of
    // them: all are looked at. Of a longer one, the frame after its own, or its first two when
    // it stopped at its end.
    static constexpr int kStatesFrames = 8;

    bool lookAheadClip(const MovieClip& clip, const Matrix& m, double alpha, const ColorTransform& ct,
                       const std::function<bool()>& outOfTime) {
        const Timeline& tl = *clip.timeline();
        const int total = tl.totalFrames, cur = clip.currentFrame();
        // A hidden clip's own frame is not drawn now either: it shows when the clip does.
        if (inHidden && !lookAheadFrame(clip, cur, m, alpha, ct, outOfTime)) return false;
        if (total <= 1) return true;
        if (!clip.isPlaying() && total <= kStatesFrames) {
            for (int f = 1; f <= total; ++f)
                if (f != cur && !lookAheadFrame(clip, f, m, alpha, ct, outOfTime)) return false;
            return true;
        }
        // One stopped at its end (an effect that has played) is played again by code from its
        // start, or from just after a blank first frame: both are looked at.
        if (!clip.isPlaying() && cur == total)
            return lookAheadFrame(clip, 1, m, alpha, ct, outOfTime) && lookAheadFrame(clip, 2, m, alpha, ct, outOfTime);
        const int next = cur < total ? cur + 1 : 1;
        // A shown clip that plays shows that frame next unless code sends it elsewhere: its
        // rasters are what the next frame makes anyway, one frame early, not a guess.
        const bool shows = !inHidden && clip.isPlaying();
        return lookAheadFrame(clip, next, m, alpha, ct, outOfTime, shows);
    }

    // Where rasters are made ahead: what the target shows, or, for a hidden clip, anywhere (a
    // tool parked off the stage until a child picks it up); a raster does not depend on its place.
    IBox aheadCull() const {
        constexpr int kFar = 1 << 24;
        return inHidden ? IBox{-kFar, -kFar, kFar, kFar} : IBox{0, 0, width, height};
    }

    // The rasters frame next of the clip needs.
    bool lookAheadFrame(const MovieClip& clip, int next, const Matrix& m, double alpha, const ColorTransform& ct,
                        const std::function<bool()>& outOfTime, bool shows = false) {
        const Timeline& tl = *clip.timeline();
        const int total = tl.totalFrames, cur = clip.currentFrame();
        const std::uint64_t key = Hasher(reinterpret_cast<std::uintptr_t>(&clip))
                                      .add(reinterpret_cast<std::uintptr_t>(&tl))
                                      .add(std::uint64_t(next))
                                      .add(m)
                                      .add(ct)
                                      .add(inHidden)  // a hidden look reaches beyond the target
                                      .value();
        auto seen = lookedAhead.find(key);
        if (seen != lookedAhead.end() && seen->second.early(builder.frame, shownFrames)) {
            if (seen->second.crowded) lookAgainAt = std::min(lookAgainAt, seen->second.due);
            return true;
        }
        const bool retry = seen != lookedAhead.end() && seen->second.crowded;
        ahead.clear();
        for (std::size_t i = 0; i < tl.items.size(); ++i) {
            const TimelineItem& item = tl.items[i];
            if (!item.covers(next)) continue;
            const TimelinePlacement p = item.placementAt(next, total);
            const DisplayObject* child = clip.itemChild(i);
            const bool stays = child && item.covers(cur);
            if (stays && !item.tweenTo && !inHidden) continue;  // drawn as it is now
            if (!p.visible || p.alpha <= 0) continue;
            const Matrix im = DisplayObject::placementMatrix(p.x, p.y, p.scaleX, p.scaleY, p.rotation).then(m);
            if (!finite(im)) continue;
            if (stays) {
                if (!child->visible() && !inHidden) continue;
                const ColorTransform c =
                    child->colorTransform().isIdentity() ? ct : ct.concat(child->colorTransform());
                // A child code placed stays where code put it (a tween's placement is the frame's).
                const Matrix cm = item.tweenTo ? im : child->matrix().then(m);
                builder.buildAhead(*child, cm, alpha * clamp01(item.tweenTo ? p.alpha : child->alpha()), c,
                                   aheadCull(), ahead);
            } else {
                aheadOfArt(item, im, alpha * clamp01(p.alpha), ct, 0);
            }
        }
        bool crowded = false;
        for (Entry& e : ahead) {
            if (e.raster || !e.pending) continue;
            if (inHidden && e.bounds.area() > kMaxHiddenAheadPixels) continue;
            // A guess may take the place of rasters no recent frame used, never of what shows.
            const std::size_t bytes = std::size_t(e.bounds.area() + 64) * 4;
            if (!shows && !RasterBudget::shared().roomFor(bytes, recentStamp())) {
                crowded = true;
                continue;
            }
            if (outOfTime()) {
                ahead.clear();
                return false;  // this clip is looked at again next time
            }
            builder.realise(e);
        }
        ahead.clear();
        // Once: a budget still full of what shows now is left to the usual look again.
        if (retry) crowded = false;
        const std::uint64_t again = crowded ? shownFrames + kRecentFrames : builder.frame + kLookAgainFrames;
        lookedAhead[key] = {again, crowded};
        if (crowded) lookAgainAt = std::min(lookAgainAt, again);
        return true;
    }

    // What a new instance of the item draws, through m, into ahead.
    void aheadOfArt(const TimelineItem& item, const Matrix& m, double alpha, const ColorTransform& ct, int depth) {
        if (item.shapeArt) {
            builder.buildAhead(*item.shapeArt, m, alpha, ct, aheadCull(), ahead);
            return;
        }
        if (!item.artTimeline || depth >= kMaxArtDepth) return;
        const std::shared_ptr<const Timeline> tl = item.artTimeline();
        if (!tl) return;
        for (const TimelineItem& sub : tl->items) {
            if (!sub.covers(1)) continue;
            const TimelinePlacement p = sub.placementAt(1, tl->totalFrames);
            if (!p.visible || p.alpha <= 0) continue;
            const Matrix sm = DisplayObject::placementMatrix(p.x, p.y, p.scaleX, p.scaleY, p.rotation).then(m);
            if (finite(sm)) aheadOfArt(sub, sm, alpha * clamp01(p.alpha), ct, depth + 1);
        }
    }

    // prepare: the backdrop under an object said to move soon (hintMovesSoon): the last frame's
    // entries below its first one, over the pixels its entries cover.
    void prepareUnderMoving() {
        const std::shared_ptr<DisplayObject> obj = movesSoon().object.lock();
        const bool anywhere = movesSoon().anywhere;
        movesSoon() = {};
        if (!obj || !lastRoot || !surface || !under(obj.get(), *lastRoot)) return;  // not on the root drawn
        std::unordered_set<const DisplayObject*> subtree;
        std::vector<const DisplayObject*> todo{obj.get()};
        while (!todo.empty()) {
            const DisplayObject* d = todo.back();
            todo.pop_back();
            subtree.insert(d);
            if (auto* c = const_cast<DisplayObject*>(d)->asContainer())
                for (const auto& k : c->children())
                    if (k) todo.push_back(k.get());
        }
        std::size_t first = prev.size();
        IBox box;
        for (std::size_t i = 0; i < prev.size(); ++i) {
            if (!subtree.count(prev[i].id)) continue;
            first = std::min(first, i);
            box = box.unite(prev[i].bounds);
        }
        if (first < prev.size())
            backdrop.prepareUnder(prev, first, box, anywhere, width, height, background, builder, stats);
    }

    ~Impl() {
        if (surface) cairo_surface_destroy(surface);
        if (scratch) cairo_surface_destroy(scratch);
    }

    // The dirty pixels of this frame: everything, or the diff with the last frame and the forced
    // boxes, as at most kMaxDirtyRects rectangles. When the frame only adds entries above the last
    // frame's (a dialog opening), onTop is set to the first added one and only they are dirty.
    // damaged: whether an entry of this frame has image pixels changed in part (Entry::damage).
    std::vector<IBox> dirtyBoxes(std::size_t& onTop, bool damaged) {
        cairo_region_t* region = cairo_region_create();
        cairo_rectangle_int_t all{0, 0, width, height};
        onTop = 0;
        if (fullDirty) {
            cairo_region_union_rectangle(region, &all);
            fullDirty = false;
        } else if (!damaged && forced.empty() && cur.size() > prev.size() &&
                   unchangedPrefix(prev, cur) == prev.size()) {
            onTop = prev.size();
            for (std::size_t i = onTop; i < cur.size(); ++i) {
                const IBox& b = cur[i].bounds;
                cairo_rectangle_int_t r{b.x0, b.y0, b.width(), b.height()};
                cairo_region_union_rectangle(region, &r);
            }
            cairo_region_intersect_rectangle(region, &all);
        } else {
            diffFrames(prev, cur, region);
            for (const IBox& b : forced) {
                cairo_rectangle_int_t r{b.x0, b.y0, b.width(), b.height()};
                cairo_region_union_rectangle(region, &r);
            }
            // Images that changed in part keep their entries' signatures: their changed pixels are
            // dirty on their own.
            if (damaged)
                for (const Entry& e : cur) {
                    if (e.damage.empty()) continue;
                    cairo_rectangle_int_t r{e.damage.x0, e.damage.y0, e.damage.width(), e.damage.height()};
                    cairo_region_union_rectangle(region, &r);
                }
            cairo_region_intersect_rectangle(region, &all);
        }
        forced.clear();
        std::vector<IBox> rects = regionBoxes(region, kMaxDirtyRects);
        cairo_region_destroy(region);
        return rects;
    }

    // Nothing in the display changed since the last frame of this root and nothing asked for a
    // redraw: the surface holds the frame already.
    bool unchanged(const DisplayObject& root, const Matrix& toPixels) const {
        return !fullDirty && forced.empty() && !standInsShown && &root == lastRoot && toPixels == lastToPixels &&
               displayRevision() == lastRevision && text::language() == lastLanguage;
    }

    void renderFrame(const DisplayObject& root, const Matrix& toPixels) {
        if (!surface) return;
        ++stats.frames;
        ++renders;
        if (unchanged(root, toPixels)) {
            ++stats.framesReused;
            dirty.clear();
            return;
        }
        lastRoot = &root;
        lastToPixels = toPixels;
        if (text::language() != lastLanguage) builder.forgetSubtrees();  // the texts may lay out anew
        lastLanguage = text::language();
        ++builder.frame;
        frameShown();
        const std::uint64_t layoutsBefore = text::stats().layoutsBuilt;
        cur.clear();
        const bool hostPrepares = lastPrepared > 0 && builder.frame - lastPrepared <= RasterCache::kMaxIdleFrames;
        if (!hostPrepares) builder.releaseRetired();
        builder.nearScales = nearScales && hostPrepares;
        builder.deferRecords = hostPrepares;
        const std::uint64_t standInsBefore = stats.standIns;
        builder.build(root, toPixels, {0, 0, width, height}, cur);
        builder.nearScales = false;
        builder.deferRecords = false;
        standInsShown = stats.standIns != standInsBefore;
        // One pass: entries taken from kept subtrees come signed; whether any image changed in part.
        bool damaged = false;
        for (Entry& e : cur) {
            if (e.sig == 0) e.sig = signatureAt(e, 0, 0);
            damaged = damaged || !e.damage.empty();
        }
        std::size_t onTop = 0;
        const bool whole = fullDirty;
        const std::vector<IBox> rects = dirtyBoxes(onTop, damaged);
        if (whole) backdrop.reset();
        else if (onTop == 0) onTop = backdrop.apply(surface, width, height, prev, cur, rects, background, builder, stats);
        composite(surface, cur, rects, background, builder, stats, onTop);
        dirty.clear();
        for (const IBox& r : rects) {
            dirty.push_back(toRect(r));
            stats.dirtyPixels += std::uint64_t(r.area());
        }
        std::swap(prev, cur);
        if (hostPrepares && spent.empty()) std::swap(cur, spent);
        cur.clear();
        // A host that makes rasters between frames (prepare) frees the idle ones there too; this
        // frame only drops what that has left much longer than it should have.
        cache.trim(builder.frame, hostPrepares ? 2 * RasterCache::kMaxIdleFrames : RasterCache::kMaxIdleFrames);
        stats.layoutsBuilt += text::stats().layoutsBuilt - layoutsBefore;
        // Read after drawing: the images a filter group works in are touched while it is drawn,
        // and they are no change to the display.
        lastRevision = displayRevision();
    }

    // BitmapData::draw: the subtree through the matrix onto the image, source-over. Vector content
    // and text are drawn as paths, clipped to the image (see installBitmapDrawHook).
    void drawInto(BitmapData& target, const DisplayObject& root, const Matrix& m) {
        const int w = target.width(), h = target.height();
        if (w <= 0 || h <= 0 || !finite(m)) return;
        const auto start = std::chrono::steady_clock::now();
        ++builder.frame;
        const std::uint64_t layoutsBefore = text::stats().layoutsBuilt;
        drawList.clear();
        builder.cacheEnabled = false;
        builder.build(root, m, {0, 0, w, h}, drawList);
        builder.cacheEnabled = true;
        IBox drawn;
        for (const Entry& e : drawList) drawn = drawn.unite(e.bounds);
        if (!drawn.empty()) {
            if (!target.transparent()) drawOpaque(target, drawn);
            else drawTransparent(target, drawn);
        }
        drawList.clear();
        // Only the pixels within the drawn entries' bounds can have changed (the drawing is
        // clipped to them).
        target.touch(drawn.empty() ? Rect{} : toRect(drawn));
        cache.trim(builder.frame);
        stats.layoutsBuilt += text::stats().layoutsBuilt - layoutsBefore;
        BitmapDrawCounters& c = bitmapDrawCounters();
        ++c.draws;
        c.pixels += std::uint64_t(drawn.area());
        c.ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    // Makes the rasters the list's entries need (on this thread, before any band is drawn) and
    // marks the entries that can be drawn.
    void realiseList() {
        drawable.assign(drawList.size(), false);
        for (std::size_t i = 0; i < drawList.size(); ++i) drawable[i] = builder.realise(drawList[i]);
    }

    // An opaque image's pixels are premultiplied already (alpha 255), and source-over onto them
    // stays opaque: Cairo draws straight into them.
    void drawOpaque(BitmapData& target, const IBox& drawn) {
        const int w = target.width(), h = target.height();
        realiseList();
        BandedDraw::Target t{reinterpret_cast<unsigned char*>(target.pixels().data()), w, h, w * 4};
        banded.draw(t, drawn, drawList, drawable, builder.bitmapSource(), false, nullptr);
    }

    // A transparent image: the entries are drawn onto a cleared scratch surface (kept between
    // draws), which then goes source-over onto the image's pixels where they drew, band by band.
    void drawTransparent(BitmapData& target, const IBox& drawn) {
        const int w = target.width(), h = target.height();
        if (!scratch || cairo_image_surface_get_width(scratch) < w || cairo_image_surface_get_height(scratch) < h) {
            if (scratch) cairo_surface_destroy(scratch);
            scratch = newSurface(CAIRO_FORMAT_ARGB32, w, h);
            if (!scratch) return;
        }
        realiseList();
        cairo_surface_flush(scratch);
        unsigned char* data = cairo_image_surface_get_data(scratch);
        const int stride = cairo_image_surface_get_stride(scratch);
        BandedDraw::Target t{data, cairo_image_surface_get_width(scratch), cairo_image_surface_get_height(scratch), stride};
        auto& px = target.pixels();
        banded.draw(t, drawn, drawList, drawable, builder.bitmapSource(), true, [&](const IBox& band) {
            for (int y = band.y0; y < band.y1; ++y) {
                const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
                std::uint32_t* dst = px.data() + std::size_t(y) * w;
                for (int x = band.x0; x < band.x1; ++x) {
                    if (row[x] == 0) continue;  // untouched pixels keep their exact value
                    dst[x] = sourceOver(unpremultiply(row[x]), dst[x]);
                }
            }
        });
        cairo_surface_mark_dirty(scratch);
    }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::Renderer(int w, int h) : Renderer() { resize(w, h); }
Renderer::~Renderer() = default;

void Renderer::resize(int w, int h) {
    Impl& I = *impl_;
    w = std::max(w, 0);
    h = std::max(h, 0);
    // The same size keeps the surface and its frame, so a host may call this repeatedly at no
    // cost.
    if (I.surface && w == I.width && h == I.height) return;
    if (I.surface) cairo_surface_destroy(I.surface);
    I.surface = (w > 0 && h > 0) ? newSurface(CAIRO_FORMAT_ARGB32, w, h) : nullptr;
    // If no surface could be made, the size reads 0 x 0 as well, so width and height agree with
    // surface().
    I.width = I.surface ? w : 0;
    I.height = I.surface ? h : 0;
    I.fullDirty = true;
    // These lists describe pixels of the surface just freed. Until the next render dirtyRects()
    // and frameLeaves() are empty.
    I.prev.clear();
    I.dirty.clear();
    I.forced.clear();
}

int Renderer::width() const { return impl_->width; }
int Renderer::height() const { return impl_->height; }

void Renderer::render(Stage& stage) {
    Impl& I = *impl_;
    if (!I.surface) resize(stage.stageWidth(), stage.stageHeight());
    if (!I.surface || stage.stageWidth() <= 0 || stage.stageHeight() <= 0) return;
    // A 640 x 480 stage on a 1280 x 720 surface gets scales 2 and 1.5. The division relies on the
    // size check above.
    const Matrix toPixels{double(I.width) / stage.stageWidth(), 0, 0, double(I.height) / stage.stageHeight(), 0, 0};
    I.renderFrame(stage, toPixels);
}

void Renderer::render(const DisplayObject& root, const Matrix& toPixels) { impl_->renderFrame(root, toPixels); }

bool Renderer::prepare(double budgetMs) {
    Impl& I = *impl_;
    const auto start = std::chrono::steady_clock::now();
    auto outOfTime = [&] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() >= budgetMs;
    };
    if (I.renders > I.rendersPrepared && I.lastPrepared == I.builder.frame) I.frameShown();  // an idle frame
    I.rendersPrepared = I.renders;
    I.lastPrepared = I.builder.frame;
    I.builder.releaseRetired();
    I.spent.clear();
    I.builder.keepMade(I.prev);  // what the last frame found worth keeping, before anything else
    // The exact rasters the last frame's stand-ins wait for (the next frame shows them), then
    // those the last frame left for later.
    if (!I.realiseAll(I.builder.refine(), outOfTime) || !I.realiseAll(I.prev, outOfTime)) return true;
    I.builder.keepMade(I.prev);  // the rest, whose rasters the line above made
    if (outOfTime()) return true;
    I.backdrop.prepare(I.prev, I.background, I.builder, I.stats);  // a bottom the last frame found new
    I.prepareUnderMoving();
    if (!I.prepareHinted(outOfTime)) return true;
    if (!I.prepareNextFrames(outOfTime)) return true;
    // The rasters the next frame would find idle are freed now, not in that frame.
    if (I.cache.expireIdle(I.builder.frame + 1, outOfTime)) return true;
    // The backdrop around where the last frame drew over it, for frames whose dirty pixels move.
    return !I.backdrop.complete(I.prev, I.background, I.builder, I.stats, outOfTime);
}

cairo_surface_t* Renderer::surface() const { return impl_->surface; }

bool Renderer::writePNG(const std::string& path) const {
    if (!impl_->surface) return false;
    return cairo_surface_write_to_png(impl_->surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

const std::vector<Rect>& Renderer::dirtyRects() const { return impl_->dirty; }
void Renderer::invalidate() { impl_->fullDirty = true; }
void Renderer::invalidate(const Rect& pixels) {
    // Clipped to the surface as it is now; a box wholly outside is dropped, since a non-empty
    // forced list alone would stop the next frame from being reused.
    IBox b = outward(pixels).intersect({0, 0, impl_->width, impl_->height});
    if (!b.empty()) impl_->forced.push_back(b);
}

std::string Stats::toString() const {
    return "rendered=" + std::to_string(frames) + " reused=" + std::to_string(framesReused) +
           " objectsDrawn=" + std::to_string(objectsDrawn) +
           " cacheHits=" + std::to_string(cacheHits) + " cacheMisses=" + std::to_string(cacheMisses) +
           " rasterisations=" + std::to_string(rasterisations) + " groups=" + std::to_string(groupsRendered) +
           " pixelsComposited=" + std::to_string(pixelsComposited) + " dirtyPixels=" + std::to_string(dirtyPixels) +
           " layoutsBuilt=" + std::to_string(layoutsBuilt) + " objectsHidden=" + std::to_string(objectsHidden) +
           " entriesKept=" + std::to_string(entriesKept) + " standIns=" + std::to_string(standIns) +
           " bitmapDraws=" + std::to_string(bitmapDraws) + " bitmapDrawPixels=" + std::to_string(bitmapDrawPixels) +
           " bitmapDrawMs=" + std::to_string(bitmapDrawMs) +
           " cacheEntries=" + std::to_string(cacheEntries) +
           " cacheBytes=" + std::to_string(cacheBytes) + " rasterBytes=" + std::to_string(rasterBytes) +
           " rasterBudget=" + std::to_string(rasterBudget);
}

void Renderer::setBackground(std::uint32_t argb) {
    // Comparing first means that setting the same colour again does not cost a full redraw.
    if (impl_->background != argb) impl_->fullDirty = true;
    impl_->background = argb;
}

void Renderer::setRasterCacheEnabled(bool on) {
    if (impl_->builder.cacheEnabled != on) impl_->fullDirty = true;
    impl_->builder.cacheEnabled = on;
}

void Renderer::setNearScaleRasters(bool on) { impl_->nearScales = on; }
void Renderer::setCacheBudget(std::size_t bytes) { impl_->cache.setBudget(bytes); }
void Renderer::clearCache() { impl_->cache.clear(); }
void Renderer::setRasterBudget(std::size_t bytes) { RasterBudget::shared().setLimit(bytes); }
std::size_t Renderer::rasterBudget() { return RasterBudget::shared().limit(); }

Stats Renderer::stats() const {
    Stats s = impl_->stats;
    const BitmapDrawCounters& now = bitmapDrawCounters();
    const BitmapDrawCounters& before = impl_->drawsBefore;
    s.bitmapDraws = now.draws - before.draws;
    s.bitmapDrawPixels = now.pixels - before.pixels;
    s.bitmapDrawMs = now.ms - before.ms;
    s.cacheEntries = impl_->cache.size();
    s.cacheBytes = impl_->cache.bytes();
    s.rasterBudget = RasterBudget::shared().limit();
    s.rasterBytes = RasterBudget::shared().bytes();
    return s;
}

void Renderer::resetStats() {
    impl_->stats = Stats{};
    impl_->drawsBefore = bitmapDrawCounters();
}

std::vector<Renderer::Leaf> Renderer::frameLeaves() const {
    std::vector<Leaf> out;
    auto own = [](cairo_surface_t* s) { return std::shared_ptr<cairo_surface_t>(s, cairo_surface_destroy); };
    for (const Entry& e : impl_->prev) {
        if (e.skipped) continue;
        if (e.kind == EntryKind::Blit && !(e.paths && !e.raster) && !e.clipped) {
            if (e.raster && e.raster->surface)
                out.push_back({own(cairo_surface_reference(e.raster->surface)), e.m, e.alpha, e.nearest});
            continue;
        }
        cairo_surface_t* s = newSurface(CAIRO_FORMAT_ARGB32, e.bounds.width(), e.bounds.height());
        if (!s) continue;
        Entry opaque = e;
        opaque.alpha = 1;
        cairo_t* cr = cairo_create(s);
        cairo_translate(cr, -e.bounds.x0, -e.bounds.y0);
        drawEntry(cr, opaque, impl_->builder.bitmapSource());
        cairo_destroy(cr);
        out.push_back({own(s), Matrix{1, 0, 0, 1, double(e.bounds.x0), double(e.bounds.y0)}, e.alpha, true});
    }
    return out;
}

namespace {

// Its own caches, apart from any window's renderer; never destroyed, so a draw made while other
// statics are torn down still finds it.
Renderer& bitmapDrawer() {
    static Renderer* drawer = new Renderer();
    return *drawer;
}

}  // namespace

void Renderer::installBitmapDrawHook() {
    bitmapDrawer().impl_->builder.shareImagePixels = false;  // an image may be drawn into itself
    BitmapData::setDrawHook([](BitmapData& target, const DisplayObject& source, const Matrix& m) {
        bitmapDrawer().impl_->drawInto(target, source, m);
    });
}

Stats Renderer::bitmapDrawStats() { return bitmapDrawer().stats(); }

void Renderer::setBitmapDrawBands(int bands) { BandedDraw::setBands(bands); }

}  // namespace rt::render
