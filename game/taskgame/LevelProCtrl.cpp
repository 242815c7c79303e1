/*
 * Turns the progress of the open level into frames of its bar. changeProStep() resets the bar and
 * picks the step of the kind, proPlus() adds that step, and upd() moves the bar after it. A step
 * set with changePro() takes effect only at the next changeProStep().
 */
#include "game/taskgame/LevelProCtrl.h"

#include <algorithm>

namespace game::taskgame {

LevelProCtrl::LevelProCtrl(std::shared_ptr<rt::MovieClip> bar, const std::array<double, 6>& steps)
    : _bar(std::move(bar)), _levelProStepArr(steps) {
    if (_bar) _bar->gotoAndStop(1);
}

std::shared_ptr<LevelProCtrl> LevelProCtrl::make(std::shared_ptr<rt::MovieClip> bar, const std::array<double, 6>& steps) {
    auto c = std::make_shared<LevelProCtrl>(std::move(bar), steps);
    INS = c;
    return c;
}

int LevelProCtrl::nextFrame(int f, int target) {
    if (f >= target) return f;
    // From frame 1 towards 150 this gives int(31.8) = 31; from 149 it gives 150.
    int n = int(1 + f + (target - f) / 5.0);
    n = std::clamp(n, 1, FRAMES);
    return n > f ? n : f;
}

void LevelProCtrl::upd() {
    if (!_bar) return;
    int target = int(_levelPro / 100 * FRAMES);
    int f = _bar->currentFrame();
    int n = nextFrame(f, target);
    if (n > f) _bar->gotoAndStop(n);
}

void LevelProCtrl::changeProStep(int kind) {
    _levelPro = 0;
    if (_bar) _bar->gotoAndStop(1);
    _levelProStep = step(kind);
}

void LevelProCtrl::changePro(int kind, double step) {
    if (kind >= 0 && kind < 6) _levelProStepArr[kind] = step;
}

}  // namespace game::taskgame
