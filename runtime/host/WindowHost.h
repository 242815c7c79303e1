#pragma once
// The SDL2 window host: a resizable window showing the 1365 x 768 design stretched to the window
// (exact fit), on the real clock at the stage frame rate.
//
// Input: the left mouse button or the first finger is the pointer; the mouse wheel zooms, a right
// drag pans, two fingers give zoom and pan; Escape is the back key, F1 the menu key, F3 search;
// losing focus or minimising the window is the app's deactivation. Other desktop keys are not phone
// keys and are not passed on, except those a platform layer asks for (arrow keys tilt the device).
// Drawing: the stage is rendered into an image; the system layer above it (simulated ads, consent
// form, rating sheet) is a cached layer of its own, redrawn only where its parts changed, so it
// never makes the stage draw again. Where either changed, the two are composed into the window's
// own pixels (SDL's window surface, FrameComposer) and only those rectangles are sent to the
// display. No GPU context is made on X11: the window's pixels reach the server through shared
// memory, which starts in about a millisecond where a software GL context takes some 50 ms (and
// its compiler some 50 MB), and costs no more per frame than uploading and drawing a texture. A
// frame in which nothing changed presents nothing; the window is presented again on expose, and
// composed again in full when its size (and so its pixels) changed.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Clock.h"
#include "runtime/host/DesktopInput.h"
#include "runtime/host/Player.h"
#include "runtime/render/Layer.h"

namespace rt::sdl {
struct Video;
}

namespace rt::render {
class Renderer;
}

namespace rt::host {

class FrameComposer;

class WindowHost {
public:
    struct Options {
        std::string title;  // empty: the app's name
        int width = 1365, height = 768;
        bool stats = false;
        int maxFrames = 0;  // 0: until the window closes or the app ends
    };
    explicit WindowHost(Options opt);
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // False when no window could be opened (the reason is logged).
    bool open();
    Player& player() { return *player_; }
    // Runs until the window closes, the app ends or maxFrames ran. Returns the frames run.
    std::uint64_t run();
    // One frame at once (no pacing): events, tick, and a present if anything changed.
    void runFrame();

    // Counters: frames presented, and pixels composed into the window's pixels.
    std::uint64_t presents() const { return presents_; }
    std::uint64_t pixelsUploaded() const { return pixelsUploaded_; }
    render::Renderer& renderer() { return *renderer_; }
    // The SDL_Window (null before open()).
    void* sdlWindow() const { return window_; }

    // Hooks for the platform layer: focus changes and desktop keys it wants (e.g. arrows).
    std::function<void(bool active)> onFocus;
    std::function<bool(int sdlKey, bool down)> onDesktopKey;
    // The system layer above the stage: what it shows now, as parts (render::Layer), and how to draw
    // it with a cairo context in design units, clipped to what changed (returns whether it drew
    // anything). Without overlayParts, a set drawOverlay is drawn again every frame.
    std::function<std::vector<render::LayerPart>()> overlayParts;
    std::function<bool(void* cairo)> drawOverlay;

private:
    void handleEvents(bool& quit);
    // Mouse, touch and focus events as the phone's pointer and gestures (DesktopInput).
    void queueInput(const union SDL_Event& e);
    void present();

    Options opt_;
    const sdl::Video* sdl_ = nullptr;  // set by a successful open(); nothing of SDL is used before
    RealClock clock_;
    std::unique_ptr<Player> player_;
    std::unique_ptr<render::Renderer> renderer_;
    void* window_ = nullptr;
    std::unique_ptr<FrameComposer> composer_;
    const void* composed_ = nullptr;   // the window surface last composed into, and its size
    int composedW_ = 0, composedH_ = 0;
    render::Layer overlay_;
    bool needPresent_ = true;          // exposed or resized
    bool surfaceLost_ = false;         // resized: SDL makes the window's pixels anew
    bool surfaceFailed_ = false;       // logged once
    bool quit_ = false;
    std::uint64_t presents_ = 0, pixelsUploaded_ = 0, frames_ = 0;
    double firstPresentMs_ = -1;       // monotonic clock (CLOCK_MONOTONIC), for start-up figures
    DesktopInput input_;
};

}  // namespace rt::host
