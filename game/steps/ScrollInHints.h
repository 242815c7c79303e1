#pragma once
// A gallery seen through a window (its strip, moving on x, masked by the window) shows a new
// entry by moving it in, not by making it visible, so the frame that first shows an entry would
// make its rasters. Each frame the strip moves, this tells the renderers which entries the motion
// brings in next: the ones across and just beyond the window's leading edge, at the matrix they
// will show through (their own, slid inside the window: a raster depends on the content and its
// scale, not its place). The renderer makes their rasters between frames. A strip at rest
// (placed, stopped, or pressed where a drag may start) hints the next entries on both sides once,
// as it cannot tell which way it will go; a press also says the strip may move soon, so what lies
// under it is composited between frames too.
#include <memory>

#include "game/webgame/common/Hook.h"
#include "runtime/display/DisplayObjectContainer.h"

namespace game::steps {

class ScrollInHints {
public:
    // At most this many entries are hinted on a side: the column across the window's edge and the
    // next one of the decoration's three rows, more than the patient cards a move can bring in.
    static constexpr int kMaxEntries = 6;

    // Follows the strip at the end of every frame (after the input and the glide have moved it),
    // and its presses, until stop().
    void watch(const std::shared_ptr<rt::DisplayObjectContainer>& strip, const rt::DisplayObjectPtr& window);
    void stop() {
        frameHook_.off();
        pressHook_.off();
    }
    // Hints the entries the strip's motion since the last call brings in next, or at rest the
    // next ones on both sides once.
    void update();

private:
    std::weak_ptr<rt::DisplayObjectContainer> strip_;
    std::weak_ptr<rt::DisplayObject> window_;
    bool placed_ = false;
    double last_ = 0;  // the strip's stage x at the last update
    bool restHinted_ = false;
    webgame::Hook frameHook_, pressHook_;

    // The entries reaching past the window's right edge (fromRight, what a move left brings in)
    // or its left edge, nearest first: those across it, those starting before the far side of
    // the first one wholly beyond it, and any nearer than reach; at most kMaxEntries.
    void hintBeyond(bool fromRight, double reach) const;
};

}  // namespace game::steps
