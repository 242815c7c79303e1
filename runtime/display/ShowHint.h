#pragma once
// Hints to the renderers: an object's subtree, hidden now, will show soon through a known matrix
// (the last step of a zoom shows its container again at the zoomed scale). A renderer that has
// idle time between frames (Renderer::prepare) builds that subtree at that matrix and makes the
// rasters it will need, so the frame that shows it draws from the cache. A hint holds the object
// weakly: one for an object that is gone does nothing. A renderer drops a hint once it has made
// its rasters, or when the object shows (or is gone) before it could.
#include <memory>
#include <vector>

#include "runtime/display/Geometry.h"

namespace rt {

class DisplayObject;

struct ShowHint {
    std::weak_ptr<DisplayObject> object;
    Matrix toStage;  // the object's content coordinates -> stage coordinates, as it will show
};

// Notes (or, for an object hinted already, replaces) the hint. Only the latest few hints are kept.
void hintShowSoon(const std::shared_ptr<DisplayObject>& object, const Matrix& toStage);
// The hints not yet used up, oldest first (for the renderers).
std::vector<ShowHint>& showHints();

}  // namespace rt
