#pragma once
// A few worker threads that share out the bands of one drawing: run(n, job) calls job(0) ..
// job(n - 1), each once, on the workers and the calling thread, and returns when all have
// returned. The workers start at the first run and then sleep between runs. The jobs must touch
// disjoint data; the caller sees everything they wrote once run() returns.
//
// Internal to runtime/render.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace rt::render {

class BandWorkers {
public:
    // The process's workers: hardware threads - 1, at most kMaxWorkers (enough for each band of a
    // bitmap drawing to have a thread of its own, the caller's included).
    static BandWorkers& shared();
    static constexpr int kMaxWorkers = 7;
    // How long run() waits awake for the workers' last jobs once its own are done, before it sleeps.
    static constexpr int kSpinMicros = 1000;

    explicit BandWorkers(int workers);
    ~BandWorkers();
    BandWorkers(const BandWorkers&) = delete;
    BandWorkers& operator=(const BandWorkers&) = delete;

    // Threads that run jobs, the caller included.
    int threads() const { return workers_ + 1; }
    void run(int count, const std::function<void(int)>& job);

private:
    void start();
    void loop();
    // Takes and runs jobs of the current run until none is left.
    void drain(std::unique_lock<std::mutex>& lock);

    const int workers_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(int)>* job_ = nullptr;
    int next_ = 0, count_ = 0, running_ = 0;
    std::uint64_t generation_ = 0;
    bool stop_ = false;
};

}  // namespace rt::render
