#include "runtime/host/WindowHost.h"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cstring>

#include "runtime/core/Log.h"
#include "runtime/device/AppInfo.h"
#include "runtime/display/InputEvents.h"
#include "runtime/render/Renderer.h"

namespace rt::host {

WindowHost::WindowHost(Options opt) : opt_(std::move(opt)), player_(std::make_unique<Player>(clock_)) {}

WindowHost::~WindowHost() {
    player_.reset();
    renderer_.reset();
    if (texture_) SDL_DestroyTexture(static_cast<SDL_Texture*>(texture_));
    if (sdlRenderer_) SDL_DestroyRenderer(static_cast<SDL_Renderer*>(sdlRenderer_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    if (window_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool WindowHost::open() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log("[Window] ", std::string("cannot start video: ") + SDL_GetError());
        return false;
    }
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    const std::string title = opt_.title.empty() ? device::appInfo().name : opt_.title;
    SDL_Window* w = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, opt_.width,
                                     opt_.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w) {
        log("[Window] ", std::string("cannot open a window: ") + SDL_GetError());
        return false;
    }
    window_ = w;
    SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    if (!r) {
        log("[Window] ", std::string("cannot create a renderer: ") + SDL_GetError());
        return false;
    }
    sdlRenderer_ = r;
    renderer_ = std::make_unique<render::Renderer>();
    return true;
}

Point WindowHost::toStage(double wx, double wy) const {
    int w = 1, h = 1;
    SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &w, &h);
    const Stage& s = const_cast<WindowHost*>(this)->player_->stage();
    return {wx * s.stageWidth() / std::max(1, w), wy * s.stageHeight() / std::max(1, h)};
}

void WindowHost::handleEvents(bool& quit) {
    SDL_Event e;
    Player& p = *player_;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                p.exitApp();
                quit = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    if (onFocus) onFocus(false);
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                           e.window.event == SDL_WINDOWEVENT_RESTORED) {
                    if (onFocus) onFocus(true);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                Point s = toStage(e.button.x, e.button.y);
                bool down = e.type == SDL_MOUSEBUTTONDOWN;
                if (e.button.button == SDL_BUTTON_LEFT) {
                    p.queuePointer({down ? PointerInput::Kind::Down : PointerInput::Kind::Up, s.x, s.y});
                } else if (e.button.button == SDL_BUTTON_RIGHT) {
                    rightDrag_ = down;
                    lastX_ = s.x;
                    lastY_ = s.y;
                }
                break;
            }
            case SDL_MOUSEMOTION: {
                Point s = toStage(e.motion.x, e.motion.y);
                if (rightDrag_) {
                    p.queueGesture({GestureInput::Kind::Pan, 1, s.x - lastX_, s.y - lastY_, s.x, s.y});
                    lastX_ = s.x;
                    lastY_ = s.y;
                } else {
                    p.queuePointer({PointerInput::Kind::Move, s.x, s.y});
                }
                break;
            }
            case SDL_MOUSEWHEEL: {
                int mx, my;
                SDL_GetMouseState(&mx, &my);
                Point s = toStage(mx, my);
                double scale = e.wheel.y > 0 ? 1.1 : e.wheel.y < 0 ? 1 / 1.1 : 1;
                if (scale != 1) p.queueGesture({GestureInput::Kind::Zoom, scale, 0, 0, s.x, s.y});
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                int w = 1, h = 1;
                SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &w, &h);
                Point s = toStage(e.tfinger.x * w, e.tfinger.y * h);
                if (e.type == SDL_FINGERDOWN && !fingerDown_) {
                    fingerDown_ = true;
                    pointerFinger_ = e.tfinger.fingerId;
                    p.queuePointer({PointerInput::Kind::Move, s.x, s.y});
                    p.queuePointer({PointerInput::Kind::Down, s.x, s.y});
                } else if (e.tfinger.fingerId == pointerFinger_) {
                    if (e.type == SDL_FINGERUP) {
                        fingerDown_ = false;
                        pointerFinger_ = -1;
                        p.queuePointer({PointerInput::Kind::Up, s.x, s.y});
                    } else if (e.type == SDL_FINGERMOTION) {
                        p.queuePointer({PointerInput::Kind::Move, s.x, s.y});
                    }
                }
                break;
            }
            case SDL_MULTIGESTURE: {
                int w = 1, h = 1;
                SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &w, &h);
                Point s = toStage(e.mgesture.x * w, e.mgesture.y * h);
                if (std::fabs(e.mgesture.dDist) > 0.002)
                    p.queueGesture({GestureInput::Kind::Zoom, 1 + e.mgesture.dDist * 4, 0, 0, s.x, s.y});
                break;
            }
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

void WindowHost::present() {
    SDL_Renderer* r = static_cast<SDL_Renderer*>(sdlRenderer_);
    int ow = 1, oh = 1;
    SDL_GetRendererOutputSize(r, &ow, &oh);
    renderer_->resize(ow, oh);
    renderer_->render(player_->stage());
    cairo_surface_t* surf = renderer_->surface();
    bool overlay = false;
    if (drawOverlay) {
        cairo_t* cr = cairo_create(surf);
        cairo_scale(cr, double(ow) / player_->stage().stageWidth(), double(oh) / player_->stage().stageHeight());
        overlay = drawOverlay(cr);
        cairo_destroy(cr);
    }
    cairo_surface_flush(surf);
    bool fresh = false;
    if (!texture_ || texW_ != ow || texH_ != oh) {
        if (texture_) SDL_DestroyTexture(static_cast<SDL_Texture*>(texture_));
        texture_ = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, ow, oh);
        texW_ = ow;
        texH_ = oh;
        fresh = true;
    }
    SDL_Texture* tex = static_cast<SDL_Texture*>(texture_);
    unsigned char* data = cairo_image_surface_get_data(surf);
    int stride = cairo_image_surface_get_stride(surf);
    // Upload only what changed, unless an overlay is drawn or the texture is new.
    std::vector<SDL_Rect> rects;
    if (fresh || overlay || overlayShown_) {
        rects.push_back({0, 0, ow, oh});
    } else {
        for (const Rect& d : renderer_->dirtyRects()) {
            int x0 = std::max(0, int(d.x)), y0 = std::max(0, int(d.y));
            int x1 = std::min(ow, int(std::ceil(d.right()))), y1 = std::min(oh, int(std::ceil(d.bottom())));
            if (x1 > x0 && y1 > y0) rects.push_back({x0, y0, x1 - x0, y1 - y0});
        }
    }
    for (const SDL_Rect& rc : rects)
        SDL_UpdateTexture(tex, &rc, data + rc.y * stride + rc.x * 4, stride);
    // The overlay was drawn onto the renderer's surface: the next frame repaints it all, so no
    // overlay pixels stay behind in parts that did not change.
    if (overlay) renderer_->invalidate();
    overlayShown_ = overlay;
    SDL_RenderClear(r);
    SDL_RenderCopy(r, tex, nullptr, nullptr);
    SDL_RenderPresent(r);
}

std::uint64_t WindowHost::run() {
    bool quit = false;
    double next = clock_.nowMs();
    std::uint64_t frames = 0;
    while (!quit && !player_->exitRequested()) {
        handleEvents(quit);
        double now = clock_.nowMs();
        if (now + 0.5 >= next) {
            player_->tick();
            present();
            ++frames;
            next += player_->frameMs();
            // After a stall, do not try to catch up frame by frame.
            if (next < now) next = now + player_->frameMs();
            if (opt_.maxFrames > 0 && frames >= std::uint64_t(opt_.maxFrames)) break;
        } else {
            SDL_Delay(static_cast<Uint32>(std::max(1.0, std::min(10.0, next - now))));
        }
    }
    if (opt_.stats) {
        auto st = renderer_->stats();
        log("[Stats] ", "frames=" + std::to_string(frames) + " " + st.toString());
    }
    return frames;
}

}  // namespace rt::host
