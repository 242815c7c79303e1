#pragma once
// Cairo renderer of the display tree into an ARGB32 image surface it owns.
//
// Each frame the tree is turned into a flat draw list (DrawList.h), one entry per drawn leaf (a
// shape's or sprite's graphics, a text field, a bitmap) or per filter/mask group (Groups.cpp), in
// drawing order. Leaves are drawn from the raster cache: vector content, text and images are
// rasterised once per (content, pixel scale, colour transform), when first shown, and blitted with
// the remaining rotation, skew and translation. Content too large for a raster of its own is
// rasterised clipped to the surface; a large one-colour rectangle (a fade cover, a dialog's dimmed
// backdrop) is filled directly. The list is compared with the previous frame's (FrameDiff.h); only
// the union of the pixel bounds of entries that were added, removed, moved or changed is cleared
// and composited again, so an unchanged frame composites nothing, and a frame that only adds
// entries on top draws just those. An image that changed in part (a brush stroke) is converted and
// dirtied only where it changed. Entries at the bottom of the list that stay put under something
// that changes every frame are composited once into a backdrop (Backdrop.h) that the dirty pixels
// are copied from. A large raster mostly off the target is drawn as paths in the frame that first
// shows it and made between frames (prepare) instead. Every renderer's raster cache counts against
// one budget for the process (RasterBudget), the one BitmapData::draw uses included; content too
// large for a quarter of it is rasterised clipped to the target. When nothing in the display changed since the last frame
// (rt::displayRevision()), the list is not even built again; when something did, a container
// whose subtree has not changed since then (DisplayObject::changeEpoch, and the versions of the
// graphics under it) gives the entries it gave that frame instead of being walked again. Compositing (Compositor.h) skips what an opaque entry covers and
// copies opaque rasters without blending. dirtyRects() tells the window host which parts of the
// surface changed.
//
// Drawing rules: children in index order (0 at the bottom); invisible objects are skipped; alpha
// (each object's clamped to 0..1) and colour transforms multiply down the tree and apply to each
// leaf, and nothing is drawn at alpha 0; a sprite or clip draws its own graphics below its children.
// An object with a mask is drawn only where the mask's content is (the mask object, placed by its
// own position on the tree, is not drawn itself); a mask that is one rectangle on whole pixels
// clips the object's entries, any other is drawn offscreen with the content. An object with filters is drawn into an offscreen
// image (grown by what the filters add), filtered, and composited with its alpha and colour
// transform applied to the filtered result. Filter sizes are device pixels.
//
// The root of a render keeps its content and children but not its own placement: its matrix,
// alpha, colour transform, visibility, filters and mask are left out (for the stage these are the
// defaults anyway; BitmapData::draw relies on it).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/Geometry.h"

typedef struct _cairo_surface cairo_surface_t;

namespace rt {
class DisplayObject;
class Stage;
}  // namespace rt

namespace rt::render {

// Counters since the last resetStats() (the cache figures are the current state).
struct Stats {
    std::uint64_t frames = 0;            // render calls
    std::uint64_t framesReused = 0;      // ... that found the display unchanged and did nothing
    std::uint64_t objectsDrawn = 0;      // entries composited onto the surface
    std::uint64_t cacheHits = 0;         // raster cache look-ups that found their raster
    std::uint64_t cacheMisses = 0;       // ... that did not (each one rasterises)
    std::uint64_t rasterisations = 0;    // graphics, text fields and images drawn into new rasters
    std::uint64_t groupsRendered = 0;    // filter and mask groups drawn offscreen
    std::uint64_t pixelsComposited = 0;  // pixels written by composited entries
    std::uint64_t dirtyPixels = 0;       // pixels cleared and redrawn
    std::uint64_t layoutsBuilt = 0;      // Pango layouts built while rendering (rt::text::stats())
    std::uint64_t objectsHidden = 0;     // entries in dirty pixels not drawn: an opaque entry covered them
    std::uint64_t entriesKept = 0;       // entries taken from the last frame's list: their subtree had not changed
    std::uint64_t standIns = 0;          // blits of a raster at a nearby scale (setNearScaleRasters)
    // BitmapData::draw, done in the tick by whatever called it (the tooth-task zoom): the draws,
    // the image pixels they drew over and the time they took. Counted for every renderer alike.
    std::uint64_t bitmapDraws = 0;
    std::uint64_t bitmapDrawPixels = 0;
    double bitmapDrawMs = 0;
    std::size_t cacheEntries = 0;
    std::size_t cacheBytes = 0;
    // The raster budget every cache of the process shares (this renderer's, BitmapData::draw's and
    // any other's) and the bytes they hold together.
    std::size_t rasterBudget = 0;
    std::size_t rasterBytes = 0;
    // One line of name=value pairs, for --stats.
    std::string toString() const;
};

class Renderer {
public:
    // Without a size the first render of a stage sizes the surface to the stage's design size.
    Renderer();
    Renderer(int pixelWidth, int pixelHeight);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // A new surface of this size (a size of 0 frees it); the next frame redraws everything.
    void resize(int pixelWidth, int pixelHeight);
    int width() const;
    int height() const;

    // Draws the stage scaled to the surface (exact fit: each axis scaled on its own).
    void render(Stage& stage);
    // Draws the subtree of root with root's content coordinates mapped to pixels by toPixels.
    void render(const DisplayObject& root, const Matrix& toPixels);

    // Makes, within about budgetMs, the rasters the last frame did not need because an opaque entry
    // hid their content (the screen under a fade cover that has just appeared), so the frame that
    // first shows them draws from the cache, then the rasters of subtrees hidden now that game
    // code said will show soon at a given matrix (rt::hintShowSoon, ShowHint.h), then those the
    // next frames of the clips on the stage will need (a playing clip's next frame, a stopped
    // clip's other states, a hidden clip's next frame). It also frees the rasters the next frame
    // would find idle, which a frame of a host that never calls it frees itself, and composites the
    // rest of the backdrop the last frame drew over (Backdrop.h). For a host's idle time
    // between frames: call it only after render() and before the display tree changes again.
    // Returns whether some are left.
    bool prepare(double budgetMs);

    // The finished frame (premultiplied ARGB32); nullptr before resize.
    cairo_surface_t* surface() const;
    // Writes the last frame as a PNG file.
    bool writePNG(const std::string& path) const;
    // Pixel rectangles the last render changed (disjoint, integer coordinates; empty when nothing
    // changed).
    const std::vector<Rect>& dirtyRects() const;
    // The next render redraws the whole surface, or (second form) at least these pixels: for a
    // host that draws onto surface() itself after a render.
    void invalidate();
    void invalidate(const Rect& pixels);

    // Colour the surface is cleared to under the stage (0xAARRGGBB; opaque white by default).
    void setBackground(std::uint32_t argb);
    // Off: vector content and text are drawn as paths every time they are composited (for
    // comparisons); images are still converted once.
    void setRasterCacheEnabled(bool on);
    // On: while a host calls prepare() between frames, content whose raster at its exact scale is
    // not made yet (its scale animates) is drawn from one of its rasters at a nearby scale, within
    // a half and a quarter more, and the exact raster is made by the next prepare(); the frame
    // after it draws the exact one (an unchanged display is drawn again for that). A window
    // shows every frame of an animation in time this way; off by default, every frame is exact.
    void setNearScaleRasters(bool on);
    // A cap of this renderer's own cache (none by default beyond the shared budget).
    void setCacheBudget(std::size_t bytes);
    void clearCache();
    // The raster budget all renderers' caches share (RasterBudget::kDefaultLimit by default);
    // lowering it evicts at once.
    static void setRasterBudget(std::size_t bytes);
    static std::size_t rasterBudget();

    Stats stats() const;
    void resetStats();

    // The last frame's draw list as pre-drawn images, bottom first: what a plain blit of the same
    // content would composite (benchmarks compare the renderer with it). Entries drawn as paths are
    // rasterised on the spot.
    struct Leaf {
        std::shared_ptr<cairo_surface_t> image;  // premultiplied ARGB32
        Matrix toPixels;                         // image pixels -> surface pixels
        double alpha = 1;
        bool nearest = false;  // sampled without filtering
    };
    std::vector<Leaf> frameLeaves() const;

    // Makes BitmapData::draw(obj, matrix) render obj's subtree (without obj's own placement) through
    // the matrix into the image, source-over its pixels. Uses a renderer of its own, which draws
    // vector content and text as paths straight into the image, clipped to it: a draw through a new
    // matrix each time (the zoom's steps) would otherwise rasterise whole symbols at every new
    // scale, mostly outside the image, for one use. An opaque image is drawn in place, with no
    // conversion of its pixels.
    static void installBitmapDrawHook();
    // The statistics of that renderer since the start (its cache, what it rasterised).
    static Stats bitmapDrawStats();
    // How many bands of rows a large BitmapData::draw is split into, drawn at the same time on
    // worker threads (0: the default; 1: one piece on the calling thread). The pixels are the same
    // but for gradients and transformed images, whose channels may round a few steps apart.
    static void setBitmapDrawBands(int bands);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rt::render
