#pragma once
// How far two images of the same size are apart, channel byte by channel byte: the largest
// difference, the pixel where it first shows, and the share of pixels with a difference over tol.
#include <algorithm>
#include <cstdlib>
#include <cstddef>

#include "runtime/display/BitmapData.h"

namespace testsupport {

struct ImageApart {
    int worst = 0;
    std::size_t worstAt = 0;  // pixel index (y * width + x)
    double shareOver = 0;
};

inline ImageApart imageApart(const rt::BitmapData& a, const rt::BitmapData& b, int tol = 255) {
    ImageApart r;
    const auto& pa = a.pixels();
    const auto& pb = b.pixels();
    const std::size_t n = std::min(pa.size(), pb.size());
    std::size_t over = 0;
    for (std::size_t i = 0; i < n; ++i) {
        int m = 0;
        for (int sh = 0; sh < 32; sh += 8) m = std::max(m, std::abs(int((pa[i] >> sh) & 0xFF) - int((pb[i] >> sh) & 0xFF)));
        if (m > r.worst) r.worst = m, r.worstAt = i;
        over += m > tol;
    }
    r.shareOver = n ? double(over) / double(n) : 0;
    return r;
}

}  // namespace testsupport
