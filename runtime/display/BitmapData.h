#pragma once
// A pixel image of our own: 32-bit ARGB values, NOT premultiplied (alpha in the top byte).
// getPixel/setPixel read and write red, green and blue and keep the pixel's alpha; the *32 forms
// read and write all 32 bits. An image without an alpha channel ("transparent" false) keeps every
// pixel opaque. Coordinates outside the image read 0 and ignore writes.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/display/DisplayRevision.h"
#include "runtime/display/Geometry.h"

namespace rt {

class BitmapFilter;
class DisplayObject;

class BitmapData {
public:
    // Channel flags for noise and perlinNoise.
    static constexpr unsigned RED = 1, GREEN = 2, BLUE = 4, ALPHA = 8;

    BitmapData(int width, int height, bool transparent = true, std::uint32_t fillColor = 0xFFFFFFFF);
    // A copy has pixels of its own; a move takes the other's, which is left with what this held
    // (an empty image when made by the move).
    BitmapData(const BitmapData& o);
    BitmapData& operator=(const BitmapData& o);
    BitmapData(BitmapData&& o);
    BitmapData& operator=(BitmapData&& o) noexcept;
    void swap(BitmapData& o) noexcept;

    int width() const { return width_; }
    int height() const { return height_; }
    bool transparent() const { return transparent_; }
    Rect rect() const { return {0, 0, double(width_), double(height_)}; }
    bool disposed() const { return disposed_; }
    // Frees the pixels; the image is 0 x 0 afterwards.
    void dispose();

    std::uint32_t getPixel(int x, int y) const { return getPixel32(x, y) & 0xFFFFFF; }
    std::uint32_t getPixel32(int x, int y) const {
        return inside(x, y) ? (*pixels_)[std::size_t(y) * width_ + x] : 0;
    }
    void setPixel(int x, int y, std::uint32_t rgb);
    void setPixel32(int x, int y, std::uint32_t argb);
    void fillRect(const Rect& r, std::uint32_t argb);
    // Copies a rectangle of src to destPoint. With mergeAlpha the source is composited over the
    // destination (source-over), otherwise its pixels replace the destination's.
    void copyPixels(const BitmapData& src, const Rect& srcRect, Point destPoint, bool mergeAlpha = false);
    std::shared_ptr<BitmapData> clone() const;
    // Random values per pixel in [low, high] for the chosen channels; grayScale sets r = g = b.
    // Channels not chosen are 0, alpha 255 unless ALPHA is chosen.
    void noise(int randomSeed, int low = 0, int high = 255, unsigned channels = RED | GREEN | BLUE,
               bool grayScale = false);
    // Perlin noise as the original: base sizes in pixels, octaves, seed, stitch, fractal or turbulence.
    void perlinNoise(double baseX, double baseY, int numOctaves, int randomSeed, bool stitch, bool fractalNoise,
                     unsigned channels = RED | GREEN | BLUE, bool grayScale = false,
                     const std::vector<Point>& offsets = {});
    // Applies a filter to a rectangle of source, writing at destPoint of this image.
    void applyFilter(const BitmapData& source, const Rect& sourceRect, Point destPoint, const BitmapFilter& filter);
    // Applies a colour transform to a rectangle.
    void colorTransform(const Rect& r, const ColorTransform& ct);
    // Draws a display object into this image (source-over) through an optional matrix; done by the
    // renderer, which installs the hook at start. Without a renderer nothing is drawn. A hook marks
    // the pixels it changed with touch(r); when it marks none, the whole image counts as changed.
    void draw(const DisplayObject& source, const Matrix* matrix = nullptr);
    using DrawHook = std::function<void(BitmapData&, const DisplayObject&, const Matrix&)>;
    static void setDrawHook(DrawHook hook);
    static const DrawHook& drawHook();

    // Raw access (row-major, width * height values).
    std::vector<std::uint32_t>& pixels() { return *pixels_; }
    const std::vector<std::uint32_t>& pixels() const { return *pixels_; }
    // The same values, held: they outlive the image and its dispose() while held, so that a
    // renderer can show an opaque image (its pixels are premultiplied already) from them in place.
    std::shared_ptr<const std::vector<std::uint32_t>> pixelStore() const { return pixels_; }
    // Bumped by every change, so caches of the renderer notice. touch() says the whole image may
    // have changed, touch(r) only the pixels of r (a brush stroke), so that the renderer converts
    // and composites again only those.
    std::uint64_t version() const { return version_; }
    void touch() { touch(rect()); }
    void touch(const Rect& r);
    // The pixels changed after the given version, as one integer rectangle (empty when none).
    // When the changes since then are no longer recorded, the whole image.
    Rect changedSince(std::uint64_t version) const;

private:
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    // The latest changes, each the version it made and its pixels; versions after base_ are all
    // here (older ones fell out of the ring).
    struct Change {
        std::uint64_t version = 0;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    static constexpr std::size_t kChanges = 16;
    std::array<Change, kChanges> changes_{};
    std::size_t changeCount_ = 0;
    std::uint64_t base_ = 1;
    int width_, height_;
    bool transparent_;
    bool disposed_ = false;
    std::shared_ptr<std::vector<std::uint32_t>> pixels_;
    std::uint64_t version_ = 1;
};

}  // namespace rt
