#pragma once
// Due timers and delayed calls, run by the player in the timer phase of each frame in due-time order
// (ties in the order they were scheduled). An entry scheduled while the phase runs waits for the next
// frame, so a repeating timer fires at most once per frame.
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace rt {

using TaskId = std::uint64_t;

class Scheduler {
public:
    // Runs fn once when the clock reaches dueMs.
    TaskId schedule(double dueMs, std::function<void()> fn);
    bool cancel(TaskId id);
    bool pending(TaskId id) const;
    // Runs every entry due at nowMs that was scheduled before this call.
    void runDue(double nowMs);
    void clear();
    std::size_t size() const { return byId_.size(); }

    static Scheduler& instance();

private:
    struct Key {
        double due;
        std::uint64_t seq;
        bool operator<(const Key& o) const { return due < o.due || (due == o.due && seq < o.seq); }
    };
    std::map<Key, std::pair<TaskId, std::function<void()>>> queue_;
    std::map<TaskId, Key> byId_;
    std::uint64_t nextSeq_ = 1;
};

// setTimeout / setInterval and their clears, on the runtime clock. Ids are never 0.
TaskId setTimeout(std::function<void()> fn, double delayMs);
TaskId setInterval(std::function<void()> fn, double delayMs);
void clearTimeout(TaskId id);
void clearInterval(TaskId id);
// Runs fn in the timer phase of the next frame.
TaskId callLater(std::function<void()> fn);

}  // namespace rt
