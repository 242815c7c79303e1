#pragma once
// The SDL2 window host: a resizable window showing the 1365 x 768 design stretched to the window
// (exact fit), on the real clock at the stage frame rate.
//
// Input: the left mouse button or the first finger is the pointer; the mouse wheel zooms, a right
// drag pans, two fingers give zoom and pan; Escape is the back key, F1 the menu key, F3 search;
// losing focus or minimising the window is the app's deactivation. Other desktop keys are not phone
// keys and are not passed on, except those a platform layer asks for (arrow keys tilt the device).
#include <functional>
#include <memory>
#include <string>

#include "runtime/core/Clock.h"
#include "runtime/host/Player.h"

namespace rt::render {
class Renderer;
}

namespace rt::host {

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

    // Hooks for the platform layer: focus changes and desktop keys it wants (e.g. arrows).
    std::function<void(bool active)> onFocus;
    std::function<bool(int sdlKey, bool down)> onDesktopKey;
    // Drawn above the stage each frame (simulated system dialogs), with the cairo context in
    // design units; returns whether it drew anything.
    std::function<bool(void* cairo)> drawOverlay;

private:
    void handleEvents(bool& quit);
    Point toStage(double wx, double wy) const;
    void present();

    Options opt_;
    RealClock clock_;
    std::unique_ptr<Player> player_;
    std::unique_ptr<render::Renderer> renderer_;
    void* window_ = nullptr;
    void* sdlRenderer_ = nullptr;
    void* texture_ = nullptr;
    int texW_ = 0, texH_ = 0;
    bool overlayShown_ = false;
    bool rightDrag_ = false;
    double lastX_ = 0, lastY_ = 0;
    bool fingerDown_ = false;
    long long pointerFinger_ = -1;
};

}  // namespace rt::host
