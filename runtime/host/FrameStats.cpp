/*
 * Gathers the cost of rendered frames and prints it as averages and maxima. The renderer's
 * counters keep running, so add takes the difference of two readings, and report divides the sums
 * by the number of frames.
 */
#include "runtime/host/FrameStats.h"

#include <algorithm>
#include <cstdio>

namespace rt::host {

void FrameStats::add(const render::Stats& before, const render::Stats& after, double ms) {
    // The order must match the enum in the header and the names in report, as all three are used
    // by index.
    const std::array<double, Count> v = {
        double(after.objectsDrawn - before.objectsDrawn), double(after.cacheHits - before.cacheHits),
        double(after.cacheMisses - before.cacheMisses), double(after.pixelsComposited - before.pixelsComposited),
        double(after.layoutsBuilt - before.layoutsBuilt), ms};
    for (int i = 0; i < Count; ++i) {
        sum_[i] += v[i];
        max_[i] = std::max(max_[i], v[i]);
    }
    ++frames_;
}

std::string FrameStats::report() const {
    static const char* const names[Count] = {"objects", "hits", "misses", "pixels", "layouts", "ms"};
    std::string out = "rendered=" + std::to_string(frames_);
    char buf[96];
    for (int i = 0; i < Count; ++i) {
        // Without any frames the average is 0 instead of a division by zero.
        double avg = frames_ ? sum_[i] / double(frames_) : 0;
        // Milliseconds get three decimals; counters get one for the average and none for the
        // maximum. Frames of 10 and 11 objects give "objects=10.5/11".
        std::snprintf(buf, sizeof buf, " %s=%.*f/%.*f", names[i], i == Ms ? 3 : 1, avg, i == Ms ? 3 : 0, max_[i]);
        out += buf;
    }
    return out + " (average/maximum per frame)";
}

}  // namespace rt::host
