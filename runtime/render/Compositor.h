#pragma once
// Compositing: the draw list's entries drawn onto the target in the dirty rectangles, bottom first.
//
// Entries are looked at from the top down first: an entry whose part in every dirty rectangle lies
// under an opaque entry above it is skipped (and its raster, if not made yet, is never made), and so
// is the background where it is covered. Rasters of one colour are drawn as rectangle fills with
// their alpha, without reading an image; opaque rasters placed pixel for pixel at alpha 1 are copied
// without blending, and the wholly transparent middle of a raster placed pixel for pixel (a frame
// around a window) is not drawn at all. Blits placed pixel for pixel (at any alpha, mirrored along
// either axis or not), rasters of one colour and rectangles on whole pixels are written into the
// target's pixels directly (ImageOps), box by box, with the bytes cairo would write: the opaque
// middle of a raster at alpha 1 copied, the rest blended. Everything else is drawn through a cairo
// context clipped to the dirty rectangles, made only when a frame has such an entry. Internal to
// runtime/render.
#include <cstdint>
#include <vector>

#include "runtime/render/DrawList.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace rt::render {

// Draws one entry (its raster made) onto cr with source-over; a clipped one only within its bounds.
void drawEntry(cairo_t* cr, const Entry& e, const BitmapSource& bitmaps);
// The same, leaving out the clip of a clipped entry.
void drawUnclipped(cairo_t* cr, const Entry& e, const BitmapSource& bitmaps);

// Whether each of rects lies wholly under the opaque part of one entry of list from `from` up, so
// that nothing below those entries shows in them.
bool coveredFrom(const std::vector<Entry>& list, std::size_t from, const std::vector<IBox>& rects);

// Clears rects to background (0xAARRGGBB) and composites what of list shows in them; counts into
// stats. Marks the entries it skipped. With `onTop`, the target already holds the entries before
// list[onTop] composited (they are unchanged since the last frame and the others were added above
// them): nothing is cleared and only the added entries are drawn, which gives the same pixels.
void composite(cairo_surface_t* target, std::vector<Entry>& list, const std::vector<IBox>& rects,
               std::uint32_t background, DrawListBuilder& builder, Stats& stats, std::size_t onTop = 0);

}  // namespace rt::render
