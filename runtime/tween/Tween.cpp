/*
 * Builds tweens, keeps the live ones in a single list and moves them forward once per enterFrame.
 * Tween::make resolves the properties into channels and hands the tween to Engine, whose step
 * calls begin once the delay is over, then render, and at the end writeEnd. Completion, killing
 * and overwriting all go through Engine::retire, which sets done_ and drops the list's reference.
 * Callbacks can start or end tweens in the middle of a step, so loops that may change the list
 * work on a copy or collect first.
 */
#include "runtime/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/Clock.h"
#include "runtime/core/Event.h"
#include "runtime/core/EventDispatcher.h"
#include "runtime/core/Guard.h"
#include "runtime/core/Log.h"

namespace rt::tween {

// Defined only here, so other sources cannot create one. That keeps the constructor, public for
// make_shared, out of their reach.
struct Tween::Private {};

namespace {
// Frame times are sums of 1000 / fps; a step within this of the end counts as the end.
constexpr double kEpsilonMs = 1e-6;

double lerpColor(double from, double to, double k) {
    auto a = static_cast<std::uint32_t>(from), b = static_cast<std::uint32_t>(to);
    std::uint32_t out = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        // An ease that overshoots gives k outside 0..1; without the clamp a byte could spill into
        // its neighbour or go negative.
        double v = std::clamp(std::round(ca + (cb - ca) * k), 0.0, 255.0);
        out |= static_cast<std::uint32_t>(v) << shift;
    }
    return out;
}

}  // namespace

// All live tweens in the order they were made, and the one enterFrame listener that steps them.
class Engine {
public:
    // Never destroyed: its driver is a broadcast listener, and the broadcast registry it would
    // unregister from may already be gone when statics are torn down at exit.
    static Engine& instance() {
        static Engine* engine = new Engine;
        return *engine;
    }

    void add(const TweenPtr& t) {
        ensureDriver();
        tweens_.push_back(t);
    }

    // Marks a tween finished and forgets it. Stepping works on a copy, so this is safe at any time.
    void retire(Tween& t) {
        // Set before the erase so that a step still holding t in its copy skips it. The erase may
        // release the last reference, so t is not touched afterwards.
        t.done_ = true;
        auto it = std::find_if(tweens_.begin(), tweens_.end(), [&](const TweenPtr& p) { return p.get() == &t; });
        if (it != tweens_.end()) tweens_.erase(it);
    }

    // The overwrite rule: t takes its property names away from the other running tweens of its object.
    void overwrite(Tween& t) {
        if (t.channels_.empty()) return;
        std::vector<TweenPtr> emptied;
        for (auto& other : tweens_) {
            if (other.get() == &t || other->done_ || !other->running_ || other->key_ != t.key_) continue;
            // key_ is a bare address that a new object may reuse, so a match counts only while the
            // old target is alive.
            if (other->target_.expired()) continue;
            auto& ch = other->channels_;
            // A tween that had no properties to begin with, used just for its callbacks, must not
            // count as emptied.
            bool had = !ch.empty();
            std::erase_if(ch, [&](const Tween::Channel& c) {
                return std::any_of(t.channels_.begin(), t.channels_.end(),
                                   [&](const Tween::Channel& mine) { return mine.prop->name == c.prop->name; });
            });
            if (had && ch.empty()) emptied.push_back(other);
        }
        // Retiring erases from tweens_, so it waits until the loop over that list is over.
        for (auto& e : emptied) retire(*e);
    }

    void step(double nowMs) {
        // The copy keeps each tween alive through its callbacks, and tweens added during this pass
        // wait for the next frame.
        std::vector<TweenPtr> snapshot = tweens_;
        for (auto& t : snapshot) {
            if (t->done_) continue;
            auto obj = t->target_.lock();
            if (!obj) {
                retire(*t);
                continue;
            }
            if (!t->begun_) {
                if (nowMs + kEpsilonMs < t->startMs_) continue;
                t->begin(*obj);
                // onStart may have killed the tween.
                if (t->done_) continue;
            }
            // Counted from the end of the delay, not from the first step: a delay ending at 100 ms
            // and first stepped at 120 ms renders at 20 ms.
            double elapsed = nowMs - t->startMs_;
            if (elapsed + kEpsilonMs >= t->durationMs_) {
                t->writeEnd(*obj);
                // Retired before the callbacks, so they see it inactive and a tween they start has
                // nothing to overwrite here.
                retire(*t);
                if (t->options_.onUpdate) guarded("[Tween] ", "onUpdate", t->options_.onUpdate);
                if (t->options_.onComplete) {
                    auto fn = t->options_.onComplete;  // the callback may drop the last reference
                    guarded("[Tween] ", "onComplete", fn);
                }
            } else {
                t->render(*obj, elapsed);
                if (t->options_.onUpdate) guarded("[Tween] ", "onUpdate", t->options_.onUpdate);
            }
        }
    }

    std::vector<TweenPtr> tweens_;

private:
    class Driver : public EventDispatcher {
    public:
        Driver() {
            addEventListener(Event::ENTER_FRAME, [](Event&) { Engine::instance().step(rt::clock().nowMs()); });
        }
    };

    void ensureDriver() {
        if (!driver_) driver_ = std::make_shared<Driver>();
    }

    std::shared_ptr<Driver> driver_;
};

// Members initialise in declaration order, so name is copied from p before property moves it away.
Prop::Prop(PropertyPtr p, double v) : name(p ? p->name : std::string()), value(v), property(std::move(p)) {}

Prop Prop::custom(std::string name, double value, PropertyGetter get, PropertySetter set) {
    auto p = std::make_shared<const Property>(Property{name, std::move(get), std::move(set), false});
    return Prop(std::move(p), value);
}

// A negative delay counts as 0, and a negative or non-finite duration becomes 0.
Tween::Tween(const Private&, const DisplayObjectPtr& target, double durationSec, Options options, bool isFrom)
    : target_(target),
      key_(target.get()),
      startMs_(rt::clock().nowMs() + std::max(0.0, options.delay) * 1000.0),
      durationMs_(std::isfinite(durationSec) ? std::max(0.0, durationSec) * 1000.0 : 0.0),
      options_(std::move(options)),
      isFrom_(isFrom) {
    if (!options_.ease) options_.ease = ease::quadOut;
    params_.amplitude = options_.amplitude;
    params_.period = options_.period;
    params_.overshoot = options_.overshoot;
}

std::shared_ptr<Tween> Tween::make(const DisplayObjectPtr& target, double durationSec, Props props,
                                   Options options, bool isFrom) {
    if (!target) {
        rt::log("[Tween] ", "tween of a null object ignored");
        return nullptr;
    }
    // Read here because options is moved from on the next line.
    bool immediate = options.delay <= 0;
    auto t = std::make_shared<Tween>(Private{}, target, durationSec, std::move(options), isFrom);
    for (auto& p : props) {
        PropertyPtr prop = p.property ? p.property : PropertyRegistry::instance().find(p.name);
        if (!prop || !prop->get || !prop->set) {
            rt::log("[Tween] ", "unknown property '" + p.name + "' skipped");
            continue;
        }
        // The same name twice: the later value wins.
        std::erase_if(t->channels_, [&](const Channel& c) { return c.prop->name == prop->name; });
        // The given value goes into end for both kinds; a from-tween swaps it into start below.
        t->channels_.push_back({std::move(prop), 0, p.value});
    }
    Engine& engine = Engine::instance();
    if (isFrom) {
        // End values are what the object shows now; the start values are written at once.
        for (auto& c : t->channels_) {
            double now = c.prop->get(*target);
            c.start = c.end;
            // With alpha at 0.4 and a given value of 1, the tween runs from 1 to 0.4. With no
            // current value it stays at the given one.
            c.end = std::isnan(now) ? c.start : now;
        }
        t->running_ = true;
        // A from-tween owns its properties even while its delay runs, so later tweens can take
        // them from it.
        engine.overwrite(*t);
        for (auto& c : t->channels_) c.prop->set(*target, c.start);
    }
    // Must come before begin: if onStart kills the tween, retire has to find it in the list to
    // remove it.
    engine.add(t);
    if (immediate) t->begin(*target);
    return t;
}

std::shared_ptr<Tween> Tween::to(const DisplayObjectPtr& target, double durationSec, Props props, Options options) {
    return make(target, durationSec, std::move(props), std::move(options), false);
}

std::shared_ptr<Tween> Tween::from(const DisplayObjectPtr& target, double durationSec, Props props,
                                   Options options) {
    return make(target, durationSec, std::move(props), std::move(options), true);
}

void Tween::begin(DisplayObject& obj) {
    begun_ = true;
    if (options_.onStart) {
        auto fn = options_.onStart;
        fn();
        if (done_) return;
    }
    if (isFrom_) return;  // start values were set when it was made
    for (auto& c : channels_) {
        double now = c.prop->get(obj);
        c.start = std::isnan(now) ? c.end : now;
    }
    // Set only now, so a to-tween waiting for its delay keeps its properties when others start.
    running_ = true;
    Engine::instance().overwrite(*this);
}

void Tween::render(DisplayObject& obj, double elapsedMs) {
    double t = elapsedMs / 1000.0, d = durationMs_ / 1000.0;
    for (auto& c : channels_) {
        double v;
        // Colours ease a fraction from 0 to 1 and blend with it; other properties ease their own
        // value, so amplitude stays in their units.
        if (c.prop->color) v = lerpColor(c.start, c.end, options_.ease(t, 0, 1, d, params_));
        else v = options_.ease(t, c.start, c.end - c.start, d, params_);
        c.prop->set(obj, v);
    }
}

void Tween::writeEnd(DisplayObject& obj) {
    for (auto& c : channels_) c.prop->set(obj, c.end);
}

void Tween::kill() {
    if (!done_) Engine::instance().retire(*this);
}

std::vector<std::string> Tween::properties() const {
    std::vector<std::string> out;
    for (auto& c : channels_) out.push_back(c.prop->name);
    return out;
}

void Tween::killTweensOf(const DisplayObject* target) {
    if (!target) return;
    auto& engine = Engine::instance();
    // Collected first because retire erases from the list being searched.
    std::vector<TweenPtr> mine;
    for (auto& t : engine.tweens_)
        if (t->key_ == target && !t->target_.expired()) mine.push_back(t);
    for (auto& t : mine) engine.retire(*t);
}

bool Tween::isTweening(const DisplayObject* target) {
    if (!target) return false;
    for (auto& t : Engine::instance().tweens_)
        if (!t->done_ && t->key_ == target && !t->target_.expired()) return true;
    return false;
}

void Tween::killAll() {
    auto& engine = Engine::instance();
    std::vector<TweenPtr> all = engine.tweens_;
    for (auto& t : all) engine.retire(*t);
}

// Tweens of destroyed objects stay listed until the next step retires them, so they are left out
// of the count.
std::size_t Tween::count() {
    std::size_t n = 0;
    for (auto& t : Engine::instance().tweens_)
        if (!t->target_.expired()) ++n;
    return n;
}

}  // namespace rt::tween
