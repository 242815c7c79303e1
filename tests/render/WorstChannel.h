#pragma once
// The largest difference of any channel byte between two renderers' frames of the same size.
#include <cairo.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "runtime/render/Renderer.h"

namespace rendertest {

inline int worstChannel(const rt::render::Renderer& a, const rt::render::Renderer& b) {
    cairo_surface_flush(a.surface());
    cairo_surface_flush(b.surface());
    const unsigned char* pa = cairo_image_surface_get_data(a.surface());
    const unsigned char* pb = cairo_image_surface_get_data(b.surface());
    const std::size_t n = std::size_t(cairo_image_surface_get_stride(a.surface())) * a.height();
    int worst = 0;
    for (std::size_t i = 0; i < n; ++i) worst = std::max(worst, std::abs(int(pa[i]) - int(pb[i])));
    return worst;
}

}  // namespace rendertest
