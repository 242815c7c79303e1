/*
 * Changes the look of display objects through filters and tweens, and computes pixel effects on
 * bitmaps. The glow is a chain of tweens whose state lives in the object's own glow filter: each
 * finished leg starts the next until the chain is cut. The pixel effects write into a clone or a
 * fresh bitmap and return it. Several of them share a helper: a colour matrix, a displacement map
 * that the helper uses up, or a remapping of pixels around a target point. Scratch bitmaps are
 * disposed before the result is returned.
 */
#include "game/webgame/utils/DisplayObjectFilter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/core/Random.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/Filters.h"
#include "runtime/tween/Property.h"
#include "runtime/tween/Tween.h"

namespace game::webgame {

namespace {
using rt::BitmapData;

constexpr std::uint32_t alphaOf(std::uint32_t p) { return p >> 24; }
constexpr std::uint32_t redOf(std::uint32_t p) { return (p >> 16) & 0xFF; }
constexpr std::uint32_t greenOf(std::uint32_t p) { return (p >> 8) & 0xFF; }
constexpr std::uint32_t blueOf(std::uint32_t p) { return p & 0xFF; }
// Each argument must already be within 0..255, since a larger one would spill into the channel
// above it; computed sums go through clampChannel first.
constexpr std::uint32_t pack(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}
// Takes a signed 64-bit value so that a channel plus a negative offset arrives as a negative
// number and becomes 0 instead of wrapping round.
std::uint32_t clampChannel(long long v) { return std::uint32_t(std::clamp<long long>(v, 0, 255)); }

// A whole part of a double, kept within the int range so the cast is always defined.
int wholePart(double v) {
    // NaN passes through std::clamp unchanged, and casting it to int is undefined, so it is caught
    // first.
    if (std::isnan(v)) return 0;
    return int(std::trunc(std::clamp(v, -2.0e9, 2.0e9)));
}
}  // namespace

// --- glow ---

void DisplayObjectFilter::gray(rt::DisplayObject& obj) {
    obj.setFilters({std::make_shared<rt::ColorMatrixFilter>(GRAY_SCALE_MATRIX)});
}

// Starts from the blur the object already has, or 0 without a glow, so a repeated call does not
// jump. Colour, alpha and strength change at once; the blur reaches blurMax in 0.1 s and glowTo
// carries on from there.
void DisplayObjectFilter::gradualGlow(const rt::DisplayObjectPtr& obj, int blurMin, int blurMax, std::uint32_t color,
                                      double alpha, double strength, bool inner) {
    if (!obj) return;
    const rt::GlowFilter* current = rt::tween::glowOf(*obj);
    double blur = current ? current->blurX : 0;
    rt::tween::setGlow(*obj, rt::GlowFilter(color, alpha, blur, blur, strength, 1, inner, false));
    glowTo(obj, blurMax, 0.1, blurMin, blurMax);
}

// Tweens the blur to one limit and, at the end, calls itself for the other: blurMin + blurMax -
// blur turns 10 into 4 and 4 into 10 for limits 4 and 10. The handler holds the object weakly, so
// the chain ends by itself once the object is gone.
void DisplayObjectFilter::glowTo(const std::weak_ptr<rt::DisplayObject>& weak, double blur, double seconds,
                                 int blurMin, int blurMax) {
    auto obj = weak.lock();
    if (!obj) return;
    rt::tween::Tween::to(obj, seconds, {{"glowBlur", blur}},
                         {.ease = rt::tween::ease::sineInOut, .onComplete = [weak, blur, blurMin, blurMax] {
                              glowTo(weak, double(blurMin) + blurMax - blur, 1.0, blurMin, blurMax);
                          }});
}

void DisplayObjectFilter::removeGradualGlow(const rt::DisplayObjectPtr& obj) {
    if (!obj) return;
    // The pulse has to stop before the fade starts, because its next leg would drive the same
    // glowBlur away from 0.
    rt::tween::Tween::killTweensOf(obj);
    if (!rt::tween::glowOf(*obj)) return;
    std::weak_ptr<rt::DisplayObject> weak = obj;
    rt::tween::Tween::to(obj, 0.1, {{"glowBlur", 0}}, {.onComplete = [weak] {
                             if (auto o = weak.lock()) rt::tween::removeGlow(*o);
                         }});
}

// --- pixel filters ---

DisplayObjectFilter::Image DisplayObjectFilter::mosaicFilter(const BitmapData& image, int block) {
    auto out = image.clone();
    block = std::max(block, 1);  // a block needs at least one pixel
    const int w = out->width(), h = out->height();
    for (int by = 0; by < h; by += block) {
        for (int bx = 0; bx < w; bx += block) {
            // Blocks at the right and lower edge are cut to the image: a width of 12 with block 5
            // gives columns of 5, 5 and 2 pixels. Each block starts inside the image, so n is at
            // least 1 in the averages below.
            const int ex = std::min(bx + block, w), ey = std::min(by + block, h);
            std::uint64_t a = 0, r = 0, g = 0, b = 0, n = 0;
            for (int y = by; y < ey; ++y)
                for (int x = bx; x < ex; ++x) {
                    std::uint32_t p = out->getPixel32(x, y);
                    a += alphaOf(p);
                    r += redOf(p);
                    g += greenOf(p);
                    b += blueOf(p);
                    ++n;
                }
            // The block keeps its average alpha too, so a picture with transparency stays visible.
            std::uint32_t c = pack(std::uint32_t(a / n), std::uint32_t(r / n), std::uint32_t(g / n), std::uint32_t(b / n));
            for (int y = by; y < ey; ++y)
                for (int x = bx; x < ex; ++x) out->setPixel32(x, y, c);
        }
    }
    out->touch();
    return out;
}

DisplayObjectFilter::Image DisplayObjectFilter::mosaicFilter2(const rt::DisplayObject& obj, double scale) {
    // Written as a negated test so that NaN also ends up at the lower limit.
    if (!(scale >= 0.0001)) scale = 0.0001;
    if (scale > 1) scale = 1;
    const double w = obj.width(), h = obj.height();
    int rw = 1, rh = 1;
    // At the lower limit the whole object shrinks into a single pixel. Otherwise the sides are
    // rounded up, so 95 x 50 at scale 0.1 gives a 10 x 5 buffer.
    if (scale != 0.0001) {
        rw = std::max(1, int(std::ceil(w * scale)));
        rh = std::max(1, int(std::ceil(h * scale)));
    }
    auto reduced = std::make_shared<BitmapData>(rw, rh, true, 0);
    rt::Matrix m = obj.matrix();
    m.scale(scale, scale);
    reduced->draw(obj, &m);
    auto out = std::make_shared<BitmapData>(std::max(1, int(w)), std::max(1, int(h)), true, 0);
    rt::Matrix up = m;
    up.a = 1 / scale;
    up.d = 1 / scale;
    rt::Bitmap bitmap(reduced, false);
    out->draw(bitmap, &up);
    reduced->dispose();
    return out;
}

// A 3 x 3 kernel, row by row, with opposite weights on opposite sides of the centre. The two value
// entries cancel out and the nine weights add up to 1, so with a divisor of 1 an even area keeps
// its colour while edges stand out.
DisplayObjectFilter::Kernel DisplayObjectFilter::getEmbossMatrix(double value) {
    return {-value, -1, 0, -1, 1, 1, 0, 1, value};
}

DisplayObjectFilter::Image DisplayObjectFilter::noiseFilter(const BitmapData& image, int degree) {
    auto out = image.clone();
    for (int y = 0; y < out->height(); ++y)
        for (int x = 0; x < out->width(); ++x) {
            // A single draw serves all three channels, so the grain changes brightness rather than
            // hue, apart from clamping. With degree 10, a draw of 0.73 gives floor(14.6) - 10 = 4.
            long long n = (long long)std::floor(rt::random() * 2 * degree) - degree;
            std::uint32_t p = out->getPixel(x, y);
            out->setPixel(x, y, pack(0, clampChannel(redOf(p) + n), clampChannel(greenOf(p) + n),
                                     clampChannel(blueOf(p) + n)));
        }
    return out;
}

DisplayObjectFilter::Image DisplayObjectFilter::sketchFilter(const BitmapData& image, int threshold) {
    auto out = image.clone();
    // The last row and column have no lower-right neighbour and keep their original colours. With
    // threshold 5, reds of 100 and 104 give white, 100 and 105 give dark.
    for (int y = 0; y + 1 < out->height(); ++y)
        for (int x = 0; x + 1 < out->width(); ++x) {
            // The neighbour lies below and to the right: not written yet.
            int here = int(redOf(out->getPixel(x, y))), there = int(redOf(out->getPixel(x + 1, y + 1)));
            out->setPixel(x, y, std::abs(here - there) >= threshold ? 0x222222 : 0xFFFFFF);
        }
    return out;
}

// Shifts pixels by the map's red channel, which drives both axes. The map is disposed here, so a
// caller must hand over one it no longer needs. Colour and alpha 0 make lookups outside the image
// transparent.
DisplayObjectFilter::Image DisplayObjectFilter::displace(const BitmapData& image, const Image& map, double scaleX,
                                                         double scaleY) {
    auto out = image.clone();
    rt::DisplacementMapFilter f;
    f.mapBitmap = map;
    f.componentX = BitmapData::RED;
    f.componentY = BitmapData::RED;
    f.scaleX = scaleX;
    f.scaleY = scaleY;
    f.mode = rt::DisplacementMapFilter::Mode::Color;
    f.color = 0;
    f.alpha = 0;
    out->applyFilter(*out, out->rect(), {0, 0}, f);
    map->dispose();
    return out;
}

DisplayObjectFilter::Image DisplayObjectFilter::waterColorFilter(const BitmapData& image, double scaleX,
                                                                 double scaleY) {
    auto map = std::make_shared<BitmapData>(std::max(1, image.width()), std::max(1, image.height()));
    // Only the red channel is filled, as displace reads no other. The seed is fixed, so images of
    // equal size are distorted by the same pattern.
    map->perlinNoise(3, 3, 1, 1, false, true, BitmapData::RED);
    return displace(image, map, scaleX, scaleY);
}

DisplayObjectFilter::Image DisplayObjectFilter::diffuseFilter(const BitmapData& image, double scaleX, double scaleY) {
    auto map = std::make_shared<BitmapData>(std::max(1, image.width()), std::max(1, image.height()));
    map->noise(888888, 0, 255, BitmapData::RED | BitmapData::GREEN | BitmapData::BLUE);
    return displace(image, map, scaleX, scaleY);
}

// For each output pixel, keeps the direction from the target but changes the distance at which the
// source pixel is read. Spherize reads at distance squared / divisor: with target (50, 40), pixel
// (60, 40) has d2 = 100 and r = 2, so it takes the colour at (52, 40) and the centre looks
// enlarged. Pinch reads at the square root of the distance times degree.
DisplayObjectFilter::Image DisplayObjectFilter::radialRemap(const BitmapData& image, int targetX, int targetY,
                                                            bool spherize, double degree) {
    auto out = image.clone();
    // Reads come from this second copy, since out already holds moved pixels while the loop runs.
    auto snapshot = image.clone();
    const int w = out->width(), h = out->height();
    // The spherize radius divides by the larger target coordinate; a target at the origin would
    // divide by zero, so the divisor is at least 1.
    double divisor = std::max(targetX, targetY);
    if (divisor == 0) divisor = 1;
    for (int y = 0; y + 1 < h; ++y)
        for (int x = 0; x + 1 < w; ++x) {
            double dx = x - targetX, dy = y - targetY;
            double angle = std::atan2(dy, dx);
            double d2 = dx * dx + dy * dy;
            double r = spherize ? d2 / divisor : std::sqrt(std::sqrt(d2)) * degree;
            // A source point beyond the edge is pulled back to the border, so border pixels repeat
            // there.
            int sx = std::clamp(targetX + wholePart(r * std::cos(angle)), 0, w - 1);
            int sy = std::clamp(targetY + wholePart(r * std::sin(angle)), 0, h - 1);
            out->setPixel(x, y, snapshot->getPixel(sx, sy));
        }
    snapshot->dispose();
    return out;
}

DisplayObjectFilter::Image DisplayObjectFilter::spherizeFilter(const BitmapData& image, int targetX, int targetY) {
    return radialRemap(image, targetX, targetY, true, 0);
}

// The distance that stays in place is degree squared: with 16, a pixel 256 away reads itself,
// while one 16 away reads from 64 away, which draws the surroundings inward.
DisplayObjectFilter::Image DisplayObjectFilter::pinchFilter(const BitmapData& image, int targetX, int targetY,
                                                            double degree) {
    return radialRemap(image, targetX, targetY, false, degree);
}

DisplayObjectFilter::Image DisplayObjectFilter::lightingFilter(const BitmapData& image, int targetX, int targetY,
                                                               double radius, double power) {
    auto out = image.clone();
    if (radius == 0) radius = std::max(out->width(), out->height());
    if (radius == 0) return out;  // an empty image
    for (int y = 0; y < out->height(); ++y)
        for (int x = 0; x < out->width(); ++x) {
            double dx = x - targetX, dy = y - targetY;
            double d2 = dx * dx + dy * dy;
            // Comparing squares spares the square root for pixels outside the disc, which keep
            // their colour.
            if (!(d2 < radius * radius)) continue;
            // The light falls off evenly from the target: with power 128 and radius 100 it adds
            // 128 at the centre, 64 at distance 50 and nearly nothing at the rim.
            long long light = wholePart(power * (radius - std::sqrt(d2)) / radius);
            std::uint32_t p = out->getPixel(x, y);
            out->setPixel(x, y, pack(0, clampChannel(redOf(p) + light), clampChannel(greenOf(p) + light),
                                     clampChannel(blueOf(p) + light)));
        }
    return out;
}

DisplayObjectFilter::Image DisplayObjectFilter::thresholdFilter(const BitmapData& image, int threshold) {
    auto out = std::make_shared<BitmapData>(std::max(1, image.width()), std::max(1, image.height()), true, 0xFF000000);
    const std::uint32_t level = std::uint32_t(std::clamp(threshold, 0, 255));
    // The comparison is on the whole 32-bit number, so alpha counts first, then red, green and
    // blue. For level 128 the limit is 0xFF808080: 0xFF810000 is above it, 0xFF7FFFFF is not, and
    // a pixel that is not fully opaque never is.
    const std::uint32_t limit = 0xFF000000u | (level << 16) | (level << 8) | level;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.getPixel32(x, y) > limit) out->setPixel32(x, y, 0x00FFFFFF);
    return out;
}

// The clone can be both source and target because a colour matrix computes each pixel from that
// pixel alone.
DisplayObjectFilter::Image DisplayObjectFilter::applyMatrix(const BitmapData& image, const ColorMatrix& m) {
    auto out = image.clone();
    out->applyFilter(*out, out->rect(), {0, 0}, rt::ColorMatrixFilter(m));
    return out;
}

// Sorts the pixels of a window around each point into coarseness + 1 brightness classes and paints
// the point with the average colour of the fullest class. Brightness is read from work, the
// colours from a separate copy. With coarseness 0 there is one class, so the result is a plain
// window average.
DisplayObjectFilter::Image DisplayObjectFilter::oilPaintingFilter(const BitmapData& image, int brushSize,
                                                                  int coarseness) {
    auto work = applyMatrix(image, GRAY_SCALE_MATRIX);
    auto colour = image.clone();
    // The window always holds its own pixel, so no class average divides by zero.
    brushSize = std::max(brushSize, 0);
    coarseness = std::max(coarseness, 0);
    const int w = work->width(), h = work->height();
    struct Sums {
        std::uint64_t n = 0, a = 0, r = 0, g = 0, b = 0;
    };
    std::vector<Sums> classes(std::size_t(coarseness) + 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::fill(classes.begin(), classes.end(), Sums{});
            const int y0 = std::max(0, y - brushSize), y1 = std::min(h - 1, y + brushSize);
            const int x0 = std::max(0, x - brushSize), x1 = std::min(w - 1, x + brushSize);
            for (int wy = y0; wy <= y1; ++wy)
                for (int wx = x0; wx <= x1; ++wx) {
                    std::uint32_t grey = redOf(work->getPixel32(wx, wy));
                    // Maps 0..255 onto 0..coarseness: with 32, grey 128 gives 4096 / 255 = 16, and
                    // 255 gives 32, which is why the list has one entry more than coarseness.
                    std::size_t k = std::size_t(coarseness * int(grey) / 255);
                    std::uint32_t c = colour->getPixel32(wx, wy);
                    Sums& s = classes[k];
                    ++s.n;
                    s.a += alphaOf(c);
                    s.r += redOf(c);
                    s.g += greenOf(c);
                    s.b += blueOf(c);
                }
            std::size_t best = 0;
            // The strict comparison lets the darker class win a tie. The winner holds at least one
            // pixel, which the divisions below depend on.
            for (std::size_t k = 1; k < classes.size(); ++k)
                if (classes[k].n > classes[best].n) best = k;
            const Sums& s = classes[best];
            work->setPixel32(x, y, pack(std::uint32_t(s.a / s.n), std::uint32_t(s.r / s.n),
                                        std::uint32_t(s.g / s.n), std::uint32_t(s.b / s.n)));
        }
    colour->dispose();
    work->touch();
    return work;
}

DisplayObjectFilter::Image DisplayObjectFilter::oldPictureFilter(const BitmapData& image) {
    static constexpr ColorMatrix kOld = {0.94, 0, 0, 0, 0,  //
                                         0, 0.9, 0, 0, 0,   //
                                         0, 0, 0.8, 0, 0,   //
                                         0, 0, 0, 0.8, 0};
    // The tint needs equal channels to start from, so grey comes first: an opaque grey of 200
    // turns into about 188, 180, 160 with alpha 204.
    auto grey = applyMatrix(image, GRAY_SCALE_MATRIX);
    auto out = applyMatrix(*grey, kOld);
    grey->dispose();
    return out;
}

}  // namespace game::webgame
