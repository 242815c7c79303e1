/*
 * Scrolls a clip along one axis by dragging, lets it coast to a stop, and tells taps from drags. A
 * press starts the tap timer and installs the move and release handlers; moves shift the clip and
 * record the speed, and the release either reports a tap or hands that speed to coast(), which
 * runs every frame. scrollMode keeps coasting off during a drag. The handlers capture the list
 * itself, so dispose() has to take them off before it goes away.
 */
#include "game/webgame/common/DragList.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/Event.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"

namespace game::webgame {

DragList::DragList(DragListSettings settings)
    : settings_(settings), timerToCheckTap(std::make_shared<rt::Timer>(settings.tapTickMs, 0)) {}

DragList::~DragList() { dispose(); }

bool DragList::isTap(int ticks, double travel) const {
    return ticks < settings_.tapTicks && std::fabs(travel) < settings_.tapSlop;
}

// Returns the distance for this frame and slows the speed for the next. Above maxSpeed the step is
// capped and the slowing doubled: speed 30, maximum 20 and deceleration 1 give a step of 20 and
// leave 28. The speed stops at 0 and never changes sign.
double DragList::coastStep(double& speed, double maxSpeed, double deceleration) {
    double step = speed;
    if (std::fabs(speed) > maxSpeed) {
        deceleration *= 2;
        step = speed > 0 ? maxSpeed : -maxSpeed;
    }
    if (speed > 0)
        speed = std::max(0.0, speed - deceleration);
    else if (speed < 0)
        speed = std::min(0.0, speed + deceleration);
    return step;
}

int DragList::entryNumber(const std::string& name) {
    // One leading character and one to five digits are accepted, so std::stoi cannot overflow.
    // "a12" gives 12; "a" and "ab1" give 0.
    if (name.size() < 2 || name.size() > 6) return 0;
    const std::string rest = name.substr(1);
    if (!std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
    return std::stoi(rest);
}

DragList::TapHandler DragList::byEntryNumber(std::function<void(int)> onEntry) {
    return [onEntry = std::move(onEntry)](rt::DisplayObject* target) {
        if (onEntry) onEntry(target ? entryNumber(target->name()) : 0);
    };
}

void DragList::wire(const std::shared_ptr<rt::DisplayObjectContainer>& clip, TapHandler onTap,
                    const rt::DisplayObjectPtr& window) {
    clip_ = clip;
    window_ = window;
    onTap_ = std::move(onTap);
    if (!clip_) return;
    pressHook_.on(clip_.get(), rt::MouseEvent::MOUSE_DOWN, [this](rt::Event& e) {
        if (auto* me = dynamic_cast<rt::MouseEvent*>(&e)) press(me->stageX, me->stageY);
    });
    frameHook_.on(clip_.get(), rt::Event::ENTER_FRAME, [this](rt::Event&) { coast(); });
}

void DragList::wireArrow(const rt::DisplayObjectPtr& button, const std::string& eventType, double speed) {
    if (!button) return;
    if (auto* sp = dynamic_cast<rt::Sprite*>(button.get())) sp->setButtonMode(true);
    arrowHooks_.emplace_back().on(button.get(), eventType, [this, speed](rt::Event&) { arrow(speed); });
}

double DragList::position() const {
    if (!clip_) return 0;
    return settings_.vertical ? clip_->y() : clip_->x();
}

void DragList::setPosition(double v) {
    // std::clamp requires lower to be no greater than upper.
    v = std::clamp(v, settings_.lower, settings_.upper);
    if (settings_.vertical)
        clip_->setY(v);
    else
        clip_->setX(v);
}

void DragList::press(double stageX, double stageY) {
    if (auto w = window_.lock(); w && !w->getBounds(nullptr).contains(stageX, stageY)) return;
    deltaX = settings_.vertical ? stageY : stageX;
    timerToCheckTap->start();
    moveHook_.on(clip_.get(), rt::MouseEvent::MOUSE_MOVE, [this](rt::Event& e) {
        if (auto* me = dynamic_cast<rt::MouseEvent*>(&e)) move(me->stageX, me->stageY);
    });
    upHook_.on(clip_->stage(), rt::MouseEvent::MOUSE_UP, [this](rt::Event& e) { release(e); });
    startScrollX = axisOf(clip_->globalToLocal({stageX, stageY}));
}

void DragList::move(double stageX, double stageY) {
    if (!clip_) return;
    scrollMode = true;
    const double before = position();
    // The grabbed point stays under the pointer: for an unscaled clip at 100 gripped at local 30,
    // a pointer now at local 50 gives 120.
    setPosition(before + axisOf(clip_->globalToLocal({stageX, stageY})) - startScrollX);
    // Measured after clamping, so a drag against a limit leaves no speed to coast with.
    scrollSpeed = position() - before;
}

void DragList::release(rt::Event& e) {
    moveHook_.off();
    upHook_.off();
    timerToCheckTap->stop();
    // The count has to be read before reset() sets it back to 0.
    const int ticks = timerToCheckTap->currentCount();
    timerToCheckTap->reset();
    auto* me = dynamic_cast<rt::MouseEvent*>(&e);
    if (me && isTap(ticks, axisOf({me->stageX, me->stageY}) - deltaX)) {
        // The handler may dispose the list (a tap that leaves the screen): it runs from a copy
        // and nothing of the list is touched after it.
        if (TapHandler tap = onTap_) tap(dynamic_cast<rt::DisplayObject*>(e.target()));
        return;
    }
    scrollMode = false;
}

void DragList::arrow(double speed) {
    // Coasting is switched on, and the next frame moves the clip with this speed.
    scrollMode = false;
    scrollSpeed = speed;
}

void DragList::coast() {
    if (scrollMode || !clip_) return;
    setPosition(position() + coastStep(scrollSpeed, maxSpeed, scrollDeceleration));
}

void DragList::dispose() {
    for (auto* h : {&pressHook_, &moveHook_, &upHook_, &frameHook_}) h->off();
    arrowHooks_.clear();
    timerToCheckTap->stop();
    onTap_ = nullptr;
}

}  // namespace game::webgame
