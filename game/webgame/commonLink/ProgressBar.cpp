/*
 * Moves the fill's mask one spring step on every ENTER_FRAME towards the share m_currentValue /
 * m_total. The setters change only the target, except that a value of 0 empties the mask at once.
 * After each step or setter the following scale is computed ahead and passed on as a drawing hint.
 * The show and hide tweens scale the whole bar, apart from the mask's own scale.
 */
#include "game/webgame/commonLink/ProgressBar.h"

#include <algorithm>

#include "runtime/core/Event.h"
#include "runtime/core/Log.h"
#include "runtime/display/ShowHint.h"
#include "runtime/tween/Tween.h"

namespace game::webgame {

ProgressBar::ProgressBar() {
    mcMask = getChildByName("mcMask");
    if (!mcMask) {
        rt::log("[ProgressBar] ", "no fill mcMask in '" + className() + "'; the bar shows no progress");
    } else {
        mcMask->setScaleX(0);
        if (auto fill = getChildByName("barFill")) fill->setMask(mcMask);
    }
    m_frameListener = addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event&) { step(); });
}

void ProgressBar::setTotal(int total) {
    m_total = total;
    m_currentValue = 0;
    hintNextStep();
}

void ProgressBar::setValue(int value) {
    m_currentValue = value;
    if (value == 0 && mcMask) mcMask->setScaleX(0);
    hintNextStep();
}

void ProgressBar::remove() {
    removeEventListener(m_frameListener);
    m_frameListener = 0;
}

// From scale 0 at rest with target 50, xs becomes 25 and the scale 0.25; the next step gives xs 20
// + 12.5 = 32.5 and scale 0.575, already past the target.
double ProgressBar::springStep(double scale, double target, double& xs) const {
    xs = xs * m_accel + (target - scale * 100) * m_convert;
    return scale + xs / 100;
}

// Needs a total other than 0, which both callers check first. 3 of 4 gives 75; 0 of 4 gives the
// floor 0.1.
double ProgressBar::target() const { return std::max(0.1, 100.0 * m_currentValue / m_total); }

void ProgressBar::step() {
    if (m_total == 0 || !mcMask) return;
    mcMask->setScaleX(springStep(mcMask->scaleX(), target(), m_xs));
    hintNextStep();
}

void ProgressBar::hintNextStep() {
    if (m_total == 0 || !mcMask) return;
    // The scale the next step gives while the done share stays: the fill's mask shows at it next
    // frame, and a renderer with time between frames makes its raster there first.
    double xs = m_xs;
    // Works on a copy of the speed, so looking ahead does not advance the spring.
    const double next = springStep(mcMask->scaleX(), target(), xs);
    auto* parent = mcMask->parent();
    if (next == mcMask->scaleX() || !parent || !stage()) return;
    const rt::Matrix local =
        rt::DisplayObject::placementMatrix(mcMask->x(), mcMask->y(), next, mcMask->scaleY(), mcMask->rotation());
    rt::hintPlaceSoon(mcMask, local.then(parent->concatenatedMatrix()));
}

// hide() leaves m_hasShow set, so showing the bar again takes an init() first.
void ProgressBar::show() {
    if (m_hasShow) return;
    m_hasShow = true;
    setVisible(true);
    setScaleX(0);
    rt::tween::Tween::to(self(), kShowSeconds, {{"scaleX", 1}},
                         {.ease = rt::tween::ease::elasticOut, .amplitude = 1, .period = 0.3 * kShowSeconds});
}

void ProgressBar::hide() {
    setVisible(true);
    setScaleX(1);
    rt::tween::Tween::to(self(), kShowSeconds, {{"scaleX", 0}}, {.ease = rt::tween::ease::quadOut});
}

}  // namespace game::webgame
