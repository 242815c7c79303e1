#pragma once
// Fills and copies of whole pixels onto image surfaces through pixman, cairo's own image backend,
// without a cairo context: no clip, path or pattern is set up for them. Colours and alphas are
// turned into pixman's 16-bit channels as cairo turns them, so each operation writes the bytes the
// same operation drawn through cairo writes. Internal to runtime/render.
#include <cstdint>

#include "runtime/render/DrawList.h"

typedef struct _cairo_surface cairo_surface_t;
typedef union pixman_image pixman_image_t;

namespace rt::render {

// A held reference to a pixman image.
class ImageRef {
public:
    ImageRef() = default;
    explicit ImageRef(pixman_image_t* image) : image_(image) {}
    ImageRef(ImageRef&& o) noexcept : image_(o.image_) { o.image_ = nullptr; }
    ImageRef& operator=(ImageRef&& o) noexcept;
    ImageRef(const ImageRef&) = delete;
    ImageRef& operator=(const ImageRef&) = delete;
    ~ImageRef();
    pixman_image_t* get() const { return image_; }
    explicit operator bool() const { return image_ != nullptr; }

private:
    pixman_image_t* image_ = nullptr;
};

// A pixman image over an ARGB32 or RGB24 image surface's pixels, to use while the surface lives;
// empty for any other surface. The images of the surfaces used lately are kept and given again
// (one is found by the pixels' address and layout, so a surface made where a freed one was, alike,
// is given the image of the freed one: the same pixels).
ImageRef imageOver(cairo_surface_t* surface);

// A straight colour (channels and alpha 0..1, clamped) as cairo hands it to pixman: premultiplied,
// 16 bits a channel.
struct ImageColour {
    std::uint16_t red = 0, green = 0, blue = 0, alpha = 0;
};
ImageColour imageColour(double r, double g, double b, double a);

// The colour filling each box, source-over (copy: the colour replaces the pixels).
void fillBoxes(pixman_image_t* dst, const ImageColour& c, bool copy, const IBox* boxes, int n);

// Which axes a blit mirrors.
struct Mirror {
    bool x = false, y = false;
};

// src's pixels placed with their (0, 0) at (x, y), drawn into each box of dst: copied (copy), or
// source-over with their alpha scaled by alpha (below 1: through a solid mask, as
// cairo_paint_with_alpha draws them; a NaN alpha draws nothing). Mirrored along x, src's column i
// shows in the target's column x - 1 - i instead (the blit's matrix has -1 for its x scale and x for
// its x translation), likewise along y; the boxes then lie within the pixels src covers, and |x|,
// |y| < 2^14. Mirrored pixels are sampled as cairo samples a pattern whose matrix is pixel-exact:
// the nearest pixel, which is the one pixel placed there.
void blitBoxes(pixman_image_t* dst, pixman_image_t* src, int x, int y, Mirror mirror, const IBox* boxes, int n,
               bool copy, double alpha);

}  // namespace rt::render
