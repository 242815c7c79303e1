#include "runtime/host/Player.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "runtime/core/Guard.h"
#include "runtime/core/Log.h"
#include "runtime/core/Scheduler.h"
#include "runtime/device/Multitouch.h"
#include "runtime/display/DisplayRevision.h"
#include "runtime/display/FramePhase.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/TextField.h"
#include "runtime/net/Http.h"
#include "runtime/net/Picture.h"

namespace rt::host {
namespace {
Player* g_current = nullptr;

struct Hit {
    bool hit = false;
    DisplayObject* target = nullptr;  // nullptr: hit, but the target is decided by an ancestor
};

// Pointer hit test in local coordinates of obj.
Hit hitPointer(DisplayObject& obj, Point local) {
    if (!obj.visible()) return {};
    // What a mask hides is not there for the finger either: a list's items scrolled out of its
    // window must not take presses meant for what shows there.
    if (const auto& m = obj.mask()) {
        const Point at = obj.localToGlobal(local);
        if (!m->hitTestPoint(at.x, at.y, true)) return {};
    }
    bool enabled = obj.mouseEnabled() && obj.isInteractive();
    if (auto* c = obj.asContainer()) {
        if (!c->mouseChildren() && !obj.mouseEnabled()) return {};  // see-through
        const auto& kids = c->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
            DisplayObject& k = **it;
            // A child scaled to nothing on an axis draws nothing and takes no pointer.
            if (!k.visible() || k.matrix().determinant() == 0) continue;
            Point p = k.matrix().inverted().apply(local);
            Hit h = hitPointer(k, p);
            if (!h.hit) continue;
            if (!c->mouseChildren()) return {true, enabled ? &obj : nullptr};
            if (h.target) return h;
            return {true, enabled ? &obj : nullptr};
        }
        if (obj.hitTestContent(local, true)) return {true, enabled ? &obj : nullptr};
        return {};
    }
    if (obj.isInteractive() && !obj.mouseEnabled()) return {};
    if (obj.hitTestContent(local, true)) return {true, enabled ? &obj : nullptr};
    return {};
}

std::vector<DisplayObject*> chainOf(DisplayObject* o) {
    std::vector<DisplayObject*> v;
    for (DisplayObject* p = o; p; p = p->parent()) v.push_back(p);
    return v;
}

void collectClips(DisplayObject& o, std::vector<std::shared_ptr<MovieClip>>& out) {
    if (auto* mc = o.asMovieClip(); mc && mc->hasFrameWork()) {
        if (auto sp = mc->selfClip()) out.push_back(std::move(sp));
    }
    if (auto* c = o.asContainer())
        for (auto& k : c->children()) collectClips(*k, out);
}

}  // namespace

Player::Player(Clock& clock) : clock_(clock), previous_(g_current) {
    g_current = this;
    setClock(&clock_);
    // A new run: nothing scheduled by an earlier player survives, and no frame is half run. Objects
    // still alive keep their listeners and clips their place in the creation order (the runtime's
    // own statics, such as the tween driver, listen for the whole process).
    Scheduler::instance().clear();
    FramePhase::current().reset();
    stage_ = std::make_shared<Stage>();
}

Player::~Player() {
    if (g_current == this) g_current = previous_;
    setClock(nullptr);
}

Player* Player::current() { return g_current; }

void Player::setRoot(DisplayObjectPtr root) {
    if (!root) return;
    stage_->addChildAt(root, 0);
}

std::shared_ptr<DisplayObject> Player::hitTarget(Point p) {
    Hit h = hitPointer(*stage_, p);
    DisplayObject* t = h.target ? h.target : stage_.get();
    return t->self();
}

void Player::updateOver(const std::shared_ptr<DisplayObject>& target, Point p) {
    auto old = over_.lock();
    if (old == target) return;
    auto oldChain = chainOf(old.get());
    auto newChain = chainOf(target.get());
    if (old) {
        MouseEvent out(MouseEvent::MOUSE_OUT, true, p.x, p.y);
        out.relatedObject = target.get();
        old->dispatchEvent(out);
        // Roll out of every ancestor that the pointer left, innermost first.
        for (DisplayObject* o : oldChain) {
            if (std::find(newChain.begin(), newChain.end(), o) != newChain.end()) break;
            MouseEvent ro(MouseEvent::ROLL_OUT, false, p.x, p.y);
            ro.relatedObject = target.get();
            auto keep = o->weak_from_this().lock();
            o->dispatchEvent(ro);
        }
    }
    over_ = target;
    if (target) {
        MouseEvent ov(MouseEvent::MOUSE_OVER, true, p.x, p.y);
        ov.relatedObject = old.get();
        target->dispatchEvent(ov);
        // Roll over every ancestor entered, outermost first.
        std::vector<DisplayObject*> entered;
        for (DisplayObject* o : newChain) {
            if (std::find(oldChain.begin(), oldChain.end(), o) != oldChain.end()) break;
            entered.push_back(o);
        }
        for (auto it = entered.rbegin(); it != entered.rend(); ++it) {
            MouseEvent ri(MouseEvent::ROLL_OVER, false, p.x, p.y);
            ri.relatedObject = old.get();
            auto keep = (*it)->weak_from_this().lock();
            (*it)->dispatchEvent(ri);
        }
    }
}

void Player::queuePointer(PointerInput p) {
    // The stage covers [0, width) x [0, height), as its hit tests see it, so the far edges hold the
    // pointer just inside: a button flush with the right or bottom edge still takes a release let go
    // beyond it. NaN (from a window of no size) is put at the origin rather than passed on.
    auto hold = [](double v, int size) {
        return v >= 0 ? std::min(v, std::nextafter(double(size), 0.0)) : 0.0;
    };
    p.x = hold(p.x, stage_->stageWidth());
    p.y = hold(p.y, stage_->stageHeight());
    queue_.push_back(p);
}

void Player::handlePointer(const PointerInput& in) {
    Point p{in.x, in.y};
    stage_->setMouse(p.x, p.y);
    if (in.kind == PointerInput::Kind::Move) Sprite::updateDrag(p);
    auto target = hitTarget(p);
    auto fill = [&](MouseEvent& e) {
        Point l = target->globalToLocal(p);
        e.localX = l.x;
        e.localY = l.y;
        e.buttonDown = pointerDown_;
    };
    switch (in.kind) {
        case PointerInput::Kind::Down: {
            updateOver(target, p);
            const auto previous = lastPress_.target.lock();
            const double now = clock_.nowMs();
            if (lastPress_.atMs >= 0 && (!previous || !previous->stage()) && previous != target &&
                now - lastPress_.atMs < kDoubleTapMs && std::hypot(p.x - lastPress_.at.x, p.y - lastPress_.at.y) < kDoubleTapSlop) {
                log("[Player] ", "a second tap right after a screen change is not taken");
                lastPress_.atMs = -1;
                swallowedPress_ = true;
                break;
            }
            swallowedPress_ = false;
            lastPress_.target = target;
            lastPress_.atMs = now;
            lastPress_.at = p;
            pointerDown_ = true;
            pressTarget_ = target;
            MouseEvent e(MouseEvent::MOUSE_DOWN, true, p.x, p.y);
            fill(e);
            target->dispatchEvent(e);
            break;
        }
        case PointerInput::Kind::Move: {
            updateOver(target, p);
            MouseEvent e(MouseEvent::MOUSE_MOVE, true, p.x, p.y);
            fill(e);
            target->dispatchEvent(e);
            break;
        }
        case PointerInput::Kind::Up: {
            updateOver(target, p);
            if (std::exchange(swallowedPress_, false)) break;
            pointerDown_ = false;
            MouseEvent e(MouseEvent::MOUSE_UP, true, p.x, p.y);
            fill(e);
            target->dispatchEvent(e);
            auto press = pressTarget_.lock();
            pressTarget_.reset();
            if (press && press == target) {
                MouseEvent c(MouseEvent::CLICK, true, p.x, p.y);
                fill(c);
                target->dispatchEvent(c);
                if (auto* tf = dynamic_cast<TextField*>(target.get())) {
                    std::string url = tf->linkAtPoint(tf->globalToLocal(p));
                    if (url.rfind("event:", 0) == 0) {
                        TextEvent link(TextEvent::LINK, url.substr(6));
                        tf->dispatchEvent(link);
                    }
                }
            } else if (press) {
                MouseEvent ro(MouseEvent::RELEASE_OUTSIDE, true, p.x, p.y);
                press->dispatchEvent(ro);
            }
            break;
        }
    }
}

void Player::handleKey(const KeyInput& k) {
    DisplayObject* focus = stage_->focus();
    std::shared_ptr<DisplayObject> target = focus && focus->stage() ? focus->self() : stage_;
    KeyboardEvent e(k.down ? KeyboardEvent::KEY_DOWN : KeyboardEvent::KEY_UP, k.keyCode);
    bool notPrevented = target->dispatchEvent(e);
    // The back key's default action ends the app, unless a handler prevented it.
    if (k.down && k.keyCode == Keyboard::BACK && notPrevented) {
        log("[Player] ", "back key not handled: the app ends");
        exitApp();
    }
}

void Player::handleGesture(const GestureInput& g) {
    if (!device::Multitouch::gesturesDelivered()) return;
    Point p{g.x, g.y};
    auto target = hitTarget(p);
    TransformGestureEvent e(g.kind == GestureInput::Kind::Zoom ? TransformGestureEvent::GESTURE_ZOOM
                                                               : TransformGestureEvent::GESTURE_PAN);
    e.stageX = p.x;
    e.stageY = p.y;
    Point l = target->globalToLocal(p);
    e.localX = l.x;
    e.localY = l.y;
    e.scaleX = e.scaleY = g.scale;
    e.offsetX = g.dx;
    e.offsetY = g.dy;
    target->dispatchEvent(e);
}

// Phase 4, 6 and 7 visit the clips on the stage in tree order, then the clips that are alive off
// the tree in creation order (a tool dropped mid-animation still reaches its labelled frame).
void Player::forEachClip(const std::function<void(MovieClip&)>& fn) {
    if (stillNoFrameWork()) return;
    std::vector<std::shared_ptr<MovieClip>> clips;
    collectClips(*stage_, clips);
    for (auto& mc : clips)
        if (mc->stage()) fn(*mc);
    const auto offTree = FramePhase::current().clipsOffTree();
    for (auto& mc : offTree) fn(*mc);
    noteFrameWorkFound(!clips.empty() || !offTree.empty());
}

// No clip has frame work (the last walk found none) while neither the display nor any clip's
// frame work changed since: a walk would find none again. An idle screen is not walked at all.
bool Player::stillNoFrameWork() const {
    return noFrameWork_.known && noFrameWork_.display == displayRevision() &&
           noFrameWork_.work == FramePhase::current().frameWorkRevision();
}

void Player::noteFrameWorkFound(bool found) {
    noFrameWork_.known = !found;
    noFrameWork_.display = displayRevision();
    noFrameWork_.work = FramePhase::current().frameWorkRevision();
}

// Frame scripts, parent before children; clips that arrive meanwhile (added by a script, made by
// one off the tree) have theirs in another pass of the same phase. A pass in which nothing arrived
// left no script behind, so most frames take one pass.
void Player::runFrameScripts() {
    if (stillNoFrameWork()) return;
    constexpr int kMaxPasses = 16;
    FramePhase& phase = FramePhase::current();
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        const std::uint64_t before = phase.arrivals();
        MovieClip::runPendingScripts(*stage_);
        for (auto& mc : phase.clipsOffTree()) mc->runOwnPendingScript();
        if (phase.arrivals() == before) return;
    }
    log("[Player] ", "frame scripts kept making new clips; the rest wait for the next frame");
}

void Player::tick() {
    FramePhase& phase = FramePhase::current();
    phase.beginTick();
    // The tick's state is put back however the frame ends.
    struct EndTick {
        FramePhase& f;
        ~EndTick() { f.endTick(); }
    } endTick{phase};
    ++frames_;
    // 1. input
    for (auto& pump : inputPumps_) guarded("[Player] ", "an input pump", pump);
    std::deque<std::variant<PointerInput, KeyInput, GestureInput>> events;
    events.swap(queue_);
    if (std::exchange(releasePending_, false) && pointerDown_) {
        handlePointer({PointerInput::Kind::Up, stage_->mouseX(), stage_->mouseY()});
        staleUp_ = true;
    }
    for (auto& ev : events) {
        if (auto* p = std::get_if<PointerInput>(&ev)) {
            const bool stale = p->kind == PointerInput::Kind::Up && staleUp_;
            if (p->kind != PointerInput::Kind::Move) staleUp_ = false;
            if (stale) continue;
            if (!pointerFilter_ || !pointerFilter_(*p)) handlePointer(*p);
        } else if (auto* k = std::get_if<KeyInput>(&ev)) {
            if (!keyFilter_ || !keyFilter_(*k)) handleKey(*k);
        }
        else if (auto* g = std::get_if<GestureInput>(&ev)) handleGesture(*g);
    }
    // 2. timers and delayed calls
    phase.enter(Phase::Timers);
    Scheduler::instance().runDue(clock_.nowMs());
    // 3. answers: finished transfers, then decoded pictures, then other sources
    phase.enter(Phase::Answers);
    guarded("[Player] ", "the HTTP answers", [] { net::Http::instance().poll(); });
    guarded("[Player] ", "the decoded pictures", [] { net::PictureLoader::instance().poll(); });
    for (auto& pump : pumps_) guarded("[Player] ", "an answer pump", pump);
    // 4. playheads
    phase.enter(Phase::Advance);
    forEachClip([](MovieClip& mc) { mc.advancePlayhead(); });
    // 5. enterFrame
    phase.enter(Phase::EnterFrame);
    Event enter(Event::ENTER_FRAME);
    EventDispatcher::broadcast(enter);
    // 6. construct the new frames' children, then frameConstructed
    phase.enter(Phase::Construct);
    forEachClip([](MovieClip& mc) { mc.constructFrame(); });
    Event constructed(Event::FRAME_CONSTRUCTED);
    EventDispatcher::broadcast(constructed);
    // 7. frame scripts
    phase.enter(Phase::Scripts);
    runFrameScripts();
    // 8. exitFrame
    phase.enter(Phase::ExitFrame);
    Event exitEv(Event::EXIT_FRAME);
    EventDispatcher::broadcast(exitEv);
    // 9. render; objects made from here on count as made in the next frame
    phase.endTick();
    if (render_) guarded("[Player] ", "the render phase", [&] { render_(*stage_); });
}

}  // namespace rt::host
