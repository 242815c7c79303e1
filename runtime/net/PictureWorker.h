#pragma once
// The thread that decodes pictures for PictureLoader, so that a large picture never holds up a
// frame. It takes tasks in order, decodes each (and scales it to its shape) with decodePicture,
// and keeps the results until the main thread takes them. The thread starts with the first task
// and stops when the worker is destroyed; a task not yet begun is then dropped, the one under way
// finishes first. It calls nothing back and logs nothing: errors come back as texts.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/display/BitmapData.h"
#include "runtime/net/Picture.h"

namespace rt::net {

class PictureWorker {
public:
    struct Task {
        std::uint64_t id = 0;
        std::vector<std::uint8_t> bytes;
        PictureShape shape;
    };
    struct Result {
        std::uint64_t id = 0;
        std::shared_ptr<BitmapData> bitmap;  // null on failure
        std::string error;
    };

    PictureWorker() = default;
    ~PictureWorker();
    PictureWorker(const PictureWorker&) = delete;
    PictureWorker& operator=(const PictureWorker&) = delete;

    void submit(Task task);
    // Takes back a task that has not begun; false when it is under way or done (its result then
    // still comes).
    bool withdraw(std::uint64_t id);
    // The results finished since the last call, in the order they finished.
    std::vector<Result> take();
    // Blocks until every task submitted so far is done (its result waits for take()).
    void waitIdle();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> tasks_;
    std::vector<Result> done_;
    bool stop_ = false;
    bool busy_ = false;  // a task is being decoded
    std::condition_variable idle_;
    std::thread thread_;
};

}  // namespace rt::net
