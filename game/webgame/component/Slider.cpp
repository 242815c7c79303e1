/*
 * Turns pointer presses on a track and thumb into a snapped, limited number and reports it by
 * events. The listeners are attached when the slider reaches the stage and dropped for good when
 * it leaves. A thumb press opens a drag that listens on the stage until the button is released; a
 * track click jumps straight to the clicked place. Both convert the stage position to a raw value
 * and pass it through applyValue, which stores the result and places the thumb.
 */
#include "game/webgame/component/Slider.h"

#include <algorithm>
#include <cmath>

#include "game/webgame/component/SliderEvent.h"
#include "runtime/core/Log.h"
#include "runtime/core/Value.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"

namespace game::webgame {

namespace {
constexpr const char* kLog = "[Slider] ";

// Digits after the decimal point in the number's decimal text.
int decimals(double v) {
    std::string text = rt::numberToString(v);
    auto dot = text.find('.');
    if (dot == std::string::npos) return 0;
    // An exponent is not counted as digits: "0.25" gives 2 and "2.5e-7" gives 1.
    auto e = text.find_first_of("eE", dot);
    return int((e == std::string::npos ? text.size() : e) - dot - 1);
}
}  // namespace

std::string SliderEvent::toString() const {
    return "[SliderEvent type=\"" + type() + "\" value=" + rt::numberToString(value) +
           " bubbles=" + (bubbles() ? "true" : "false") + " cancelable=" + (cancelable() ? "true" : "false") +
           " keyCode=" + std::to_string(keyCode) + " triggerEvent=\"" + triggerEvent + "\" clickTarget=\"" +
           clickTarget + "\"]";
}

Slider::Slider() {
    track = getChildByName("track");
    thumb = getChildByName("thumb");
    index = getChildByName("index");
    if (!track || !thumb) {
        rt::log(kLog, "'" + className() + "' lacks its track or thumb; the slider stays inert");
        m_inert = true;
    }
    setMaximum(100);
    setMinimum(0);
    setValue(50);
    // The fill bar only shows the share; presses go through it to the track.
    if (index) {
        index->setMouseEnabled(false);
        if (auto* c = index->asContainer()) c->setMouseChildren(false);
    }
    if (m_inert) return;
    // A clip under construction is never on the stage yet: it wires itself when it first gets there.
    m_addedId = addEventListener(rt::Event::ADDED_TO_STAGE, [this](rt::Event& e) {
        if (e.target() == this) wire();
    });
}

Slider::~Slider() {
    // A drag under way holds listeners on the stage.
    if (auto st = m_dragStage.lock()) {
        st->removeEventListener(m_stageMoveId);
        st->removeEventListener(m_stageUpId);
    }
}

// Halves go up for negative numbers too: -2.5 gives -2, where std::round would give -3.
double Slider::roundHalfUp(double v) { return std::floor(v + 0.5); }

void Slider::setMinimum(double v) {
    m_minimum = v;
    // The value is moved to the new limit directly, without snapping and without a CHANGE event;
    // setMaximum does the same.
    if (m_value < v) m_value = v;
    positionThumb();
}

void Slider::setMaximum(double v) {
    m_maximum = v;
    if (m_value > v) m_value = v;
    positionThumb();
}

void Slider::applyValue(double v, const std::string& inputType, const std::string& clickTarget, int keyCode) {
    double old = m_value;
    double next;
    // Intervals 0 and 1 both mean whole numbers and need no scaling.
    if (m_snapInterval != 0 && m_snapInterval != 1) {
        double p = std::pow(10.0, decimals(m_snapInterval));
        double s = roundHalfUp(m_snapInterval * p);  // a whole number by the choice of p
        // Snapping is done on scaled whole numbers to limit fraction errors. With interval 0.25
        // and v 0.6, p is 100 and s is 25; 60 / 25 = 2.4 rounds to 2, and 2 * 25 / 100 gives 0.5.
        // Multiples count from 0, not from the minimum. The test of s avoids a division by zero.
        next = s != 0 ? roundHalfUp(roundHalfUp(v * p) / s) * s / p : roundHalfUp(v);
    } else {
        next = roundHalfUp(v);
    }
    // Limiting comes after snapping, so a limit that is no multiple can still be reached: with
    // interval 0.25 and maximum 0.9, 0.95 snaps to 1 and ends at 0.9.
    next = std::max(m_minimum, std::min(next, m_maximum));
    m_value = next;
    // CHANGE goes out here only for a value that really changed, and then only from the keyboard
    // or from a pointer action under live dragging. The other pointer cases are reported by
    // onStageUp and onTrackClick.
    if (next != old && ((m_liveDragging && !clickTarget.empty()) || inputType == InteractionInputType::KEYBOARD))
        send(SliderEvent::CHANGE, clickTarget, inputType, keyCode);
    positionThumb();
}

void Slider::positionThumb() {
    // The setters come through here even on an inert slider: the value is kept, but nothing is
    // moved.
    if (!track || !thumb) return;
    double range = m_maximum - m_minimum;
    // An empty range has no share to show: the thumb rests at the start.
    double share = range != 0 ? (m_value - m_minimum) / range : 0;
    thumb->setX(track->width() * share);
    if (index) index->setScaleX(share);
}

void Slider::send(const char* type, const std::string& clickTarget, const std::string& inputType, int keyCode) {
    SliderEvent e(type, m_value, clickTarget, inputType, keyCode);
    dispatchEvent(e);
}

void Slider::wire() {
    if (m_wired || m_inert) return;
    m_wired = true;
    if (m_addedId) removeEventListener(m_addedId);
    m_addedId = 0;
    if (auto* sp = dynamic_cast<rt::Sprite*>(track.get())) sp->setButtonMode(true);
    if (auto* sp = dynamic_cast<rt::Sprite*>(thumb.get())) sp->setButtonMode(true);
    // The listeners on the children hold the slider weakly; a shared pointer would let the
    // children keep their own parent alive.
    std::weak_ptr<Slider> self = selfAs<Slider>();
    m_thumbDownId = thumb->addEventListener(rt::MouseEvent::MOUSE_DOWN, [self](rt::Event&) {
        if (auto s = self.lock()) s->onThumbDown();
    });
    m_trackClickId = track->addEventListener(rt::MouseEvent::CLICK, [self](rt::Event& e) {
        auto s = self.lock();
        auto* me = dynamic_cast<rt::MouseEvent*>(&e);
        if (s && me) s->onTrackClick(me->stageX);
    });
    m_removedId = addEventListener(rt::Event::REMOVED_FROM_STAGE, [this](rt::Event& e) {
        if (e.target() == this) unwire();
    });
}

void Slider::unwire() {
    if (thumb && m_thumbDownId) thumb->removeEventListener(m_thumbDownId);
    if (track && m_trackClickId) track->removeEventListener(m_trackClickId);
    if (m_removedId) removeEventListener(m_removedId);
    if (m_addedId) removeEventListener(m_addedId);
    // Cleared ids make a second call remove nothing, so dispose followed by leaving the stage is
    // fine.
    m_thumbDownId = m_trackClickId = m_removedId = m_addedId = 0;
    // Not wired again when added again.
    m_inert = true;
}

void Slider::dispose() { unwire(); }

double Slider::valueAtStageX(double stageX) const {
    // The pointer's height is needed because on a rotated slider the local x depends on both stage
    // coordinates.
    double y = stage() ? stage()->mouseY() : 0;
    double onTrack = globalToLocal({stageX, y}).x - track->x();
    double w = track->width();
    if (!(w > 0)) return m_minimum;  // a track without width has only its start
    // The result is not limited: with range 0 to 100 and width 200, a pointer at 250 gives 125,
    // which applyValue cuts to 100.
    return m_minimum + (onTrack / w) * (m_maximum - m_minimum);
}

void Slider::onThumbDown() {
    if (m_stageMoveId) return;  // already dragging
    rt::Stage* st = stage();
    if (!st) return;
    // Move and release are heard on the stage, so the drag goes on when the pointer slips off the
    // thumb.
    auto stagePtr = std::static_pointer_cast<rt::DisplayObject>(st->self());
    // Remembered so the two listeners can be removed later even if stage() no longer returns this
    // stage.
    m_dragStage = stagePtr;
    std::weak_ptr<Slider> self = selfAs<Slider>();
    m_stageMoveId = stagePtr->addEventListener(rt::MouseEvent::MOUSE_MOVE, [self](rt::Event& e) {
        auto s = self.lock();
        auto* me = dynamic_cast<rt::MouseEvent*>(&e);
        if (s && me) s->onStageMove(me->stageX);
    });
    m_stageUpId = stagePtr->addEventListener(rt::MouseEvent::MOUSE_UP, [self](rt::Event&) {
        if (auto s = self.lock()) s->onStageUp();
    });
}

void Slider::onStageMove(double stageX) {
    applyValue(valueAtStageX(stageX), InteractionInputType::MOUSE, SliderEventClickTarget::THUMB);
    // Sent after the value is stored, and on each move, even when snapping left the value as it
    // was.
    send(SliderEvent::THUMB_DRAG, SliderEventClickTarget::THUMB, InteractionInputType::MOUSE);
}

void Slider::onStageUp() {
    if (auto st = m_dragStage.lock()) {
        st->removeEventListener(m_stageMoveId);
        st->removeEventListener(m_stageUpId);
    }
    // onThumbDown takes a nonzero move id as a drag under way, so clearing it is what permits the
    // next drag. It happens before the events go out, so their handlers find the drag finished.
    m_stageMoveId = m_stageUpId = 0;
    m_dragStage.reset();
    send(SliderEvent::THUMB_RELEASE, SliderEventClickTarget::THUMB, InteractionInputType::MOUSE);
    // Release sends CHANGE whether or not the value moved, also under live dragging, where changes
    // were already reported on the way.
    send(SliderEvent::CHANGE, SliderEventClickTarget::THUMB, InteractionInputType::MOUSE);
}

void Slider::onTrackClick(double stageX) {
    applyValue(valueAtStageX(stageX), InteractionInputType::MOUSE, SliderEventClickTarget::TRACK);
    // Under live dragging applyValue has already reported a changed value; otherwise the click is
    // reported here, even if the value stayed the same.
    if (!m_liveDragging) send(SliderEvent::CHANGE, SliderEventClickTarget::TRACK, InteractionInputType::MOUSE);
}

}  // namespace game::webgame
