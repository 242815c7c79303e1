#pragma once
// Milliseconds since start. The window host reads the real clock; the headless host and the tests
// advance a virtual clock by exactly 1000 / fps ms per frame, so runs are deterministic.
#include <chrono>

namespace rt {

class Clock {
public:
    virtual ~Clock() = default;
    virtual double nowMs() const = 0;
};

class VirtualClock : public Clock {
public:
    double nowMs() const override { return now_; }
    void advance(double ms) { now_ += ms; }
    void set(double ms) { now_ = ms; }

private:
    double now_ = 0.0;
};

class RealClock : public Clock {
public:
    RealClock() : start_(std::chrono::steady_clock::now()) {}
    double nowMs() const override {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_;
};

// The clock the runtime reads. Defaults to a virtual clock at 0 until a host installs its own.
Clock& clock();
void setClock(Clock* c);
// Whole milliseconds since start, as getTimer() of the original.
int getTimer();
// The system's monotonic clock in ms, comparable between processes (start-up figures).
double monotonicMs();

}  // namespace rt
