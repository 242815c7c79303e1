#pragma once
// Cairo drawing of the display objects' command lists, and pixel conversions between Cairo's
// premultiplied ARGB32 and our non-premultiplied BitmapData. Used by the Renderer; no caching here.
#include <cstdint>
#include <functional>
#include <memory>

#include "runtime/display/Geometry.h"
#include "runtime/render/RasterCache.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_matrix cairo_matrix_t;

namespace rt {
class BitmapData;
class Graphics;
struct GraphicsElement;
}  // namespace rt

namespace rt::render {

// Our matrix (x' = a x + c y + tx, y' = b x + d y + ty) as a Cairo matrix.
void toCairo(const Matrix& m, cairo_matrix_t& out);

// A new image surface holding a premultiplied copy of the image (nullptr for an empty image).
cairo_surface_t* premultipliedCopy(const BitmapData& bmp);
// Premultiplied surface -> non-premultiplied image of the same size (the image must match it).
void readPixels(cairo_surface_t* surface, BitmapData& out);
// Non-premultiplied image -> premultiplied surface of the same size.
void writePixels(const BitmapData& in, cairo_surface_t* surface);
// The same for the pixels [x0, x1) x [y0, y1) only (clipped to both).
void writePixels(const BitmapData& in, cairo_surface_t* surface, int x0, int y0, int x1, int y1);

// Applies a colour transform to every non-transparent pixel of a premultiplied surface.
void applyColorTransform(cairo_surface_t* surface, const ColorTransform& ct);
// A colour (0xRRGGBB, alpha 0..1) through a colour transform, as straight r, g, b, a in 0..1.
struct Rgba {
    double r, g, b, a;
};
Rgba transformColor(std::uint32_t rgb, double alpha, const ColorTransform* ct);

// Premultiplied image surface of the image behind a bitmap fill (from the renderer's cache).
using BitmapSource = std::function<cairo_surface_t*(const std::shared_ptr<BitmapData>&)>;

// Source-over of two non-premultiplied ARGB pixels, exact in integers and rounded.
std::uint32_t sourceOver(std::uint32_t top, std::uint32_t bottom);
// Premultiplied <-> non-premultiplied ARGB pixel.
std::uint32_t premultiply(std::uint32_t argb);
std::uint32_t unpremultiply(std::uint32_t premultiplied);

// Whether an element shows nothing: no path, or only fills and lines of alpha 0 (an invisible hit
// area). Such elements are neither drawn nor counted in what a raster must hold, whatever colour
// transform applies (a raster's transform is applied to its drawn pixels only).
bool drawsNothing(const GraphicsElement& e);
bool drawsNothing(const Graphics& g);

// Fills (even-odd) and strokes every element of the graphics in the current user space of cr.
// With ct, fill and line colours are transformed (used when content is drawn directly instead of
// through a raster, where the transform is applied to the pixels afterwards).
void drawGraphics(cairo_t* cr, const Graphics& g, const BitmapSource& bitmaps, const ColorTransform* ct = nullptr);

// Draws a text field's background, border and text with its box at the user-space origin.
void drawTextField(cairo_t* cr, const TextKey& key);

}  // namespace rt::render
