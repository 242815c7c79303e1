/*
 * Carries one tool from its slot to the targets and back, driven by the ToolRow found for its
 * number. press() checks the slot, puts the clip in hand and installs its handlers; move()
 * advances the first target touched; then release() or complete() starts a glide, and parked()
 * settles the slot when it ends. heldNumber_ and heldTool_ say whose handlers are installed, and
 * completed_ keeps a finished tool from being picked or completed again. Callbacks hold the screen
 * weakly and check disposed_, so they do nothing after dispose(). The object must be owned by a
 * shared_ptr before enter() runs, since the callbacks are built from weak_from_this().
 */
#include "game/timeline/ToolScreen.h"

#include "game/timeline/TimelineGame.h"
#include "runtime/core/Log.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/ShowHint.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/tween/Tween.h"

namespace game::timeline {
namespace {

constexpr const char* kLog = "[GameMain] ";

std::string slotPath(int tool) { return "panel_mc.item" + std::to_string(tool) + "_mc"; }
std::string toolPath(int tool) { return "item" + std::to_string(tool); }

}  // namespace

// The root is held weakly, so a visit does not keep it alive and every use has to lock it first.
// No listener is set here, because weak_from_this() is still empty during construction.
ToolScreen::ToolScreen(rt::MovieClip& root, TimelineGame& game)
    : root_(std::static_pointer_cast<rt::MovieClip>(root.self())), game_(game), parts_(root_) {}

ToolScreen::~ToolScreen() { dispose(); }

rt::DisplayObjectPtr ToolScreen::find(const std::string& path) { return parts_.find(path); }

rt::MovieClipPtr ToolScreen::clip(const std::string& path) { return parts_.clip(path); }

void ToolScreen::later(double ms, std::function<void()> fn) {
    std::weak_ptr<ToolScreen> weak = weak_from_this();
    // The id stays in delays_ after the call has run; the list is emptied only by dispose().
    delays_.push_back(rt::setTimeout(
        [weak, fn] {
            auto s = weak.lock();
            if (s && !s->disposed_) fn();
        },
        ms));
}

// The rows of the tools this screen knows, both panels.
const ToolRow* ToolScreen::row(int tool) const {
    // The returned pointer refers to an element of the row vectors, and glide() keeps it until its
    // tween ends, so those vectors must not be rebuilt or resized during a visit.
    for (const auto* rows : {&firstPanelRows(), &secondPanelRows()})
        for (const auto& r : *rows)
            if (r.tool == tool) return &r;
    return nullptr;
}

// What advances on contact and must reach the last frame: the target or its named child.
rt::MovieClipPtr ToolScreen::advancing(const ToolRow& r, const rt::MovieClipPtr& target) {
    if (!target || r.advance.empty()) return target;
    auto child = std::dynamic_pointer_cast<rt::MovieClip>(target->getChildByName(r.advance));
    // insert() reports true only the first time, so a missing child is logged once per target and
    // child, although move() asks again on every contact.
    if (!child && missingLogged_.insert(target->name() + "." + r.advance).second)
        rt::log(kLog, "no " + r.advance + " in " + target->name() + "; skipped");
    return child;
}

void ToolScreen::setFrameOf(const std::string& path, int frame) {
    // Rows use 0 for a state that does not exist, so 0 leaves the clip on its present frame.
    if (frame <= 0) return;
    if (auto mc = clip(path)) mc->gotoAndStop(frame);
}

void ToolScreen::setSlotFrame(int tool, int frame) { setFrameOf(slotPath(tool), frame); }

// --- visit ---

void ToolScreen::enter() {
    for (const char* name : {"teeth_deep", "teeth_panel", "indicater_mc"})
        if (auto obj = find(name)) obj->setVisible(false);
    for (int tool : {1, 2, 3, 5, 6}) arm(tool);
    itemStart(7);
    // The root is captured weakly because it owns the listener added below; a strong capture would
    // keep it alive in a cycle.
    std::weak_ptr<rt::MovieClip> weakRoot = root_;
    armButton("next_btn", [weakRoot] {
        if (auto r = weakRoot.lock()) r->gotoAndStop("decor_step");
    });
    // Whatever way the root leaves frame 12, the visit ends with it.
    if (auto root = root_.lock()) {
        std::weak_ptr<ToolScreen> weak = weak_from_this();
        leaveCheck_ = root->addEventListener(rt::Event::ENTER_FRAME, [weak, weakRoot](rt::Event&) {
            auto s = weak.lock();
            auto r = weakRoot.lock();
            if (s && r && r->currentFrame() != 12) s->dispose();
        });
    }
}

void ToolScreen::dispose() {
    if (disposed_) return;
    // The flag goes up before the teardown, so a callback that fires during it already finds the
    // visit ended. It also makes a second call, such as the one from the destructor, return at
    // once.
    disposed_ = true;
    parts_.silence();
    for (auto id : delays_) rt::clearTimeout(id);
    delays_.clear();
    for (auto& [path, entry] : armed_)
        if (auto obj = entry.first.lock()) obj->removeEventListener(entry.second);
    armed_.clear();
    if (heldNumber_) removeHeldHandlers(heldNumber_);
    // The drag is ended only when the dragged sprite is this visit's own tool; another sprite's
    // drag goes on.
    if (auto held = rt::Sprite::dragged(); held && held == dummy_.lock()) held->stopDrag();
    for (int tool = 1; tool <= 12; ++tool)
        if (auto r = root_.lock())
            if (auto obj = r->getChildByName(toolPath(tool))) rt::tween::Tween::killTweensOf(obj);
    if (auto r = root_.lock(); r && leaveCheck_) r->removeEventListener(leaveCheck_);
    leaveCheck_ = 0;
    game_.stopLoop();
}

// --- buttons ---

void ToolScreen::armButton(const std::string& path, std::function<void()> onPress) {
    // Taking off an earlier handler first means that arming the same path twice still leaves one
    // handler, so a press counts once.
    disarmButton(path);
    auto obj = find(path);
    if (!obj) return;
    setButton(*obj, true);
    auto id = obj->addEventListener(rt::MouseEvent::MOUSE_DOWN, [onPress](rt::Event&) { onPress(); });
    armed_[path] = {obj, id};
}

void ToolScreen::disarmButton(const std::string& path) {
    auto it = armed_.find(path);
    if (it == armed_.end()) return;
    if (auto obj = it->second.first.lock()) {
        obj->removeEventListener(it->second.second);
        setButton(*obj, false);
    }
    armed_.erase(it);
}

void ToolScreen::arm(int tool) {
    std::weak_ptr<ToolScreen> weak = weak_from_this();
    std::weak_ptr<rt::MovieClip> weakRoot = root_;
    auto obj = find(slotPath(tool));
    if (!obj) return;
    disarmButton(slotPath(tool));
    setButton(*obj, true);
    // Unlike armButton(), the handler passes on the stage position of the press, which
    // takeInHand() needs to place the tool under the pointer.
    auto id = obj->addEventListener(rt::MouseEvent::MOUSE_DOWN, [weak, tool](rt::Event& e) {
        auto s = weak.lock();
        if (!s || s->disposed_) return;
        auto* me = dynamic_cast<rt::MouseEvent*>(&e);
        s->press(tool, me ? me->stageX : 0, me ? me->stageY : 0);
    });
    armed_[slotPath(tool)] = {obj, id};
}

void ToolScreen::disarm(int tool) { disarmButton(slotPath(tool)); }

// --- hint and eye ---

void ToolScreen::showHint() {
    auto ind = find("indicater_mc");
    if (!ind) return;
    ind->setVisible(true);
    const int step = hintStep(game_.indicate_var.data());
    // With no step flag set the indicator is visible but keeps its frame and place.
    if (step == 0) return;
    if (auto frames = clip("indicater_mc.indicate1.indicate2")) frames->gotoAndStop(step);
    // Only step 10 and steps from 12 on set a position here; the other steps leave x where it was.
    if (step == 10) ind->setX(1131.1);
    if (step >= 12) ind->setX(155.1);
}

void ToolScreen::hideHint() {
    if (auto ind = find("indicater_mc")) ind->setVisible(false);
}

void ToolScreen::eye(int frame) { setFrameOf("animals_mc.char.eye", frame); }

// --- pick, move, release ---

void ToolScreen::press(int tool, double stageX, double stageY) {
    // These two tools have their own pick routines and must branch off before the row lookup.
    if (tool == 6) return item6_item();
    if (tool == 9) return item9_item();
    const ToolRow* r = row(tool);
    auto slot = clip(slotPath(tool));
    // A finished tool stays done, even while its last glide runs and its slot still shows active.
    if (!r || !slot || completed(tool) || slot->currentFrame() != r->slot.active) return;
    auto root = root_.lock();
    auto mc = clip(toolPath(tool));
    if (!root || !mc) return;

    // The flag has to be set before showHint(), which works out the step from the flags.
    game_.indicate_var[r->step] = true;
    showHint();
    if (r->eyeWhileHeld) eye(2);
    disarm(tool);
    slot->gotoAndStop(r->slot.inUse);

    takeInHand(mc, stageX, stageY);
    if (r->onPick) r->onPick(*this);

    std::weak_ptr<ToolScreen> weak = weak_from_this();
    heldTool_ = mc;
    heldNumber_ = tool;
    if (r->perFrame) {
        frameId_ = mc->addEventListener(rt::Event::ENTER_FRAME, [weak](rt::Event&) {
            if (auto s = weak.lock(); s && !s->disposed_) s->item5_hitfun();
        });
    } else {
        moveId_ = mc->addEventListener(rt::MouseEvent::MOUSE_MOVE, [weak, tool](rt::Event&) {
            if (auto s = weak.lock(); s && !s->disposed_) s->move(tool);
        });
    }
    // The release is heard on the stage and not on the tool, so letting go counts even when the
    // pointer is not over the tool clip.
    if (auto* st = root->stage())
        upId_ = st->addEventListener(rt::MouseEvent::MOUSE_UP, [weak, tool](rt::Event&) {
            if (auto s = weak.lock(); s && !s->disposed_) s->release(tool);
        });
}

void ToolScreen::takeInHand(const rt::MovieClipPtr& mc, double stageX, double stageY) {
    auto root = root_.lock();
    if (!root) return;
    dummy_ = mc;
    mc->setVisible(true);
    // Handlers of a tool still held go first; the new ids would otherwise overwrite the old ones
    // and leave those listeners impossible to remove.
    if (heldNumber_) removeHeldHandlers(heldNumber_);
    // A glide still running on this clip would pull it away from the pointer, and its end would
    // hide the clip through parked().
    rt::tween::Tween::killTweensOf(mc);
    mc->startDrag(true);
    if (auto* p = mc->parent()) {
        rt::Point at = p->globalToLocal({stageX, stageY});
        mc->setX(at.x);
        mc->setY(at.y);
    }
    root->setChildIndex(mc.get(), root->numChildren() - 1);
}

void ToolScreen::removeHeldHandlers(int tool) {
    // A call for a tool that is not the held one changes nothing, so a late call cannot strip the
    // handlers of the tool picked after it.
    if (tool != heldNumber_) return;
    if (auto t = heldTool_.lock()) {
        if (moveId_) t->removeEventListener(moveId_);
        if (frameId_) t->removeEventListener(frameId_);
    }
    if (auto r = root_.lock(); r && upId_)
        if (auto* st = r->stage()) st->removeEventListener(upId_);
    moveId_ = frameId_ = upId_ = 0;
    heldNumber_ = 0;
    heldTool_.reset();
}

bool ToolScreen::targetPasses(const ToolRow& r, const rt::MovieClip& target, const rt::DisplayObject& toolHit) {
    if (!target.visible()) return false;
    // A playing target can still stand on frame 1 just after its start, so for play-on-contact
    // rows it must also be at rest; otherwise the next move would start it again.
    if (r.onlyFrame1 && (target.currentFrame() != 1 || (r.playOnContact && target.isPlaying()))) return false;
    if (r.skipLast && target.currentFrame() >= r.lastFrame) return false;
    const rt::DisplayObject* area = &target;
    if (r.targetHit) {
        area = target.getChildByName("hit").get();
        if (!area) return false;
    }
    return toolHit.getBounds(nullptr).intersects(area->getBounds(nullptr));
}

// Each mouse move in contact takes one target one frame on: with lastFrame 5, a target on frame 1
// needs four such moves. Overlapping targets do not advance together, because the search stops at
// the first that passes.
void ToolScreen::move(int tool) {
    const ToolRow* r = row(tool);
    auto mc = clip(toolPath(tool));
    if (!r || !mc) return;
    auto hit = find(toolPath(tool) + "." + r->toolHit);
    if (!hit) return;
    rt::MovieClipPtr winner;
    for (const auto& path : r->targets) {
        auto target = clip(path);
        if (target && targetPasses(*r, *target, *hit)) {
            winner = target;
            break;
        }
    }
    auto anim = r->anim.empty() ? nullptr : std::dynamic_pointer_cast<rt::MovieClip>(mc->getChildByName(r->anim));
    // The choice of target is already made here, so a missing child counts as no contact and does
    // not pass the turn to the next target.
    if (winner) winner = advancing(*r, winner);
    if (winner) {
        if (r->playOnContact) {
            winner->play();
        } else if (winner->currentFrame() < r->lastFrame) {
            winner->gotoAndStop(winner->currentFrame() + 1);
        }
        // The last frame may have run complete() inside the call above. Going on would put the
        // tool back on its working frame and restart the loop that complete() has just stopped.
        if (disposed_ || completed(tool)) return;  // the step finished the tool
        if (r->workingFrame) mc->gotoAndStop(r->workingFrame);
        if (anim && !anim->isPlaying()) anim->play();
        if (!r->loop.empty()) game_.splsound(r->loop);
        if (r->eyeInContact) eye(r->eyeInContact);
        return;
    }
    // Rows that play on contact have no idle state to return to, so losing contact changes nothing
    // for them.
    if (r->playOnContact || r->perFrame) return;
    game_.stopLoop();
    if (r->idleFrame) mc->gotoAndStop(r->idleFrame);
    if (anim) anim->gotoAndStop(1);
    if (r->eyeInContact) eye(1);
}

void ToolScreen::release(int tool) {
    const ToolRow* r = row(tool);
    auto mc = clip(toolPath(tool));
    if (!r || !mc) return;
    if (!r->playOnContact && !r->perFrame) game_.stopLoop();
    if (r->keepHintOnRelease) {
        // onRelease runs only for rows that keep the hint; in the other rows the hint is hidden
        // instead.
        if (r->onRelease) r->onRelease(*this);
    } else {
        hideHint();
    }
    if (!r->anim.empty())
        if (auto anim = std::dynamic_pointer_cast<rt::MovieClip>(mc->getChildByName(r->anim))) anim->gotoAndStop(1);
    removeHeldHandlers(tool);
    mc->stopDrag();
    if (r->releaseFrame) mc->gotoAndStop(r->releaseFrame);
    if (r->eyeWhileHeld || r->eyeInContact) eye(1);
    glide(*r, r->releaseGlide, false);
}

void ToolScreen::glide(const ToolRow& r, rt::Point to, bool afterCompletion) {
    auto mc = clip(toolPath(r.tool));
    if (!mc) return;
    std::weak_ptr<ToolScreen> weak = weak_from_this();
    const ToolRow* rp = &r;
    rt::tween::Options opt;
    if (r.strongEase) opt.ease = rt::tween::ease::quintOut;
    opt.onComplete = [weak, rp, afterCompletion] {
        if (auto s = weak.lock(); s && !s->disposed_) s->parked(*rp, afterCompletion);
    };
    rt::tween::Tween::to(mc, 0.5, {{"x", to.x}, {"y", to.y}}, opt);
    rt::hintMovesSoon(mc, true);  // it glides from the next frame on
}

void ToolScreen::parked(const ToolRow& r, bool afterCompletion) {
    if (auto mc = clip(toolPath(r.tool))) {
        mc->setVisible(false);
        mc->setX(r.park.x);
        mc->setY(r.park.y);
    }
    // After a release the slot becomes active and is armed only now, so the tool cannot be picked
    // again while it glides back. After completion the slot shows done and stays disarmed.
    if (afterCompletion) {
        setSlotFrame(r.tool, r.slot.done);
        if (r.handOver) r.handOver(*this);
        return;
    }
    setSlotFrame(r.tool, r.slot.active);
    arm(r.tool);
    if (r.onReleaseParked) r.onReleaseParked(*this);
}

// --- completion ---

void ToolScreen::complete(int tool) {
    if (tool == 9) return complete9();
    const ToolRow* r = row(tool);
    if (!r || r->perFrame || completed(tool)) return;
    for (const auto& path : r->targets) {
        auto target = advancing(*r, clip(path));
        // Every target must stand exactly on lastFrame: with lastFrame 5, targets on 5, 5 and 4 do
        // not finish the tool. A target or child that cannot be found blocks completion too.
        if (!target || target->currentFrame() != r->lastFrame) return;
    }
    // Marked before any effect runs, so a nested complete() or a press during the glide is turned
    // away.
    completed_.insert(tool);
    disarm(tool);
    game_.playOnce("itemcollect");
    if (!r->playOnContact) game_.stopLoop();
    if (r->onComplete) r->onComplete(*this);
    hideHint();
    auto mc = clip(toolPath(tool));
    if (mc && rt::Sprite::dragged() == mc) mc->stopDrag();
    if (mc && r->doneFrame) mc->gotoAndStop(r->doneFrame);
    if (r->eyeWhileHeld || r->eyeInContact) eye(1);
    glide(*r, r->doneGlide, true);
    // With the stage handler gone, the mouse button coming up later no longer calls release(),
    // which would start a second glide to the release point.
    removeHeldHandlers(tool);
}

}  // namespace game::timeline
