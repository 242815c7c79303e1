/*
 * Runs a Player inside an SDL window. Each frame turns waiting SDL events into player input, ticks
 * the player, rasterises the stage through Cairo and copies the changed rectangles into a
 * streaming texture. A second texture holds the overlay and is blended on top; when neither
 * changed, nothing is presented. open() has to succeed before run(), which paces the frames
 * against the clock until a quit, an exit request or the frame limit.
 */
#include "runtime/host/WindowHost.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/core/Log.h"
#include "runtime/device/AppInfo.h"
#include "runtime/display/InputEvents.h"
#include "runtime/render/CairoDraw.h"
#include "runtime/render/Renderer.h"
#include "runtime/host/SdlApi.h"

namespace rt::host {

// The player keeps a reference to clock_, so clock_ must be constructed before player_ and outlive
// it.
WindowHost::WindowHost(Options opt) : opt_(std::move(opt)), player_(std::make_unique<Player>(clock_)) {}

// Tears down in dependency order: textures belong to the SDL renderer, and that renderer to the
// window. sdl_ is used only behind a non-null handle, so a host that was never opened can be
// destroyed too.
WindowHost::~WindowHost() {
    player_.reset();
    renderer_.reset();
    if (texture_) sdl_->SDL_DestroyTexture(static_cast<SDL_Texture*>(texture_));
    if (overlayTexture_) sdl_->SDL_DestroyTexture(static_cast<SDL_Texture*>(overlayTexture_));
    if (sdlRenderer_) sdl_->SDL_DestroyRenderer(static_cast<SDL_Renderer*>(sdlRenderer_));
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
    // Without these hints SDL also reports a touch as a mouse event, or the reverse, and one press
    // could reach the player twice.
    sdl_->SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    sdl_->SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    const std::string title = opt_.title.empty() ? device::appInfo().name : opt_.title;
    SDL_Window* w = sdl_->SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, opt_.width,
                                     opt_.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w) {
        log("[Window] ", std::string("cannot open a window: ") + sdl_->SDL_GetError());
        return false;
    }
    window_ = w;
    // Tries a renderer synchronised to the display first, then falls back to software.
    SDL_Renderer* r = sdl_->SDL_CreateRenderer(w, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!r) r = sdl_->SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    if (!r) {
        log("[Window] ", std::string("cannot create a renderer: ") + sdl_->SDL_GetError());
        return false;
    }
    sdlRenderer_ = r;
    // Set last, because run() takes a non-null renderer_ as the sign that open() succeeded.
    renderer_ = std::make_unique<render::Renderer>();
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
                // The exit handler runs first, but quit is set whatever it does. The rest of the
                // SDL queue is still drained and the current frame still ticks before run() leaves
                // its loop.
                p.exitApp();
                quit = true;
                break;
            case SDL_WINDOWEVENT:
                // The window's pixels were lost or its size changed: show the frame again.
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_RESIZED || e.window.event == SDL_WINDOWEVENT_RESTORED ||
                    e.window.event == SDL_WINDOWEVENT_SHOWN)
                    needPresent_ = true;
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
                // A held key counts as one press; otherwise auto-repeat would send further BACK
                // downs, each able to trigger the player's default exit.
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

// Copies the given pixel rectangles of surf to the same place in the texture. The clip uses texW_
// and texH_, so these must already match both the texture and the surface.
void WindowHost::upload(void* texture, cairo_surface_t* surf, const std::vector<Rect>& rects, bool straightAlpha) {
    SDL_Texture* tex = static_cast<SDL_Texture*>(texture);
    // Cairo requires a flush before its pixels are read directly, as drawing may still be pending.
    cairo_surface_flush(surf);
    unsigned char* data = cairo_image_surface_get_data(surf);
    const int stride = cairo_image_surface_get_stride(surf);
    for (const Rect& d : rects) {
        SDL_Rect rc;
        if (!clampRect(d, texW_, texH_, rc)) continue;
        pixelsUploaded_ += std::uint64_t(rc.w) * std::uint64_t(rc.h);
        if (!straightAlpha) {
            // Points at the rectangle's first pixel, 4 bytes each: with stride 400, x = 10 and y =
            // 2 the offset is 840. The pitch stays the full surface stride, so SDL skips the
            // pixels beside the rectangle.
            sdl_->SDL_UpdateTexture(tex, &rc, data + rc.y * stride + rc.x * 4, stride);
            continue;
        }
        // SDL blends straight alpha; Cairo keeps premultiplied pixels.
        straight_.resize(std::size_t(rc.w) * std::size_t(rc.h));
        // Converts into a tightly packed buffer reused between calls, hence the pitch of rc.w * 4
        // below. Fully zero pixels skip the conversion.
        for (int y = 0; y < rc.h; ++y) {
            const auto* src = reinterpret_cast<const std::uint32_t*>(data + (rc.y + y) * stride) + rc.x;
            std::uint32_t* dst = straight_.data() + std::size_t(y) * rc.w;
            for (int x = 0; x < rc.w; ++x) dst[x] = src[x] ? render::unpremultiply(src[x]) : 0;
        }
        sdl_->SDL_UpdateTexture(tex, &rc, straight_.data(), rc.w * 4);
    }
}

void WindowHost::present() {
    SDL_Renderer* r = static_cast<SDL_Renderer*>(sdlRenderer_);
    int ow = 1, oh = 1;
    sdl_->SDL_GetRendererOutputSize(r, &ow, &oh);
    Stage& stage = player_->stage();
    renderer_->resize(ow, oh);
    renderer_->render(stage);
    bool changed = needPresent_;
    // First frame or new output size: both textures are remade. New ones hold no usable pixels, so
    // the whole stage is uploaded whatever the dirty rectangles say, and the overlay is
    // invalidated to be redrawn in full.
    if (!texture_ || texW_ != ow || texH_ != oh) {
        for (void** t : {&texture_, &overlayTexture_})
            if (*t) sdl_->SDL_DestroyTexture(static_cast<SDL_Texture*>(*t));
        texture_ = sdl_->SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, ow, oh);
        overlayTexture_ = sdl_->SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, ow, oh);
        if (!texture_ || !overlayTexture_) {
            log("[Window] ", std::string("cannot create the frame's textures: ") + sdl_->SDL_GetError());
            return;
        }
        // The stage picture replaces what is beneath it, while the overlay is mixed over it by
        // alpha.
        sdl_->SDL_SetTextureBlendMode(static_cast<SDL_Texture*>(texture_), SDL_BLENDMODE_NONE);
        sdl_->SDL_SetTextureBlendMode(static_cast<SDL_Texture*>(overlayTexture_), SDL_BLENDMODE_BLEND);
        texW_ = ow;
        texH_ = oh;
        upload(texture_, renderer_->surface(), {Rect{0, 0, double(ow), double(oh)}}, false);
        overlay_.invalidate();
        changed = true;
    } else if (!renderer_->dirtyRects().empty()) {
        upload(texture_, renderer_->surface(), renderer_->dirtyRects(), false);
        changed = true;
    }

    // The system layer: only its changed parts are drawn and uploaded.
    const double sw = std::max(1, stage.stageWidth()), sh = std::max(1, stage.stageHeight());
    std::vector<render::LayerPart> parts;
    // Without overlayParts the whole stage counts as one part, tagged with frames_. That number
    // grows with each runFrame(), so the part differs from the previous frame's.
    if (overlayParts) parts = overlayParts();
    else if (drawOverlay) parts.push_back({Rect{0, 0, sw, sh}, frames_});  // unknown parts: every frame
    overlay_.resize(ow, oh);
    const std::vector<Rect>& layerChanged = overlay_.update(parts, ow / sw, oh / sh, [this](cairo_t* cr) {
        if (drawOverlay) drawOverlay(cr);
    });
    if (!layerChanged.empty()) {
        upload(overlayTexture_, overlay_.surface(), layerChanged, true);
        changed = true;
    }
    // Nothing new to show: the window keeps the last presented picture.
    if (!changed) return;
    // Both textures are copied whole even after a small change, since SDL does not keep the back
    // buffer's contents across a present.
    sdl_->SDL_RenderClear(r);
    sdl_->SDL_RenderCopy(r, static_cast<SDL_Texture*>(texture_), nullptr, nullptr);
    if (!overlay_.empty()) sdl_->SDL_RenderCopy(r, static_cast<SDL_Texture*>(overlayTexture_), nullptr, nullptr);
    sdl_->SDL_RenderPresent(r);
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
