#pragma once
// BitmapData::draw's list drawn onto an image's premultiplied pixels. A large drawing is split
// into horizontal bands of about the same work, drawn at the same time on the band workers: each
// band has its own Cairo surface over the same pixels, clipped to its rows, and draws the whole
// list in order within them. The pixels are those of one drawing of the whole, but for gradients
// and transformed images, which Cairo places relative to the clipped area and so may round a
// channel a few steps apart. The bands are the same whatever the number of workers, so a drawing
// gives the same pixels on every machine. Cairo and pixman objects shared between the bands (a
// raster's pattern, an image's surface) are only read through band surfaces of their own. A list
// with text is drawn in one band (text layout is not shared across threads).
//
// Internal to runtime/render.
#include <functional>
#include <vector>

#include "runtime/render/DrawList.h"

typedef struct _cairo_surface cairo_surface_t;

namespace rt::render {

class BandedDraw {
public:
    BandedDraw() = default;
    ~BandedDraw();
    BandedDraw(const BandedDraw&) = delete;
    BandedDraw& operator=(const BandedDraw&) = delete;

    // Where the list goes: ARGB32 pixels (premultiplied) of width x height at stride.
    struct Target {
        unsigned char* data = nullptr;
        int width = 0, height = 0, stride = 0;
    };
    // Draws the entries with draw[i] set onto target within `drawn`, source-over; with clear, the
    // pixels within `drawn` are cleared first. After a band is drawn, finish(its box) runs on the
    // thread that drew it (it may touch that band's rows only). The entries' rasters are made.
    void draw(const Target& target, const IBox& drawn, const std::vector<Entry>& list, const std::vector<bool>& draw,
              const BitmapSource& bitmaps, bool clear, const std::function<void(const IBox&)>& finish);

    // Bands of a large drawing (0: kBands; 1: one band, drawn on the calling thread).
    static void setBands(int bands);
    static constexpr int kBands = 8;
    // Drawings smaller than this many pixels are done in one band.
    static constexpr long long kMinBandedPixels = 256 * 256;
    static constexpr int kMinBandRows = 32;

private:
    // The band surfaces over target's pixels, made again when the pixels move.
    bool surfacesFor(const Target& target, int count);
    void release();

    std::vector<cairo_surface_t*> surfaces_;
    Target target_;
};

}  // namespace rt::render
