#pragma once
// The frame-to-frame diff of draw lists: which target pixels changed between two frames.
//
// Entries whose identity, signature, bounds and relative order are the same in both lists are
// unchanged; the others' old and new bounds are dirty. The unchanged set is the longest run of
// matches in increasing old order, so an object moving in the stacking order dirties only itself.
// Internal to runtime/render.
#include <vector>

#include "runtime/render/DrawList.h"

typedef struct _cairo_region cairo_region_t;

namespace rt::render {

// Adds the pixels that differ between old and now to region.
void diffFrames(const std::vector<Entry>& old, const std::vector<Entry>& now, cairo_region_t* region);

// The region's rectangles as pixel boxes, or their one bounding box when there are more than
// maxBoxes (past that, drawing each costs more than the pixels it saves).
std::vector<IBox> regionBoxes(const cairo_region_t* region, int maxBoxes);

// How many entries at the start of both lists are unchanged.
std::size_t unchangedPrefix(const std::vector<Entry>& old, const std::vector<Entry>& now);

}  // namespace rt::render
