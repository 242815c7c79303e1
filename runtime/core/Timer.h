/*
 * Declares an event dispatcher whose schedule hangs on a single scheduler task: a nonzero task_
 * means the timer is running, and count_ is kept apart from the limit in repeat_.
 */
#pragma once
// Timer: fires TIMER every delay ms, repeatCount times (0 = for ever), then TIMER_COMPLETE.
#include <string>

#include "runtime/core/EventDispatcher.h"
#include "runtime/core/Scheduler.h"

namespace rt {

class TimerEvent : public Event {
public:
    static constexpr const char* TIMER = "timer";
    static constexpr const char* TIMER_COMPLETE = "timerComplete";
    using Event::Event;
    // Copies through the derived type, so a clone held as an Event pointer is still a TimerEvent.
    std::unique_ptr<Event> clone() const override { return std::make_unique<TimerEvent>(*this); }
};

class Timer : public EventDispatcher {
public:
    explicit Timer(double delayMs, int repeatCount = 0);
    ~Timer() override;

    void start();
    void stop();
    // Stops and sets currentCount back to 0.
    void reset();
    bool running() const { return task_ != 0; }
    int currentCount() const { return count_; }
    double delay() const { return delay_; }
    void setDelay(double ms);
    int repeatCount() const { return repeat_; }
    // Only stores the limit; count_ and a pending task are left as they are.
    void setRepeatCount(int n) { repeat_ = n; }

private:
    void arm();
    void fire();
    double delay_;
    int repeat_;
    int count_ = 0;
    TaskId task_ = 0;
};

}  // namespace rt
