#pragma once
// The top of the display tree. The root document is its first child; dialogs added to the stage
// later draw above it. Reports the design size (1365 x 768) whatever the window's size: the host
// scales the whole design to the window (exact fit).
#include <string>

#include "runtime/display/DisplayObjectContainer.h"

namespace rt {

class Stage : public DisplayObjectContainer {
public:
    Stage(int designWidth = 1365, int designHeight = 768);
    ~Stage() override;

    int stageWidth() const { return width_; }
    int stageHeight() const { return height_; }
    void setDesignSize(int w, int h) {
        setShownHere(width_, w);
        setShownHere(height_, h);
    }
    double frameRate() const { return frameRate_; }
    void setFrameRate(double fps) { if (fps > 0 && fps <= 120) frameRate_ = fps; }

    // Stored settings: the host honours exact fit and top-left alignment.
    const std::string& scaleMode() const { return scaleMode_; }
    void setScaleMode(std::string s) { scaleMode_ = std::move(s); }
    const std::string& align() const { return align_; }
    void setAlign(std::string s) { align_ = std::move(s); }
    const std::string& displayState() const { return displayState_; }
    void setDisplayState(std::string s) { displayState_ = std::move(s); }
    const std::string& quality() const { return quality_; }
    void setQuality(std::string s) { quality_ = std::move(s); }

    // Pointer position in stage units (set by the pointer code).
    double mouseX() const { return mouseX_; }
    double mouseY() const { return mouseY_; }
    void setMouse(double x, double y) { mouseX_ = x; mouseY_ = y; }

    DisplayObject* focus() const { return focus_; }
    void setFocus(DisplayObject* f) { focus_ = f; }

    // The root document (first child), if any.
    DisplayObjectPtr rootDocument() const { return getChildAt(0); }

    Rect localBounds() const override { return {0, 0, double(width_), double(height_)}; }

private:
    int width_, height_;
    double frameRate_ = 30;
    std::string scaleMode_ = "showAll", align_ = "", displayState_ = "normal", quality_ = "high";
    double mouseX_ = 0, mouseY_ = 0;
    DisplayObject* focus_ = nullptr;
};

}  // namespace rt
