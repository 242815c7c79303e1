#include "runtime/render/Compositor.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "runtime/display/Graphics.h"
#include "runtime/display/TextField.h"
#include "runtime/render/ImageOps.h"

namespace rt::render {
namespace {

constexpr std::size_t kMaxCovers = 16;  // opaque boxes kept for the occlusion test
// The fewest pixels of a raster's opaque middle copied as a box of their own rather than blended.
constexpr long long kMinCopiedPart = 1024;
// Mirrored blits are placed through a pixman transform, whose numbers have 16 integer bits.
constexpr double kMirrorLimit = 1 << 14;

// True only for a shift by whole pixels, so that each raster pixel lands on exactly one target
// pixel; a tx of 2.5 fails.
bool isTranslation(const Matrix& m) {
    return m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.tx == std::floor(m.tx) && m.ty == std::floor(m.ty);
}

// A matrix placing raster pixels on target pixels one for one: a translation by whole pixels,
// mirrored or not along each axis.
bool pixelExact(const Matrix& m) {
    return m.b == 0 && m.c == 0 && std::abs(m.a) == 1 && std::abs(m.d) == 1 && m.tx == std::floor(m.tx) &&
           m.ty == std::floor(m.ty);
}

// The target pixels that raster pixels [x0, x1) x [y0, y1) land on through a pixel-exact matrix.
IBox placed(const Matrix& m, int x0, int y0, int x1, int y1) {
    const int tx = int(m.tx), ty = int(m.ty);
    IBox b;
    if (m.a > 0) b.x0 = tx + x0, b.x1 = tx + x1;
    else b.x0 = tx - x1, b.x1 = tx - x0;
    if (m.d > 0) b.y0 = ty + y0, b.y1 = ty + y1;
    else b.y0 = ty - y1, b.y1 = ty - y0;
    return b;
}

bool wholePixels(const Rect& r) {
    return r.x == std::floor(r.x) && r.y == std::floor(r.y) && r.right() == std::floor(r.right()) &&
           r.bottom() == std::floor(r.bottom());
}

// The target pixels a blit through a pixel-exact matrix covers.
IBox placedBox(const Entry& e) { return placed(e.m, 0, 0, e.raster->width, e.raster->height).intersect(e.bounds); }

// The target pixels an entry covers with opaque colour: a rectangle fill and a blit at alpha 1
// placed pixel for pixel (mirrored or not).
IBox opaqueBox(const Entry& e) {
    if (e.kind == EntryKind::SolidRect) {
        if (e.colour.a * e.alpha < 1) return {};
        // The pixels wholly inside the rectangle.
        auto in = [](double v, bool up) { return int(std::clamp(up ? std::ceil(v) : std::floor(v), -kCoordLimit, kCoordLimit)); };
        return IBox{in(e.rect.x, true), in(e.rect.y, true), in(e.rect.right(), false), in(e.rect.bottom(), false)}
            .intersect(e.bounds);
    }
    if (e.kind != EntryKind::Blit || !e.raster || e.alpha < 1 || !pixelExact(e.m)) return {};
    const Raster& r = *e.raster;
    if (!r.hasOpaquePart()) return {};
    return placed(e.m, r.opaqueX0, r.opaqueY0, r.opaqueX1, r.opaqueY1).intersect(e.bounds);
}

// The target pixels a blit leaves as they were: the wholly transparent part of its raster, placed
// pixel for pixel (source-over of a transparent pixel changes nothing, at any alpha).
IBox clearBox(const Entry& e) {
    if (e.kind != EntryKind::Blit || !e.raster || !e.raster->hasClearPart() || !pixelExact(e.m)) return {};
    const Raster& r = *e.raster;
    return placed(e.m, r.clearX0, r.clearY0, r.clearX1, r.clearY1).intersect(e.bounds);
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

// One cover must contain the whole part. Two covers that hide it only together do not count, which
// costs a needless draw but does not lose a visible entry.
bool hidden(const IBox& part, const std::vector<IBox>& covers) {
    return std::any_of(covers.begin(), covers.end(), [&](const IBox& c) { return c.contains(part); });
}

// Once the list is full, a larger box replaces the smallest. Forgetting a cover only means that
// more gets drawn.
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
    // A line is ruled out because it overlaps the fill's edge, and fading the two separately would
    // let the fill show through. Bitmap fills are ruled out because drawGraphics does not apply a
    // colour transform to them.
    return e && !e->line.active() && (e->fill.kind == FillStyle::Kind::Solid || e->fill.kind == FillStyle::Kind::Gradient);
}

// Whether a one-colour raster draws anything: its pixels are not wholly transparent.
bool solidShows(const Entry& e) { return (e.raster->solidPixel >> 24) != 0; }

// The straight colour a one-colour raster that shows fills with at the blit's alpha, and whether
// it covers what lies under it.
Rgba solidColour(const Entry& e, bool& opaque) {
    const std::uint32_t p = e.raster->solidPixel;
    const double a = (p >> 24) / 255.0;
    opaque = (p >> 24) == 0xFF && e.alpha >= 1;
    auto channel = [&](int shift) { return std::min(1.0, ((p >> shift) & 0xFF) / 255.0 / a); };
    return {channel(16), channel(8), channel(0), a * std::min(1.0, e.alpha)};
}

// The part of a rectangle entry that is filled: what lies over its bounds (the rectangle may
// reach far beyond the target).
Rect filledPart(const Entry& e) {
    const double x0 = std::max(e.rect.x, e.bounds.x0 - 1.0), y0 = std::max(e.rect.y, e.bounds.y0 - 1.0);
    const double x1 = std::min(e.rect.right(), e.bounds.x1 + 1.0);
    const double y1 = std::min(e.rect.bottom(), e.bounds.y1 + 1.0);
    return {x0, y0, x1 - x0, y1 - y0};
}

// A one-colour raster placed pixel for pixel, as a rectangle fill.
void fillSolid(cairo_t* cr, const Entry& e) {
    if (!solidShows(e)) return;
    bool opaque = false;
    const Rgba c = solidColour(e, opaque);
    const IBox b = placedBox(e);
    if (opaque) cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
    cairo_rectangle(cr, b.x0, b.y0, b.width(), b.height());
    cairo_fill(cr);
    if (opaque) cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

void drawComposited(cairo_t* cr, const Entry& e, const BitmapSource& bitmaps) {
    if (e.kind == EntryKind::SolidRect) {
        // Opaque and on whole pixels: written without blending.
        const bool copy = wholePixels(e.rect) && e.colour.a * e.alpha >= 1;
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

// Whether no two boxes share a pixel (what cairo draws once in their union is then drawn box by box).
bool disjoint(const std::vector<IBox>& boxes) {
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            if (!boxes[i].intersect(boxes[j]).empty()) return false;
    return true;
}

// area cut to each of boxes, into out.
void cutTo(const IBox& area, const std::vector<IBox>& boxes, std::vector<IBox>& out) {
    out.clear();
    for (const IBox& b : boxes)
        if (IBox p = area.intersect(b); !p.empty()) out.push_back(p);
}

// The entry drawn straight into dst's pixels within boxes (disjoint; the cut's parts when cut),
// the pixels drawComposited gives: a blit placed pixel for pixel and a rectangle fill on whole
// pixels. False, with nothing drawn, for anything else (it goes through cairo).
bool drawFast(pixman_image_t* dst, const Entry& e, const std::vector<IBox>& boxes, bool cut,
              std::vector<IBox>& area) {
    if (e.kind == EntryKind::SolidRect) {
        const double a = e.colour.a * std::min(1.0, e.alpha);
        if (!wholePixels(e.rect) || std::isnan(a)) return false;
        const Rect part = filledPart(e);
        if (!(part.width >= 0 && part.height >= 0)) return false;  // a rectangle running backwards
        IBox fill{int(part.x), int(part.y), int(part.right()), int(part.bottom())};
        if (e.clipped) fill = fill.intersect(e.bounds);
        cutTo(fill, boxes, area);
        fillBoxes(dst, imageColour(e.colour.r, e.colour.g, e.colour.b, a), e.colour.a * e.alpha >= 1, area.data(),
                  int(area.size()));
        return true;
    }
    if (e.kind != EntryKind::Blit || !e.raster || !e.raster->surface || !pixelExact(e.m) || std::isnan(e.alpha) ||
        !(std::abs(e.m.tx) < kCoordLimit && std::abs(e.m.ty) < kCoordLimit))
        return false;
    const Raster& r = *e.raster;
    if (r.solid) {  // as fillSolid (mirrored, the same pixels)
        if (!solidShows(e)) return true;
        bool opaque = false;
        const Rgba c = solidColour(e, opaque);
        cutTo(placedBox(e), boxes, area);
        fillBoxes(dst, imageColour(c.r, c.g, c.b, c.a), opaque, area.data(), int(area.size()));
        return true;
    }
    const Mirror mirror{e.m.a < 0, e.m.d < 0};
    if ((mirror.x || mirror.y) && !(std::abs(e.m.tx) < kMirrorLimit && std::abs(e.m.ty) < kMirrorLimit)) return false;
    const ImageRef src = imageOver(r.surface);
    if (!src) return false;
    const int x = int(e.m.tx), y = int(e.m.ty);
    const bool copy = r.whollyOpaque() && e.alpha >= 1;
    IBox place = placed(e.m, 0, 0, r.width, r.height);
    if (copy || e.clipped || cut) place = place.intersect(e.bounds);
    cutTo(place, boxes, area);
    if (!copy && e.alpha >= 1 && r.hasOpaquePart()) {
        // Source-over of an opaque pixel gives that pixel: the opaque middle is copied where it is
        // large enough to be worth the boxes, the rest blended.
        const IBox inner = placed(e.m, r.opaqueX0, r.opaqueY0, r.opaqueX1, r.opaqueY1);
        thread_local std::vector<IBox> copied, blended;
        copied.clear();
        blended.clear();
        for (const IBox& b : area) {
            const IBox in = b.intersect(inner);
            if (in.area() < kMinCopiedPart) {
                blended.push_back(b);
                continue;
            }
            copied.push_back(in);
            addOutside(b, in, blended);
        }
        blitBoxes(dst, src.get(), x, y, mirror, copied.data(), int(copied.size()), true, 1);
        blitBoxes(dst, src.get(), x, y, mirror, blended.data(), int(blended.size()), false, 1);
        return true;
    }
    blitBoxes(dst, src.get(), x, y, mirror, area.data(), int(area.size()), copy, std::min(1.0, e.alpha));
    return true;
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
            if (!e.raster && e.paths && e.graphics && e.pending) {
                Entry direct = e;
                direct.kind = EntryKind::DirectGraphics;
                direct.m = e.pending->toTarget;
                direct.bake =
                    e.pending->bake ? std::shared_ptr<const ColorTransform>(e.pending, &e.pending->ct) : nullptr;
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
        case EntryKind::SolidRect: {
            cairo_set_source_rgba(cr, e.colour.r, e.colour.g, e.colour.b, e.colour.a * std::min(1.0, e.alpha));
            const Rect part = filledPart(e);
            cairo_rectangle(cr, part.x, part.y, part.width, part.height);
            cairo_fill(cr);
            break;
        }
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
                drawGraphics(cr, *e.graphics, bitmaps, e.bake.get());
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
    // Blits placed pixel for pixel and fills of whole pixels go straight into the target's pixels;
    // the rest through a cairo context clipped to rects, made when the first of them comes.
    // cairo is told of the pixels written behind its back before it draws again: it keeps whether
    // a surface is still clear, and draws onto a clear one as if nothing were under what it draws.
    const ImageRef dst = disjoint(rects) ? imageOver(target) : ImageRef();
    if (dst) cairo_surface_flush(target);
    bool written = false;
    cairo_t* cr = nullptr;
    auto context = [&] {
        if (written) cairo_surface_mark_dirty(target);
        written = false;
        if (!cr) {
            cr = cairo_create(target);
            for (const IBox& r : rects) cairo_rectangle(cr, r.x0, r.y0, r.width(), r.height());
            cairo_clip(cr);
        }
        return cr;
    };
    std::vector<IBox> boxes;
    if (onTop == 0)
        for (const IBox& r : rects)
            if (!hidden(r, covers)) boxes.push_back(r);
    if (!boxes.empty()) {
        const double a = (background >> 24) / 255.0;
        const double r = ((background >> 16) & 0xFF) / 255.0, g = ((background >> 8) & 0xFF) / 255.0;
        const double b = (background & 0xFF) / 255.0;
        if (dst) {
            fillBoxes(dst.get(), imageColour(r, g, b, a), true, boxes.data(), int(boxes.size()));
            written = true;
        } else {
            cairo_t* c = context();
            for (const IBox& box : boxes) cairo_rectangle(c, box.x0, box.y0, box.width(), box.height());
            cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
            cairo_set_source_rgba(c, r, g, b, a);
            cairo_fill(c);
            cairo_set_operator(c, CAIRO_OPERATOR_OVER);
        }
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
        }
        if (dst && drawFast(dst.get(), e, cut ? parts : rects, cut, boxes)) {
            written = true;
        } else {
            cairo_t* c = context();
            if (cut) {
                cairo_save(c);
                for (const IBox& b : parts) cairo_rectangle(c, b.x0, b.y0, b.width(), b.height());
                cairo_clip(c);
            }
            drawComposited(c, e, builder.bitmapSource());
            if (cut) cairo_restore(c);
        }
        ++stats.objectsDrawn;
        stats.pixelsComposited += std::uint64_t(px);
    }
    if (cr) cairo_destroy(cr);
    if (written) cairo_surface_mark_dirty(target);
    cairo_surface_flush(target);
}

}  // namespace rt::render
