#pragma once
// Shows a BitmapData (shared: several bitmaps may show one image).
#include <memory>

#include "runtime/display/BitmapData.h"
#include "runtime/display/DisplayObject.h"

namespace rt {

class Bitmap : public DisplayObject {
public:
    explicit Bitmap(std::shared_ptr<BitmapData> data = nullptr, bool smoothing = false)
        : data_(std::move(data)), smoothing_(smoothing) {}
    const std::shared_ptr<BitmapData>& bitmapData() const { return data_; }
    void setBitmapData(std::shared_ptr<BitmapData> d) { data_ = std::move(d); bumpContent(); }
    bool smoothing() const { return smoothing_; }
    void setSmoothing(bool s) { setShownHere(smoothing_, s); }
    Rect contentBounds() const override {
        return data_ ? Rect{0, 0, double(data_->width()), double(data_->height())} : Rect{};
    }
    // With shapeFlag only pixels with some alpha hit.
    bool hitTestContent(Point local, bool shapeFlag) const override;

private:
    std::shared_ptr<BitmapData> data_;
    bool smoothing_;
};

}  // namespace rt
