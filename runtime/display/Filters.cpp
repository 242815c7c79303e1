// Display filters on non-premultiplied ARGB images: colour matrix, box blur, glow, drop shadow and
// displacement map. Blurs and compositing work on premultiplied floating-point planes so that
// transparent pixels (whose colour is meaningless) never bleed dark fringes into their neighbours.
#include "runtime/display/Filters.h"

#include <cmath>
#include <numbers>

#include "runtime/display/BitmapData.h"
#include "runtime/display/PixelOps.h"

namespace rt {

using namespace pixel;

namespace {

constexpr double kMaxBlur = 255;  // wider blurs are clamped; they would only cost time
constexpr int kMaxQuality = 15;

// Size of the area both images share (filters never write outside either).
struct Area {
    int w = 0, h = 0;
    std::size_t count() const { return std::size_t(w) * std::size_t(h); }
};
Area common(const BitmapData& a, const BitmapData& b) {
    return {std::min(a.width(), b.width()), std::min(a.height(), b.height())};
}

// Writes one pixel of dst, keeping an opaque image opaque.
void store(BitmapData& dst, std::size_t i, std::uint32_t argb) {
    dst.pixels()[i] = dst.transparent() ? argb : (argb | 0xFF000000);
}

// Copies src to dst unchanged over the shared area.
void copyThrough(const BitmapData& src, BitmapData& dst) {
    Area a = common(src, dst);
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x)
            store(dst, std::size_t(y) * dst.width() + x, src.pixels()[std::size_t(y) * src.width() + x]);
    dst.touch();
}

double finiteOr(double v, double fallback) { return std::isfinite(v) ? v : fallback; }
double unit(double v) { return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0); }

// Blur settings after clamping: radius per axis (0 means none) and number of passes.
struct BlurSpec {
    double rx = 0, ry = 0;
    int passes = 0;
    bool none() const { return passes <= 0 || (rx <= 0 && ry <= 0); }
};

double blurRadius(double blur) {
    if (!(blur > 1)) return 0;  // NaN and blurs up to one pixel leave the axis alone
    return std::min(blur, kMaxBlur) / 2;
}

BlurSpec blurSpec(double blurX, double blurY, int quality) {
    BlurSpec s;
    if (quality <= 0) return s;
    s.passes = std::min(quality, kMaxQuality);
    s.rx = blurRadius(blurX);
    s.ry = blurRadius(blurY);
    return s;
}

// How far a blur reaches past the source on each side.
double blurGrowth(double blur, int quality) {
    double r = blurRadius(blur);
    if (r <= 0 || quality <= 0) return 0;
    return std::ceil(r) * std::min(quality, kMaxQuality);
}

Rect grow(const Rect& r, double gx, double gy) { return {r.x - gx, r.y - gy, r.width + 2 * gx, r.height + 2 * gy}; }

// One box pass along a line of n values spaced `stride` apart. The box covers radius r on each
// side: every tap within floor(r) counts fully and the next one by the fraction left over, and the
// sum is divided by the box width 2r + 1. Samples beyond the line read `border`.
void boxLine(float* v, int n, std::ptrdiff_t stride, double r, float border, std::vector<double>& prefix) {
    long long full = (long long)std::floor(r);
    double frac = r - double(full);
    double norm = 2 * r + 1;
    prefix.assign(std::size_t(n) + 1, 0);
    for (int i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + v[i * stride];
    auto at = [&](long long i) -> double { return i < 0 || i >= n ? border : prefix[i + 1] - prefix[i]; };
    for (long long i = 0; i < n; ++i) {
        long long lo = i - full, hi = i + full;
        long long cl = std::max(lo, 0LL), ch = std::min(hi, (long long)n - 1);
        long long inside = ch >= cl ? ch - cl + 1 : 0;
        double sum = (inside ? prefix[ch + 1] - prefix[cl] : 0) + double(2 * full + 1 - inside) * border;
        if (frac > 0) sum += frac * (at(lo - 1) + at(hi + 1));
        v[i * stride] = float(sum / norm);
    }
}

// Box-blurs a w x h plane `passes` times along each axis.
void blurPlane(std::vector<float>& plane, int w, int h, const BlurSpec& s, float border) {
    if (s.none() || w <= 0 || h <= 0) return;
    std::vector<double> prefix;
    for (int p = 0; p < s.passes; ++p) {
        if (s.rx > 0)
            for (int y = 0; y < h; ++y) boxLine(&plane[std::size_t(y) * w], w, 1, s.rx, border, prefix);
        if (s.ry > 0)
            for (int x = 0; x < w; ++x) boxLine(&plane[std::size_t(x)], h, w, s.ry, border, prefix);
    }
}

// Premultiplied colour with channels in 0..1.
struct Premul {
    double a = 0, r = 0, g = 0, b = 0;
};

Premul premul(std::uint32_t p) {
    double a = alphaOf(p) / 255.0;
    return {a, redOf(p) / 255.0 * a, greenOf(p) / 255.0 * a, blueOf(p) / 255.0 * a};
}

std::uint32_t unpremul(const Premul& c) {
    std::uint32_t a = clampByte(c.a * 255);
    if (a == 0) return 0;
    double k = 255 / c.a;
    return pack(a, clampByte(c.r * k), clampByte(c.g * k), clampByte(c.b * k));
}

// top over bottom, premultiplied.
Premul overP(const Premul& t, const Premul& b) {
    double k = 1 - t.a;
    return {t.a + b.a * k, t.r + b.r * k, t.g + b.g * k, t.b + b.b * k};
}

Premul scaled(const Premul& c, double k) { return {c.a * k, c.r * k, c.g * k, c.b * k}; }

// Shared body of glow and drop shadow: a blurred (and possibly offset) alpha silhouette in a
// solid colour, outside the shape or, for inner effects, inside it.
struct ShadowSpec {
    std::uint32_t color;
    double alpha, blurX, blurY, strength;
    int quality;
    bool inner, knockout, hideObject;
    long long offX, offY;
};

void applyShadow(const BitmapData& src, BitmapData& dst, const ShadowSpec& s) {
    Area a = common(src, dst);
    if (a.count() == 0) return;
    const int w = a.w, h = a.h;
    auto srcAt = [&](int x, int y) { return src.pixels()[std::size_t(y) * src.width() + x]; };

    // Silhouette: the source alpha, or for inner effects its inverse (everything outside the
    // image counts as outside the shape, so the inverse is 255 there).
    const float border = s.inner ? 255.f : 0.f;
    std::vector<float> plane(a.count());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float al = float(alphaOf(srcAt(x, y)));
            plane[std::size_t(y) * w + x] = s.inner ? 255.f - al : al;
        }
    blurPlane(plane, w, h, blurSpec(s.blurX, s.blurY, s.quality), border);

    double strength = std::isnan(s.strength) ? 0 : std::max(s.strength, 0.0);
    double alpha = unit(s.alpha);
    double cr = redOf(s.color) / 255.0, cg = greenOf(s.color) / 255.0, cb = blueOf(s.color) / 255.0;

    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The silhouette shifted by the offset; samples from beyond the image read the border.
            long long sx = x - s.offX, sy = y - s.offY;
            double sil = (sx < 0 || sy < 0 || sx >= w || sy >= h) ? border : plane[std::size_t(sy * w + sx)];
            double ga = std::min(sil * strength, 255.0) / 255.0 * alpha;
            Premul source = premul(srcAt(x, y));
            Premul out;
            if (s.inner) {
                ga *= source.a;  // only inside the shape
                Premul glow{ga, cr * ga, cg * ga, cb * ga};
                out = s.knockout || s.hideObject ? glow : overP(glow, source);
            } else {
                Premul glow{ga, cr * ga, cg * ga, cb * ga};
                if (s.knockout) out = scaled(glow, 1 - source.a);
                else if (s.hideObject) out = glow;
                else out = overP(source, glow);
            }
            store(dst, std::size_t(y) * dst.width() + x, unpremul(out));
        }
    }
    dst.touch();
}

// Offset of a drop shadow in whole pixels.
void shadowOffset(double distance, double angle, long long& ox, long long& oy) {
    double rad = finiteOr(angle, 0) * std::numbers::pi / 180;
    double d = std::clamp(finiteOr(distance, 0), -1e6, 1e6);
    ox = (long long)std::lround(std::cos(rad) * d);
    oy = (long long)std::lround(std::sin(rad) * d);
}

// The map channel named by a BitmapData channel flag; an unknown flag reads as "no displacement".
std::uint32_t mapChannel(std::uint32_t p, unsigned flag) {
    switch (flag) {
        case BitmapData::RED: return redOf(p);
        case BitmapData::GREEN: return greenOf(p);
        case BitmapData::BLUE: return blueOf(p);
        case BitmapData::ALPHA: return alphaOf(p);
        default: return 128;
    }
}

}  // namespace

// --- ColorMatrixFilter ---

void ColorMatrixFilter::apply(const BitmapData& src, BitmapData& dst) const {
    Area area = common(src, dst);
    const auto& m = matrix;
    for (int y = 0; y < area.h; ++y) {
        for (int x = 0; x < area.w; ++x) {
            std::uint32_t p = src.pixels()[std::size_t(y) * src.width() + x];
            double r = redOf(p), g = greenOf(p), b = blueOf(p), a = alphaOf(p);
            auto row = [&](int i) { return clampByte(m[i] * r + m[i + 1] * g + m[i + 2] * b + m[i + 3] * a + m[i + 4]); };
            store(dst, std::size_t(y) * dst.width() + x, pack(row(15), row(0), row(5), row(10)));
        }
    }
    dst.touch();
}

// --- BlurFilter ---

Rect BlurFilter::outputRect(const Rect& source) const {
    return grow(source, blurGrowth(blurX, quality), blurGrowth(blurY, quality));
}

void BlurFilter::apply(const BitmapData& src, BitmapData& dst) const {
    BlurSpec spec = blurSpec(blurX, blurY, quality);
    if (spec.none()) return copyThrough(src, dst);
    Area area = common(src, dst);
    if (area.count() == 0) return;
    const int w = area.w, h = area.h;
    std::vector<float> planes[4];
    for (auto& pl : planes) pl.resize(area.count());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Premul c = premul(src.pixels()[std::size_t(y) * src.width() + x]);
            std::size_t i = std::size_t(y) * w + x;
            planes[0][i] = float(c.a);
            planes[1][i] = float(c.r);
            planes[2][i] = float(c.g);
            planes[3][i] = float(c.b);
        }
    for (auto& pl : planes) blurPlane(pl, w, h, spec, 0.f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::size_t i = std::size_t(y) * w + x;
            store(dst, std::size_t(y) * dst.width() + x, unpremul({planes[0][i], planes[1][i], planes[2][i], planes[3][i]}));
        }
    dst.touch();
}

// --- GlowFilter ---

Rect GlowFilter::outputRect(const Rect& source) const {
    if (inner) return source;
    return grow(source, blurGrowth(blurX, quality), blurGrowth(blurY, quality));
}

void GlowFilter::apply(const BitmapData& src, BitmapData& dst) const {
    applyShadow(src, dst, {color, alpha, blurX, blurY, strength, quality, inner, knockout, false, 0, 0});
}

// --- DropShadowFilter ---

Rect DropShadowFilter::outputRect(const Rect& source) const {
    if (inner) return source;
    long long ox = 0, oy = 0;
    shadowOffset(distance, angle, ox, oy);
    Rect shadow = grow(source, blurGrowth(blurX, quality), blurGrowth(blurY, quality));
    shadow.x += double(ox);
    shadow.y += double(oy);
    return source.united(shadow);
}

void DropShadowFilter::apply(const BitmapData& src, BitmapData& dst) const {
    long long ox = 0, oy = 0;
    shadowOffset(distance, angle, ox, oy);
    applyShadow(src, dst, {color, alpha, blurX, blurY, strength, quality, inner, knockout, hideObject, ox, oy});
}

// --- DisplacementMapFilter ---

void DisplacementMapFilter::apply(const BitmapData& src, BitmapData& dst) const {
    Area area = common(src, dst);
    if (area.count() == 0) return;
    const int w = area.w, h = area.h;
    const BitmapData* map = mapBitmap && !mapBitmap->disposed() ? mapBitmap.get() : nullptr;
    double mpx = snap(mapPoint.x), mpy = snap(mapPoint.y);
    long long mapX = std::isnan(mpx) ? 0 : (long long)mpx, mapY = std::isnan(mpy) ? 0 : (long long)mpy;
    double kx = finiteOr(scaleX, 0) / 256, ky = finiteOr(scaleY, 0) / 256;
    std::uint32_t outside = (clampByte(unit(alpha) * 255) << 24) | (color & 0xFFFFFF);
    auto srcAt = [&](long long x, long long y) { return src.pixels()[std::size_t(y * src.width() + x)]; };

    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Map value at this pixel; outside the map 128 means "stay".
            std::uint32_t cx = 128, cy = 128;
            long long qx = x - mapX, qy = y - mapY;
            if (map && qx >= 0 && qy >= 0 && qx < map->width() && qy < map->height()) {
                std::uint32_t mp = map->getPixel32(int(qx), int(qy));
                cx = mapChannel(mp, componentX);
                cy = mapChannel(mp, componentY);
            }
            double fx = std::floor(x + (double(cx) - 128) * kx);
            double fy = std::floor(y + (double(cy) - 128) * ky);
            std::uint32_t out;
            if (fx >= 0 && fy >= 0 && fx < w && fy < h) {
                out = srcAt((long long)fx, (long long)fy);
            } else {
                switch (mode) {
                    case Mode::Wrap: {
                        double wx = std::fmod(fx, double(w)), wy = std::fmod(fy, double(h));
                        if (wx < 0) wx += w;
                        if (wy < 0) wy += h;
                        out = srcAt((long long)wx, (long long)wy);
                        break;
                    }
                    case Mode::Clamp:
                        out = srcAt((long long)std::clamp(fx, 0.0, double(w - 1)),
                                    (long long)std::clamp(fy, 0.0, double(h - 1)));
                        break;
                    case Mode::Ignore: out = srcAt(x, y); break;
                    case Mode::Color:
                    default: out = outside; break;
                }
            }
            store(dst, std::size_t(y) * dst.width() + x, out);
        }
    }
    dst.touch();
}

}  // namespace rt
