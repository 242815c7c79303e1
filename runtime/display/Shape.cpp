/*
 * Hit tests for vector shapes and bitmaps: the content rectangle decides alone unless the shape
 * flag asks for the drawn geometry or the bitmap pixel's top byte.
 */
#include "runtime/display/Shape.h"

#include <cmath>

#include "runtime/display/Bitmap.h"

namespace rt {

bool Shape::hitTestContent(Point local, bool shapeFlag) const {
    if (!shapeFlag) return contentBounds().contains(local.x, local.y);
    return graphics_.hitTest(local);
}

bool Bitmap::hitTestContent(Point local, bool shapeFlag) const {
    if (!contentBounds().contains(local.x, local.y)) return false;
    if (!shapeFlag || !data_) return true;
    return (data_->getPixel32(int(std::floor(local.x)), int(std::floor(local.y))) >> 24) != 0;
}

}  // namespace rt
