#pragma once
// Small pixel helpers shared by BitmapData and the filters (internal to runtime/display):
// channel packing, clamping, rectangle snapping and clipping, source-over compositing and the
// deterministic random generator behind noise and perlinNoise.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "runtime/display/Geometry.h"

namespace rt::pixel {

inline std::uint32_t alphaOf(std::uint32_t p) { return p >> 24; }
inline std::uint32_t redOf(std::uint32_t p) { return (p >> 16) & 0xFF; }
inline std::uint32_t greenOf(std::uint32_t p) { return (p >> 8) & 0xFF; }
inline std::uint32_t blueOf(std::uint32_t p) { return p & 0xFF; }
inline std::uint32_t pack(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Rounds to the nearest byte value; NaN and negatives give 0, anything above 255 gives 255.
inline std::uint32_t clampByte(double v) {
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return std::uint32_t(v + 0.5);
}

// Maps an edge coordinate to a pixel boundary: pixel i is covered when its centre i + 0.5 lies
// inside, so integers stay as they are and halves round down. Kept within a range that every
// later integer sum can hold; NaN stays NaN for the caller to reject.
inline double snap(double v) {
    if (std::isnan(v)) return v;
    return std::clamp(std::ceil(v - 0.5), -1e12, 1e12);
}

// Half-open integer rectangle [x0, x1) x [y0, y1).
struct IRect {
    long long x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    long long width() const { return empty() ? 0 : x1 - x0; }
    long long height() const { return empty() ? 0 : y1 - y0; }
};

// Snaps a rectangle to pixel edges without clipping; NaN anywhere gives an empty rectangle.
inline IRect snapRect(const Rect& r) {
    double l = snap(r.x), t = snap(r.y), rr = snap(r.x + r.width), b = snap(r.y + r.height);
    if (std::isnan(l) || std::isnan(t) || std::isnan(rr) || std::isnan(b)) return {};
    if (rr <= l || b <= t) return {};
    return {(long long)l, (long long)t, (long long)rr, (long long)b};
}

// Snaps a rectangle and clips it to a w x h image.
inline IRect clipRect(const Rect& r, int w, int h) {
    IRect s = snapRect(r);
    if (s.empty()) return {};
    s.x0 = std::max<long long>(s.x0, 0);
    s.y0 = std::max<long long>(s.y0, 0);
    s.x1 = std::min<long long>(s.x1, std::max(w, 0));
    s.y1 = std::min<long long>(s.y1, std::max(h, 0));
    if (s.empty()) return {};
    return s;
}

// Source-over of two non-premultiplied pixels, computed exactly in integers and rounded.
inline std::uint32_t over(std::uint32_t top, std::uint32_t bottom) {
    std::uint32_t sa = alphaOf(top);
    if (sa == 255) return top;
    if (sa == 0) return bottom;
    std::uint32_t da = alphaOf(bottom);
    // Everything below is scaled by 255 * 255.
    std::uint32_t ws = sa * 255, wd = da * (255 - sa), wa = ws + wd;
    if (wa == 0) return 0;
    auto mix = [&](std::uint32_t s, std::uint32_t d) { return (s * ws + d * wd + wa / 2) / wa; };
    return pack((wa + 127) / 255, mix(redOf(top), redOf(bottom)), mix(greenOf(top), greenOf(bottom)),
                mix(blueOf(top), blueOf(bottom)));
}

// Park-Miller "minimal standard" generator: deterministic for a seed and identical on every
// platform, which the game relies on for repeatable noise textures.
class ParkMiller {
public:
    explicit ParkMiller(long long seed) {
        long long s = seed % kModulus;
        if (s < 0) s += kModulus;
        state_ = s == 0 ? 1 : s;  // 0 is the one state the generator cannot leave
    }
    // Next value in 1 .. 2^31 - 2.
    std::uint32_t next() {
        state_ = (state_ * 16807) % kModulus;
        return std::uint32_t(state_);
    }
    // Uniform integer in [0, n) for n >= 1 (the modulo bias is below 1e-7 for the ranges used here).
    std::uint32_t below(std::uint32_t n) { return n <= 1 ? 0 : next() % n; }

private:
    static constexpr long long kModulus = 2147483647;
    long long state_;
};

}  // namespace rt::pixel
