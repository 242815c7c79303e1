#include "runtime/render/Compositor.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "runtime/display/Graphics.h"
#include "runtime/display/TextField.h"

namespace rt::render {
namespace {

constexpr std::size_t kMaxCovers = 16;  // opaque boxes kept for the occlusion test

bool isTranslation(const Matrix& m) {
    return m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.tx == std::floor(m.tx) && m.ty == std::floor(m.ty);
}

IBox placedBox(const Entry& e) {
    const int x = int(e.m.tx), y = int(e.m.ty);
    return IBox{x, y, x + e.raster->width, y + e.raster->height}.intersect(e.bounds);
}

// The target pixels an entry covers with opaque colour: only a blit at alpha 1 placed pixel for
// pixel.
IBox opaqueBox(const Entry& e) {
    if (e.kind == EntryKind::SolidRect) {
        if (e.colour.a * e.alpha < 1) return {};
        // The pixels wholly inside the rectangle.
        auto in = [](double v, bool up) { return int(std::clamp(up ? std::ceil(v) : std::floor(v), -kCoordLimit, kCoordLimit)); };
        return IBox{in(e.rect.x, true), in(e.rect.y, true), in(e.rect.right(), false), in(e.rect.bottom(), false)}
            .intersect(e.bounds);
    }
    if (e.kind != EntryKind::Blit || !e.raster || e.alpha < 1 || !isTranslation(e.m)) return {};
    const Raster& r = *e.raster;
    if (!r.hasOpaquePart()) return {};
    const int x = int(e.m.tx), y = int(e.m.ty);
    return IBox{x + r.opaqueX0, y + r.opaqueY0, x + r.opaqueX1, y + r.opaqueY1}.intersect(e.bounds);
}

// The target pixels a blit leaves as they were: the wholly transparent part of its raster, placed
// pixel for pixel (source-over of a transparent pixel changes nothing, at any alpha).
IBox clearBox(const Entry& e) {
    if (e.kind != EntryKind::Blit || !e.raster || !e.raster->hasClearPart() || !isTranslation(e.m)) return {};
    const Raster& r = *e.raster;
    const int x = int(e.m.tx), y = int(e.m.ty);
    return IBox{x + r.clearX0, y + r.clearY0, x + r.clearX1, y + r.clearY1}.intersect(e.bounds);
}

// What of b lies outside hole, as at most four boxes: above and below it, then beside it.
void addOutside(const IBox& b, const IBox& hole, std::vector<IBox>& out) {
    if (b.empty()) return;
    const IBox h = b.intersect(hole);
    if (h.empty()) return out.push_back(b);
    if (b.y0 < h.y0) out.push_back({b.x0, b.y0, b.x1, h.y0});
    if (h.y1 < b.y1) out.push_back({b.x0, h.y1, b.x1, b.y1});
    if (b.x0 < h.x0) out.push_back({b.x0, h.y0, h.x0, h.y1});
    if (h.x1 < b.x1) out.push_back({h.x1, h.y0, b.x1, h.y1});
}

bool hidden(const IBox& part, const std::vector<IBox>& covers) {
    return std::any_of(covers.begin(), covers.end(), [&](const IBox& c) { return c.contains(part); });
}

void addCover(std::vector<IBox>& covers, const IBox& b) {
    if (b.empty()) return;
    if (covers.size() < kMaxCovers) return covers.push_back(b);
    auto smallest = std::min_element(covers.begin(), covers.end(),
                                     [](const IBox& x, const IBox& y) { return x.area() < y.area(); });
    if (smallest->area() < b.area()) *smallest = b;
}

long long overlap(const std::vector<IBox>& rects, const IBox& b) {
    long long total = 0;
    for (const IBox& r : rects) total += r.intersect(b).area();
    return total;
}

// A graphics of one path with a solid or gradient fill and no line paints each pixel once, so its
// alpha can go into its colours instead of through an offscreen group.
bool paintsOnce(const Graphics& g) {
    const GraphicsElement* e = onlyDrawnElement(g);
    return e && !e->line.active() && (e->fill.kind == FillStyle::Kind::Solid || e->fill.kind == FillStyle::Kind::Gradient);
}

// A one-colour raster placed pixel for pixel, as a rectangle fill.
void fillSolid(cairo_t* cr, const Entry& e) {
    const std::uint32_t p = e.raster->solidPixel;
    const double a = (p >> 24) / 255.0;
    if (a <= 0) return;
    auto channel = [&](int shift) { return std::min(1.0, ((p >> shift) & 0xFF) / 255.0 / a); };
    const IBox b = placedBox(e);
    const bool opaque = (p >> 24) == 0xFF && e.alpha >= 1;
    if (opaque) cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, channel(16), channel(8), channel(0), a * std::min(1.0, e.alpha));
    cairo_rectangle(cr, b.x0, b.y0, b.width(), b.height());
    cairo_fill(cr);
    if (opaque) cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

void drawComposited(cairo_t* cr, const Entry& e, const BitmapSource& bitmaps) {
    if (e.kind == EntryKind::SolidRect) {
        // Opaque and on whole pixels: written without blending.
        const Rect& r = e.rect;
        const bool whole = r.x == std::floor(r.x) && r.y == std::floor(r.y) && r.right() == std::floor(r.right()) &&
                           r.bottom() == std::floor(r.bottom());
        const bool copy = whole && e.colour.a * e.alpha >= 1;
        if (copy) cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        drawEntry(cr, e, bitmaps);
        if (copy) cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        return;
    }
    if (e.kind == EntryKind::Blit && e.raster && isTranslation(e.m)) {
        if (e.raster->solid) return fillSolid(cr, e);
        if (e.raster->whollyOpaque() && e.alpha >= 1) {
            const IBox b = placedBox(e);
            cairo_save(cr);
            cairo_rectangle(cr, b.x0, b.y0, b.width(), b.height());
            cairo_clip(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            drawEntry(cr, e, bitmaps);
            cairo_restore(cr);
            return;
        }
    }
    drawEntry(cr, e, bitmaps);
}

}  // namespace

void drawEntry(cairo_t* cr, const Entry& e, const BitmapSource& bitmaps) {
    if (!e.clipped) return drawUnclipped(cr, e, bitmaps);
    cairo_save(cr);
    cairo_rectangle(cr, e.bounds.x0, e.bounds.y0, e.bounds.width(), e.bounds.height());
    cairo_clip(cr);
    drawUnclipped(cr, e, bitmaps);
    cairo_restore(cr);
}

void drawUnclipped(cairo_t* cr, const Entry& e, const BitmapSource& bitmaps) {
    switch (e.kind) {
        case EntryKind::Blit: {
            if (!e.raster && e.paths && e.graphics) {
                Entry direct = e;
                direct.kind = EntryKind::DirectGraphics;
                direct.m = e.pending.toTarget;
                direct.bake = e.pending.bake;
                direct.ct = e.pending.ct;
                return drawUnclipped(cr, direct, bitmaps);
            }
            if (!e.raster) return;
            cairo_pattern_t* p = e.raster->pattern();
            if (!p) return;
            cairo_matrix_t cm;
            toCairo(e.m.inverted(), cm);
            cairo_pattern_set_matrix(p, &cm);
            cairo_pattern_set_filter(p, e.nearest ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
            cairo_set_source(cr, p);
            if (e.alpha >= 1) cairo_paint(cr);
            else cairo_paint_with_alpha(cr, e.alpha);
            cairo_set_source_rgb(cr, 0, 0, 0);  // lets go of the pattern
            break;
        }
        case EntryKind::SolidRect:
            cairo_set_source_rgba(cr, e.colour.r, e.colour.g, e.colour.b, e.colour.a * std::min(1.0, e.alpha));
        {
            // Only the part over its bounds (the rectangle may reach far beyond the target).
            const double x0 = std::max(e.rect.x, e.bounds.x0 - 1.0), y0 = std::max(e.rect.y, e.bounds.y0 - 1.0);
            const double x1 = std::min(e.rect.right(), e.bounds.x1 + 1.0);
            const double y1 = std::min(e.rect.bottom(), e.bounds.y1 + 1.0);
            cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
        }
            cairo_fill(cr);
            break;
        case EntryKind::DirectGraphics:
        case EntryKind::DirectText: {
            cairo_save(cr);
            cairo_matrix_t cm;
            toCairo(e.m, cm);
            cairo_transform(cr, &cm);
            if (e.kind == EntryKind::DirectGraphics && e.alpha < 1 && !e.bake && paintsOnce(*e.graphics)) {
                ColorTransform fade;
                fade.alphaMultiplier = e.alpha;
                drawGraphics(cr, *e.graphics, bitmaps, &fade);
                cairo_restore(cr);
                break;
            }
            const bool group = e.alpha < 1;
            if (group) cairo_push_group(cr);
            if (e.kind == EntryKind::DirectGraphics) {
                drawGraphics(cr, *e.graphics, bitmaps, e.bake ? &e.ct : nullptr);
            } else {
                drawTextField(cr, textKeyOf(*static_cast<const TextField*>(e.id)));
            }
            if (group) {
                cairo_pop_group_to_source(cr);
                cairo_paint_with_alpha(cr, e.alpha);
            }
            cairo_restore(cr);
            break;
        }
    }
}

bool coveredFrom(const std::vector<Entry>& list, std::size_t from, const std::vector<IBox>& rects) {
    for (const IBox& r : rects) {
        bool covered = false;
        for (std::size_t i = from; i < list.size() && !covered; ++i) covered = opaqueBox(list[i]).contains(r);
        if (!covered) return false;
    }
    return true;
}

void composite(cairo_surface_t* target, std::vector<Entry>& list, const std::vector<IBox>& rects,
               std::uint32_t background, DrawListBuilder& builder, Stats& stats, std::size_t onTop) {
    if (rects.empty()) return;
    // From the top down: what shows, with the opaque boxes above each entry.
    std::vector<IBox> covers;
    for (std::size_t i = 0; i < onTop && i < list.size(); ++i) list[i].skipped = false;  // on the target already
    for (std::size_t i = list.size(); i-- > onTop;) {
        Entry& e = list[i];
        e.skipped = true;
        bool shows = false;
        for (const IBox& r : rects) {
            const IBox part = e.bounds.intersect(r);
            if (!part.empty() && !hidden(part, covers)) {
                shows = true;
                break;
            }
        }
        if (!shows) {
            if (overlap(rects, e.bounds) > 0) ++stats.objectsHidden;
            continue;
        }
        if (!e.paths && !builder.realise(e)) continue;  // a blit drawn as paths waits for its raster
        e.skipped = false;
        addCover(covers, opaqueBox(e));
    }
    cairo_t* cr = cairo_create(target);
    for (const IBox& r : rects) cairo_rectangle(cr, r.x0, r.y0, r.width(), r.height());
    cairo_clip(cr);
    bool clear = false;
    for (const IBox& r : rects)
        if (onTop == 0 && !hidden(r, covers)) {
            cairo_rectangle(cr, r.x0, r.y0, r.width(), r.height());
            clear = true;
        }
    if (clear) {
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(cr, ((background >> 16) & 0xFF) / 255.0, ((background >> 8) & 0xFF) / 255.0,
                              (background & 0xFF) / 255.0, (background >> 24) / 255.0);
        cairo_fill(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    std::vector<IBox> parts;
    for (std::size_t i = onTop; i < list.size(); ++i) {
        const Entry& e = list[i];
        if (e.skipped) continue;
        long long px = overlap(rects, e.bounds);
        if (px == 0) continue;
        // A frame around a window onto what lies under it is drawn only where it has pixels.
        const IBox clear = clearBox(e);
        const bool cut = !clear.empty() && overlap(rects, clear) > 0;
        if (cut) {
            parts.clear();
            for (const IBox& r : rects) addOutside(r.intersect(e.bounds), clear, parts);
            px = 0;
            for (const IBox& b : parts) px += b.area();
            if (px == 0) continue;
            cairo_save(cr);
            for (const IBox& b : parts) cairo_rectangle(cr, b.x0, b.y0, b.width(), b.height());
            cairo_clip(cr);
        }
        drawComposited(cr, e, builder.bitmapSource());
        if (cut) cairo_restore(cr);
        ++stats.objectsDrawn;
        stats.pixelsComposited += std::uint64_t(px);
    }
    cairo_destroy(cr);
    cairo_surface_flush(target);
}

}  // namespace rt::render
