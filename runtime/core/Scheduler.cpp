/*
 * Runs one-shot tasks from a queue ordered by due time and sequence number, with an id index for
 * cancelling. Intervals are built on top: each run schedules the next, and a second map ties the
 * fixed public id to the current task. Times come from the runtime clock, and nothing runs until
 * runDue() is called.
 */
#include "runtime/core/Scheduler.h"

#include <memory>
#include <unordered_map>
#include <vector>

#include "runtime/core/Clock.h"
#include "runtime/core/Guard.h"

namespace rt {

Scheduler& Scheduler::instance() {
    static Scheduler s;
    return s;
}

TaskId Scheduler::schedule(double dueMs, std::function<void()> fn) {
    Key k{dueMs, nextSeq_++};
    TaskId id = k.seq;
    queue_.emplace(k, std::make_pair(id, std::move(fn)));
    byId_.emplace(id, k);
    return id;
}

bool Scheduler::cancel(TaskId id) {
    auto it = byId_.find(id);
    if (it == byId_.end()) return false;
    queue_.erase(it->second);
    byId_.erase(it);
    return true;
}

bool Scheduler::pending(TaskId id) const { return byId_.count(id) != 0; }

void Scheduler::runDue(double nowMs) {
    // Sequence numbers from here on belong to tasks made during this call.
    std::uint64_t limit = nextSeq_;
    while (!queue_.empty()) {
        auto it = queue_.begin();
        // Skip entries made during this phase; they run next frame.
        while (it != queue_.end() && it->first.due <= nowMs && it->first.seq >= limit) ++it;
        if (it == queue_.end() || it->first.due > nowMs) break;
        // Taken out and erased before it runs, so the callback may freely schedule, cancel or
        // clear.
        auto fn = std::move(it->second.second);
        byId_.erase(it->second.first);
        queue_.erase(it);
        guarded("[Timer] ", "a timer or delayed call", fn);
    }
}

namespace {
// Intervals keep one id across their repeats: public id -> current scheduled task.
std::unordered_map<TaskId, TaskId>& intervals() {
    static std::unordered_map<TaskId, TaskId> m;
    return m;
}
}  // namespace

void Scheduler::clear() {
    queue_.clear();
    byId_.clear();
    if (this == &instance()) intervals().clear();
}

namespace {
// Starts far above the task numbers, so clearTimeout() can try an id as a task first without
// hitting another's.
TaskId g_nextIntervalId = 1ull << 62;

void armInterval(TaskId publicId, std::shared_ptr<std::function<void()>> fn, double delayMs, double due) {
    TaskId task = Scheduler::instance().schedule(due, [publicId, fn, delayMs, due] {
        double next = due + delayMs;
        double now = clock().nowMs();
        // Missed repeats are dropped: with due 100, delay 100 and now 350, the next is 350, not
        // 200. At now 110 it stays 200, so small delays do not add up.
        if (next < now) next = now;
        // Armed before the callback runs, so the callback can clear its own interval.
        armInterval(publicId, fn, delayMs, next);
        (*fn)();
    });
    intervals()[publicId] = task;
}
}  // namespace

TaskId setTimeout(std::function<void()> fn, double delayMs) {
    return Scheduler::instance().schedule(clock().nowMs() + (delayMs > 0 ? delayMs : 0), std::move(fn));
}

TaskId setInterval(std::function<void()> fn, double delayMs) {
    TaskId id = g_nextIntervalId++;
    double d = delayMs > 0 ? delayMs : 0;
    armInterval(id, std::make_shared<std::function<void()>>(std::move(fn)), d, clock().nowMs() + d);
    return id;
}

void clearTimeout(TaskId id) {
    if (!Scheduler::instance().cancel(id)) clearInterval(id);
}

void clearInterval(TaskId id) {
    auto it = intervals().find(id);
    if (it == intervals().end()) {
        Scheduler::instance().cancel(id);
        return;
    }
    Scheduler::instance().cancel(it->second);
    intervals().erase(it);
}

TaskId callLater(std::function<void()> fn) { return Scheduler::instance().schedule(clock().nowMs(), std::move(fn)); }

}  // namespace rt
