#include "runtime/render/BandWorkers.h"

#include <algorithm>
#include <chrono>

namespace rt::render {

BandWorkers& BandWorkers::shared() {
    // Never destroyed: a drawing made while other statics are torn down still finds it, and the
    // sleeping workers end with the process.
    static BandWorkers* w =
        new BandWorkers(std::clamp(int(std::thread::hardware_concurrency()) - 1, 0, kMaxWorkers));
    return *w;
}

BandWorkers::BandWorkers(int workers) : workers_(std::max(workers, 0)) {}

BandWorkers::~BandWorkers() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void BandWorkers::start() {
    if (int(threads_.size()) == workers_) return;
    for (int i = int(threads_.size()); i < workers_; ++i) threads_.emplace_back([this] { loop(); });
}

void BandWorkers::drain(std::unique_lock<std::mutex>& lock) {
    while (job_ && next_ < count_) {
        const int i = next_++;
        const std::function<void(int)>& job = *job_;
        ++running_;
        lock.unlock();
        job(i);
        lock.lock();
        if (--running_ == 0 && next_ >= count_) done_.notify_all();
    }
}

void BandWorkers::loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    std::uint64_t seen = generation_;
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
        if (stop_) return;
        seen = generation_;
        drain(lock);
    }
}

void BandWorkers::run(int count, const std::function<void(int)>& job) {
    if (count <= 0) return;
    if (workers_ == 0 || count == 1) {
        for (int i = 0; i < count; ++i) job(i);
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    start();
    job_ = &job;
    next_ = 0;
    count_ = count;
    ++generation_;
    // Woken outside the lock, so that a worker does not wake only to wait for it.
    lock.unlock();
    wake_.notify_all();
    lock.lock();
    drain(lock);
    // The other jobs are near their end by now: the caller waits for them awake for a while, as a
    // wake from sleep takes longer than the little time left.
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(kSpinMicros);
    while ((running_ > 0 || next_ < count_) && std::chrono::steady_clock::now() < until) {
        lock.unlock();
        std::this_thread::yield();
        lock.lock();
    }
    done_.wait(lock, [&] { return running_ == 0 && next_ >= count_; });
    job_ = nullptr;
    count_ = 0;
}

}  // namespace rt::render
