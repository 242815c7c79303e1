/*
 * Small surfaces use cairo's own allocation, large ones an anonymous mapping attached as user
 * data, so dropping the last surface reference runs unmap.
 */
#include "runtime/render/Surface.h"

#include <cairo.h>
#include <sys/mman.h>

#include <cstddef>

namespace rt::render {
namespace {

// Smaller surfaces come from the heap, whose small blocks are reused quickly.
constexpr std::size_t kMappedBytes = 256 * 1024;

struct Mapping {
    void* data;
    std::size_t bytes;
};

// Cairo identifies user data by this key's address, not its contents.
const cairo_user_data_key_t kMappingKey{};

void unmap(void* p) {
    auto* m = static_cast<Mapping*>(p);
    munmap(m->data, m->bytes);
    delete m;
}

cairo_surface_t* checked(cairo_surface_t* s) {
    // Cairo reports failure through an error surface rather than null, so the status decides.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return s;
}

}  // namespace

cairo_surface_t* newSurface(int format, int w, int h) {
    const cairo_format_t f = cairo_format_t(format);
    const int stride = w > 0 ? cairo_format_stride_for_width(f, w) : 0;
    // A bad format or size gives 0 and goes to cairo, which rejects it; ARGB32 at 256x256 is 1024
    // * 256 = 262144 bytes, just enough to be mapped.
    const std::size_t bytes = stride > 0 && h > 0 ? std::size_t(stride) * std::size_t(h) : 0;
    if (bytes < kMappedBytes) return checked(cairo_image_surface_create(f, w, h));
    // Anonymous pages are zero: the surface starts cleared, as cairo's own does.
    void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED) return nullptr;
    cairo_surface_t* s = cairo_image_surface_create_for_data(static_cast<unsigned char*>(data), f, w, h, stride);
    auto* m = new Mapping{data, bytes};
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(s, &kMappingKey, m, unmap) != CAIRO_STATUS_SUCCESS) {
        // The callback was not attached, so the mapping is released by hand, after the surface
        // that points into it.
        cairo_surface_destroy(s);
        unmap(m);
        return nullptr;
    }
    return s;
}

}  // namespace rt::render
