/*
 * Paints the stage and then the overlay through one Cairo context, clipped to the given
 * rectangles, into the window's memory or a scratch image. A scratch image is kept between calls
 * and its rectangles are converted into the window afterwards. The target stays locked from before
 * its pixels are first touched until the last write.
 */
#include "runtime/host/FrameComposer.h"

#include <cairo.h>

#include <string>

#include "runtime/core/Log.h"
#include "runtime/host/SdlApi.h"

namespace rt::host {

FrameComposer::~FrameComposer() {
    if (scratch_) cairo_surface_destroy(scratch_);
}

bool FrameComposer::direct(const SDL_Surface& t) {
    // Cairo's RGB24 and ARGB32 are 32-bit words of 0xAARRGGBB in native byte order, as SDL's
    // xRGB8888 (RGB888) and ARGB8888 are.
    const Uint32 f = t.format->format;
    return (f == SDL_PIXELFORMAT_RGB888 || f == SDL_PIXELFORMAT_ARGB8888) &&
           t.pitch >= cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, t.w) && t.pitch % 4 == 0;
}

bool FrameComposer::compose(SDL_Surface* target, cairo_surface_t* stage, cairo_surface_t* overlay,
                            const std::vector<SDL_Rect>& rects) {
    if (rects.empty()) return true;
    const bool inPlace = direct(*target);
    const bool locked = SDL_MUSTLOCK(target);
    // SDL gives valid pixels for such a surface only while it is locked.
    if (locked && sdl_.SDL_LockSurface(target) != 0) {
        log("[Window] ", std::string("cannot write the window's pixels: ") + sdl_.SDL_GetError());
        return false;
    }
    cairo_surface_t* out = nullptr;
    if (inPlace) {
        out = cairo_image_surface_create_for_data(static_cast<unsigned char*>(target->pixels), CAIRO_FORMAT_RGB24,
                                                  target->w, target->h, target->pitch);
    } else {
        // The scratch image is rebuilt only when the target's size changes.
        if (!scratch_ || cairo_image_surface_get_width(scratch_) != target->w ||
            cairo_image_surface_get_height(scratch_) != target->h) {
            if (scratch_) cairo_surface_destroy(scratch_);
            scratch_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, target->w, target->h);
        }
        // The extra reference lets the destroy at the end serve both branches without freeing
        // scratch_.
        out = cairo_surface_reference(scratch_);
    }
    cairo_t* cr = cairo_create(out);
    for (const SDL_Rect& r : rects) cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    cairo_clip(cr);
    // SOURCE replaces the old pixels, so nothing of the previous frame shows through; the overlay
    // then needs OVER to blend.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, stage, 0, 0);
    cairo_paint(cr);
    if (overlay) {
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_source_surface(cr, overlay, 0, 0);
        cairo_paint(cr);
    }
    // The status has to be read while the context still exists.
    const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    // Cairo may hold back drawing until a flush, so the pixels are read only after it.
    cairo_surface_flush(out);
    if (ok && !inPlace) {
        const unsigned char* src = cairo_image_surface_get_data(out);
        const int srcPitch = cairo_image_surface_get_stride(out);
        const int bpp = target->format->BytesPerPixel;
        // At r.x = 10 the source starts 40 bytes into its row, and a target of 2 bytes per pixel
        // 20 bytes in.
        for (const SDL_Rect& r : rects)
            sdl_.SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_RGB888, src + r.y * srcPitch + r.x * 4, srcPitch,
                                   target->format->format,
                                   static_cast<unsigned char*>(target->pixels) + r.y * target->pitch + r.x * bpp,
                                   target->pitch);
    }
    cairo_surface_destroy(out);
    if (locked) sdl_.SDL_UnlockSurface(target);
    if (!ok) log("[Window] ", "cannot compose the frame into the window's pixels");
    return ok;
}

}  // namespace rt::host
