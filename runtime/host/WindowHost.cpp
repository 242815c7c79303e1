#include "runtime/host/WindowHost.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/core/Log.h"
#include "runtime/device/AppInfo.h"
#include "runtime/display/InputEvents.h"
#include "runtime/net/Picture.h"
#include "runtime/render/Renderer.h"
#include "runtime/host/FrameComposer.h"
#include "runtime/host/SdlApi.h"

namespace rt::host {

// Pictures are called back as the worker finishes them: no frame waits for a decode (a headless
// host, made earlier in the same process, may have set the loader to wait).
WindowHost::WindowHost(Options opt) : opt_(std::move(opt)), player_(std::make_unique<Player>(clock_)) {
    net::PictureLoader::instance().setSettled(false);
}

WindowHost::~WindowHost() {
    player_.reset();
    renderer_.reset();
    composer_.reset();
    if (window_) sdl_->SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    if (window_) sdl_->SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool WindowHost::open() {
    sdl_ = sdl::video();
    if (!sdl_) {
        log("[Window] ", "cannot open a window: SDL2 is not available");
        return false;
    }
    if (sdl_->SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log("[Window] ", std::string("cannot start video: ") + sdl_->SDL_GetError());
        return false;
    }
    sdl_->SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    sdl_->SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // On X11 the window's pixels are SDL's own framebuffer in shared memory, not a texture of a GL
    // renderer SDL would otherwise make for them (a software GL context: slow to start, large).
    // Drivers without a framebuffer of their own (Wayland, KMS) keep SDL's choice.
    if (const char* driver = sdl_->SDL_GetCurrentVideoDriver(); driver && std::strcmp(driver, "x11") == 0)
        sdl_->SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const std::string title = opt_.title.empty() ? device::appInfo().name : opt_.title;
    SDL_Window* w = sdl_->SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, opt_.width,
                                     opt_.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w) {
        log("[Window] ", std::string("cannot open a window: ") + sdl_->SDL_GetError());
        return false;
    }
    window_ = w;
    // Made now, while the art may still be loading, rather than in the first frame.
    if (!sdl_->SDL_GetWindowSurface(w)) {
        log("[Window] ", std::string("cannot get the window's pixels: ") + sdl_->SDL_GetError());
        return false;
    }
    composer_ = std::make_unique<FrameComposer>(*sdl_);
    renderer_ = std::make_unique<render::Renderer>();
    // Between frames the window makes what the next frame needs (prepare below), so an animated
    // scale is shown from a raster at a nearby scale in its frame and made exact in the idle time.
    renderer_->setNearScaleRasters(true);
    return true;
}

// Passes both sizes to the mapper so window positions can become stage units. The window size is
// used rather than the renderer's output size, since SDL reports the mouse in window coordinates
// and the two differ on high-DPI displays. Keys are queued in handleEvents().
void WindowHost::queueInput(const SDL_Event& e) {
    int w = 1, h = 1;
    sdl_->SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &w, &h);
    const Stage& s = player_->stage();
    for (const HostInput& in : input_.map(e, {double(w), double(h)}, {double(s.stageWidth()), double(s.stageHeight())})) {
        if (auto* p = std::get_if<PointerInput>(&in)) player_->queuePointer(*p);
        else if (auto* g = std::get_if<GestureInput>(&in)) player_->queueGesture(*g);
    }
}

void WindowHost::handleEvents(bool& quit) {
    SDL_Event e;
    Player& p = *player_;
    while (sdl_->SDL_PollEvent(&e)) {
        queueInput(e);
        switch (e.type) {
            case SDL_QUIT:
                p.exitApp();
                quit = true;
                break;
            case SDL_WINDOWEVENT:
                // The window's pixels were lost or its size changed: show the frame again.
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_RESIZED || e.window.event == SDL_WINDOWEVENT_RESTORED ||
                    e.window.event == SDL_WINDOWEVENT_SHOWN)
                    needPresent_ = true;
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) surfaceLost_ = true;
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    if (onFocus) onFocus(false);
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                           e.window.event == SDL_WINDOWEVENT_RESTORED) {
                    if (onFocus) onFocus(true);
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                bool down = e.type == SDL_KEYDOWN;
                if (down && e.key.repeat) break;
                SDL_Keycode k = e.key.keysym.sym;
                if (k == SDLK_ESCAPE) p.queueKey({Keyboard::BACK, down});
                else if (k == SDLK_F1) p.queueKey({Keyboard::MENU, down});
                else if (k == SDLK_F3) p.queueKey({Keyboard::SEARCH, down});
                else if (onDesktopKey) onDesktopKey(int(k), down);
                break;
            }
            default: break;
        }
    }
}

namespace {

// Whole pixels of r inside a w x h target.
bool clampRect(const Rect& r, int w, int h, SDL_Rect& out) {
    // Rounds outwards so partly covered edge pixels are included: x from 10.2 to 20.5 in a target
    // 100 wide gives x0 = 10, x1 = 21, a width of 11.
    const int x0 = std::max(0, int(std::floor(r.x))), y0 = std::max(0, int(std::floor(r.y)));
    const int x1 = std::min(w, int(std::ceil(r.right()))), y1 = std::min(h, int(std::ceil(r.bottom())));
    // Empty after clipping: out is left unset, so callers must check the result first.
    if (x1 <= x0 || y1 <= y0) return false;
    out = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

}  // namespace

void WindowHost::present() {
    SDL_Window* w = static_cast<SDL_Window*>(window_);
    SDL_Surface* target = sdl_->SDL_GetWindowSurface(w);  // made anew after a resize
    if (!target) {
        if (!surfaceFailed_) log("[Window] ", std::string("cannot get the window's pixels: ") + sdl_->SDL_GetError());
        surfaceFailed_ = true;
        return;
    }
    surfaceFailed_ = false;
    const int ow = target->w, oh = target->h;
    Stage& stage = player_->stage();
    renderer_->resize(ow, oh);
    renderer_->render(stage);

    // The system layer: only its changed parts are drawn.
    const double sw = std::max(1, stage.stageWidth()), sh = std::max(1, stage.stageHeight());
    std::vector<render::LayerPart> parts;
    if (overlayParts) parts = overlayParts();
    else if (drawOverlay) parts.push_back({Rect{0, 0, sw, sh}, frames_});  // unknown parts: every frame
    overlay_.resize(ow, oh);
    const std::vector<Rect>& layerChanged = overlay_.update(parts, ow / sw, oh / sh, [this](cairo_t* cr) {
        if (drawOverlay) drawOverlay(cr);
    });

    // New pixels (the first frame, a resize) are composed in full; otherwise only what the stage
    // or the layer changed.
    const bool fresh = surfaceLost_ || target != composed_ || ow != composedW_ || oh != composedH_;
    std::vector<SDL_Rect> rects;
    SDL_Rect rc;
    if (fresh) {
        rects.push_back({0, 0, ow, oh});
    } else {
        for (const Rect& d : renderer_->dirtyRects())
            if (clampRect(d, ow, oh, rc)) rects.push_back(rc);
        for (const Rect& d : layerChanged)
            if (clampRect(d, ow, oh, rc)) rects.push_back(rc);
    }
    if (rects.empty() && !needPresent_) return;
    if (!composer_->compose(target, renderer_->surface(), overlay_.empty() ? nullptr : overlay_.surface(), rects)) return;
    for (const SDL_Rect& r : rects) pixelsUploaded_ += std::uint64_t(r.w) * std::uint64_t(r.h);
    composed_ = target;
    composedW_ = ow;
    composedH_ = oh;
    surfaceLost_ = false;
    const int shown = fresh || needPresent_ ? sdl_->SDL_UpdateWindowSurface(w)
                                            : sdl_->SDL_UpdateWindowSurfaceRects(w, rects.data(), int(rects.size()));
    if (shown != 0) {
        log("[Window] ", std::string("cannot show the frame: ") + sdl_->SDL_GetError());
        return;
    }
    needPresent_ = false;
    ++presents_;
    if (firstPresentMs_ < 0) firstPresentMs_ = monotonicMs();
}

// Events are queued before tick() so its input phase handles them in this same frame, and
// present() then shows the result.
void WindowHost::runFrame() {
    handleEvents(quit_);
    player_->tick();
    present();
    ++frames_;
}

std::uint64_t WindowHost::run() {
    if (!renderer_) return 0;  // never opened
    // The time the next frame is due; starting at now makes the first frame run at once.
    double next = clock_.nowMs();
    std::uint64_t frames = 0;
    bool ahead = false;  // rasters of hidden content made ahead in this frame's idle time
    while (!quit_ && !player_->exitRequested()) {
        const double now = clock_.nowMs();
        // Idle work runs at most once between frames and stops 4 ms short of the due time: with 30
        // ms left, prepare() gets a budget of 26. The clock is then read again, as the work took
        // time.
        if (!ahead && now + 4 < next) {
            // What the last frame kept hidden (the new screen under a fade cover) is rasterised
            // now, so the frame that shows it draws from the cache.
            renderer_->prepare(next - now - 4);
            ahead = true;
            continue;
        }
        // Being up to half a millisecond early counts as due, which avoids a tiny extra sleep.
        if (now + 0.5 >= next) {
            runFrame();
            ahead = false;
            ++frames;
            // Counts from the due time, not from now, so small delays do not add up. With 40 ms
            // frames, one due at 100 but started at 250 gives 140, which is already past, so the
            // next is due at 290.
            next += player_->frameMs();
            // After a stall, do not try to catch up frame by frame.
            if (next < now) next = now + player_->frameMs();
            // A limit of zero or less means no limit.
            if (opt_.maxFrames > 0 && frames >= std::uint64_t(opt_.maxFrames)) break;
        } else {
            // Sleeps until the next frame is due: input waits in SDL's queue meanwhile, and the
            // frame takes it in its first phase anyway. Rounded up, so one wake-up a frame does
            // (a frame up to 1 ms late rather than a second short sleep).
            sdl_->SDL_Delay(static_cast<Uint32>(std::clamp(std::ceil(next - now), 1.0, 100.0)));
        }
    }
    // firstPresentMs_ is still negative here if nothing was ever presented.
    if (opt_.stats) {
        auto st = renderer_->stats();
        char first[64];
        std::snprintf(first, sizeof first, "%.3f", firstPresentMs_);
        log("[Stats] ", "frames=" + std::to_string(frames) + " presents=" + std::to_string(presents_) +
                            " pixelsUploaded=" + std::to_string(pixelsUploaded_) + " layerRedraws=" +
                            std::to_string(overlay_.redraws()) + " firstPresentMonotonicMs=" + first + " " +
                            st.toString());
    }
    return frames;
}

}  // namespace rt::host
