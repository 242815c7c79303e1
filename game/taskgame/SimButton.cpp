/*
 * Drives on/off art clips through their frame number, which is what a tap reads as the current
 * state. make() builds a wrapper, attaches it to the clip's mouse events and sets the frame from
 * SoundManager; a tap then flips the frame and passes the result back to the manager. A shared map
 * leads from a clip to its wrapper without owning either.
 */
#include "game/taskgame/SimButton.h"

#include <map>

#include "game/taskgame/SoundManager.h"
#include "runtime/display/InputEvents.h"

namespace game::taskgame {
namespace {

// The clip's ctrl: the wrapper that drives it, keyed on the clip's life.
using Key = std::weak_ptr<const void>;
// Ordering by owner keeps an expired key in its place, so entries of dead clips can still be swept
// out.
std::map<Key, std::weak_ptr<SimButton>, std::owner_less<Key>>& ctrls() {
    static std::map<Key, std::weak_ptr<SimButton>, std::owner_less<Key>> m;
    return m;
}

}  // namespace

SimButton::SimButton(std::shared_ptr<rt::MovieClip> clip) : _spr(std::move(clip)) {}

SimButton::~SimButton() {
    if (_spr) ctrls().erase(_spr->lifeToken());
}

void SimButton::attach() {
    if (!_spr) return;
    auto& m = ctrls();
    // Sweeps entries of clips that have died; erase() hands back the next iterator because the
    // erased one is invalid.
    for (auto it = m.begin(); it != m.end();) it = it->first.expired() ? m.erase(it) : std::next(it);
    m[_spr->lifeToken()] = weak_from_this();
    _spr->setButtonMode(true);
    _spr->setUseHandCursor(true);
    _spr->stop();
    std::weak_ptr<SimButton> weak = weak_from_this();
    tapId_ = _spr->addEventListener(rt::MouseEvent::CLICK, [weak](rt::Event&) {
        if (auto s = weak.lock()) s->onTap();
    });
    overId_ = _spr->addEventListener(rt::MouseEvent::MOUSE_OVER, [weak](rt::Event&) {
        auto s = weak.lock();
        if (!s || !s->_spr) return;
        int f = s->_spr->currentFrame();
        if (f == 1 || f == 3) s->_spr->gotoAndStop(f + 1);
    });
    outId_ = _spr->addEventListener(rt::MouseEvent::MOUSE_OUT, [weak](rt::Event&) {
        auto s = weak.lock();
        if (!s || !s->_spr) return;
        int f = s->_spr->currentFrame();
        if (f == 2 || f == 4) s->_spr->gotoAndStop(f - 1);
    });
}

// The clip is released last, since its token is the map key; a second call then finds no clip and
// returns.
void SimButton::free() {
    if (!_spr) return;
    _spr->removeEventListener(tapId_);
    _spr->removeEventListener(overId_);
    _spr->removeEventListener(outId_);
    tapId_ = overId_ = outId_ = 0;
    _spr->setButtonMode(false);
    _spr->setUseHandCursor(false);
    ctrls().erase(_spr->lifeToken());
    _spr.reset();
}

std::shared_ptr<SimButton> SimButton::ctrlOf(const rt::DisplayObject& clip) {
    auto& m = ctrls();
    auto it = m.find(clip.lifeToken());
    return it == m.end() ? nullptr : it->second.lock();
}

void SimButton::freeCtrlOf(const std::shared_ptr<rt::DisplayObject>& clip) {
    if (!clip) return;
    if (auto c = ctrlOf(*clip)) c->free();
}

// Lands on the pointer-over frames, as a tap comes with the pointer on the button: frame 1 goes to
// 4 and returns false. Without a clip it counts as on, so it also returns false.
bool SimButton::toggleFrames() {
    int f = _spr ? _spr->currentFrame() : 1;
    bool wasOn = f == 1 || f == 2;
    if (_spr) _spr->gotoAndStop(wasOn ? 4 : 2);
    return !wasOn;
}

void SimButton::showState(bool on) {
    if (_spr) _spr->gotoAndStop(on ? 1 : 3);
}

BtnSfx::BtnSfx(std::shared_ptr<rt::MovieClip> clip) : SimButton(std::move(clip)) {}

std::shared_ptr<BtnSfx> BtnSfx::make(std::shared_ptr<rt::MovieClip> clip) {
    auto b = std::make_shared<BtnSfx>(std::move(clip));
    // Must follow make_shared: inside the constructor weak_from_this() would still be empty.
    b->attach();
    b->checkPress();
    return b;
}

void BtnSfx::checkPress() { showState(!SoundManager::INS || SoundManager::INS->sfxEnabled()); }

void BtnSfx::onTap() {
    bool on = toggleFrames();
    if (SoundManager::INS) {
        // Set before the click, so switching effects on is heard and switching them off is silent.
        SoundManager::INS->setSfxEnabled(on);
        SoundManager::INS->sfx(0);
    }
}

BtnMus::BtnMus(std::shared_ptr<rt::MovieClip> clip) : SimButton(std::move(clip)) {}

std::shared_ptr<BtnMus> BtnMus::make(std::shared_ptr<rt::MovieClip> clip) {
    auto b = std::make_shared<BtnMus>(std::move(clip));
    b->attach();
    if (SoundManager::INS && !SoundManager::INS->musEnabled()) b->showState(false);
    b->checkPress();
    return b;
}

void BtnMus::checkPress() { showState(!SoundManager::INS || SoundManager::INS->musEnabled()); }

void BtnMus::onTap() {
    bool on = toggleFrames();
    if (SoundManager::INS) {
        SoundManager::INS->setMusEnabled(on);
        // The click depends on the effects switch, not the music one.
        SoundManager::INS->sfx(0);
    }
}

}  // namespace game::taskgame
