/*
 * Scrolls a list along one axis by drag, fling or arrow and reports taps. A press starts the tap
 * timer and adds the move and release listeners, which last until the release. While scrollMode is
 * set, move() places the list and coast() stands aside; otherwise coast() moves it on each frame
 * by scrollSpeed. Both go through setPosition(), which keeps the bounds.
 */
#include "game/timeline/DecorList.h"

#include <algorithm>
#include <cmath>

#include "game/steps/DecorGallery.h"
#include "game/steps/ListMotion.h"
#include "runtime/core/Event.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"

namespace game::timeline {

DecorList::DecorList(DecorListSettings settings)
    : settings_(settings), timerToCheckTap(std::make_shared<rt::Timer>(kTapTickMs, 0)) {}

DecorList::~DecorList() { dispose(); }

// Without a list nothing is hooked, and a missing arrow is skipped. The up arrow gets +push and
// the down arrow -push, so up moves the position towards the upper bound.
void DecorList::wire(const std::shared_ptr<rt::DisplayObjectContainer>& list, const rt::DisplayObjectPtr& window,
                     const rt::DisplayObjectPtr& up, const rt::DisplayObjectPtr& down, std::function<void(int)> onTap) {
    list_ = list;
    window_ = window;
    onTap_ = std::move(onTap);
    if (!list_) return;
    pressHook_.on(list_.get(), rt::MouseEvent::MOUSE_DOWN, [this](rt::Event& e) {
        if (auto* me = dynamic_cast<rt::MouseEvent*>(&e)) press(me->stageX, me->stageY);
    });
    frameHook_.on(list_.get(), rt::Event::ENTER_FRAME, [this](rt::Event&) { coast(); });
    const double push = settings_.push;
    for (auto [button, hook, speed] : {std::tuple{up.get(), &upArrowHook_, push}, std::tuple{down.get(), &downArrowHook_, -push}}) {
        if (!button) continue;
        if (auto* sp = dynamic_cast<rt::Sprite*>(button)) sp->setButtonMode(true);
        hook->on(button, rt::MouseEvent::CLICK, [this, speed](rt::Event&) { arrow(speed); });
    }
}

double DecorList::position() const {
    if (!list_) return 0;
    return settings_.vertical ? list_->y() : list_->x();
}

void DecorList::setPosition(double v) {
    v = std::clamp(v, settings_.lower, settings_.upper);
    if (settings_.vertical)
        list_->setY(v);
    else
        list_->setX(v);
}

void DecorList::press(double stageX, double stageY) {
    // The list runs on beyond its window, where it is masked: a press there is not on the list.
    if (auto w = window_.lock(); w && !w->getBounds(nullptr).contains(stageX, stageY)) return;
    delta = settings_.vertical ? stageY : stageX;
    timerToCheckTap->start();
    moveHook_.on(list_.get(), rt::MouseEvent::MOUSE_MOVE, [this](rt::Event& e) {
        if (auto* me = dynamic_cast<rt::MouseEvent*>(&e)) move(me->stageX, me->stageY);
    });
    // Heard on the stage, so a release away from the list still ends the drag.
    upHook_.on(list_->stage(), rt::MouseEvent::MOUSE_UP, [this](rt::Event& e) { release(e); });
    startScroll = axisOf(list_->globalToLocal({stageX, stageY}));
}

// The local point is measured again at each move, so the step is what the pointer gained since the
// last one. Grabbed at local 120 with the list at 100, a pointer now at local 128 moves it to 108.
// The speed is taken after clamping, so a list held against its bound gets no fling from that
// move.
void DecorList::move(double stageX, double stageY) {
    scrollMode = true;
    const double before = position();
    setPosition(before + axisOf(list_->globalToLocal({stageX, stageY})) - startScroll);
    scrollSpeed = position() - before;
}

void DecorList::release(rt::Event& e) {
    moveHook_.off();
    upHook_.off();
    timerToCheckTap->stop();
    // Read the count before reset() clears it, as the tap test needs it.
    const int ticks = timerToCheckTap->currentCount();
    timerToCheckTap->reset();
    auto* me = dynamic_cast<rt::MouseEvent*>(&e);
    // An event without a position is treated as lying the whole slop away from the press.
    const double at = me ? (settings_.vertical ? me->stageY : me->stageX) : delta + steps::kListTapSlop;
    if (steps::isListTap(ticks, at - delta)) {
        auto* target = dynamic_cast<rt::DisplayObject*>(e.target());
        // A target that is no display object is reported as entry 0.
        if (onTap_) onTap_(target ? steps::DecorGallery::entryNumber(target->name()) : 0);
        return;
    }
    scrollMode = false;
}

// Clearing scrollMode lets coast() carry the push from the next frame.
void DecorList::arrow(double speed) {
    scrollMode = false;
    scrollSpeed = speed;
}

void DecorList::coast() {
    if (scrollMode || !list_) return;
    setPosition(position() + steps::coastStep(scrollSpeed, maxSpeed, scrollDeceleration));
}

// The listeners capture a bare this, so they must be off before the object goes; the destructor
// therefore calls this as well.
void DecorList::dispose() {
    for (auto* h : {&pressHook_, &moveHook_, &upHook_, &frameHook_, &upArrowHook_, &downArrowHook_}) h->off();
    timerToCheckTap->stop();
    onTap_ = nullptr;
}

}  // namespace game::timeline
