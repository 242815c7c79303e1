/*
 * Scrolls a clip sideways by drag, glide or arrow and tells taps from drags. wire installs the
 * press and frame handlers; a press adds move and release handlers until the pointer is let go.
 * move and arrowClick leave a speed in scrollSpeed, and glide spends it once scrollMode is off.
 */
#include "game/steps/DecorGallery.h"

#include "game/steps/ListMotion.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/Event.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/Stage.h"

namespace game::steps {

DecorGallery::DecorGallery(double left, double right)
    : leftX(left), rightX(right), timerToCheckTap(std::make_shared<rt::Timer>(kTapTickMs, 0)) {}

DecorGallery::~DecorGallery() { dispose(); }

int DecorGallery::entryNumber(const std::string& name) {
    // At most five digits follow the first character, so the largest value, 99999, fits an int.
    if (name.size() < 2 || name.size() > 6) return 0;
    const std::string rest = name.substr(1);
    if (!std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
    return std::stoi(rest);
}

void DecorGallery::wire(const std::shared_ptr<rt::DisplayObjectContainer>& clip, std::function<void(int)> onTap) {
    clip_ = clip;
    onTap_ = std::move(onTap);
    if (!clip_) return;
    pressHook_.on(clip_.get(), rt::MouseEvent::MOUSE_DOWN, [this](rt::Event& e) {
        if (auto* me = dynamic_cast<rt::MouseEvent*>(&e)) press(me->stageX, me->stageY);
    });
    frameHook_.on(clip_.get(), rt::Event::ENTER_FRAME, [this](rt::Event&) { glide(); });
}

// std::clamp needs rightX to be no greater than leftX; the left value is the upper bound.
double DecorGallery::clampX(double x) const { return std::clamp(x, rightX, leftX); }

void DecorGallery::press(double stageX, double stageY) {
    deltaX = stageX;
    timerToCheckTap->start();
    moveHook_.on(clip_.get(), rt::MouseEvent::MOUSE_MOVE, [this](rt::Event& e) {
        if (auto* me = dynamic_cast<rt::MouseEvent*>(&e)) move(me->stageX, me->stageY);
    });
    // The release is heard on the stage, because the pointer may leave the clip before it is let
    // go.
    upHook_.on(clip_->stage(), rt::MouseEvent::MOUSE_UP, [this](rt::Event& e) { release(e); });
    startScrollX = clip_->globalToLocal({stageX, stageY}).x;
}

void DecorGallery::move(double stageX, double stageY) {
    if (!clip_) return;
    scrollMode = true;
    const double before = clip_->x();
    const double local = clip_->globalToLocal({stageX, stageY}).x;
    // Keeps the pressed spot under the pointer: pressed at local 300 and now at local 280, a clip
    // at x 0 moves to -20.
    clip_->setX(clampX(before + local - startScrollX));
    // Measured after clamping, so a drag against the end of the range leaves no speed to glide on.
    scrollSpeed = clip_->x() - before;
}

void DecorGallery::release(rt::Event& e) {
    moveHook_.off();
    upHook_.off();
    timerToCheckTap->stop();
    // The count is read before reset sets it back to 0.
    const int ticks = timerToCheckTap->currentCount();
    timerToCheckTap->reset();
    auto* me = dynamic_cast<rt::MouseEvent*>(&e);
    if (me && isListTap(ticks, me->stageX - deltaX)) {
        auto* target = dynamic_cast<rt::DisplayObject*>(e.target());
        const int k = target ? entryNumber(target->name()) : 0;
        // k is 0 when the release was not on a numbered entry.
        if (onTap_) onTap_(k);
        return;
    }
    scrollMode = false;
}

void DecorGallery::arrowClick(double speed) {
    scrollMode = false;
    scrollSpeed = speed;
}

void DecorGallery::glide() {
    if (scrollMode || !clip_) return;
    clip_->setX(clampX(clip_->x() + coastStep(scrollSpeed, maxSpeed, scrollDeceleration)));
}

void DecorGallery::dispose() {
    pressHook_.off();
    moveHook_.off();
    upHook_.off();
    frameHook_.off();
    if (timerToCheckTap) timerToCheckTap->stop();
    // Dropped so that the gallery no longer holds what the callback captured.
    onTap_ = nullptr;
}

}  // namespace game::steps
