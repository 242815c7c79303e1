/*
 * Turns changes of the tilt reading into steps of the forceps clip. On a live frame liveStep asks
 * offXM whether the reading has moved enough, and proPlus then advances the progress and derives
 * the clip's frame from it. As the tooth inside the clip can be replaced on another frame,
 * showShape runs again after those jumps.
 */
#include "game/taskgame/ZubDer.h"

#include <cctype>
#include <cmath>

#include "game/taskgame/Game.h"

namespace game::taskgame {

ZubDer::~ZubDer() { stopShapeWatch(); }

// A name that passes the letter test but does not end in a digit also gives 1.
int ZubDer::shapeOf(const std::string& name) {
    if (name.size() < 3 || (name[2] != 'n' && name[2] != 'f')) return 1;
    const char last = name.back();
    return std::isdigit(static_cast<unsigned char>(last)) ? last - '0' : 1;
}

void ZubDer::setUp() {
    auto forceps = tool();
    if (!forceps) return;
    shape_ = _mcP ? shapeOf(_mcP->name()) : 1;
    showShape();
    // The forceps' art gives each stretch of the pull its own tooth; each one shows the shape as
    // soon as it is built, before it is drawn.
    std::weak_ptr<ZubBase> weak = weak_from_this();
    // The forceps store this listener, so it holds the task weakly; a strong pointer would let the
    // task's own tool keep it alive.
    shapeId_ = forceps->addEventListener(rt::Event::FRAME_CONSTRUCTED, [weak](rt::Event&) {
        if (auto self = std::static_pointer_cast<ZubDer>(weak.lock())) self->showShape();
    });
    if (rotated()) {
        forceps->setRotation(_mc->rotation());
        forceps->setX(forceps->x() + ROTATED_DX);
        forceps->setY(forceps->y() + ROTATED_DY);
    }
}

void ZubDer::showShape() {
    if (!tool()) return;
    auto zb = tool()->child<rt::MovieClip>("zb");
    if (zb && zb->currentFrame() != shape_) zb->gotoAndStop(shape_);
}

void ZubDer::stopShapeWatch() {
    if (tool() && shapeId_) tool()->removeEventListener(shapeId_);
    shapeId_ = 0;
}

bool ZubDer::offXM() {
    if (!Game::INS) return false;
    const double reading = Game::INS->accelX;
    // An unset reading (NaN) compares false.
    if (!(std::abs(reading - _accVol) > MIN_CHANGE)) return false;
    // The base moves only on an accepted reading, so slow drift adds up: from 0, a reading of 0.03
    // is refused and a following 0.06 is accepted.
    _accVol = reading;
    return true;
}

void ZubDer::liveStep() {
    if (progress() < 100 && offXM()) proPlus();
}

void ZubDer::proPlus() {
    if (progress() < SOUND_BELOW) sfx(10, 60);
    advance(STEP);
    if (tool()) {
        tool()->gotoAndStop(FRAME_READY + int(progress()));
        showShape();
    }
    if (progress() < 100) return;
    sfx(7);
    withdraw(FRAME_OUT);
    showShape();
}

void ZubDer::free() {
    // Must come before the base's free, because removing the listener needs the tool.
    stopShapeWatch();
    ZubBase::free();
}

}  // namespace game::taskgame
