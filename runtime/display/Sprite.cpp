/*
 * Drags one sprite at a time through a single file-wide state: startDrag fills it, updateDrag
 * follows the pointer with it, stopDrag and the destructor clear it. The sprite is held weakly, so
 * a drag does not keep it alive. Hit tests look at the sprite's own drawing, not at its children.
 */
#include "runtime/display/Sprite.h"

#include <algorithm>

#include "runtime/display/ShowHint.h"
#include "runtime/display/Stage.h"

namespace rt {
namespace {
struct DragState {
    std::weak_ptr<Sprite> target;
    // Only compared, never dereferenced: by the time the destructor runs, target can no longer be
    // locked.
    Sprite* raw = nullptr;
    Point offset;  // pointer position minus object position, in the parent's space
    std::optional<Rect> bounds;
};
DragState g_drag;
}  // namespace

Sprite::~Sprite() {
    if (g_drag.raw == this) g_drag = DragState{};
}

void Sprite::startDrag(bool lockCenter, const std::optional<Rect>& bounds) {
    g_drag = DragState{};
    g_drag.target = selfAs<Sprite>();
    g_drag.raw = this;
    g_drag.bounds = bounds;
    Point pointer{0, 0};
    if (Stage* s = stage()) pointer = {s->mouseX(), s->mouseY()};
    Point inParent = parent() ? parent()->globalToLocal(pointer) : pointer;
    // Grabbed at 130 with x at 100, the offset is 30; a pointer at 150 then gives x 120.
    g_drag.offset = lockCenter ? Point{0, 0} : Point{inParent.x - x(), inParent.y - y()};
    hintMovesSoon(g_drag.target.lock(), true);  // it goes with the pointer from the next frame on
}

void Sprite::stopDrag() {
    if (g_drag.raw == this) g_drag = DragState{};
}

std::shared_ptr<Sprite> Sprite::dragged() { return g_drag.target.lock(); }

void Sprite::updateDrag(Point stagePoint) {
    auto s = g_drag.target.lock();
    if (!s) return;
    Point inParent = s->parent() ? s->parent()->globalToLocal(stagePoint) : stagePoint;
    double nx = inParent.x - g_drag.offset.x, ny = inParent.y - g_drag.offset.y;
    if (g_drag.bounds) {
        const Rect& b = *g_drag.bounds;
        // std::clamp needs low <= high, so reversed edges are put in order first.
        double l = std::min(b.x, b.right()), r = std::max(b.x, b.right());
        double t = std::min(b.y, b.bottom()), bt = std::max(b.y, b.bottom());
        nx = std::clamp(nx, l, r);
        ny = std::clamp(ny, t, bt);
    }
    s->setX(nx);
    s->setY(ny);
}

bool Sprite::hitTestContent(Point local, bool shapeFlag) const {
    if (!shapeFlag) return graphics_.bounds().contains(local.x, local.y);
    return graphics_.hitTest(local);
}

}  // namespace rt
