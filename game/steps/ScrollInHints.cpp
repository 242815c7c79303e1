#include "game/steps/ScrollInHints.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/core/Event.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/ShowHint.h"

namespace game::steps {

void ScrollInHints::watch(const std::shared_ptr<rt::DisplayObjectContainer>& strip, const rt::DisplayObjectPtr& window) {
    strip_ = strip;
    window_ = window;
    placed_ = restHinted_ = false;
    stop();
    if (!strip) return;
    frameHook_.on(strip.get(), rt::Event::EXIT_FRAME, [this](rt::Event&) { update(); });
    pressHook_.on(strip.get(), rt::MouseEvent::MOUSE_DOWN, [this](rt::Event&) {
        restHinted_ = false;
        if (auto s = strip_.lock()) rt::hintMovesSoon(s);  // a drag may start
    });
}

void ScrollInHints::update() {
    const auto strip = strip_.lock();
    if (!strip || !strip->stage()) return;
    const double x = strip->concatenatedMatrix().tx;
    const double moved = placed_ ? x - last_ : 0;
    last_ = x;
    placed_ = true;
    if (moved != 0) {
        restHinted_ = false;
        hintBeyond(moved < 0, 2 * std::fabs(moved));
    } else if (!restHinted_) {
        restHinted_ = true;
        hintBeyond(true, 0);
        hintBeyond(false, 0);
    }
}

void ScrollInHints::hintBeyond(bool fromRight, double reach) const {
    const auto strip = strip_.lock();
    const auto window = window_.lock();
    if (!strip || !window) return;
    const rt::Rect view = window->getBounds(nullptr);
    // The entries reaching past that edge: the ones across it (their parts beyond it were never
    // drawn) and the ones wholly beyond it.
    struct Near {
        double gap;    // from the edge to the entry's near side, stage units (< 0: across it)
        double shift;  // on x, to lie just inside the window
        rt::DisplayObjectPtr entry;
    };
    std::vector<Near> near;
    for (const auto& k : strip->children()) {
        if (!k || !k->visible()) continue;
        const rt::Rect b = k->getBounds(nullptr);
        if (b.isEmpty() || b.bottom() <= view.y || b.y >= view.bottom()) continue;  // above or below the window
        if (b.x < view.x && b.right() > view.right()) continue;                      // wider than it: the strip's own
        if (fromRight ? b.right() <= view.right() : b.x >= view.x) continue;          // within it on this side
        if (fromRight)
            near.push_back({b.x - view.right(), view.right() - b.right(), k});
        else
            near.push_back({view.x - b.right(), view.x - b.x, k});
    }
    std::sort(near.begin(), near.end(), [](const Near& a, const Near& b) { return a.gap < b.gap; });
    double limit = reach;
    for (const Near& n : near)
        if (n.gap >= 0) {
            limit = std::max(limit, std::fabs(n.shift));  // the far side of the next one in
            break;
        }
    for (std::size_t i = 0; i < near.size() && i < std::size_t(kMaxEntries) && near[i].gap < limit; ++i)
        rt::hintScrollInSoon(near[i].entry,
                             near[i].entry->concatenatedMatrix().then(rt::Matrix{1, 0, 0, 1, near[i].shift, 0}));
}

}  // namespace game::steps
