#pragma once
// Tweens of display object properties on the runtime clock.
//
//   Tween::to(clip, 0.5, {{"x", 422}, {"y", 253}}, {.onComplete = [] { ... }});
//   Tween::to(bar, 10.0 / 24, {{"scaleX", 1}}, {.ease = ease::elasticOut, .amplitude = 1, .period = 0.125});
//   Tween::from(cover, 1.5, {{"alpha", 1}});
//
// Timing: every tween advances in the enterFrame phase, from one internal listener that reads
// rt::clock().nowMs(), so tweens run on the player's clock (virtual in tests and headless runs).
// A tween does nothing in the frame it is made in; its first step is at the next enterFrame.
// Time is measured from the moment the tween was made plus its delay, so a tween takes its duration
// on the clock whatever the frame rate. The step that reaches the duration writes the exact end
// values, then onUpdate, then onComplete runs (it may start new tweens of the same object).
// Duration 0 jumps to the end at the next enterFrame.
//
// Start values: a to-tween reads its start values when its delay ends (at once without a delay).
// A from-tween reads the current values as its end values and writes the given start values at once.
//
// Overwrite: when a tween starts (to: its delay ended; from: at once) it takes each of its property
// names away from every other running tween of the same object. A tween left without properties
// this way is dropped without its onComplete. Tweens still waiting for their delay are not touched;
// they take over when they start.
//
// Targets are held weakly: when the object is destroyed its tweens end silently.
// Order: tweens step in the order they were made, so runs are deterministic.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/display/DisplayObject.h"
#include "runtime/tween/Ease.h"
#include "runtime/tween/Property.h"

namespace rt::tween {

// One property of a tween and its target value (to) or start value (from).
struct Prop {
    // A registered property by name (see Property.h); an unknown name is logged and skipped.
    Prop(std::string name, double value) : name(std::move(name)), value(value) {}
    Prop(PropertyPtr property, double value);
    // A property with its own accessors; name is what the overwrite rule compares.
    static Prop custom(std::string name, double value, PropertyGetter get, PropertySetter set);

    std::string name;
    double value;
    PropertyPtr property;  // resolved from name when empty
};

using Props = std::vector<Prop>;

struct Options {
    double delay = 0;       // seconds
    Ease ease = nullptr;    // nullptr: quadratic ease-out
    // Ease parameters, see Ease.h. amplitude is in the units of the property, period in seconds.
    std::optional<double> amplitude{};
    std::optional<double> period{};
    std::optional<double> overshoot{};
    std::function<void()> onComplete{};
    std::function<void()> onUpdate{};  // after every step's values are written
    std::function<void()> onStart{};   // when the delay ends, before start values are read
};

class Tween {
public:
    static std::shared_ptr<Tween> to(const DisplayObjectPtr& target, double durationSec, Props props,
                                     Options options = {});
    static std::shared_ptr<Tween> from(const DisplayObjectPtr& target, double durationSec, Props props,
                                       Options options = {});

    // Ends every tween of the object without their onComplete.
    static void killTweensOf(const DisplayObject* target);
    static void killTweensOf(const DisplayObjectPtr& target) { killTweensOf(target.get()); }
    // Whether the object has a live tween (running or waiting for its delay).
    static bool isTweening(const DisplayObject* target);
    static bool isTweening(const DisplayObjectPtr& target) { return isTweening(target.get()); }
    // Ends every tween without their onComplete (tests, a new run).
    static void killAll();
    // Live tweens.
    static std::size_t count();

    // Ends this tween without its onComplete.
    void kill();
    // Not yet complete, killed or overwritten away.
    bool active() const { return !done_; }
    // Names of the properties this tween still drives.
    std::vector<std::string> properties() const;
    double duration() const { return durationMs_ / 1000.0; }

    // Made by to() and from() only.
    struct Private;
    Tween(const Private&, const DisplayObjectPtr& target, double durationSec, Options options, bool isFrom);

private:
    struct Channel {
        PropertyPtr prop;
        double start = 0, end = 0;
    };
    friend class Engine;
    static std::shared_ptr<Tween> make(const DisplayObjectPtr& target, double durationSec, Props props,
                                       Options options, bool isFrom);
    void begin(DisplayObject& obj);
    void render(DisplayObject& obj, double elapsedMs);
    void writeEnd(DisplayObject& obj);

    std::weak_ptr<DisplayObject> target_;
    const DisplayObject* key_;
    double startMs_;     // clock time at which the delay ends
    double durationMs_;
    Options options_;
    EaseParams params_;
    std::vector<Channel> channels_;
    bool isFrom_;
    bool begun_ = false;    // delay over, onStart called
    bool running_ = false;  // owns its properties (subject to overwrite)
    bool done_ = false;
};

using TweenPtr = std::shared_ptr<Tween>;

}  // namespace rt::tween
