#pragma once
// A container with its own vector drawing, a pointer target; the base of timeline clips.
//
// Dragging: one object at a time is dragged (startDrag replaces an earlier drag). The pointer code
// moves the dragged object to the pointer before the move handlers of that pointer event run.
#include <memory>
#include <optional>

#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/Graphics.h"

namespace rt {

class Sprite : public DisplayObjectContainer {
public:
    Sprite() = default;
    ~Sprite() override;

    Graphics& graphics() { return graphics_; }
    const Graphics& graphics() const { return graphics_; }

    bool buttonMode() const { return buttonMode_; }
    void setButtonMode(bool v) { buttonMode_ = v; }
    bool useHandCursor() const { return useHandCursor_; }
    void setUseHandCursor(bool v) { useHandCursor_ = v; }

    // lockCenter puts the object's origin under the pointer; bounds (in the parent's space) limit it.
    void startDrag(bool lockCenter = false, const std::optional<Rect>& bounds = std::nullopt);
    void stopDrag();
    // The sprite being dragged, if any.
    static std::shared_ptr<Sprite> dragged();
    // Moves the dragged sprite for a pointer at a stage point (called by the pointer code).
    static void updateDrag(Point stagePoint);

    Rect contentBounds() const override { return graphics_.bounds(); }
    bool hitTestContent(Point local, bool shapeFlag) const override;

private:
    Graphics graphics_;
    bool buttonMode_ = false;
    bool useHandCursor_ = true;
};

}  // namespace rt
