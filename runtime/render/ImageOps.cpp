#include "runtime/render/ImageOps.h"

#include <cairo.h>
#include <pixman.h>

#include <algorithm>
#include <array>

namespace rt::render {
namespace {

// The images of the surfaces used lately, by their pixels' address and layout.
class ImageCache {
public:
    ~ImageCache() {
        for (Slot& s : slots_)
            if (s.image) pixman_image_unref(s.image);
    }

    pixman_image_t* find(unsigned char* data, pixman_format_code_t format, int w, int h, int stride) {
        ++clock_;
        Slot* oldest = &slots_[0];
        for (Slot& s : slots_) {
            if (s.image && s.data == data && s.format == format && s.w == w && s.h == h && s.stride == stride) {
                s.used = clock_;
                return s.image;
            }
            if (s.used < oldest->used) oldest = &s;
        }
        pixman_image_t* image =
            pixman_image_create_bits_no_clear(format, w, h, reinterpret_cast<std::uint32_t*>(data), stride);
        if (!image) return nullptr;
        if (oldest->image) pixman_image_unref(oldest->image);
        *oldest = Slot{data, format, w, h, stride, image, clock_};
        return image;
    }

private:
    struct Slot {
        unsigned char* data = nullptr;
        pixman_format_code_t format = PIXMAN_a8r8g8b8;
        int w = 0, h = 0, stride = 0;
        pixman_image_t* image = nullptr;
        std::uint64_t used = 0;
    };
    std::array<Slot, 32> slots_{};
    std::uint64_t clock_ = 0;
};

// cairo's conversion of a colour channel to 16 bits.
std::uint16_t toShort(double d) { return std::uint16_t(d * 65535.0 + 0.5); }

// As cairo keeps a colour channel to 0..1 (NaN: 0, where cairo has no defined result).
double restricted(double v) { return v >= 0 ? (v <= 1 ? v : 1) : 0; }

// cairo_paint_with_alpha paints without a mask from this alpha up, and nothing up to this one.
constexpr double kAlphaOpaque = double(0xff00) / double(0xffff);
constexpr double kAlphaZero = double(0x00ff) / double(0xffff);

}  // namespace

ImageRef& ImageRef::operator=(ImageRef&& o) noexcept {
    if (this != &o) {
        if (image_) pixman_image_unref(image_);
        image_ = o.image_;
        o.image_ = nullptr;
    }
    return *this;
}

ImageRef::~ImageRef() {
    if (image_) pixman_image_unref(image_);
}

ImageRef imageOver(cairo_surface_t* surface) {
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return {};
    pixman_format_code_t format;
    switch (cairo_image_surface_get_format(surface)) {
        case CAIRO_FORMAT_ARGB32: format = PIXMAN_a8r8g8b8; break;
        case CAIRO_FORMAT_RGB24: format = PIXMAN_x8r8g8b8; break;
        default: return {};
    }
    unsigned char* data = cairo_image_surface_get_data(surface);
    if (!data) return {};
    thread_local ImageCache cache;
    pixman_image_t* image = cache.find(data, format, cairo_image_surface_get_width(surface),
                                       cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface));
    return ImageRef(image ? pixman_image_ref(image) : nullptr);
}

ImageColour imageColour(double r, double g, double b, double a) {
    a = restricted(a);
    return {toShort(restricted(r) * a), toShort(restricted(g) * a), toShort(restricted(b) * a), toShort(a)};
}

void fillBoxes(pixman_image_t* dst, const ImageColour& c, bool copy, const IBox* boxes, int n) {
    if (n <= 0) return;
    std::array<pixman_box32_t, 32> some;
    const pixman_color_t colour{c.red, c.green, c.blue, c.alpha};
    for (int i = 0; i < n;) {
        const int k = std::min<int>(n - i, int(some.size()));
        for (int j = 0; j < k; ++j) some[j] = {boxes[i + j].x0, boxes[i + j].y0, boxes[i + j].x1, boxes[i + j].y1};
        pixman_image_fill_boxes(copy ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, dst, &colour, k, some.data());
        i += k;
    }
}

void blitBoxes(pixman_image_t* dst, pixman_image_t* src, int x, int y, Mirror mirror, const IBox* boxes, int n,
               bool copy, double alpha) {
    if (n <= 0) return;
    pixman_image_t* mask = nullptr;
    if (!copy && !(alpha >= kAlphaOpaque)) {
        if (!(alpha > kAlphaZero)) return;
        const pixman_color_t m{0, 0, 0, toShort(alpha)};
        mask = pixman_image_create_solid_fill(&m);
        if (!mask) return;
    }
    const pixman_op_t op = copy ? PIXMAN_OP_SRC : PIXMAN_OP_OVER;
    const bool mirrored = mirror.x || mirror.y;
    if (mirrored) {
        // Target pixel centres map to source pixel centres: the transform takes target coordinates
        // to source ones (the blit's matrix is its own inverse along a mirrored axis).
        pixman_transform_t t;
        pixman_transform_init_identity(&t);
        t.matrix[0][0] = pixman_int_to_fixed(mirror.x ? -1 : 1);
        t.matrix[0][2] = pixman_int_to_fixed(mirror.x ? x : -x);
        t.matrix[1][1] = pixman_int_to_fixed(mirror.y ? -1 : 1);
        t.matrix[1][2] = pixman_int_to_fixed(mirror.y ? y : -y);
        pixman_image_set_transform(src, &t);
        pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    }
    for (int i = 0; i < n; ++i) {
        const IBox& b = boxes[i];
        if (b.empty()) continue;
        // Through the transform, the source position given is the target one.
        const int sx = mirrored ? b.x0 : b.x0 - x, sy = mirrored ? b.y0 : b.y0 - y;
        pixman_image_composite32(op, src, mask, dst, sx, sy, 0, 0, b.x0, b.y0, b.width(), b.height());
    }
    if (mirrored) pixman_image_set_transform(src, nullptr);  // the image is shared: back to placed as is
    if (mask) pixman_image_unref(mask);
}

}  // namespace rt::render
