/*
 * Keeps a cached transparent image in step with a list of keyed rectangles, redrawing just the
 * pixels whose parts differ from the last list. A resize must come first to make the image, and it
 * forces the next update to redraw everything. An update turns the differences into a pixel
 * region, clears that region and runs the caller's drawing clipped to it. The parts and scale it
 * stores are what the next update compares against.
 */
#include "runtime/render/Layer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "runtime/render/FrameDiff.h"

namespace rt::render {
namespace {

constexpr int kMaxRects = 16;  // more changed rectangles than this: their bounding box

// Rounds outward to whole pixels: x 10.5, width 4 at scale 2 spans 21 to 29, and with the margin
// becomes 20 to 30. Empty, NaN and infinite rectangles add nothing.
void addBox(cairo_region_t* region, const Rect& r, double sx, double sy) {
    if (!(r.width > 0) || !(r.height > 0)) return;
    const double x0 = std::floor(r.x * sx), y0 = std::floor(r.y * sy);
    const double x1 = std::ceil(r.right() * sx), y1 = std::ceil(r.bottom() * sy);
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
    // Converting a double beyond int's range is undefined, so it is limited first.
    auto clampInt = [](double v) { return int(std::clamp(v, -1e8, 1e8)); };
    // A pixel of room: antialiased edges reach into the next pixel.
    cairo_rectangle_int_t b{clampInt(x0) - 1, clampInt(y0) - 1, clampInt(x1 - x0) + 2, clampInt(y1 - y0) + 2};
    cairo_region_union_rectangle(region, &b);
}

}  // namespace

Layer::~Layer() {
    if (surface_) cairo_surface_destroy(surface_);
}

void Layer::resize(int w, int h) {
    w = std::max(w, 0);
    h = std::max(h, 0);
    if (surface_ && w == width_ && h == height_) return;
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = nullptr;
    if (w > 0 && h > 0) {
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        // Cairo reports failure through an error surface, not null. The size then stays 0, so
        // asking for the same size again retries.
        if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface_);
            surface_ = nullptr;
        }
    }
    width_ = surface_ ? w : 0;
    height_ = surface_ ? h : 0;
    full_ = true;
}

const std::vector<Rect>& Layer::update(const std::vector<LayerPart>& parts, double sx, double sy,
                                       const std::function<void(cairo_t*)>& draw) {
    changed_.clear();
    if (!surface_) {
        parts_ = parts;
        return changed_;
    }
    if (sx != scaleX_ || sy != scaleY_) full_ = true;
    if (!full_ && parts == parts_) return changed_;  // the common case: nothing to do
    scaleX_ = sx;
    scaleY_ = sy;
    cairo_region_t* region = cairo_region_create();
    const cairo_rectangle_int_t all{0, 0, width_, height_};
    if (full_) {
        cairo_region_union_rectangle(region, &all);
        full_ = false;
    } else {
        // A part is unchanged when the same rectangle shows the same key as before.
        for (const LayerPart& p : parts)
            if (std::find(parts_.begin(), parts_.end(), p) == parts_.end()) addBox(region, p.rect, sx, sy);
        // Old rectangles can use the new scale, since a changed scale takes the full path above.
        for (const LayerPart& p : parts_)
            if (std::find(parts.begin(), parts.end(), p) == parts.end()) addBox(region, p.rect, sx, sy);
        cairo_region_intersect_rectangle(region, &all);
    }
    parts_ = parts;
    for (const IBox& b : regionBoxes(region, kMaxRects))
        changed_.push_back({double(b.x0), double(b.y0), double(b.width()), double(b.height())});
    cairo_region_destroy(region);
    if (changed_.empty()) return changed_;
    cairo_t* cr = cairo_create(surface_);
    for (const Rect& r : changed_) {
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        pixelsDrawn_ += std::uint64_t(r.width * r.height);
    }
    // The rectangles form one path, clipped before scaling because they are in pixels.
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    if (!parts_.empty() && draw) {
        cairo_scale(cr, sx, sy);
        draw(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
    ++redraws_;
    // The reference is to a member that the next update overwrites.
    return changed_;
}

}  // namespace rt::render
