#include "game/taskgame/ZubDer.h"

#include <cctype>
#include <cmath>

#include "game/taskgame/Game.h"

namespace game::taskgame {

ZubDer::~ZubDer() { stopShapeWatch(); }

int ZubDer::shapeOf(const std::string& name) {
    if (name.size() < 3 || (name[2] != 'n' && name[2] != 'f')) return 1;
    const char last = name.back();
    return std::isdigit(static_cast<unsigned char>(last)) ? last - '0' : 1;
}

void ZubDer::startGame() {
    if (!_mc || _canUpd) return;
    _canUpd = true;
    _mc->gotoAndStop(2);
    _clh = moveToolOut("ukl");
    if (!_clh) return;
    shape_ = _mcP ? shapeOf(_mcP->name()) : 1;
    showShape();
    // The forceps' art gives each stretch of the pull its own tooth; each one shows the shape as
    // soon as it is built, before it is drawn.
    std::weak_ptr<ZubBase> weak = weak_from_this();
    shapeId_ = _clh->addEventListener(rt::Event::FRAME_CONSTRUCTED, [weak](rt::Event&) {
        if (auto self = std::static_pointer_cast<ZubDer>(weak.lock())) self->showShape();
    });
    if (rotated()) {
        _clh->setRotation(_mc->rotation());
        _clh->setX(_clh->x() + ROTATED_DX);
        _clh->setY(_clh->y() + ROTATED_DY);
    }
    _clh->gotoAndPlay(FRAME_APPROACH);
    showShape();
}

void ZubDer::showShape() {
    if (!_clh) return;
    auto zb = _clh->child<rt::MovieClip>("zb");
    if (zb && zb->currentFrame() != shape_) zb->gotoAndStop(shape_);
}

void ZubDer::stopShapeWatch() {
    if (_clh && shapeId_) _clh->removeEventListener(shapeId_);
    shapeId_ = 0;
}

bool ZubDer::offXM() {
    if (!Game::INS) return false;
    const double reading = Game::INS->accelX;
    // An unset reading (NaN) compares false.
    if (!(std::abs(reading - _accVol) > MIN_CHANGE)) return false;
    _accVol = reading;
    return true;
}

void ZubDer::upd() {
    if (!_canUpd || completed()) return;
    if (!_clh) {  // nothing may stop the game: without forceps the tooth is done at once
        return completeOnce();
    }
    if (_preAnim) {
        if (_clh->currentFrame() < FRAME_READY) return;
        _preAnim = false;
        // The forceps wait on the tooth: the pull and the way out are played by the tilt alone.
        _clh->gotoAndStop(FRAME_READY);
    }
    if (_live) {
        if (_pro < 100 && offXM()) proPlus();
        return;
    }
    if (_clh->currentFrame() >= _clh->totalFrames()) {
        _clh->stop();
        completeOnce();
    }
}

void ZubDer::proPlus() {
    if (_pro < SOUND_BELOW) sfx(10, 60);
    _pro += STEP;
    if (_clh) {
        _clh->gotoAndStop(FRAME_READY + int(_pro));
        showShape();
    }
    barStep();
    if (_pro < 100) return;
    sfx(7);
    if (_clh) {
        _clh->gotoAndPlay(FRAME_OUT);
        showShape();
    }
    _live = false;
}

void ZubDer::free() {
    stopShapeWatch();
    takeOff(_clh);
    _clh.reset();
    ZubBase::free();
}

}  // namespace game::taskgame
