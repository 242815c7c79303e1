/*
 * Animates a fill towards the done share, independently of when the share is set: the setters only
 * store numbers, and a frame listener made in the constructor moves the mask. Without the mask the
 * counting still works and only the drawing is skipped.
 */
#include "game/webgame/commonLink/ProgressBar.h"

#include <algorithm>

#include "runtime/core/Event.h"
#include "runtime/core/Log.h"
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
}

void ProgressBar::setValue(int value) {
    m_currentValue = value;
    if (value == 0 && mcMask) mcMask->setScaleX(0);
}

void ProgressBar::remove() {
    removeEventListener(m_frameListener);
    m_frameListener = 0;
}

void ProgressBar::step() {
    // A total of 0 means nothing to show yet, and would otherwise be a divisor below.
    if (m_total == 0 || !mcMask) return;
    double target = std::max(0.1, 100.0 * m_currentValue / m_total);
    // With total 4 and value 1 the target is 25. From rest the speed becomes 12.5 and the fill
    // 12.5 percent; the next frame gives 10 + 6.25 = 16.25 and 28.75 percent, which swings past
    // the target.
    m_xs = m_xs * m_accel + (target - mcMask->scaleX() * 100) * m_convert;
    mcMask->setScaleX(mcMask->scaleX() + m_xs / 100);
}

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
