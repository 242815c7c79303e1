#pragma once
// The renderer's draw list: one entry per drawn leaf (a shape's or sprite's graphics, a text field,
// a bitmap) or per filter/mask group, in drawing order, built from the display tree each frame.
//
// Leaves come from the raster cache. A raster missing from the cache is not drawn while the list is
// built: the entry carries what it needs to draw it (its geometry is known beforehand), and the
// compositor rasterises it when it first has to show it, so content hidden under an opaque entry
// costs nothing. Content too large for a raster of its own (a fade cover of 10000 x 10000) is
// rasterised clipped to the target, in target pixels, so it is cached like any other shape.
//
// Internal to runtime/render.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "runtime/display/Filters.h"
#include "runtime/display/Graphics.h"
#include "runtime/display/Geometry.h"
#include "runtime/render/CairoDraw.h"
#include "runtime/render/RasterCache.h"
#include "runtime/render/Surface.h"
#include "runtime/render/Renderer.h"

typedef struct _cairo_surface cairo_surface_t;

namespace rt {
class Bitmap;
class DisplayObject;
class DisplayObjectContainer;
struct GraphicsElement;
class TextField;
}  // namespace rt

namespace rt::render {

constexpr int kPad = 2;                                // transparent margin around rasters (antialiasing)
constexpr long long kMaxRasterPixels = 4096LL * 4096;  // larger content is clipped to the target
constexpr int kMaxRasterSide = 16384;
// The pixels of the largest raster of content: kMaxRasterPixels, or a quarter of the shared raster
// budget when that is less, so that a few large rasters (a mouth drawn at a close zoom, mostly off
// the target) never hold the whole budget and are made and evicted again frame after frame; such
// content is rasterised clipped to the target instead.
long long maxRasterPixels();
constexpr double kCoordLimit = 1 << 28;                // pixel coordinates are clamped to this

// Half-open integer pixel box [x0, x1) x [y0, y1).
struct IBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
    long long area() const { return empty() ? 0 : (long long)(x1 - x0) * (y1 - y0); }
    // Inline: the compositor and the backdrop call these for every entry against every box.
    IBox intersect(const IBox& o) const {
        const IBox r{x0 > o.x0 ? x0 : o.x0, y0 > o.y0 ? y0 : o.y0, x1 < o.x1 ? x1 : o.x1, y1 < o.y1 ? y1 : o.y1};
        return r.empty() ? IBox{} : r;
    }
    IBox unite(const IBox& o) const {
        if (empty()) return o;
        if (o.empty()) return *this;
        return {x0 < o.x0 ? x0 : o.x0, y0 < o.y0 ? y0 : o.y0, x1 > o.x1 ? x1 : o.x1, y1 > o.y1 ? y1 : o.y1};
    }
    IBox grown(int l, int t, int r, int b) const;
    IBox translated(int dx, int dy) const { return empty() ? IBox{} : IBox{x0 + dx, y0 + dy, x1 + dx, y1 + dy}; }
    bool contains(const IBox& o) const { return o.empty() || (x0 <= o.x0 && y0 <= o.y0 && o.x1 <= x1 && o.y1 <= y1); }
    bool operator==(const IBox&) const = default;
};

// Smallest pixel box holding the rectangle; empty for NaN or an empty rectangle.
IBox outward(const Rect& r);
Rect toRect(const IBox& b);
bool finite(const Matrix& m);
double clamp01(double v);

// A colour transform that only scales alpha is carried by the blit's alpha (folded into alpha;
// false); any other is baked into the raster's pixels (true).
bool needsBake(const ColorTransform& ct, double& alpha);
// The one element of g with a path (lines styles start elements of their own), or nullptr when
// there are none or several.
const GraphicsElement* onlyDrawnElement(const Graphics& g);
// Everything a text field's raster depends on.
TextKey textKeyOf(const TextField& tf);

constexpr double kMinSolidRectPixels = 128 * 128;  // smaller one-colour rectangles keep rasters
// A raster this large that the target shows less than a quarter of is not made in the frames that
// first need it: they draw the content as paths, clipped, and the raster is made between frames
// (Renderer::prepare), or, when that has not happened within kDeferFrames frames, by the next one.
constexpr long long kDeferRasterPixels = 1024LL * 1024;
constexpr int kDeferFrames = 8;

enum class EntryKind : std::uint8_t { Blit, DirectGraphics, DirectText, SolidRect };

// What a blit entry's raster is made from when it is not made yet.
struct PendingRaster {
    enum class Source : std::uint8_t { None, Graphics, Text, ClippedGraphics } source = Source::None;
    RasterKey key;
    Rect contentBounds;          // Graphics, Text: content units
    double sx = 1, sy = 1;       // Graphics, Text: pixel scale
    Matrix toTarget;             // ClippedGraphics (and a blit drawn as paths): content -> target pixels
    IBox box;                    // ClippedGraphics: the target pixels drawn
    bool bake = false;
    ColorTransform ct;
};

// One drawn leaf or group of a frame's draw list. Lists are copied (the entries of kept subtrees)
// and walked several times a frame, so an entry holds inline only what most entries need: what
// only some kinds need lies behind a pointer that is null for the others.
struct Entry {
    const DisplayObject* id = nullptr;  // never dereferenced after the frame that built it
    std::uint8_t sub = 0;               // 0: the object's own content, 1: its filter/mask group
    EntryKind kind = EntryKind::Blit;
    bool nearest = false;
    bool skipped = false;               // the compositor found it hidden under an opaque entry
    // A blit whose raster is left for between frames: until it is made, drawn as paths through
    // pending->toTarget (content -> target), with the blit's place and signature.
    bool paths = false;
    // Drawn only within bounds (content under a rectangular mask, its bounds cut to the mask).
    bool clipped = false;
    // A blit of the content's raster at a nearby scale, shown while the raster at the exact scale
    // is made between frames (DrawListBuilder::nearScales).
    bool standIn = false;
    // A filter group (sub 1) drawn from the object's subtree alone through filters that read
    // nothing else: it shows the same for as long as that subtree does.
    bool ownGroup = false;
    IBox bounds;                        // target pixels it can touch
    std::uint64_t what = 0;             // what is drawn, wherever it is
    std::uint64_t sig = 0;              // what and where (top-level entries, for the frame diff)
    Matrix m;                           // Blit: raster pixels -> target; Direct: content -> target
    double alpha = 1;
    RasterPtr raster;                   // Blit: null until made when pending is set
    // Blit: what its raster is made from while it is not made yet (null for a blit made from a
    // raster found or made already; never set on an entry of a kept subtree).
    std::shared_ptr<const PendingRaster> pending;
    const Graphics* graphics = nullptr;  // DirectGraphics, pending Graphics rasters
    // Direct: the colour transform applied to the colours; null when they are drawn as they are.
    std::shared_ptr<const ColorTransform> bake;
    Rect rect;                           // SolidRect: target pixels
    Rgba colour{0, 0, 0, 0};             // SolidRect: straight colour (before alpha)
    // A bitmap's entry keeps its signature while its image changes: the target pixels the image
    // changed since the last frame are dirty on their own, and its version goes into the
    // signature of a group drawn from it.
    IBox damage;
    std::uint64_t version = 0;
};

// The ratios of a content's scale to the scale of a raster that may stand in for it: one made
// larger (down to half its size) or a little smaller (up to a quarter more) looks the same for the
// frame or two of an animation it is shown in.
constexpr double kMinStandInRatio = 0.5;
constexpr double kMaxStandInRatio = 1.25;
// Small content may also stand in for a size a few pixels away, whatever the ratio (a progress bar
// that starts a few pixels wide).
constexpr double kStandInSlackPixels = 8;

// Signature of an entry placed relative to an origin (a group's top-left pixel).
std::uint64_t signatureAt(const Entry& e, int ox, int oy);

// Whether o is root or lies under it.
bool under(const DisplayObject* o, const DisplayObject& root);

// Where a list goes and what it may touch.
struct Ctx {
    IBox cull;          // entries outside are left out
    bool mask = false;  // building a mask: coverage only, alpha and colour transforms ignored
    std::vector<Entry>* out = nullptr;
};

// Builds draw lists and makes the rasters they need.
class DrawListBuilder {
public:
    DrawListBuilder(RasterCache& cache, Stats& stats);

    bool cacheEnabled = true;
    // Whether an opaque image's raster shows its pixels in place rather than a copy of them (off
    // where the images may be drawn into while their rasters are read: BitmapData::draw).
    bool shareImagePixels = true;
    std::uint64_t frame = 0;
    // Whether large rasters mostly off the target are left for between frames (see above).
    bool deferLargeRasters = true;
    // Whether the entries of a subtree unchanged since the last build are taken from it (see
    // visitKept); off, every build walks the whole tree.
    bool keepSubtrees = true;
    // Whether content missing its raster at the exact scale is drawn, for this build, from one of
    // its rasters at a nearby scale (kMinStandInRatio..kMaxStandInRatio), with the exact raster
    // left for between frames (refine()): an animated scale (a growing progress bar, a popping
    // mark) then makes no raster in its frames. Only for a host that calls Renderer::prepare.
    bool nearScales = false;
    // Whether the subtrees a build finds worth keeping are recorded between frames (keepMade)
    // rather than in the build: only for a host that calls Renderer::prepare.
    bool deferRecords = false;
    // The exact rasters the stand-ins of the last build wait for (pending entries of its list).
    // They point into the display tree: made before it changes again, or dropped by the next build.
    std::vector<Entry>& refine() { return refine_; }
    // Forgets the kept subtrees (what they were drawn with changed: the language of the texts).
    void forgetSubtrees();
    // Keeps the subtrees the last build left to record (deferRecords), or could not keep because
    // rasters of theirs were not made then: list is that build's list, with the rasters its frame
    // (or the time since) made. A host calls it between frames, before the next build, and may
    // call it again after making more rasters.
    void keepMade(const std::vector<Entry>& list);
    // Lets go of the entries of subtrees no longer kept, and of the rasters the caches evicted.
    // They may hold the last references to rasters the cache has evicted, and freeing those takes
    // time: a host does it between frames.
    void releaseRetired() {
        retired_.clear();
        RasterBudget::shared().releaseEvicted();
    }

    // The list of root's subtree through toPixels (root's own placement left out), culled to cull.
    void build(const DisplayObject& root, const Matrix& toPixels, const IBox& cull, std::vector<Entry>& out);
    // The list of a subtree that is hidden now but will show through toPixels, with the alpha and
    // colour transform its ancestors will give it, for making its rasters ahead (Renderer::prepare):
    // the same raster keys as a frame's build, but none of the frames' state is touched (kept
    // subtrees, deferral counts, the images' changed pixels). Images, graphics filled with images
    // and filter/mask groups are left out: those are converted and drawn by the frame that shows
    // them.
    void buildAhead(const DisplayObject& root, const Matrix& toPixels, double alpha, const ColorTransform& ct,
                    const IBox& cull, std::vector<Entry>& out);
    // Makes a pending entry's raster (cached); false when it cannot be made.
    bool realise(Entry& e);
    const BitmapSource& bitmapSource() const { return bitmapSource_; }

private:
    static const DisplayObjectContainer* containerOf(const DisplayObject& o);
    bool isActive(const DisplayObject* o) const;

    void visit(const DisplayObject& obj, const Matrix& parent, double alpha, const ColorTransform& ct, Ctx& ctx,
               bool root);
    void visitContent(const DisplayObject& obj, const Matrix& m, double a, const ColorTransform& c, Ctx& ctx);
    // Whether subtrees may be kept and taken from the last build here (not inside a group or a mask).
    bool keepable(const Ctx& ctx) const;
    // An object's subtree (a container's, or a leaf's own content): its entries of the last build
    // again when nothing under it changed since then and it is placed (through the same parent
    // placement, alpha and colour transform) and culled as it was, else built and, when it could
    // be kept, kept for the next build. reuseKept is the quick look before its placement is
    // worked out; false when it cannot tell, with none set when the object has no kept entries
    // (visitKept need not look again).
    bool reuseKept(const DisplayObject& obj, const Matrix& parent, double alpha, const ColorTransform& ct, Ctx& ctx,
                   bool& none);
    void visitKept(const DisplayObject& obj, const Matrix& parent, double parentAlpha, const ColorTransform& parentCt,
                   const Matrix& m, double a, const ColorTransform& c, Ctx& ctx, bool none);
    // A direct child of the subtree being recorded, built and noted as a part of it (Recording).
    void visitPart(const DisplayObject& obj, const Matrix& parent, double parentAlpha, const ColorTransform& parentCt,
                   const Matrix& m, double a, const ColorTransform& c, Ctx& ctx, bool still);
    void emitGraphics(const DisplayObject& obj, const Graphics& g, const Matrix& m, double alpha,
                      const ColorTransform& ct, Ctx& ctx);
    void emitText(const TextField& tf, const Matrix& m, double alpha, const ColorTransform& ct, Ctx& ctx);
    void emitBitmap(const Bitmap& bm, const Matrix& m, double alpha, const ColorTransform& ct, Ctx& ctx);
    // The image's raster, converted again where it changed; changed (when given) is set to the
    // image pixels converted again this frame (all of them for a new raster).
    RasterPtr bitmapRaster(const std::shared_ptr<BitmapData>& bd, const ColorTransform* bake, IBox* changed = nullptr);

    // Where a raster of content bounds lb at scale (sx, sy) lies in scaled content pixels; false
    // when it would be too large.
    static bool rasterBox(const Rect& lb, double sx, double sy, IBox& box);
    RasterPtr newRaster(int originX, int originY, int w, int h);
    // The raster a pending entry stands for (not cached here).
    RasterPtr rasterise(const Entry& e);
    void pushRaster(const DisplayObject& obj, RasterPtr raster, const Graphics* g,
                    std::shared_ptr<const PendingRaster> p, const IBox& rb, const Matrix& m, double sx, double sy,
                    bool smooth, std::uint64_t what, double alpha, Ctx& ctx);
    void pushBlit(const DisplayObject& obj, RasterPtr raster, const Matrix& m, double sx, double sy, bool smooth,
                  std::uint64_t what, double alpha, Ctx& ctx);
    // A blit whose raster is made when it is first drawn.
    void pushPending(const DisplayObject& obj, const Graphics* g, PendingRaster p, const Matrix& m, bool smooth,
                     std::uint64_t what, double alpha, Ctx& ctx);
    void pushDirect(const DisplayObject& obj, EntryKind kind, const Graphics* g, const Rect& lb, const Matrix& m,
                    std::uint64_t what, double alpha, bool bake, const ColorTransform& ct, Ctx& ctx);
    static bool mayShow(const Rect& lb, const Matrix& m, const Ctx& ctx);
    // A blit of g's raster at a nearby scale standing in for the exact one (made later from
    // exact); false when the cache has none.
    bool pushStandIn(const DisplayObject& obj, const Graphics& g, const PendingRaster& exact, const Matrix& m,
                     std::uint64_t what, double alpha, Ctx& ctx);
    // A large one-colour rectangle is filled directly, never rasterised; false when g is not one.
    bool pushSolidRect(const DisplayObject& obj, const Graphics::RenderSummary& s, const Matrix& m, double alpha,
                       bool bake, const ColorTransform& ct, Ctx& ctx);

    // Groups (Groups.cpp): an object with filters or a mask drawn offscreen and shown as one entry.
    void visitGroup(const DisplayObject& obj, const Matrix& m, double alpha, const ColorTransform& ct, Ctx& ctx,
                    const DisplayObject* mask);
    RasterPtr renderGroup(std::vector<Entry>& content, std::vector<Entry>& maskList, const FilterList* filters,
                          const IBox& box, const ColorTransform* bake);

    RasterCache& cache_;
    Stats& stats_;
    std::vector<const DisplayObject*> masks_;  // objects used as masks this frame, sorted (a few)
    bool isMask(const DisplayObject* o) const {
        return !masks_.empty() && std::binary_search(masks_.begin(), masks_.end(), o);
    }
    std::vector<const DisplayObject*> active_;        // objects whose group is being built
    std::unordered_map<std::uint64_t, int> deferred_;  // rasters left for later (key hash -> frames)
    // What a frame asks of graphics every time it is drawn, worked out once per content (a
    // version names one content for good) and kept with it: art of many elements would be walked
    // several times a frame.
    static const Graphics::RenderSummary& summaryOf(const Graphics& g);
    // A subtree's entries kept from the build that made them. Graphics do not tell their objects
    // when they change, so the versions of every graphics under the subtree are kept and compared.
    struct Kept {
        std::uint64_t frame = 0;  // the last build that made or used it
        bool keep = true;         // false: found not worth keeping (entries and graphics empty)...
        std::uint64_t retryAt = 0;  // ... until this build
        bool placedAnew = false;    // ... as it was placed anew: m, alpha, ct and cull are its last placement
        Matrix m;
        double alpha = 1;
        ColorTransform ct;
        Matrix parent;  // what the parent gave it: m, alpha and ct follow from these while it is unchanged
        double parentAlpha = 1;
        ColorTransform parentCt;
        IBox cull;
        std::vector<Entry> entries;
        std::vector<std::pair<const Graphics*, std::uint64_t>> graphics;
        bool placedAs(const Matrix& pm, double pa, const ColorTransform& pc, const IBox& pcull) const {
            return m == pm && alpha == pa && ct == pc && cull == pcull;
        }
        void place(const Matrix& pm, double pa, const ColorTransform& pc, const IBox& pcull) {
            m = pm;
            alpha = pa;
            ct = pc;
            cull = pcull;
        }
        // Placed so, through what its parent gives it.
        static Kept placedAt(const Matrix& pm, double pa, const ColorTransform& pc, const IBox& pcull,
                             const Matrix& parentM, double parentA, const ColorTransform& parentC) {
            Kept k;
            k.place(pm, pa, pc, pcull);
            k.parent = parentM;
            k.parentAlpha = parentA;
            k.parentCt = parentC;
            return k;
        }
    };
    std::unordered_map<const DisplayObject*, Kept> kept_;
    // Keeps obj's subtree as placed (its placement and graphics; no entries) with the entries
    // [first, last) of a frame's list, for the next build to take.
    void storeKept(const DisplayObject& obj, Kept placed, std::vector<Entry>::const_iterator first,
                   std::vector<Entry>::const_iterator last);
    // Whether every graphics under a kept subtree is at the version it was drawn at: at once when
    // no graphics anywhere changed since the last build began (graphicsStill_).
    bool graphicsSame(const Kept& k) const;
    std::uint64_t graphicsRev_ = 0;  // graphicsRevision() when the last build began
    bool graphicsStill_ = false;
    // The last two builds in which each object visited for keeping was found changed (the root:
    // every build).
    std::unordered_map<const DisplayObject*, std::pair<std::uint64_t, std::uint64_t>> changed_;
    void noteChanged(const DisplayObject& obj);
    // Whether the object changed in this build and in the one before it.
    bool changedBefore(const DisplayObject* obj) const;
    mutable const DisplayObject* changedAsked_ = nullptr;  // the last object asked about...
    mutable std::uint64_t changedAskedFrame_ = 0;          // ... in this build...
    mutable bool changedAnswer_ = false;                   // ... and the answer
    void takeKept(Kept& k, Ctx& ctx);
    // Marks a kept subtree used by this build; keptUsed_ counts them, so that a build that used
    // them all need not look for subtrees to let go.
    void useKept(Kept& k) {
        if (k.frame != frame) ++keptUsed_;
        k.frame = frame;
    }
    std::size_t keptUsed_ = 0;
    std::vector<std::vector<Entry>> retired_;
    void retire(Kept& k);
    // A direct child of a recorded subtree that could be kept on its own: what it added to the
    // list and to the recording, so that it is kept when the whole is not (a tray of teeth one of
    // which shows an image).
    struct Part {
        const DisplayObject* obj = nullptr;
        std::size_t begin = 0, end = 0;                  // its entries
        std::size_t graphicsBegin = 0, graphicsEnd = 0;  // ... and graphics of the recording
        std::size_t masksBegin = 0, masksEnd = 0;        // ... and clip masks
        Kept placed;                                     // its placement
    };
    // What the subtrees being built hold beyond their change epochs: their graphics, and whether
    // something shows an image (whose pixels change without telling any object).
    struct Recording {
        const DisplayObject* obj = nullptr;  // the subtree's root
        std::vector<std::pair<const Graphics*, std::uint64_t>> graphics;
        bool live = false;
        bool tookKept = false;  // kept subtrees were taken under it
        std::vector<const DisplayObject*> clipMasks;  // masks its clipped entries were clipped to
        std::vector<Part> parts;
    };
    // Keeps obj's entries [begin, end) of the list with its placement when they all stand for
    // themselves (see visitKept): at once, or once their rasters are made. False when they do not.
    bool record(const DisplayObject& obj, Kept placed, std::size_t begin, std::size_t end, bool clipsInside,
                const Ctx& ctx);
    // A subtree that would have been kept but for rasters not made yet: its entries in the list
    // the build made, and what a kept subtree holds beside them (keepMade).
    struct Candidate {
        const DisplayObject* obj;
        std::size_t begin, end;
        Kept placed;  // its placement and graphics, no entries
    };
    std::vector<Candidate> candidates_;
    std::uint64_t candidatesFrame_ = 0;  // the build they come from
    std::vector<Recording> recording_;
    std::uint64_t epoch_ = 0, lastEpoch_ = 0;  // the display epochs this build and the last began in
    std::uint64_t masksSig_ = 0;
    bool masksSame_ = false;  // the objects used as masks are those of the last build
    BitmapSource bitmapSource_;
    bool ahead_ = false;  // in buildAhead
    std::vector<Entry> refine_;
};

}  // namespace rt::render
