/*
 * Drives a tooth task from selection to teardown. glow() arms the tap, onTap() passes the task to
 * Game::nextZub(), and after startGame() the upd() calls move phase_ along until completeOnce()
 * reports to the game. Subclasses plug in through setUp(), liveStep() and withdrawalStep(), and a
 * live task ends only when one calls withdraw() or completeOnce(), or it is freed. A shared_ptr
 * must own the task, since tap and completion take shared_from_this().
 */
#include "game/taskgame/ZubBase.h"

#include <cmath>

#include "game/taskgame/ClipTags.h"
#include "game/taskgame/Game.h"
#include "game/taskgame/LevelProCtrl.h"
#include "game/taskgame/SoundManager.h"
#include "runtime/art/Library.h"
#include "runtime/core/Log.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/Stage.h"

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

ZubBase::ZubBase(std::shared_ptr<rt::MovieClip> clip, std::shared_ptr<rt::MovieClip> placeholder, Tool tool)
    : ZubBase(std::move(clip), std::move(placeholder)) {
    toolSpec_ = tool;
    // Nested clips have playheads of their own, so the whole tool tree is stopped, not just its
    // top clip.
    restTool(tool.name);
}

ZubBase::~ZubBase() {
    if (_mc && tapId_) _mc->removeEventListener(tapId_);
}

int ZubBase::clipX() const { return _mc ? int(std::trunc(_mc->x())) : 0; }
int ZubBase::clipY() const { return _mc ? int(std::trunc(_mc->y())) : 0; }
bool ZubBase::rotated() const { return _mc && _mc->rotation() != 0; }
std::shared_ptr<rt::MovieClip> ZubBase::moveToolOut(const char* name) {
    auto tool = _mc ? _mc->child<rt::MovieClip>(name) : nullptr;
    if (!tool) {
        rt::debugLine(std::string("[ZubBase] no tool clip '") + name + "' in " + (_mc ? _mc->className() : "a freed task"));
        return nullptr;
    }
    auto* parent = _mc->parent();
    if (!parent) return tool;  // a task clip shown nowhere keeps its tool where it is
    // Only the position is carried over, not the task clip's rotation or scale: a tool at x 40 in
    // a clip at x 300 goes to x 340 in the parent.
    tool->setX(tool->x() + _mc->x());
    tool->setY(tool->y() + _mc->y());
    parent->addChild(tool);
    return tool;
}

namespace {
void stopTree(rt::DisplayObject& obj) {
    if (auto* mc = dynamic_cast<rt::MovieClip*>(&obj)) mc->stop();
    if (auto* c = obj.asContainer())
        for (const auto& kid : c->children()) stopTree(*kid);
}
}  // namespace

void ZubBase::restTool(const char* name) {
    if (auto tool = _mc ? _mc->child<rt::MovieClip>(name) : nullptr) stopTree(*tool);
}

void ZubBase::takeOff(const std::shared_ptr<rt::MovieClip>& clip) {
    if (clip && clip->parent()) clip->parent()->removeChild(clip.get());
}

// The share counts only towards this task's progress; the level bar moves one step per call
// whatever its size, so the number of calls decides how far the bar gets.
void ZubBase::advance(double share) {
    progress_ += share;
    if (auto bar = LevelProCtrl::INS.lock()) bar->proPlus();
}

void ZubBase::sfx(int n, int coolDown) {
    if (SoundManager::INS) SoundManager::INS->sfx(n, coolDown);
}

void ZubBase::startGame() {
    if (!_mc || phase_ != Phase::Waiting) return;
    // The phase is set before setUp() so that a kind may change it there; the approach then plays
    // only if the phase is still Approach. With the tool missing, the phase stays Approach and the
    // next upd() completes the task.
    phase_ = toolSpec_ ? Phase::Approach : Phase::Live;
    _mc->gotoAndStop(2);
    if (toolSpec_) tool_ = moveToolOut(toolSpec_->name);
    setUp();
    if (tool_ && phase_ == Phase::Approach) {
        tool_->gotoAndPlay(toolSpec_->approachFrom);
        approachBegun();
    }
}

void ZubBase::upd() {
    if (phase_ == Phase::Waiting || phase_ == Phase::Done) return;
    if (phase_ == Phase::Approach) {
        if (!tool_) return completeOnce();  // nothing may stop the game: without its tool the task is done at once
        if (tool_->currentFrame() < toolSpec_->readyFrame) return;
        // Pulls the tool back if it has played past the frame: with readyFrame 20, a tool seen at
        // 22 returns to 20. The first live step follows in this same call.
        tool_->gotoAndStop(toolSpec_->readyFrame);
        phase_ = Phase::Live;
    }
    if (phase_ == Phase::Live) return liveStep();
    withdrawalStep();
}

void ZubBase::withdraw(int fromFrame) {
    if (phase_ != Phase::Live) return;
    phase_ = Phase::Withdrawal;
    // Without a tool there is nothing to play, and the default withdrawalStep() completes the task
    // on the next upd().
    if (!tool_) return;
    if (fromFrame > 0) tool_->gotoAndPlay(fromFrame);
    else tool_->play();
}

void ZubBase::withdrawalStep() {
    if (tool_) {
        if (tool_->currentFrame() < tool_->totalFrames()) return;
        tool_->stop();
        takeOff(tool_);
        if (_mc && toolSpec_ && toolSpec_->doneFrame > 0) _mc->gotoAndStop(toolSpec_->doneFrame);
    }
    completeOnce();
}

void ZubBase::completeOnce() {
    if (phase_ == Phase::Done) return;
    // Set before the game is told, so a call back into this method during completion returns at
    // once.
    phase_ = Phase::Done;
    auto self = shared_from_this();  // completion frees the task and drops the screen's hold on it
    if (Game::INS) Game::INS->completeZub(self);
}

rt::Point ZubBase::pointerInClip() const {
    const rt::Stage* st = _mc ? _mc->stage() : nullptr;
    // Off the stage the result is (0, 0), which callers cannot tell from a pointer at the clip's
    // origin.
    if (!st) return {};
    return _mc->globalToLocal({st->mouseX(), st->mouseY()});
}

int ZubBase::xCam() const {
    if (!toolSpec_) return clipX();
    // The fraction is cut before the offset is added: a clip at x 310.7 with dx 25 gives 335. A
    // rotated tooth uses its own offset pair.
    return clipX() + (rotated() ? toolSpec_->cameraRotated.dx : toolSpec_->camera.dx);
}

int ZubBase::yCam() const {
    if (!toolSpec_) return clipY();
    return clipY() + (rotated() ? toolSpec_->cameraRotated.dy : toolSpec_->camera.dy);
}

void ZubBase::glow(bool on) {
    if (!_mc) return;
    // Made on the first call, even one that switches the highlight off, and again after a tap has
    // dropped it.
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
        // The task owns the clip and the clip holds the listener, so a strong pointer here would
        // keep both alive in a cycle.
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
        // The tap is disarmed before the game hears of it, so one arming gives one selection;
        // glow(true) arms the tooth again.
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
    phase_ = Phase::Done;  // a freed task takes no more steps
    // The tool may have moved out into the parent, where removing the task clip would not take it
    // along.
    takeOff(tool_);
    tool_.reset();
    if (_mc) {
        if (tapId_) _mc->removeEventListener(tapId_);
        tapId_ = 0;
        _evt = false;
        _mc->stop();
        if (_mc->parent()) _mc->parent()->removeChild(_mc.get());
        _mc.reset();
        // Runs only while the clip is still held, so a repeated free() cannot show the placeholder
        // again or clear a tag set since. Kind 5 leaves its placeholder's visibility as it is.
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
