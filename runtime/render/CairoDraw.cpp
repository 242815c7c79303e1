/*
 * Draws display-list graphics and text fields through Cairo and moves pixels between straight and
 * premultiplied form. Path drawing runs element by element: the fill's source is set, the path is
 * added and filled, and the same path is then stroked. Colours pass through transformColor on
 * their way to Cairo, while applyColorTransform does the matching work on pixels already drawn.
 * Whole-surface pixel loops share forEachRow, which brackets direct memory access with the flush
 * and dirty mark that Cairo requires. Degenerate input, such as a flat matrix or a non-finite
 * number, is dropped or replaced before it reaches Cairo.
 */
#include "runtime/render/CairoDraw.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "runtime/display/BitmapData.h"
#include "runtime/display/Graphics.h"
#include "runtime/render/Surface.h"

namespace rt::render {
namespace {

constexpr double kGradientHalf = 819.2;  // the gradient box spans -819.2..819.2
// Mitred joins longer than three line widths, at angles sharper than about 39 degrees, are cut to
// a bevel.
constexpr double kMiterLimit = 3;

// The negated test sends NaN to 0 as well as negatives, and both range checks come before the
// cast, which is undefined for values that do not fit. 127.5 rounds up to 128.
std::uint32_t clampByte(double v) {
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return std::uint32_t(v + 0.5);
}

}  // namespace

// Rounds to nearest, so no channel ends above alpha: 0x80FF0000 gives (255 * 128 + 127) / 255 =
// 128, hence 0x80800000. At alpha 0 the colour is lost for good.
std::uint32_t premultiply(std::uint32_t argb) {
    std::uint32_t a = argb >> 24;
    if (a == 255) return argb;
    if (a == 0) return 0;
    auto ch = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (ch((argb >> 16) & 0xFF) << 16) | (ch((argb >> 8) & 0xFF) << 8) | ch(argb & 0xFF);
}

// Only approximately undoes premultiply at low alpha: channel 100 at alpha 10 is stored as 4 and
// comes back as 102. The cap at 255 covers a channel larger than its alpha, which would otherwise
// spill into the neighbouring one.
std::uint32_t unpremultiply(std::uint32_t p) {
    std::uint32_t a = p >> 24;
    if (a == 255) return p;
    if (a == 0) return 0;
    auto ch = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (ch((p >> 16) & 0xFF) << 16) | (ch((p >> 8) & 0xFF) << 8) | ch(p & 0xFF);
}

// Half-transparent red 0x80FF0000 over opaque blue 0xFF0000FF: ws = 32640, wd = 32385, wa = 65025,
// giving 0xFF80007F. Past the early returns sa is above 0, so wa is never 0, and the largest sum,
// about 255 * 65025, fits in 32 bits.
std::uint32_t sourceOver(std::uint32_t top, std::uint32_t bottom) {
    const std::uint32_t sa = top >> 24;
    if (sa == 255) return top;
    if (sa == 0) return bottom;
    const std::uint32_t da = bottom >> 24;
    // Weights scaled by 255 * 255: the top's own, and what shows of the bottom through it.
    const std::uint32_t ws = sa * 255, wd = da * (255 - sa), wa = ws + wd;
    auto mix = [&](int shift) {
        return (((top >> shift) & 0xFF) * ws + ((bottom >> shift) & 0xFF) * wd + wa / 2) / wa;
    };
    return (((wa + 127) / 255) << 24) | (mix(16) << 16) | (mix(8) << 8) | mix(0);
}

namespace {

// Row access to an image surface of the given size (after a flush).
template <typename F>
void forEachRow(cairo_surface_t* s, F&& f) {
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    if (!data) return;
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    // Rows are stepped in bytes because the stride may be wider than the pixels of a row.
    for (int y = 0; y < h; ++y) f(y, reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t(y) * stride), w);
    cairo_surface_mark_dirty(s);
}

void setColor(cairo_t* cr, std::uint32_t rgb, double alpha, const ColorTransform* ct) {
    Rgba c = transformColor(rgb, alpha, ct);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

void addPath(cairo_t* cr, const std::vector<PathCommand>& path) {
    cairo_new_path(cr);
    for (const auto& c : path) {
        switch (c.op) {
            case PathCommand::Op::Move: cairo_move_to(cr, c.to.x, c.to.y); break;
            case PathCommand::Op::Line: cairo_line_to(cr, c.to.x, c.to.y); break;
            case PathCommand::Op::Cubic:
                // A cubic with no current point starts at its first control point.
                if (!cairo_has_current_point(cr)) cairo_move_to(cr, c.c1.x, c.c1.y);
                cairo_curve_to(cr, c.c1.x, c.c1.y, c.c2.x, c.c2.y, c.to.x, c.to.y);
                break;
            case PathCommand::Op::Close: cairo_close_path(cr); break;
        }
    }
}

bool finite(const Matrix& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.tx) && std::isfinite(m.ty);
}

// Sets a gradient as the source; false when the gradient cannot be drawn (no stops, flat matrix).
bool setGradient(cairo_t* cr, const GradientSpec& g, const ColorTransform* ct) {
    // The shortest list decides: three colours with two alphas and two ratios give two stops.
    std::size_t n = std::min({g.colors.size(), g.alphas.size(), g.ratios.size()});
    // The matrix is inverted below, so a flat one is refused here; a singular pattern matrix would
    // put the Cairo objects into an error state and stop later drawing too.
    if (n == 0 || !finite(g.matrix) || std::fabs(g.matrix.determinant()) < 1e-12) return false;
    cairo_pattern_t* p;
    if (g.type == GradientSpec::Type::Radial) {
        // Keeps the focal point strictly inside the outer circle, since on its edge the gradient
        // degenerates. A ratio of 0.5 puts it at x = 409.6.
        double f = std::isfinite(g.focalPointRatio) ? std::clamp(g.focalPointRatio, -0.999, 0.999) : 0.0;
        p = cairo_pattern_create_radial(f * kGradientHalf, 0, 0, 0, 0, kGradientHalf);
    } else {
        p = cairo_pattern_create_linear(-kGradientHalf, 0, kGradientHalf, 0);
    }
    for (std::size_t i = 0; i < n; ++i) {
        double at = std::isfinite(g.ratios[i]) ? std::clamp(g.ratios[i] / 255.0, 0.0, 1.0) : 0.0;
        Rgba c = transformColor(g.colors[i], std::isfinite(g.alphas[i]) ? std::clamp(g.alphas[i], 0.0, 1.0) : 1.0, ct);
        cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, c.a);
    }
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    cairo_matrix_t m;
    // Cairo's pattern matrix goes from user space to pattern space, the opposite way to the
    // gradient's own matrix, hence the inverse.
    toCairo(g.matrix.inverted(), m);
    cairo_pattern_set_matrix(p, &m);
    cairo_set_source(cr, p);
    // The context holds its own reference, so this drops only ours.
    cairo_pattern_destroy(p);
    return true;
}

bool setBitmapFill(cairo_t* cr, const FillStyle& f, const BitmapSource& bitmaps) {
    // An empty bitmaps function would throw when called, so it is tested along with the image and
    // the matrix.
    if (!f.bitmap || !bitmaps || !finite(f.bitmapMatrix) || std::fabs(f.bitmapMatrix.determinant()) < 1e-12)
        return false;
    // The surface is borrowed: the pattern takes its own reference, and nothing here destroys it.
    cairo_surface_t* s = bitmaps(f.bitmap);
    if (!s) return false;
    cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
    // Without repeat the edge pixels continue outwards, as the original runtime clamps.
    cairo_pattern_set_extend(p, f.repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(p, f.smooth ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
    cairo_matrix_t m;
    toCairo(f.bitmapMatrix.inverted(), m);
    cairo_pattern_set_matrix(p, &m);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
    return true;
}

// Device pixels per user unit of line width (the geometric mean of the axes' scales).
double deviceScale(cairo_t* cr) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // Taken from the determinant, so rotation and mirroring do not change it: scales of 2 and 8
    // give 4.
    return std::sqrt(std::fabs(m.xx * m.yy - m.xy * m.yx));
}

}  // namespace

void toCairo(const Matrix& m, cairo_matrix_t& out) { cairo_matrix_init(&out, m.a, m.b, m.c, m.d, m.tx, m.ty); }

// Works on the 0..255 scale that the offsets use and clamps only at the end: red 200 with
// multiplier 0.5 and offset 20 becomes 120, returned as about 0.47. A non-finite result becomes 0,
// even for positive infinity.
Rgba transformColor(std::uint32_t rgb, double alpha, const ColorTransform* ct) {
    double r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF, a = alpha * 255;
    if (ct) {
        r = r * ct->redMultiplier + ct->redOffset;
        g = g * ct->greenMultiplier + ct->greenOffset;
        b = b * ct->blueMultiplier + ct->blueOffset;
        a = a * ct->alphaMultiplier + ct->alphaOffset;
    }
    auto unit = [](double v) { return std::isfinite(v) ? std::clamp(v / 255.0, 0.0, 1.0) : 0.0; };
    return {unit(r), unit(g), unit(b), unit(a)};
}

cairo_surface_t* premultipliedCopy(const BitmapData& bmp) {
    if (bmp.width() <= 0 || bmp.height() <= 0) return nullptr;
    cairo_surface_t* s = newSurface(CAIRO_FORMAT_ARGB32, bmp.width(), bmp.height());
    if (!s) return nullptr;
    writePixels(bmp, s);
    return s;
}

// Copies only the area common to both; surface pixels beyond the image keep their values.
void writePixels(const BitmapData& in, cairo_surface_t* surface) {
    const auto& px = in.pixels();
    forEachRow(surface, [&](int y, std::uint32_t* row, int w) {
        if (y >= in.height()) return;
        const std::uint32_t* src = px.data() + std::size_t(y) * in.width();
        for (int x = 0; x < w && x < in.width(); ++x) row[x] = premultiply(src[x]);
    });
}

void writePixels(const BitmapData& in, cairo_surface_t* surface, int x0, int y0, int x1, int y1) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min({x1, in.width(), cairo_image_surface_get_width(surface)});
    y1 = std::min({y1, in.height(), cairo_image_surface_get_height(surface)});
    if (x1 <= x0 || y1 <= y0) return;
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    if (!data) return;
    const int stride = cairo_image_surface_get_stride(surface);
    const auto& px = in.pixels();
    // The plain copy below relies on a non-transparent image storing alpha 255 in its pixels; any
    // other alpha would reach the surface unpremultiplied.
    const bool opaque = !in.transparent();
    for (int y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
        const std::uint32_t* src = px.data() + std::size_t(y) * in.width();
        if (opaque) std::copy(src + x0, src + x1, row + x0);  // opaque pixels are premultiplied already
        else
            for (int x = x0; x < x1; ++x) row[x] = premultiply(src[x]);
    }
    cairo_surface_mark_dirty_rectangle(surface, x0, y0, x1 - x0, y1 - y0);
}

void readPixels(cairo_surface_t* surface, BitmapData& out) {
    auto& px = out.pixels();
    forEachRow(surface, [&](int y, std::uint32_t* row, int w) {
        if (y >= out.height()) return;
        std::uint32_t* dst = px.data() + std::size_t(y) * out.width();
        for (int x = 0; x < w && x < out.width(); ++x) dst[x] = unpremultiply(row[x]);
    });
}

// Multipliers and offsets apply to straight colour, so each pixel is unpremultiplied first. With
// redMultiplier 0.5, 0x80400000 has straight red 128, which becomes 64 and is stored as
// 0x80200000. Skipping zero pixels keeps an alpha offset from filling the empty surroundings.
void applyColorTransform(cairo_surface_t* surface, const ColorTransform& ct) {
    forEachRow(surface, [&](int, std::uint32_t* row, int w) {
        for (int x = 0; x < w; ++x) {
            if (row[x] == 0) continue;  // the transform applies to drawn pixels only
            std::uint32_t p = unpremultiply(row[x]);
            std::uint32_t a = clampByte((p >> 24) * ct.alphaMultiplier + ct.alphaOffset);
            std::uint32_t r = clampByte(((p >> 16) & 0xFF) * ct.redMultiplier + ct.redOffset);
            std::uint32_t g = clampByte(((p >> 8) & 0xFF) * ct.greenMultiplier + ct.greenOffset);
            std::uint32_t b = clampByte((p & 0xFF) * ct.blueMultiplier + ct.blueOffset);
            row[x] = premultiply((a << 24) | (r << 16) | (g << 8) | b);
        }
    });
}

bool drawsNothing(const GraphicsElement& e) {
    if (e.path.empty()) return true;
    // Written as a negation so that a NaN alpha counts as invisible.
    auto clear = [](double alpha) { return !(alpha > 0); };
    if (e.line.active() && !clear(e.line.alpha)) return false;
    switch (e.fill.kind) {
        case FillStyle::Kind::None: return true;
        case FillStyle::Kind::Solid: return clear(e.fill.alpha);
        case FillStyle::Kind::Gradient:
            // An empty alpha list also counts as nothing, in agreement with setGradient, which
            // refuses a gradient without stops.
            return std::all_of(e.fill.gradient.alphas.begin(), e.fill.gradient.alphas.end(), clear);
        case FillStyle::Kind::Bitmap: return false;
    }
    return false;
}

bool drawsNothing(const Graphics& g) {
    return std::all_of(g.elements().begin(), g.elements().end(),
                       [](const GraphicsElement& e) { return drawsNothing(e); });
}

void drawGraphics(cairo_t* cr, const Graphics& g, const BitmapSource& bitmaps, const ColorTransform* ct) {
    cairo_save(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_miter_limit(cr, kMiterLimit);
    // Read once for all elements: the hairline branch changes the matrix only between its own save
    // and restore.
    const double scale = deviceScale(cr);
    for (const GraphicsElement& e : g.elements()) {
        if (drawsNothing(e)) continue;
        bool fill = false;
        switch (e.fill.kind) {
            case FillStyle::Kind::None: break;
            case FillStyle::Kind::Solid:
                setColor(cr, e.fill.color, e.fill.alpha, ct);
                fill = true;
                break;
            case FillStyle::Kind::Gradient: fill = setGradient(cr, e.fill.gradient, ct); break;
            case FillStyle::Kind::Bitmap: fill = setBitmapFill(cr, e.fill, bitmaps); break;
        }
        const bool stroke = e.line.active() && std::isfinite(e.line.thickness);
        // A fill that could not be set up does not hold back the element's line.
        if (!fill && !stroke) continue;
        addPath(cr, e.path);
        if (fill) cairo_fill_preserve(cr);
        if (stroke) {
            setColor(cr, e.line.color, e.line.alpha, ct);
            cairo_set_line_join(cr, e.line.roundJoints ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
            // Thickness 3 at scale 0.25 is 0.75 device pixels, so it takes the hairline branch.
            if (e.line.thickness * scale < 1) {
                // Thinner than a pixel (thickness 0 included): a one-pixel hairline in device space.
                cairo_save(cr);
                // The path was already converted to device space when it was added, so changing
                // the matrix now affects the pen and not the shape.
                cairo_identity_matrix(cr);
                cairo_set_line_width(cr, 1);
                cairo_stroke_preserve(cr);
                cairo_restore(cr);
            } else {
                cairo_set_line_width(cr, e.line.thickness);
                cairo_stroke_preserve(cr);
            }
        }
        // Cairo's save and restore leave the path alone, so the preserved one is dropped
        // explicitly.
        cairo_new_path(cr);
    }
    cairo_restore(cr);
}

// Paints background, text, then border, so the border lies over the text. A negative or non-finite
// size becomes 0, which leaves only the text.
void drawTextField(cairo_t* cr, const TextKey& key) {
    const double w = std::isfinite(key.content.width) ? std::max(0.0, key.content.width) : 0.0;
    const double h = std::isfinite(key.content.height) ? std::max(0.0, key.content.height) : 0.0;
    if (key.background && w > 0 && h > 0) {
        setColor(cr, key.backgroundColor, 1, nullptr);
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_fill(cr);
    }
    text::draw(cr, key.content);
    if (key.border && w > 0 && h > 0) {
        // A one-pixel line just inside the box; on pixel centres when the box is axis-aligned.
        setColor(cr, key.borderColor, 1, nullptr);
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        cairo_save(cr);
        if (m.xy == 0 && m.yx == 0) {
            double x0 = 0, y0 = 0, x1 = w, y1 = h;
            cairo_user_to_device(cr, &x0, &y0);
            cairo_user_to_device(cr, &x1, &y1);
            // Min and max keep the edges in order under a mirroring matrix. A box from 10.3 to
            // 60.3 gives l = 10 and r = 60; the line then runs at 10.5 and 59.5, filling pixel
            // columns 10 and 59 exactly instead of smearing over two.
            double l = std::round(std::min(x0, x1)), r = std::round(std::max(x0, x1));
            double t = std::round(std::min(y0, y1)), b = std::round(std::max(y0, y1));
            cairo_identity_matrix(cr);
            if (r - l >= 1 && b - t >= 1) cairo_rectangle(cr, l + 0.5, t + 0.5, std::max(0.0, r - l - 1),
                                                          std::max(0.0, b - t - 1));
        } else {
            // The rectangle is added before the matrix is reset, so it keeps its rotation or skew
            // while the pen stays one device pixel wide.
            cairo_rectangle(cr, 0, 0, w, h);
            cairo_identity_matrix(cr);
        }
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

}  // namespace rt::render
