#pragma once
// A display object that only draws vector content; not a pointer target itself.
#include "runtime/display/DisplayObject.h"
#include "runtime/display/Graphics.h"

namespace rt {

class Shape : public DisplayObject {
public:
    Shape() = default;
    // A new shape drawing a copy of g (an instance of art): nothing seen before changed.
    explicit Shape(const Graphics& g) : graphics_(g) {}
    Graphics& graphics() { return graphics_; }
    const Graphics& graphics() const { return graphics_; }
    Rect contentBounds() const override { return graphics_.bounds(); }
    bool hitTestContent(Point local, bool shapeFlag) const override;

private:
    Graphics graphics_;
};

}  // namespace rt
