// Pixel image: construction, pixel access, rectangle fills and copies, noise, colour transforms,
// filter application and the renderer's draw hook. perlinNoise lives in PerlinNoise.cpp.
#include "runtime/display/BitmapData.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "runtime/display/Filters.h"
#include "runtime/display/PixelOps.h"

namespace rt {

using namespace pixel;

namespace {

// The renderer installs this at start; until then draw() does nothing.
BitmapData::DrawHook& drawHookSlot() {
    // Created on first use, so a hook can be installed even while other files' static objects are
    // still being set up. One slot serves all images.
    static BitmapData::DrawHook hook;
    return hook;
}

}  // namespace

// If either side is zero or negative, both become 0, so the pixel count stays width times height:
// 5 x -1 gives a 0 x 0 image with no pixels.
BitmapData::BitmapData(int width, int height, bool transparent, std::uint32_t fillColor)
    : width_(width > 0 && height > 0 ? width : 0), height_(width > 0 && height > 0 ? height : 0),
      transparent_(transparent) {
    if (!transparent_) fillColor |= 0xFF000000;
    pixels_ = std::make_shared<std::vector<std::uint32_t>>(std::size_t(width_) * std::size_t(height_), fillColor);
}

// The vector itself is duplicated, not the shared pointer, so writes to one image don't show in
// the other. The version and change records come along, so the copy answers changedSince() as its
// source does.
BitmapData::BitmapData(const BitmapData& o)
    : changes_(o.changes_), changeCount_(o.changeCount_), base_(o.base_), width_(o.width_), height_(o.height_),
      transparent_(o.transparent_), disposed_(o.disposed_),
      pixels_(std::make_shared<std::vector<std::uint32_t>>(*o.pixels_)), version_(o.version_) {}

BitmapData& BitmapData::operator=(const BitmapData& o) {
    if (this != &o) {
        // The copy is made first: if its allocation throws, this image is untouched. The old
        // contents end up in the temporary and are released with it.
        BitmapData copy(o);
        *this = std::move(copy);
    }
    return *this;
}

// Starts from an empty image rather than a null pointer because the other methods dereference
// pixels_ unchecked, so the moved-from object must still own a vector. That allocation can throw,
// hence no noexcept here.
BitmapData::BitmapData(BitmapData&& o) : BitmapData(0, 0, o.transparent_) { swap(o); }

BitmapData& BitmapData::operator=(BitmapData&& o) noexcept {
    swap(o);
    return *this;
}

void BitmapData::swap(BitmapData& o) noexcept {
    std::swap(changes_, o.changes_);
    std::swap(changeCount_, o.changeCount_);
    std::swap(base_, o.base_);
    std::swap(width_, o.width_);
    std::swap(height_, o.height_);
    std::swap(transparent_, o.transparent_);
    std::swap(disposed_, o.disposed_);
    std::swap(pixels_, o.pixels_);
    std::swap(version_, o.version_);
}

// Every call advances the version, even when the rectangle misses the image; such a change is
// stored as an empty box, which changedSince() skips.
void BitmapData::touch(const Rect& r) {
    ++version_;
    noteDisplayChange();
    IRect c = clipRect(r, width_, height_);
    if (c.empty()) c = {0, 0, 0, 0};
    // Records are kept oldest first. From a new image at version 1, sixteen touches record
    // versions 2 to 17; the next drops record 2 and sets base_ to 2. Asking about version 2 can
    // still be answered exactly from records 3 to 18, while version 1 gets the whole image.
    if (changeCount_ == kChanges) {
        // The oldest record goes: asking about any version before it answers the whole image.
        base_ = changes_[0].version;
        std::move(changes_.begin() + 1, changes_.end(), changes_.begin());
        --changeCount_;
    }
    changes_[changeCount_++] = {version_, int(c.x0), int(c.y0), int(c.x1), int(c.y1)};
}

Rect BitmapData::changedSince(std::uint64_t version) const {
    if (version >= version_ || width_ == 0 || height_ == 0) return {};
    if (version < base_) return rect();
    // The box starts inside out, so the first record sets all four edges and no match leaves it
    // empty. Boxes (2,2)-(4,4) and (10,1)-(11,2) give x 2, y 1, width 9, height 3, which also
    // covers pixels in between that did not change.
    int x0 = width_, y0 = height_, x1 = 0, y1 = 0;
    for (std::size_t i = 0; i < changeCount_; ++i) {
        const Change& c = changes_[i];
        if (c.version <= version || c.x1 <= c.x0 || c.y1 <= c.y0) continue;
        x0 = std::min(x0, c.x0);
        y0 = std::min(y0, c.y0);
        x1 = std::max(x1, c.x1);
        y1 = std::max(y1, c.y1);
    }
    if (x1 <= x0 || y1 <= y0) return {};
    return {double(x0), double(y0), double(x1 - x0), double(y1 - y0)};
}

void BitmapData::dispose() {
    pixels_ = std::make_shared<std::vector<std::uint32_t>>();  // a holder of the old ones keeps them
    // The size goes to 0 together with the pixels, so the bounds checks turn later reads and
    // writes away. The touch() after it records an empty box but still raises the version.
    width_ = height_ = 0;
    disposed_ = true;
    touch();
}

void BitmapData::setPixel(int x, int y, std::uint32_t rgb) {
    if (!inside(x, y)) return;
    std::uint32_t& p = (*pixels_)[std::size_t(y) * width_ + x];
    p = (p & 0xFF000000) | (rgb & 0xFFFFFF);
    touch({double(x), double(y), 1, 1});
}

void BitmapData::setPixel32(int x, int y, std::uint32_t argb) {
    if (!inside(x, y)) return;
    (*pixels_)[std::size_t(y) * width_ + x] = transparent_ ? argb : (argb | 0xFF000000);
    touch({double(x), double(y), 1, 1});
}

void BitmapData::fillRect(const Rect& r, std::uint32_t argb) {
    IRect c = clipRect(r, width_, height_);
    if (c.empty()) return;
    if (!transparent_) argb |= 0xFF000000;
    // The clip keeps each row inside the vector; std::fill itself checks nothing.
    for (long long y = c.y0; y < c.y1; ++y) {
        auto row = pixels_->begin() + std::ptrdiff_t(y * width_);
        std::fill(row + std::ptrdiff_t(c.x0), row + std::ptrdiff_t(c.x1), argb);
    }
    touch({double(c.x0), double(c.y0), double(c.x1 - c.x0), double(c.y1 - c.y0)});
}

void BitmapData::copyPixels(const BitmapData& src, const Rect& srcRect, Point destPoint, bool mergeAlpha) {
    IRect s = snapRect(srcRect);
    double dxs = snap(destPoint.x), dys = snap(destPoint.y);
    if (s.empty() || std::isnan(dxs) || std::isnan(dys)) return;
    // Source pixel (sx, sy) lands on (sx + offX, sy + offY); clip against both images.
    long long offX = (long long)dxs - s.x0, offY = (long long)dys - s.y0;
    // The limits are in source coordinates, and the offset terms keep the target inside this
    // image. With the source rectangle starting at 0 and the destination x at -3, offX is -3 and
    // x0 becomes 3, so source column 3 lands on column 0.
    long long x0 = std::max({s.x0, 0LL, -offX}), y0 = std::max({s.y0, 0LL, -offY});
    long long x1 = std::min({s.x1, (long long)src.width(), (long long)width_ - offX});
    long long y1 = std::min({s.y1, (long long)src.height(), (long long)height_ - offY});
    if (x1 <= x0 || y1 <= y0) return;

    // Copying within one image may overlap: read from a snapshot of the source rows then.
    std::vector<std::uint32_t> snapshot;
    const std::uint32_t* base = src.pixels().data();
    long long stride = src.width(), baseX = 0, baseY = 0;
    if (&src == this) {
        snapshot.reserve(std::size_t((x1 - x0) * (y1 - y0)));
        for (long long y = y0; y < y1; ++y)
            for (long long x = x0; x < x1; ++x) snapshot.push_back((*pixels_)[std::size_t(y * width_ + x)]);
        base = snapshot.data();
        stride = x1 - x0;
        // The snapshot holds just the clipped area, so its first value is source pixel (x0, y0).
        // These bases shift the indexes in the loop below to match.
        baseX = x0;
        baseY = y0;
    }
    // OR-ed into each written pixel, so an opaque image stays opaque whatever alpha the source
    // has.
    std::uint32_t force = transparent_ ? 0 : 0xFF000000;
    for (long long y = y0; y < y1; ++y) {
        const std::uint32_t* in = base + (y - baseY) * stride;
        std::uint32_t* out = &(*pixels_)[std::size_t((y + offY) * width_)];
        for (long long x = x0; x < x1; ++x) {
            std::uint32_t s32 = in[x - baseX];
            std::uint32_t& d = out[x + offX];
            d = (mergeAlpha ? over(s32, d) : s32) | force;
        }
    }
    touch({double(x0 + offX), double(y0 + offY), double(x1 - x0), double(y1 - y0)});
}

std::shared_ptr<BitmapData> BitmapData::clone() const { return std::make_shared<BitmapData>(*this); }

// A seed gives the same picture only while the draws keep their order: red, green, blue, then
// alpha, with no draw for a channel not wanted. With grayScale one draw serves all three colours
// and their channel flags are ignored.
void BitmapData::noise(int randomSeed, int low, int high, unsigned channels, bool grayScale) {
    if (pixels_->empty()) return;
    low = std::clamp(low, 0, 255);
    high = std::clamp(high, 0, 255);
    if (low > high) std::swap(low, high);
    ParkMiller rng(randomSeed);
    // The +1 makes high itself reachable: 10 to 12 gives a span of 3. Swapping reversed limits
    // beforehand keeps the span at least 1.
    std::uint32_t span = std::uint32_t(high - low + 1);
    auto value = [&] { return std::uint32_t(low) + rng.below(span); };
    bool wantAlpha = (channels & ALPHA) && transparent_;
    for (std::uint32_t& p : *pixels_) {
        std::uint32_t r = 0, g = 0, b = 0;
        if (grayScale) {
            r = g = b = value();
        } else {
            if (channels & RED) r = value();
            if (channels & GREEN) g = value();
            if (channels & BLUE) b = value();
        }
        std::uint32_t a = wantAlpha ? value() : 255;
        p = pack(a, r, g, b);
    }
    touch();
}

void BitmapData::applyFilter(const BitmapData& source, const Rect& sourceRect, Point destPoint,
                             const BitmapFilter& filter) {
    IRect s = snapRect(sourceRect);
    double dxs = snap(destPoint.x), dys = snap(destPoint.y);
    if (s.empty() || std::isnan(dxs) || std::isnan(dys)) return;
    IRect c = clipRect(sourceRect, source.width(), source.height());
    if (c.empty()) return;
    // The part of the source rectangle cut away by the clip moves the destination along with it.
    double dx = dxs + double(c.x0 - s.x0), dy = dys + double(c.y0 - s.y0);
    int w = int(c.width()), h = int(c.height());
    // The filter works on images of its own, so source may be this very image. The output has the
    // size of the clipped input, so anything a filter would spread beyond that rectangle is lost.
    BitmapData in(w, h, true, 0), out(w, h, true, 0);
    in.copyPixels(source, {double(c.x0), double(c.y0), double(w), double(h)}, {0, 0});
    filter.apply(in, out);
    // Without mergeAlpha the result replaces what was there, so transparent output pixels also
    // overwrite the destination.
    copyPixels(out, out.rect(), {dx, dy});  // marks what it wrote
}

void BitmapData::colorTransform(const Rect& r, const ColorTransform& ct) {
    IRect c = clipRect(r, width_, height_);
    if (c.empty()) return;
    for (long long y = c.y0; y < c.y1; ++y) {
        for (long long x = c.x0; x < c.x1; ++x) {
            std::uint32_t& p = (*pixels_)[std::size_t(y * width_ + x)];
            // Multiply first, then add, then clamp: red 100 with multiplier 1.5 and offset 20
            // becomes 170. On an opaque image the computed alpha is discarded for 255.
            std::uint32_t a = clampByte(alphaOf(p) * ct.alphaMultiplier + ct.alphaOffset);
            p = pack(transparent_ ? a : 255, clampByte(redOf(p) * ct.redMultiplier + ct.redOffset),
                     clampByte(greenOf(p) * ct.greenMultiplier + ct.greenOffset),
                     clampByte(blueOf(p) * ct.blueMultiplier + ct.blueOffset));
        }
    }
    touch({double(c.x0), double(c.y0), double(c.x1 - c.x0), double(c.y1 - c.y0)});
}

void BitmapData::draw(const DisplayObject& source, const Matrix* matrix) {
    const DrawHook& hook = drawHookSlot();
    if (!hook || disposed_) return;
    // Remembered to tell whether the hook called touch() or a method that does; a second,
    // whole-image touch would then undo the benefit of its smaller rectangle.
    const std::uint64_t before = version_;
    hook(*this, source, matrix ? *matrix : Matrix{});
    if (version_ == before) touch();  // a hook that marks what it changed itself knows better
}

// Replaces the hook for all images; an empty function turns draw() back into a no-op.
void BitmapData::setDrawHook(DrawHook hook) { drawHookSlot() = std::move(hook); }
const BitmapData::DrawHook& BitmapData::drawHook() { return drawHookSlot(); }

}  // namespace rt
