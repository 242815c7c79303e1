/*
 * Routes time queries through one replaceable clock, while monotonicMs reads the system directly.
 */
#include "runtime/core/Clock.h"

#include <time.h>

namespace rt {
namespace {
VirtualClock g_defaultClock;
Clock* g_clock = &g_defaultClock;
}  // namespace

Clock& clock() { return *g_clock; }
// Null restores the default; only the pointer is kept.
void setClock(Clock* c) { g_clock = c ? c : &g_defaultClock; }
int getTimer() { return static_cast<int>(g_clock->nowMs()); }

double monotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

}  // namespace rt
