// Lists of entries placed on whole pixels (copies of opaque rasters, source-over blends at alpha 1
// and below it, rasters with an opaque middle and translucent edges, one-colour rasters and
// rectangles, a frame around a transparent window, entries clipped or partly off the target,
// rasters mirrored along either axis or both), composited into a few dirty rectangles, alone or
// between entries cairo draws (rasters scaled or turned), give the bytes that the same drawing
// written with plain cairo (a clip of the rectangles, a paint per raster) gives, and leave every
// pixel outside the rectangles as it was.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runtime/render/Compositor.h"
#include "runtime/render/DrawList.h"
#include "runtime/render/RasterCache.h"

namespace {

using namespace rt;
using namespace rt::render;

constexpr int W = 160, H = 120;

// Deterministic noise.
struct Noise {
    std::uint32_t s;
    std::uint32_t next() { return s = s * 1664525u + 1013904223u; }
    std::uint32_t byte() { return next() >> 24; }
};

// A premultiplied pixel of the given alpha with noise channels.
std::uint32_t pixel(Noise& n, std::uint32_t a) {
    auto ch = [&] { return a ? n.byte() % (a + 1) : 0; };
    return a << 24 | ch() << 16 | ch() << 8 | ch();
}

using Fill = std::uint32_t (*)(Noise&, int x, int y, int w, int h);

cairo_surface_t* image(int w, int h, std::uint32_t seed, Fill fill) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_surface_flush(s);
    unsigned char* d = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    Noise n{seed};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = fill(n, x, y, w, h);
            std::memcpy(d + std::size_t(y) * stride + 4 * x, &p, 4);
        }
    cairo_surface_mark_dirty(s);
    return s;
}

RasterPtr raster(int w, int h, std::uint32_t seed, Fill fill) {
    auto r = std::make_shared<Raster>();
    r->surface = image(w, h, seed, fill);
    r->width = w;
    r->height = h;
    r->classify();
    return r;
}

// The rasters the cases draw, each checked to be what it stands for.
struct Rasters {
    RasterPtr photo = raster(80, 70, 1, [](Noise& n, int, int, int, int) { return pixel(n, 255); });
    RasterPtr glass = raster(70, 64, 2, [](Noise& n, int, int, int, int) { return pixel(n, n.byte()); });
    RasterPtr tint = raster(70, 70, 3, [](Noise&, int, int, int, int) { return 0x80402010u; });
    RasterPtr paint = raster(64, 66, 4, [](Noise&, int, int, int, int) { return 0xFF3366CCu; });
    // A border 9 pixels wide of translucent noise around a wholly transparent window.
    RasterPtr frame = raster(100, 80, 5, [](Noise& n, int x, int y, int w, int h) {
        const bool border = x < 9 || y < 9 || x >= w - 9 || y >= h - 9;
        return border ? pixel(n, 40 + n.byte() % 216) : 0u;
    });
    // Opaque noise inside a translucent edge 3 pixels wide, one corner pixel wholly transparent.
    RasterPtr card = raster(90, 72, 6, [](Noise& n, int x, int y, int w, int h) {
        if (x == 0 && y == 0) return 0u;
        const bool edge = x < 3 || y < 3 || x >= w - 3 || y >= h - 3;
        return pixel(n, edge ? n.byte() % 255 : 255);
    });
};

Entry blit(const RasterPtr& r, int x, int y, double alpha = 1) {
    Entry e;
    e.kind = EntryKind::Blit;
    e.raster = r;
    e.m = Matrix{1, 0, 0, 1, double(x), double(y)};
    e.alpha = alpha;
    e.bounds = IBox{x, y, x + r->width, y + r->height}.intersect({0, 0, W, H});
    return e;
}

// A blit mirrored along x (mx), y (my) or both: the matrix (-1 or 1, 0, 0, -1 or 1, x, y).
Entry mirroredBlit(const RasterPtr& r, int x, int y, bool mx, bool my, double alpha = 1, bool nearest = false) {
    Entry e = blit(r, x, y, alpha);
    e.m = Matrix{mx ? -1.0 : 1.0, 0, 0, my ? -1.0 : 1.0, double(x), double(y)};
    e.nearest = nearest;
    const int x0 = mx ? x - r->width : x, y0 = my ? y - r->height : y;
    e.bounds = IBox{x0, y0, x0 + r->width, y0 + r->height}.intersect({0, 0, W, H});
    return e;
}

// A blit drawn only within clip.
Entry clippedBlit(const RasterPtr& r, int x, int y, double alpha, IBox clip) {
    Entry e = blit(r, x, y, alpha);
    e.clipped = true;
    e.bounds = e.bounds.intersect(clip);
    return e;
}

// A blit at scale s (drawn through cairo, between the others).
Entry scaledBlit(const RasterPtr& r, int x, int y, double s) {
    Entry e = blit(r, x, y);
    e.m = Matrix{s, 0, 0, s, double(x), double(y)};
    e.bounds = outward({double(x), double(y), r->width * s, r->height * s}).intersect({0, 0, W, H});
    return e;
}

// A blit through any matrix (drawn through cairo), within clip when given.
Entry transformedBlit(const RasterPtr& r, Matrix m, double alpha = 1, IBox clip = {}) {
    Entry e = blit(r, 0, 0, alpha);
    e.m = m;
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (Point p : {Point{0, 0}, Point{double(r->width), 0}, Point{0, double(r->height)},
                    Point{double(r->width), double(r->height)}}) {
        const Point q = m.apply(p);
        x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
    }
    e.bounds = outward({x0, y0, x1 - x0, y1 - y0}).intersect({0, 0, W, H});
    if (!clip.empty()) {
        e.clipped = true;
        e.bounds = e.bounds.intersect(clip);
    }
    return e;
}

// A turn by deg degrees and a scale s about the origin, then placed at (x, y).
Matrix turned(double deg, double s, double x, double y) {
    const double a = deg * 3.14159265358979323846 / 180;
    return Matrix{s * std::cos(a), s * std::sin(a), -s * std::sin(a), s * std::cos(a), x, y};
}

Entry solidRect(double x, double y, double w, double h, Rgba colour, double alpha = 1) {
    Entry e;
    e.kind = EntryKind::SolidRect;
    e.rect = Rect{x, y, w, h};
    e.colour = colour;
    e.alpha = alpha;
    e.bounds = outward(e.rect).intersect({0, 0, W, H});
    return e;
}

// The same drawing in plain cairo: the rectangles cleared to the background, then every entry
// painted in order, clipped to the rectangles (and to its bounds when it is clipped). A raster of
// one colour is filled with that colour, as the compositor has always drawn it (a paint of it at an
// alpha below 1 can round a channel the other way).
void drawWithCairo(cairo_surface_t* target, const std::vector<Entry>& list, const std::vector<IBox>& rects,
                   std::uint32_t background) {
    cairo_t* cr = cairo_create(target);
    for (const IBox& r : rects) cairo_rectangle(cr, r.x0, r.y0, r.width(), r.height());
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, ((background >> 16) & 0xFF) / 255.0, ((background >> 8) & 0xFF) / 255.0,
                          (background & 0xFF) / 255.0, (background >> 24) / 255.0);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    for (const Entry& e : list) {
        cairo_save(cr);
        if (e.clipped) {
            cairo_rectangle(cr, e.bounds.x0, e.bounds.y0, e.bounds.width(), e.bounds.height());
            cairo_clip(cr);
        }
        const bool exact = e.m.b == 0 && e.m.c == 0 && std::abs(e.m.a) == 1 && std::abs(e.m.d) == 1 &&
                           e.m.tx == std::floor(e.m.tx) && e.m.ty == std::floor(e.m.ty);
        if (e.kind == EntryKind::Blit && e.raster->solid && exact) {
            // A one-colour raster is its colour over its rectangle.
            const std::uint32_t p = e.raster->solidPixel;
            const double a = (p >> 24) / 255.0;
            auto straight = [&](int shift) { return ((p >> shift) & 0xFF) / 255.0 / a; };
            cairo_set_source_rgba(cr, straight(16), straight(8), straight(0), a * e.alpha);
            cairo_translate(cr, e.m.tx, e.m.ty);
            cairo_scale(cr, e.m.a, e.m.d);
            cairo_rectangle(cr, 0, 0, e.raster->width, e.raster->height);
            cairo_fill(cr);
        } else if (e.kind == EntryKind::Blit) {
            // The raster's pattern, its matrix taking target pixels back to the raster's.
            cairo_pattern_t* p = cairo_pattern_create_for_surface(e.raster->surface);
            const Matrix back = e.m.inverted();
            cairo_matrix_t cm;
            cairo_matrix_init(&cm, back.a, back.b, back.c, back.d, back.tx, back.ty);
            cairo_pattern_set_matrix(p, &cm);
            cairo_pattern_set_filter(p, e.nearest ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
            cairo_set_source(cr, p);
            cairo_paint_with_alpha(cr, e.alpha);
            cairo_pattern_destroy(p);
        } else {
            cairo_set_source_rgba(cr, e.colour.r, e.colour.g, e.colour.b, e.colour.a * e.alpha);
            cairo_rectangle(cr, e.rect.x, e.rect.y, e.rect.width, e.rect.height);
            cairo_fill(cr);
        }
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(target);
}

std::vector<unsigned char> bytes(cairo_surface_t* s) {
    cairo_surface_flush(s);
    const unsigned char* d = cairo_image_surface_get_data(s);
    return {d, d + std::size_t(cairo_image_surface_get_stride(s)) * cairo_image_surface_get_height(s)};
}

// The first pixel at which two frames differ, for the failure message.
std::string firstDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int stride) {
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) {
            const std::size_t px = i / 4 * 4;
            std::uint32_t pa, pb;
            std::memcpy(&pa, &a[px], 4);
            std::memcpy(&pb, &b[px], 4);
            char text[96];
            std::snprintf(text, sizeof text, "at (%d, %d): %08X, cairo %08X", int(px % stride / 4), int(px / stride),
                          pa, pb);
            return text;
        }
    return "none";
}

struct Case {
    const char* name;
    bool fresh;  // onto a surface cairo made and has not drawn on (else onto noise)
    std::uint32_t background;
    std::vector<IBox> rects;
    std::vector<Entry> (*list)(const Rasters&);
};

const IBox kAll{0, 0, W, H};

const Case kCases[] = {
    {"opaque copy", false, 0xFFFFFFFF, {kAll}, [](const Rasters& r) { return std::vector{blit(r.photo, 10, 12)}; }},
    {"source-over", false, 0xFF20A040, {kAll},
     [](const Rasters& r) { return std::vector{blit(r.photo, 10, 12), blit(r.glass, 40, 30)}; }},
    {"alpha 0.37 and 0.1", false, 0xFFFFFFFF, {kAll},
     [](const Rasters& r) {
         return std::vector{blit(r.photo, 5, 5, 0.37), blit(r.glass, 50, 40, 0.37), blit(r.glass, 80, 10, 0.1)};
     }},
    {"alpha 0.5", false, 0xFF102030, {kAll},
     [](const Rasters& r) { return std::vector{blit(r.photo, 5, 5, 0.5), blit(r.glass, 50, 40, 0.5)}; }},
    {"one-colour rasters", false, 0xFFFFFFFF, {kAll},
     [](const Rasters& r) {
         return std::vector{blit(r.glass, 0, 0), blit(r.tint, 20, 10), blit(r.paint, 60, 40),
                            blit(r.paint, 90, 20, 0.37), blit(r.tint, 100, 60, 0.5)};
     }},
    {"rectangles on whole pixels", false, 0xFFFFFFFF, {kAll},
     [](const Rasters& r) {
         return std::vector{blit(r.glass, 0, 0), solidRect(20, 15, 50, 40, {0.9, 0.2, 0.1, 1}),
                            solidRect(40, 30, 90, 60, {0.1, 0.3, 0.8, 0.6}),
                            solidRect(-1000, 80, 5000, 20, {0.5, 0.7, 0.2, 1}, 0.37),
                            solidRect(100, 0, 30, 50, {1, 1, 0, 1}, 0.5)};
     }},
    {"frame around a window", false, 0xFFFFFFFF, {{0, 0, 60, 50}, {60, 0, 160, 30}, {70, 40, 110, 70}, {0, 90, 160, 120}},
     [](const Rasters& r) {
         return std::vector{blit(r.photo, 30, 20), blit(r.glass, 50, 30, 0.5), blit(r.frame, 20, 15),
                            blit(r.frame, 70, 30, 0.37)};
     }},
    {"several dirty rectangles", false, 0xFF806040, {{3, 4, 40, 20}, {50, 10, 51, 90}, {70, 60, 150, 115}},
     [](const Rasters& r) {
         return std::vector{blit(r.photo, 10, 12), blit(r.glass, 40, 30), blit(r.tint, 60, 50, 0.37),
                            solidRect(45, 0, 20, 120, {0.2, 0.4, 0.6, 0.8})};
     }},
    {"entries half outside", false, 0xFFFFFFFF, {{0, 0, 80, 120}, {80, 50, 160, 120}},
     [](const Rasters& r) {
         return std::vector{blit(r.photo, -40, -30), blit(r.glass, 120, 80), blit(r.frame, -50, 70, 0.5),
                            blit(r.paint, 130, -20, 0.37), solidRect(140, 100, 60, 60, {0, 0.5, 1, 0.5})};
     }},
    {"entries clipped to their bounds", false, 0xFFFFFFFF, {{0, 0, 160, 60}, {0, 60, 160, 120}},
     [](const Rasters& r) {
         return std::vector{clippedBlit(r.photo, 10, 12, 1, {20, 20, 60, 70}), clippedBlit(r.glass, 40, 30, 0.5, {45, 0, 90, 80}),
                            clippedBlit(r.tint, 80, 40, 1, {90, 50, 120, 100})};
     }},
    {"translucent background", false, 0x80FF8040, {{10, 10, 150, 110}},
     [](const Rasters& r) { return std::vector{blit(r.glass, 30, 20, 0.37)}; }},
    {"opaque middles copied, edges blended", false, 0xFFFFFFFF, {{0, 0, 100, 60}, {0, 60, 160, 120}, {100, 0, 160, 60}},
     [](const Rasters& r) {
         return std::vector{blit(r.glass, 0, 0), blit(r.card, 10, 8), blit(r.card, 60, 40), blit(r.card, 100, -30),
                            clippedBlit(r.card, 30, 30, 1, {40, 35, 110, 95}), blit(r.card, 5, 50, 0.98)};
     }},
    {"mirrored along x, y and both", false, 0xFFFFFFFF, {kAll},
     [](const Rasters& r) {
         return std::vector{mirroredBlit(r.photo, 90, 10, true, false), mirroredBlit(r.glass, 60, 100, false, true),
                            mirroredBlit(r.glass, 150, 110, true, true), mirroredBlit(r.card, 160, 80, true, true),
                            mirroredBlit(r.photo, 130, 120, true, true, 1, true)};
     }},
    {"mirrored at alpha 0.37 and 0.5, one-colour, framed", false, 0xFF204060,
     {{0, 0, 60, 50}, {60, 0, 160, 30}, {70, 40, 110, 70}, {0, 90, 160, 120}},
     [](const Rasters& r) {
         return std::vector{mirroredBlit(r.photo, 85, 75, true, true, 0.37), mirroredBlit(r.glass, 100, 20, true, false, 0.5),
                            mirroredBlit(r.tint, 120, 100, false, true, 0.37), mirroredBlit(r.paint, 150, 70, true, true),
                            mirroredBlit(r.frame, 120, 95, true, true), mirroredBlit(r.frame, 60, 0, false, true, 0.5, true)};
     }},
    {"mirrored, clipped and half outside, between entries cairo draws", true, 0xFFFFFFFF,
     {{0, 0, 80, 120}, {80, 50, 160, 120}},
     [](const Rasters& r) {
         Entry clipped = mirroredBlit(r.glass, 70, 70, true, true, 0.5);
         clipped.clipped = true;
         clipped.bounds = clipped.bounds.intersect({10, 20, 50, 60});
         return std::vector{mirroredBlit(r.photo, 30, 20, true, false), scaledBlit(r.glass, 40, 30, 0.75), clipped,
                            mirroredBlit(r.glass, 20, 150, false, true), mirroredBlit(r.card, 200, 100, true, false),
                            scaledBlit(r.frame, 50, 40, 1.25), mirroredBlit(r.frame, 170, 130, true, true, 0.37)};
     }},
    {"scaled to nearby sizes, at fractional places", false, 0xFFFFFFFF, {{0, 0, 100, 60}, {0, 60, 160, 120}, {100, 0, 160, 60}},
     [](const Rasters& r) {
         return std::vector{blit(r.glass, 0, 0), transformedBlit(r.photo, {0.84, 0, 0, 0.84, 11.52, 4.04}),
                            transformedBlit(r.glass, {0.84, 0, 0, 0.84, 70.37, 50.9}, 0.37),
                            transformedBlit(r.card, {2, 0, 0, 1, 3.5, 70.25}), transformedBlit(r.frame, {1.1, 0, 0, 0.93, 80.75, -7.2}, 0.5),
                            transformedBlit(r.tint, {0.5, 0, 0, 0.625, 120.125, 90.5}, 0.86),
                            transformedBlit(r.paint, {1.25, 0, 0, 1.25, -30.6, 95.1})};
     }},
    {"turned and scaled, clipped, at alpha below 1", false, 0xFF406080, {{5, 5, 70, 50}, {70, 5, 150, 50}, {0, 50, 160, 118}},
     [](const Rasters& r) {
         return std::vector{transformedBlit(r.glass, turned(5.29, 1, 40.3, 10.7), 0.95),
                            transformedBlit(r.photo, turned(15.88, 0.5, 90.25, 5.5), 0.86),
                            transformedBlit(r.card, turned(60, 0.6, 60.72, 40.24), 0.67, {50, 45, 120, 110}),
                            transformedBlit(r.frame, turned(-30, 0.9, 5, 70)), transformedBlit(r.paint, turned(180.5, 0.7, 150, 118)),
                            transformedBlit(r.glass, turned(90.001, 1.3, 150.5, 60.5), 0.5)};
     }},
    {"scaled between whole-pixel entries, onto a new surface", true, 0xFFFFFFFF, {{0, 0, 100, 120}, {100, 20, 160, 90}},
     [](const Rasters& r) {
         return std::vector{blit(r.glass, 10, 10), scaledBlit(r.photo, 30, 20, 0.75), blit(r.tint, 60, 50, 0.37),
                            scaledBlit(r.frame, 50, 40, 1.25)};
     }},
};

TEST(WholePixelComposite, GivesTheBytesOfPlainCairo) {
    const Rasters r;
    ASSERT_TRUE(r.photo->whollyOpaque());
    ASSERT_FALSE(r.glass->solid);
    ASSERT_TRUE(r.tint->solid && r.paint->solid);
    ASSERT_TRUE(r.frame->hasClearPart());
    ASSERT_TRUE(r.card->hasOpaquePart() && !r.card->whollyOpaque());
    RasterCache cache;
    Stats stats;
    DrawListBuilder builder(cache, stats);
    const Fill before = [](Noise& n, int, int, int, int) { return pixel(n, n.byte()); };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        cairo_surface_t* composited =
            c.fresh ? cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H) : image(W, H, 99, before);
        cairo_surface_t* painted = c.fresh ? cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H) : image(W, H, 99, before);
        std::vector<Entry> list = c.list(r);
        drawWithCairo(painted, list, c.rects, c.background);
        composite(composited, list, c.rects, c.background, builder, stats);
        const auto a = bytes(composited), b = bytes(painted);
        EXPECT_TRUE(a == b) << "first difference " << firstDifference(a, b, cairo_image_surface_get_stride(painted));
        cairo_surface_destroy(composited);
        cairo_surface_destroy(painted);
    }
}

}  // namespace
