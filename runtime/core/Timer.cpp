/*
 * Ticks by queuing one single-shot task at a time on the shared scheduler; task_ returns to 0 when
 * that task fires or is stopped.
 */
#include "runtime/core/Timer.h"

#include "runtime/core/Clock.h"

namespace rt {

Timer::Timer(double delayMs, int repeatCount) : delay_(delayMs), repeat_(repeatCount) {}

// The queued task captures this, so it must not outlive the timer.
Timer::~Timer() { stop(); }

void Timer::start() {
    if (running()) return;
    if (repeat_ > 0 && count_ >= repeat_) return;
    arm();
}

void Timer::arm() {
    double d = delay_ > 0 ? delay_ : 0;
    task_ = Scheduler::instance().schedule(clock().nowMs() + d, [this] { fire(); });
}

void Timer::stop() {
    if (task_) Scheduler::instance().cancel(task_);
    task_ = 0;
}

void Timer::reset() {
    stop();
    count_ = 0;
}

void Timer::setDelay(double ms) {
    delay_ = ms;
    if (running()) {
        stop();
        arm();
    }
}

void Timer::fire() {
    task_ = 0;
    auto keep = weak_from_this().lock();
    ++count_;
    bool done = repeat_ > 0 && count_ >= repeat_;
    // Armed before the dispatch, so a listener calling stop() cancels the next tick.
    if (!done) arm();
    TimerEvent tick(TimerEvent::TIMER);
    dispatchEvent(tick);
    if (done) {
        TimerEvent complete(TimerEvent::TIMER_COMPLETE);
        dispatchEvent(complete);
    }
}

}  // namespace rt
