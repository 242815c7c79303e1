#include "runtime/render/BandedDraw.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <utility>

#include "runtime/core/Log.h"
#include "runtime/display/Graphics.h"
#include "runtime/render/BandWorkers.h"
#include "runtime/render/Compositor.h"

namespace rt::render {
namespace {

std::atomic<int> bandsWanted{0};

// A surface of its own over another image surface's pixels (read only through it).
cairo_surface_t* viewOf(cairo_surface_t* s) {
    if (!s || cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE) return nullptr;
    unsigned char* data = cairo_image_surface_get_data(s);
    if (!data) return nullptr;
    cairo_surface_t* v = cairo_image_surface_create_for_data(data, cairo_image_surface_get_format(s),
                                                             cairo_image_surface_get_width(s),
                                                             cairo_image_surface_get_height(s),
                                                             cairo_image_surface_get_stride(s));
    if (cairo_surface_status(v) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(v);
        return nullptr;
    }
    return v;
}

// The images behind the bitmap fills of the list, made on the calling thread and held (a cache
// may let go of one while the bands draw).
struct Images {
    std::vector<std::pair<const BitmapData*, cairo_surface_t*>> list;
    Images() = default;
    Images(const Images&) = delete;
    Images& operator=(const Images&) = delete;
    ~Images() {
        for (auto& p : list)
            if (p.second) cairo_surface_destroy(p.second);
    }
    void collect(const std::vector<Entry>& entries, const std::vector<bool>& draw, const BitmapSource& bitmaps) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (!draw[i] || !entries[i].graphics || !bitmaps) continue;
            for (const GraphicsElement& el : entries[i].graphics->elements()) {
                if (el.fill.kind != FillStyle::Kind::Bitmap || !el.fill.bitmap) continue;
                const BitmapData* key = el.fill.bitmap.get();
                if (std::any_of(list.begin(), list.end(), [&](const auto& p) { return p.first == key; })) continue;
                cairo_surface_t* s = bitmaps(el.fill.bitmap);
                if (s) {
                    cairo_surface_flush(s);
                    cairo_surface_reference(s);
                }
                list.emplace_back(key, s);
            }
        }
    }
};

// What one band reads through surfaces of its own; they are let go when the band is done.
struct BandSources {
    const Images* images = nullptr;
    std::vector<std::pair<const void*, cairo_surface_t*>> views;
    ~BandSources() {
        for (auto& v : views) cairo_surface_destroy(v.second);
    }
    cairo_surface_t* view(const void* key, cairo_surface_t* of) {
        for (auto& v : views)
            if (v.first == key) return v.second;
        cairo_surface_t* s = viewOf(of);
        if (s) views.emplace_back(key, s);
        return s;
    }
    cairo_surface_t* image(const BitmapData* b) {
        for (const auto& p : images->list)
            if (p.first == b) return p.second ? view(b, p.second) : nullptr;
        return nullptr;
    }
};

// A blit through a pattern of the band's own (a raster's pattern is shared and keeps its matrix).
void blitOwn(cairo_t* cr, const Entry& e, BandSources& src) {
    cairo_surface_t* s = src.view(e.raster.get(), e.raster->surface);
    if (!s) return;
    cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
    cairo_matrix_t cm;
    toCairo(e.m.inverted(), cm);
    cairo_pattern_set_matrix(p, &cm);
    cairo_pattern_set_filter(p, e.nearest ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
    if (e.clipped) {
        cairo_save(cr);
        cairo_rectangle(cr, e.bounds.x0, e.bounds.y0, e.bounds.width(), e.bounds.height());
        cairo_clip(cr);
    }
    cairo_set_source(cr, p);
    if (e.alpha >= 1) cairo_paint(cr);
    else cairo_paint_with_alpha(cr, e.alpha);
    cairo_set_source_rgb(cr, 0, 0, 0);
    if (e.clipped) cairo_restore(cr);
    cairo_pattern_destroy(p);
}

// What drawing a shape costs in a band, in tenths of a nanosecond as measured on the zoom's mouth:
// setting up each shape; each row it covers (scan converting its edges there), far more for a
// line; and each pixel, far more for a blended or computed colour than for a plain opaque one.
constexpr long long kShapeCost = 90000, kRowCost = 200, kLineRowCost = 6000;
long long pixelCost(const GraphicsElement& el, double alpha) {
    if (el.fill.kind == FillStyle::Kind::None) return 0;
    if (el.fill.kind == FillStyle::Kind::Solid && el.fill.alpha >= 1 && alpha >= 1) return 1;
    return 13;
}

// The target pixels a graphics element can touch through m: its path's points (curves lie within
// their control points), grown by half its line.
IBox elementBox(const GraphicsElement& el, const Matrix& m) {
    if (el.path.empty()) return {};
    double x0 = el.path[0].to.x, y0 = el.path[0].to.y, x1 = x0, y1 = y0;
    auto add = [&](const Point& p) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    };
    for (const PathCommand& c : el.path) {
        if (c.op == PathCommand::Op::Close) continue;
        add(c.to);
        if (c.op == PathCommand::Op::Cubic) add(c.c1), add(c.c2);
    }
    const double pad = el.line.active() && std::isfinite(el.line.thickness) ? el.line.thickness / 2 : 0;
    // A hairline is a pixel wide whatever the scale; one more for antialiasing.
    return outward(m.transformRect({x0 - pad, y0 - pad, x1 - x0 + 2 * pad, y1 - y0 + 2 * pad})).grown(2, 2, 2, 2);
}

// The rows where `count` bands of about the same work begin, and the end of the last. The work of
// a row is that of each shape over it: each element of a graphics drawn as paths on its own box
// (its set-up shared out over its rows), anything else on its entry's bounds.
std::vector<int> bandRows(const IBox& box, const std::vector<Entry>& list, const std::vector<bool>& draw, int count) {
    if (count <= 1) return {box.y0, box.y1};
    const int h = box.height();
    std::vector<long long> work(std::size_t(h) + 1, 0);  // differences, then running sums
    auto add = [&](const IBox& on, long long perPixel, long long perRow, long long once) {
        const IBox b = on.intersect(box);
        if (b.empty()) return;
        const long long row = b.width() * perPixel + perRow + once / b.height();
        work[std::size_t(b.y0 - box.y0)] += row;
        work[std::size_t(b.y1 - box.y0)] -= row;
    };
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!draw[i]) continue;
        const Entry& e = list[i];
        if (e.kind != EntryKind::DirectGraphics || !e.graphics || !finite(e.m)) {
            add(e.bounds, 13, kRowCost, kShapeCost);
            continue;
        }
        const IBox within = e.bounds.intersect(box);
        for (const GraphicsElement& el : e.graphics->elements()) {
            if (drawsNothing(el)) continue;
            add(elementBox(el, e.m).intersect(within), pixelCost(el, e.alpha),
                el.line.active() ? kLineRowCost : kRowCost, kShapeCost);
        }
    }
    long long total = 0, run = 0;
    for (int y = 0; y < h; ++y) {
        run += work[std::size_t(y)];
        work[std::size_t(y)] = run + 1;  // every row costs a little, so empty rows are shared out too
        total += work[std::size_t(y)];
    }
    std::vector<int> rows{box.y0};
    long long done = 0;
    for (int y = 0; y < h && int(rows.size()) < count; ++y) {
        done += work[std::size_t(y)];
        const int next = int(rows.size());
        if (done * count >= total * next && box.y0 + y + 1 - rows.back() >= BandedDraw::kMinBandRows)
            rows.push_back(box.y0 + y + 1);
    }
    if (rows.back() != box.y1) {
        if (box.y1 - rows.back() < BandedDraw::kMinBandRows && rows.size() > 1) rows.back() = box.y1;
        else rows.push_back(box.y1);
    }
    return rows;
}

}  // namespace

void BandedDraw::setBands(int bands) { bandsWanted = std::max(bands, 0); }

BandedDraw::~BandedDraw() { release(); }

void BandedDraw::release() {
    for (cairo_surface_t* s : surfaces_) cairo_surface_destroy(s);
    surfaces_.clear();
    target_ = {};
}

bool BandedDraw::surfacesFor(const Target& t, int count) {
    if (t.data != target_.data || t.width != target_.width || t.height != target_.height || t.stride != target_.stride)
        release();
    target_ = t;
    while (int(surfaces_.size()) < count) {
        cairo_surface_t* s = cairo_image_surface_create_for_data(t.data, CAIRO_FORMAT_ARGB32, t.width, t.height, t.stride);
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(s);
            return false;
        }
        surfaces_.push_back(s);
    }
    return true;
}

void BandedDraw::draw(const Target& target, const IBox& drawn, const std::vector<Entry>& list,
                      const std::vector<bool>& draw, const BitmapSource& bitmaps, bool clear,
                      const std::function<void(const IBox&)>& finish) {
    const IBox box = drawn.intersect({0, 0, target.width, target.height});
    if (box.empty() || !target.data) return;
    const int wanted = bandsWanted.load() == 0 ? kBands : bandsWanted.load();
    const bool text = std::any_of(list.begin(), list.end(), [](const Entry& e) { return e.kind == EntryKind::DirectText; });
    int bands = 1;
    if (wanted > 1 && !text && box.area() >= kMinBandedPixels) bands = std::clamp(box.height() / kMinBandRows, 1, wanted);
    const std::vector<int> rows = bandRows(box, list, draw, bands);
    bands = int(rows.size()) - 1;
    if (!surfacesFor(target, bands)) {
        log("[Renderer] ", "BitmapData::draw: no surface over the image's " + std::to_string(target.width) + " x " +
                               std::to_string(target.height) + " pixels; nothing drawn");
        return;
    }
    // Shared objects are read by the bands through surfaces of their own, made from these.
    Images images;
    if (bands > 1) images.collect(list, draw, bitmaps);
    if (bands > 1)
        for (std::size_t i = 0; i < list.size(); ++i)
            if (draw[i] && list[i].raster && list[i].raster->surface) cairo_surface_flush(list[i].raster->surface);
    // The pixels may have changed outside Cairo since the last draw.
    for (int i = 0; i < bands; ++i) cairo_surface_mark_dirty(surfaces_[i]);
    BandWorkers::shared().run(bands, [&](int i) {
        const IBox band{box.x0, rows[i], box.x1, rows[i + 1]};
        if (band.empty()) return;
        BandSources own{&images, {}};
        const BitmapSource ownImages = [&own](const std::shared_ptr<BitmapData>& b) { return own.image(b.get()); };
        cairo_t* cr = cairo_create(surfaces_[i]);
        cairo_rectangle(cr, band.x0, band.y0, band.width(), band.height());
        cairo_clip(cr);
        if (clear) {
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_paint(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        }
        for (std::size_t k = 0; k < list.size(); ++k) {
            const Entry& e = list[k];
            if (!draw[k] || e.bounds.intersect(band).empty()) continue;
            // A translucent entry is clipped to its bounds, so that a shape of several parts is
            // drawn through a group no larger than them.
            const bool clip = e.alpha < 1;
            if (clip) {
                cairo_save(cr);
                cairo_rectangle(cr, e.bounds.x0, e.bounds.y0, e.bounds.width(), e.bounds.height());
                cairo_clip(cr);
            }
            if (bands > 1 && e.kind == EntryKind::Blit && e.raster) blitOwn(cr, e, own);
            else drawEntry(cr, e, bands > 1 ? ownImages : bitmaps);
            if (clip) cairo_restore(cr);
        }
        cairo_destroy(cr);
        cairo_surface_flush(surfaces_[i]);
        if (finish) finish(band);
    });
}

}  // namespace rt::render
