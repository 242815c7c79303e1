#pragma once
// Puts a finished frame into a window's own pixels (SDL's window surface): in each rectangle asked
// for, the stage's pixels with the system layer composited over them (premultiplied source-over).
// The window's pixels are written straight through Cairo when they are 32-bit xRGB or ARGB (the
// usual X11 visual, SDL's dummy driver); any other layout is composed into an image of the same
// size and converted rectangle by rectangle with SDL_ConvertPixels.
#include <vector>

#include <SDL.h>

typedef struct _cairo_surface cairo_surface_t;

namespace rt::sdl {
struct Video;
}

namespace rt::host {

class FrameComposer {
public:
    explicit FrameComposer(const sdl::Video& sdl) : sdl_(sdl) {}
    ~FrameComposer();
    FrameComposer(const FrameComposer&) = delete;
    FrameComposer& operator=(const FrameComposer&) = delete;

    // Writes rects (whole pixels inside target) of target from stage (opaque ARGB32 of target's
    // size) and overlay (premultiplied ARGB32 of the same size; null when nothing shows above the
    // stage). False (logged, "[Window] ") when the target's pixels cannot be written.
    bool compose(SDL_Surface* target, cairo_surface_t* stage, cairo_surface_t* overlay,
                 const std::vector<SDL_Rect>& rects);

    // Whether target's pixels are written in place (no conversion).
    static bool direct(const SDL_Surface& target);

private:
    const sdl::Video& sdl_;
    cairo_surface_t* scratch_ = nullptr;  // for targets in another pixel layout
};

}  // namespace rt::host
