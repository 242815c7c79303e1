#include "game/taskgame/ZubBase.h"

#include <cmath>

#include "game/taskgame/ClipTags.h"
#include "game/taskgame/Game.h"
#include "game/taskgame/SoundManager.h"
#include "runtime/art/Library.h"
#include "runtime/display/InputEvents.h"

namespace game::taskgame {

const std::array<const char*, ZubBase::KINDS>& ZubBase::artClasses() {
    static const std::array<const char*, KINDS> names{"McZubLet", "McZubStn", "McZubUkol",
                                                      "McZubDer", "McZubNit", "McZubPip"};
    return names;
}

int ZubBase::kindOfClip(const rt::DisplayObject& clip) {
    for (int k = KINDS - 1; k >= 0; --k)
        if (clip.className() == artClasses()[k]) return k;
    return -1;
}

ZubBase::ZubBase(std::shared_ptr<rt::MovieClip> clip, std::shared_ptr<rt::MovieClip> placeholder)
    : Ctrl(std::move(clip), std::move(placeholder)) {
    if (_mc) kind_ = kindOfClip(*_mc);
    if (_mcP && kind_ >= 0) tagsOf(*_mcP).mg = kind_;
}

ZubBase::~ZubBase() {
    if (_mc && tapId_) _mc->removeEventListener(tapId_);
}

int ZubBase::clipX() const { return _mc ? int(std::trunc(_mc->x())) : 0; }
int ZubBase::clipY() const { return _mc ? int(std::trunc(_mc->y())) : 0; }
bool ZubBase::rotated() const { return _mc && _mc->rotation() != 0; }
int ZubBase::xCam() const { return clipX(); }
int ZubBase::yCam() const { return clipY(); }

void ZubBase::glow(bool on) {
    if (!_mc) return;
    if (!_glow) {
        _glow = rt::art::Library::instance().createAs<rt::MovieClip>("McGlowZub");
        if (_glow) {
            // The highlight lies over the tooth but takes no pointer input: taps reach the tooth.
            _glow->setMouseEnabled(false);
            _glow->setMouseChildren(false);
            _glow->setX(_mc->x());
            _glow->setY(_mc->y());
            _glow->setName("glow");
            if (auto* parent = _mc->parent()) parent->addChild(_glow);
        }
    }
    if (_glow) _glow->setVisible(on);
    if (on && !_evt) {
        _mc->setButtonMode(true);
        std::weak_ptr<ZubBase> weak = weak_from_this();
        tapId_ = _mc->addEventListener(rt::MouseEvent::CLICK, [weak](rt::Event&) {
            if (auto s = weak.lock()) s->onTap();
        });
        _evt = true;
    } else if (!on && _evt) {
        _mc->setButtonMode(false);
        _mc->removeEventListener(tapId_);
        tapId_ = 0;
        _evt = false;
    }
}

void ZubBase::onTap() {
    auto self = shared_from_this();
    if (_mc) {
        _mc->removeEventListener(tapId_);
        _mc->setButtonMode(false);
    }
    tapId_ = 0;
    _evt = false;
    if (_glow && _glow->parent()) _glow->parent()->removeChild(_glow.get());
    _glow.reset();
    if (Game::INS) Game::INS->nextZub(self);
    if (SoundManager::INS) SoundManager::INS->sfx(0);
}

void ZubBase::free() {
    if (_mc) {
        if (tapId_) _mc->removeEventListener(tapId_);
        tapId_ = 0;
        _evt = false;
        _mc->stop();
        if (_mc->parent()) _mc->parent()->removeChild(_mc.get());
        _mc.reset();
        if (_mcP) {
            if (kind_ != 5) _mcP->setVisible(true);
            tagsOf(*_mcP).mg.reset();
        }
    }
    if (_glow) {
        if (_glow->parent()) _glow->parent()->removeChild(_glow.get());
        _glow.reset();
    }
}

}  // namespace game::taskgame
