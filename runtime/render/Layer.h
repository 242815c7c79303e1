#pragma once
// A layer drawn above the stage into an image of its own, cached: the phone's system layer
// (simulated ads, the consent form, the rating sheet) shown over the game.
//
// What the layer shows is described by parts, each a rectangle (design units) and a key standing
// for what is drawn there (a dialog's text, a countdown's value, a button's state). update() compares
// the parts with the last ones: only the union of the changed parts' old and new rectangles is
// cleared and drawn again (with a clip, so the draw call may draw everything), and those pixels are
// what changed. Unchanged parts cost nothing; the stage under the layer is never touched.
#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/display/Geometry.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace rt::render {

struct LayerPart {
    Rect rect;               // design units
    std::uint64_t key = 0;   // what the part shows
    bool operator==(const LayerPart&) const = default;
};

class Layer {
public:
    Layer() = default;
    ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    // Pixel size of the layer; a new size redraws everything on the next update.
    void resize(int pixelWidth, int pixelHeight);
    int width() const { return width_; }
    int height() const { return height_; }

    // Brings the layer up to date with parts; draw draws the whole layer in design units (the
    // context is scaled by designToPixels and clipped to what changed). Returns the pixel
    // rectangles that changed (empty when nothing did).
    const std::vector<Rect>& update(const std::vector<LayerPart>& parts, double scaleX, double scaleY,
                                    const std::function<void(cairo_t*)>& draw);
    // The next update redraws everything.
    void invalidate() { full_ = true; }

    // Premultiplied ARGB32 pixels (nullptr before resize); transparent where nothing is drawn.
    cairo_surface_t* surface() const { return surface_; }
    // Nothing shows (no parts).
    bool empty() const { return parts_.empty(); }

    // Counters since construction: updates that drew, and the pixels they cleared and drew.
    std::uint64_t redraws() const { return redraws_; }
    std::uint64_t pixelsDrawn() const { return pixelsDrawn_; }

private:
    cairo_surface_t* surface_ = nullptr;
    int width_ = 0, height_ = 0;
    double scaleX_ = 0, scaleY_ = 0;
    bool full_ = true;
    std::vector<LayerPart> parts_;
    std::vector<Rect> changed_;
    std::uint64_t redraws_ = 0, pixelsDrawn_ = 0;
};

}  // namespace rt::render
