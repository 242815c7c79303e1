#pragma once
// Per-frame figures of a run, for --stats: what each rendered frame cost (objects drawn, raster
// cache hits and misses, pixels composited, text layouts built, milliseconds of tick and render),
// as averages and maxima over the frames seen.
#include <array>
#include <cstdint>
#include <string>

#include "runtime/render/Renderer.h"

namespace rt::host {

class FrameStats {
public:
    // One frame: the renderer's counters before and after it, and its wall-clock cost.
    void add(const render::Stats& before, const render::Stats& after, double ms);
    std::uint64_t frames() const { return frames_; }
    // "rendered=N objects=avg/max hits=avg/max misses=avg/max pixels=avg/max layouts=avg/max ms=avg/max"
    std::string report() const;

private:
    enum { Objects, Hits, Misses, Pixels, Layouts, Ms, Count };
    std::array<double, Count> sum_{}, max_{};
    std::uint64_t frames_ = 0;
};

}  // namespace rt::host
