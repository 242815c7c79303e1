#include "runtime/host/HeadlessHost.h"

#include <chrono>
#include <thread>

#include "runtime/core/Log.h"
#include "runtime/net/Http.h"
#include "runtime/net/Picture.h"
#include "runtime/render/Renderer.h"

namespace rt::host {

// A picture queued in one frame is called back on the next, however long its decode takes on this
// machine, so that a headless run repeats itself frame for frame.
HeadlessHost::HeadlessHost() : player_(std::make_unique<Player>(clock_)) { net::PictureLoader::instance().setSettled(true); }

HeadlessHost::~HeadlessHost() {
    // The stage goes before the renderer and the clock.
    player_.reset();
}

// Created on first use, so a run that never renders does not build one.
render::Renderer& HeadlessHost::renderer() {
    if (!renderer_) {
        renderer_ = std::make_unique<render::Renderer>();
        renderer_->resize(player_->stage().stageWidth(), player_->stage().stageHeight());
    }
    return *renderer_;
}

void HeadlessHost::runFrame() {
    const auto frameStart = std::chrono::steady_clock::now();
    if (collectStats_) {
        auto before = renderer().stats();
        auto start = std::chrono::steady_clock::now();
        player_->tick();
        renderer().render(player_->stage());
        if (firstRenderMs_ < 0) firstRenderMs_ = monotonicMs();
        std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - start;
        frameStats_.add(before, renderer().stats(), ms.count());
    } else {
        player_->tick();
        if (renderEveryFrame_) renderer().render(player_->stage());
    }
    // A transfer still on the network (started this frame or earlier, unanswered by this frame's
    // answer phase) gets the frame's real time to come in, as between two frames on a device.
    // Picture downloads are HTTP transfers too; decoding needs no network.
    if (paceWhileInFlight_ && net::Http::instance().inFlight() > 0) {
        const std::chrono::duration<double, std::milli> frame(player_->frameMs());
        std::this_thread::sleep_until(frameStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(frame));
    }
    clock_.advance(player_->frameMs());
}

bool HeadlessHost::snapshot(const std::string& path, double scale) {
    auto& r = renderer();
    // Fractions are cut off: a width of 481 at scale 0.5 gives 240 pixels.
    int w = int(player_->stage().stageWidth() * scale), h = int(player_->stage().stageHeight() * scale);
    r.resize(w, h);
    r.render(player_->stage());
    bool ok = r.writePNG(path);
    if (!ok) log("[Headless] ", "cannot write snapshot " + path);
    return ok;
}

}  // namespace rt::host
