#pragma once
// Hints to the renderers: an object's subtree, hidden now, will show soon through a known matrix
// (the last step of a zoom shows its container again at the zoomed scale). A renderer that has
// idle time between frames (Renderer::prepare) builds that subtree at that matrix and makes the
// rasters it will need, so the frame that shows it draws from the cache. A hint holds the object
// weakly: one for an object that is gone does nothing. A renderer drops a hint once it has made
// its rasters, or when the object shows (or is gone) before it could.
//
// An object can also be kept from sight while visible: an entry of a scrolling list outside the
// list's window is masked out, and shows by moving in. Its hint (hintScrollInSoon) is not dropped
// for the object being visible; it is used up, as any hint, once its rasters are made (at once
// when they are in the cache already). The same holds for a visible object that code will show
// through another matrix next (hintPlaceSoon: a scale code animates step by step, whose next step
// the code knows).
//
// What will show soon is not always on the tree yet: a label writes its text only on a later
// frame. For that, game code may hint a stand-in: a subtree made only to be drawn ahead, never put
// on a tree. Rasters are found by content and pixel scale, not by place, so the frame that shows
// the real objects finds the stand-in's rasters. The hint holds the stand-in until its rasters are
// made.
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/Geometry.h"

namespace rt {

class DisplayObject;
class TextField;

struct ShowHint {
    std::weak_ptr<DisplayObject> object;
    Matrix toStage;  // the object's content coordinates -> stage coordinates, as it will show
    bool visibleNow = false;  // visible now (hintScrollInSoon, hintPlaceSoon)
    // Set for a stand-in (hintDrawSoon): the hint holds it, and it is built with full alpha and no
    // colour transform from ancestors (it has none), whether it is visible or not.
    std::shared_ptr<DisplayObject> standIn;
};

// Notes (or, for an object hinted already, replaces) the hint. Only the latest few hints are kept.
void hintShowSoon(const std::shared_ptr<DisplayObject>& object, const Matrix& toStage);
// The same for an object that is visible but out of sight (masked out, beyond a list's window) and
// will come into sight through the matrix.
void hintScrollInSoon(const std::shared_ptr<DisplayObject>& object, const Matrix& toStage);
// The same for a visible object that will show through this matrix next (its next step).
void hintPlaceSoon(const std::shared_ptr<DisplayObject>& object, const Matrix& toStage);
// Notes (or, for a stand-in hinted already, replaces) the hint for a stand-in that has no parent
// (see above); one with a parent is ignored (what is on a tree is hinted with hintShowSoon).
void hintDrawSoon(const std::shared_ptr<DisplayObject>& standIn, const Matrix& toStage);
// A stand-in for a text field on the stage that code will give this text soon (a counter's next
// value), hinted where the field is now.
void hintTextSoon(const std::shared_ptr<TextField>& field, const std::string& text);
// The hints not yet used up, oldest first (for the renderers).
std::vector<ShowHint>& showHints();

// Says that an object at rest now may move from the next frame on (a list just pressed, which a
// drag moves), or, an image, be drawn into (a tooth about to be brushed): a renderer that has
// time between frames composites what lies under it then, so the first frame it changes in only
// copies that. anywhere: it follows the pointer (a dragged object; Sprite::startDrag says so), and
// may land anywhere in that frame: what lies under it is made over the whole screen, as time
// allows. Only the latest is kept; a renderer takes it.
void hintMovesSoon(const std::shared_ptr<DisplayObject>& object, bool anywhere = false);
struct MovesSoon {
    std::weak_ptr<DisplayObject> object;
    bool anywhere = false;
};
MovesSoon& movesSoon();

}  // namespace rt
