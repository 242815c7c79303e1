#pragma once
// Image effects: a grey look and a pulsing glow on shown objects, and pixel filters that take an
// image and return a new, changed copy (the input is never changed).
//
// Images are the runtime's non-premultiplied ARGB BitmapData. A colour read or written with
// getPixel/setPixel leaves the pixel's alpha alone; where a filter writes all 32 bits it says so.
#include <array>
#include <cstdint>
#include <memory>

#include "runtime/display/BitmapData.h"
#include "runtime/display/DisplayObject.h"

namespace game::webgame {

class DisplayObjectFilter {
public:
    using Image = std::shared_ptr<rt::BitmapData>;
    using ColorMatrix = std::array<double, 20>;
    using Kernel = std::array<double, 9>;

    // Each colour channel becomes 0.3086 r + 0.6094 g + 0.082 b; alpha kept.
    static constexpr ColorMatrix GRAY_SCALE_MATRIX = {0.3086, 0.6094, 0.082, 0, 0,  //
                                                      0.3086, 0.6094, 0.082, 0, 0,  //
                                                      0.3086, 0.6094, 0.082, 0, 0,  //
                                                      0,      0,      0,     1, 0};
    // Each colour channel becomes 255 minus itself; alpha kept.
    static constexpr ColorMatrix DIGITAL_NEGATIVE_MATRIX = {-1, 0, 0, 0, 255,  //
                                                            0, -1, 0, 0, 255,  //
                                                            0, 0, -1, 0, 255,  //
                                                            0, 0, 0,  1, 0};
    static constexpr Kernel EDGE_DETECT_MATRIX = {0, -1, 0, -1, 4, -1, 0, -1, 0};
    static constexpr Kernel SHARPEN_MATRIX = {0, -1, 0, -1, 5, -1, 0, -1, 0};

    // The object's filters become one grey colour matrix.
    static void gray(rt::DisplayObject& obj);
    // A glow whose blur swings between blurMax and blurMin, one second each way, until removed.
    static void gradualGlow(const rt::DisplayObjectPtr& obj, int blurMin, int blurMax, std::uint32_t color,
                            double alpha = 1, double strength = 2, bool inner = false);
    // Stops every tween of the object, then fades the glow out over 0.1 s and removes it.
    static void removeGradualGlow(const rt::DisplayObjectPtr& obj);

    // Blocks of block x block pixels take the average colour (and alpha) of their pixels.
    static Image mosaicFilter(const rt::BitmapData& image, int block = 5);
    // The object drawn at scale (clamped to 0.0001..1) and blown up again: blocks of about 1/scale.
    static Image mosaicFilter2(const rt::DisplayObject& obj, double scale);
    static Kernel getEmbossMatrix(double value);
    // Adds one random value in [-degree, degree) to red, green and blue of each pixel.
    static Image noiseFilter(const rt::BitmapData& image, int degree = 128);
    // Dark where the red channel differs from the lower-right neighbour's by threshold or more.
    static Image sketchFilter(const rt::BitmapData& image, int threshold = 5);
    // Displacement by fractal Perlin noise (seed 1).
    static Image waterColorFilter(const rt::BitmapData& image, double scaleX = 5, double scaleY = 5);
    // Displacement by random noise (seed 888888).
    static Image diffuseFilter(const rt::BitmapData& image, double scaleX = 5, double scaleY = 5);
    static Image spherizeFilter(const rt::BitmapData& image, int targetX, int targetY);
    static Image pinchFilter(const rt::BitmapData& image, int targetX, int targetY, double degree = 16);
    // Brightens a disc around the target (radius 0: the larger side of the image).
    static Image lightingFilter(const rt::BitmapData& image, int targetX, int targetY, double radius = 0,
                                double power = 128);
    // Opaque black, with 0x00FFFFFF where the pixel's 32-bit value is above the opaque grey level.
    static Image thresholdFilter(const rt::BitmapData& image, int threshold = 128);
    static Image oilPaintingFilter(const rt::BitmapData& image, int brushSize = 1, int coarseness = 32);
    // Grey, then tinted warm with alpha x 0.8.
    static Image oldPictureFilter(const rt::BitmapData& image);

private:
    static void glowTo(const std::weak_ptr<rt::DisplayObject>& obj, double blur, double seconds, int blurMin,
                       int blurMax);
    static Image applyMatrix(const rt::BitmapData& image, const ColorMatrix& m);
    static Image displace(const rt::BitmapData& image, const Image& map, double scaleX, double scaleY);
    static Image radialRemap(const rt::BitmapData& image, int targetX, int targetY, bool spherize, double degree);
};

}  // namespace game::webgame
