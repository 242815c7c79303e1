#pragma once
// Runs the player without a window on a virtual clock: each frame advances the clock by exactly
// 1000 / fps ms, so runs are deterministic. Renders only when a snapshot is asked for (or every
// frame when renderEveryFrame is set, for --stats and the benchmarks).
//
// Frames take no real time of their own, except while an HTTP transfer is on the network: then a
// frame lasts at least its virtual time in real time, so a service answers within the frames it
// would on a device (a watchdog counted in frames gives a real service its real time) instead of
// hundreds of frames later. A run with nothing on the network stays as fast as the machine allows.
#include <memory>
#include <string>

#include "runtime/core/Clock.h"
#include "runtime/host/FrameStats.h"
#include "runtime/host/Player.h"

namespace rt::render {
class Renderer;
}

namespace rt::host {

class HeadlessHost {
public:
    HeadlessHost();
    ~HeadlessHost();

    Player& player() { return *player_; }
    VirtualClock& clock() { return clock_; }
    // One frame: tick, then the clock moves on by one frame's time.
    void runFrame();
    void setRenderEveryFrame(bool on) { renderEveryFrame_ = on; }
    // Whether frames are held to their virtual time while a transfer is on the network (on at
    // first; off for benchmarks that measure the transfers themselves).
    void setPaceWhileInFlight(bool on) { paceWhileInFlight_ = on; }
    // Renders every frame and keeps its figures (for --stats).
    void collectStats() { renderEveryFrame_ = collectStats_ = true; }
    const FrameStats& frameStats() const { return frameStats_; }
    // When the first frame with figures was rendered (the system's monotonic clock), -1 before.
    double firstRenderMonotonicMs() const { return firstRenderMs_; }
    // Renders the current frame at the design size (times scale) and writes a PNG.
    bool snapshot(const std::string& path, double scale = 1.0);
    render::Renderer& renderer();

private:
    VirtualClock clock_;
    std::unique_ptr<Player> player_;
    std::unique_ptr<render::Renderer> renderer_;
    bool renderEveryFrame_ = false;
    bool paceWhileInFlight_ = true;
    bool collectStats_ = false;
    FrameStats frameStats_;
    double firstRenderMs_ = -1;
};

}  // namespace rt::host
