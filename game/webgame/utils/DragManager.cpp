/*
 * Moves one clip with the pointer and can send it back where it came from. Starting a drag saves
 * the clip's position and mouse flags; ending it restores the flags and, on request, the position
 * and the place among its siblings. The state is static and the clip is held weakly, so the later
 * calls lock it first and do nothing to a clip that is gone. withUp acts on the clip startDrag
 * stored, so it has to come second.
 */
#include "game/webgame/utils/DragManager.h"

#include <algorithm>

#include "game/webgame/common/SystemPointer.h"
#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/tween/Tween.h"

namespace game::webgame {

void DragManager::startDrag(const std::shared_ptr<rt::Sprite>& mc, bool lockcenter, std::optional<rt::Rect> bounds) {
    if (!mc) return;
    m_dragMC = mc;
    m_lockCenter = lockcenter;
    m_bounds = bounds;
    // Read before the runtime drag starts and the flags are cleared below; read afterwards,
    // stopDrag would restore the values of the drag itself.
    m_initX = mc->x();
    m_initY = mc->y();
    m_mouseChildren = mc->mouseChildren();
    m_mouseEnabled = mc->mouseEnabled();
    mc->startDrag(lockcenter, bounds);
    mc->setMouseEnabled(false);
    mc->setMouseChildren(false);
    SystemPointer::hide();
    m_isDragging = true;
    m_isUp = false;
}

void DragManager::withUp(bool value) {
    auto mc = m_dragMC.lock();
    if (!value || !mc) return;
    auto* parent = mc->parent();
    if (!parent) return;
    // With five siblings and the clip at index 1, 1 is kept and the clip moves to index 4.
    m_childIndex = parent->getChildIndex(mc.get());
    parent->setChildIndex(mc.get(), parent->numChildren() - 1);
    m_isUp = true;
}

std::optional<rt::Point> DragManager::getGp() {
    auto mc = m_dragMC.lock();
    if (!mc || !mc->stage()) return std::nullopt;
    return mc->localToGlobal({0, 0});
}

void DragManager::stopDrag(bool isEase, std::function<void()> callback) {
    if (auto mc = m_dragMC.lock()) {
        mc->stopDrag();
        mc->setMouseChildren(m_mouseChildren);
        mc->setMouseEnabled(m_mouseEnabled);
        if (isEase) {
            rt::tween::Tween::to(mc, kGlideSeconds, {{"x", m_initX}, {"y", m_initY}},
                                 {.ease = rt::tween::ease::quadOut, .onComplete = std::move(callback)});
        }
        if (m_isUp) {
            if (auto* parent = mc->parent()) {
                // Siblings may have gone meanwhile: the remembered place is kept within the list.
                int index = std::clamp(m_childIndex, 0, parent->numChildren() - 1);
                parent->setChildIndex(mc.get(), index);
            }
        }
    }
    // Outside the clip check, so the pointer comes back even when the clip died during the drag.
    SystemPointer::show();
    m_isDragging = false;
    m_isUp = false;
    m_dragMC.reset();
}

void DragManager::pause() {
    if (auto mc = m_dragMC.lock()) mc->stopDrag();
}

void DragManager::resume() {
    if (auto mc = m_dragMC.lock()) mc->startDrag(m_lockCenter, m_bounds);
}

void DragManager::resetForTests() {
    if (auto mc = m_dragMC.lock()) mc->stopDrag();
    m_dragMC.reset();
    m_lockCenter = true;
    m_bounds.reset();
    m_mouseChildren = m_mouseEnabled = true;
    m_isDragging = false;
    m_isUp = false;
    m_initX = m_initY = 0;
    m_childIndex = 0;
}

}  // namespace game::webgame
