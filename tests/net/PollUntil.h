#pragma once
// Drives answers in net tests: calls poll() until done() holds. Each round sleeps 1 ms, only so
// that the loopback server's thread gets to answer; at most 5000 rounds.
#include <chrono>
#include <functional>
#include <thread>

namespace nettest {

inline bool pollUntil(const std::function<void()>& poll, const std::function<bool()>& done, int rounds = 5000) {
    for (int i = 0; i < rounds; ++i) {
        poll();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

}  // namespace nettest
