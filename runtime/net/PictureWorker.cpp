/*
 * Runs decodePicture on one background thread, fed by a task queue and emptied through take(). One
 * mutex guards the queue, the results and both flags; it is not held during a decode, so submit(),
 * withdraw() and take() need not wait for one. wake_ tells the thread of work, idle_ tells
 * waitIdle() there is none left.
 */
#include "runtime/net/PictureWorker.h"

#include <pthread.h>

#include <algorithm>
#include <exception>

namespace rt::net {

PictureWorker::~PictureWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        tasks_.clear();
    }
    wake_.notify_all();
    idle_.notify_all();
    // Joined with the mutex free, since run() must lock it again to store its last result and see
    // stop_.
    if (thread_.joinable()) thread_.join();
}

void PictureWorker::submit(Task task) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.push_back(std::move(task));
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { run(); });
            pthread_setname_np(thread_.native_handle(), "pictures");
        }
    }
    wake_.notify_one();
}

bool PictureWorker::withdraw(std::uint64_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find_if(tasks_.begin(), tasks_.end(), [id](const Task& t) { return t.id == id; });
    if (it == tasks_.end()) return false;
    tasks_.erase(it);
    // The thread sleeps through this removal, so waitIdle() has to be woken from here.
    if (tasks_.empty() && !busy_) idle_.notify_all();
    return true;
}

std::vector<PictureWorker::Result> PictureWorker::take() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(done_, {});
}

void PictureWorker::waitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return stop_ || (tasks_.empty() && !busy_); });
}

void PictureWorker::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !tasks_.empty(); });
        if (stop_) return;
        Task task = std::move(tasks_.front());
        tasks_.pop_front();
        // Set under the same lock as the pop; otherwise waitIdle() could see an empty queue and
        // miss this task.
        busy_ = true;
        lock.unlock();
        Result result{task.id, nullptr, {}};
        try {
            result.bitmap = decodePicture(task.bytes.data(), task.bytes.size(), task.shape, &result.error);
        } catch (const std::exception& e) {
            result.bitmap.reset();
            result.error = std::string("could not decode the picture (") + e.what() + ")";
        }
        if (!result.bitmap && result.error.empty()) result.error = "could not decode the picture";
        task.bytes = {};
        lock.lock();
        done_.push_back(std::move(result));
        busy_ = false;
        // With two tasks queued, only the second one's end notifies.
        if (tasks_.empty()) idle_.notify_all();
    }
}

}  // namespace rt::net
