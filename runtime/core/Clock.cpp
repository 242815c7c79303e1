#include "runtime/core/Clock.h"

namespace rt {
namespace {
VirtualClock g_defaultClock;
Clock* g_clock = &g_defaultClock;
}  // namespace

Clock& clock() { return *g_clock; }
void setClock(Clock* c) { g_clock = c ? c : &g_defaultClock; }
int getTimer() { return static_cast<int>(g_clock->nowMs()); }

}  // namespace rt
