#pragma once
// Display filters. A filter list on a display object makes the renderer draw the object's subtree
// into an offscreen image and run each filter on its pixels; BitmapData::applyFilter runs the same code.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/display/Geometry.h"

namespace rt {

class BitmapData;

class BitmapFilter {
public:
    virtual ~BitmapFilter() = default;
    virtual std::shared_ptr<BitmapFilter> clone() const = 0;
    // Rectangle that the filtered result covers for a source rectangle (blurs and shadows grow it).
    virtual Rect outputRect(const Rect& source) const { return source; }
    // Filters src (non-premultiplied ARGB) into dst of the same size; dst may not alias src.
    virtual void apply(const BitmapData& src, BitmapData& dst) const = 0;
};

// 4 x 5 matrix, row by row: red, green, blue, alpha rows of weights r, g, b, a and an offset (0..255).
class ColorMatrixFilter : public BitmapFilter {
public:
    explicit ColorMatrixFilter(std::array<double, 20> m = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0})
        : matrix(m) {}
    std::array<double, 20> matrix;
    std::shared_ptr<BitmapFilter> clone() const override { return std::make_shared<ColorMatrixFilter>(*this); }
    void apply(const BitmapData& src, BitmapData& dst) const override;
};

class BlurFilter : public BitmapFilter {
public:
    BlurFilter(double bx = 4, double by = 4, int q = 1) : blurX(bx), blurY(by), quality(q) {}
    double blurX, blurY;
    int quality;
    std::shared_ptr<BitmapFilter> clone() const override { return std::make_shared<BlurFilter>(*this); }
    Rect outputRect(const Rect& source) const override;
    void apply(const BitmapData& src, BitmapData& dst) const override;
};

class GlowFilter : public BitmapFilter {
public:
    GlowFilter(std::uint32_t c = 0xFF0000, double a = 1, double bx = 6, double by = 6, double s = 2, int q = 1,
               bool in = false, bool ko = false)
        : color(c), alpha(a), blurX(bx), blurY(by), strength(s), quality(q), inner(in), knockout(ko) {}
    std::uint32_t color;
    double alpha, blurX, blurY, strength;
    int quality;
    bool inner, knockout;
    std::shared_ptr<BitmapFilter> clone() const override { return std::make_shared<GlowFilter>(*this); }
    Rect outputRect(const Rect& source) const override;
    void apply(const BitmapData& src, BitmapData& dst) const override;
};

class DropShadowFilter : public BitmapFilter {
public:
    DropShadowFilter(double dist = 4, double ang = 45, std::uint32_t c = 0, double a = 1, double bx = 4,
                     double by = 4, double s = 1, int q = 1, bool in = false, bool ko = false, bool hide = false)
        : distance(dist), angle(ang), color(c), alpha(a), blurX(bx), blurY(by), strength(s), quality(q),
          inner(in), knockout(ko), hideObject(hide) {}
    double distance, angle;  // angle in degrees
    std::uint32_t color;
    double alpha, blurX, blurY, strength;
    int quality;
    bool inner, knockout, hideObject;
    std::shared_ptr<BitmapFilter> clone() const override { return std::make_shared<DropShadowFilter>(*this); }
    Rect outputRect(const Rect& source) const override;
    void apply(const BitmapData& src, BitmapData& dst) const override;
};

// Each output pixel (x, y) takes the source pixel at
//   x + (mx - 128) * scaleX / 256, y + (my - 128) * scaleY / 256
// where mx, my are the map's componentX / componentY channel at (x - mapPoint.x, y - mapPoint.y).
class DisplacementMapFilter : public BitmapFilter {
public:
    enum class Mode { Wrap, Clamp, Ignore, Color };
    std::shared_ptr<BitmapData> mapBitmap;
    Point mapPoint;
    unsigned componentX = 1;  // BitmapData channel flag
    unsigned componentY = 1;
    double scaleX = 0, scaleY = 0;
    Mode mode = Mode::Wrap;
    std::uint32_t color = 0;  // used with Mode::Color for points outside the image
    double alpha = 0;
    std::shared_ptr<BitmapFilter> clone() const override { return std::make_shared<DisplacementMapFilter>(*this); }
    void apply(const BitmapData& src, BitmapData& dst) const override;
};

using FilterList = std::vector<std::shared_ptr<BitmapFilter>>;

}  // namespace rt
