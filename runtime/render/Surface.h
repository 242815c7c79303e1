#pragma once
// Image surfaces for the renderer's rasters, offscreen groups and frames.
//
// A large surface's pixels are mapped from the system on their own (not taken from the heap), so
// they go back to the system the moment the surface is destroyed: rasters of a few MB come and go
// as screens change, and pixels taken from the heap stay with the process after they are freed
// (the heap's free space is scattered between live blocks and is not returned).
typedef struct _cairo_surface cairo_surface_t;

namespace rt::render {

// A cleared surface (format: a cairo_format_t); nullptr on failure.
cairo_surface_t* newSurface(int format, int w, int h);

}  // namespace rt::render
