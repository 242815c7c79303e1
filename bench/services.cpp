// Store flush, picture decode and HTTP through the frame loop.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sys/resource.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "runtime/core/Log.h"
#include "runtime/core/Random.h"
#include "runtime/display/BitmapData.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/net/Http.h"
#include "runtime/net/Picture.h"
#include "runtime/storage/SharedObject.h"
#include "runtime/storage/Storage.h"

static void BM_StoreFlush1000Fields(benchmark::State& state) {
    rt::setLogEnabled(false);
    auto dir = std::filesystem::temp_directory_path() / "dentist-bench-store";
    std::filesystem::create_directories(dir);
    rt::storage::setDataDir(dir);
    rt::storage::resetForTests();
    auto so = rt::SharedObject::getLocal("bench");
    for (int i = 0; i < 1000; ++i) so->data()["field" + std::to_string(i)] = i * 3.25;
    for (auto _ : state) {
        so->data()["field0"] = state.iterations();
        if (!so->flush()) state.SkipWithError("flush failed");
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StoreFlush1000Fields)->Unit(benchmark::kMicrosecond);

static void BM_DecodePng512(benchmark::State& state) {
    rt::BitmapData img(512, 512, true, 0);
    img.perlinNoise(64, 64, 3, 7, false, true);
    auto png = rt::net::encodePNG(img);
    for (auto _ : state) {
        auto bmp = rt::net::decodePicture(png.data(), png.size());
        benchmark::DoNotOptimize(bmp);
        if (!bmp) state.SkipWithError("decode failed");
    }
}
BENCHMARK(BM_DecodePng512)->Unit(benchmark::kMillisecond);

namespace {

// A loopback HTTP server on its own thread answering GET /ping with "pong", counting its answers so
// that the client side can wait for the network instead of running frames in a tight loop.
class PingServer {
public:
    PingServer() {
        std::signal(SIGPIPE, SIG_IGN);
        server_.set_keep_alive_max_count(1);  // no idle connection holds up stop()
        server_.Get("/ping", [](const httplib::Request&, httplib::Response& res) { res.set_content("pong", "text/plain"); });
        // The logger runs once the answer is written: the client's sockets have something to read.
        server_.set_logger([this](const httplib::Request&, const httplib::Response&) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                ++answered_;
            }
            changed_.notify_all();
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 5000 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~PingServer() {
        server_.stop();
        thread_.join();
    }
    bool ok() const { return port_ > 0; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/ping"; }
    std::uint64_t answered() {
        std::lock_guard<std::mutex> lock(mutex_);
        return answered_;
    }
    // Sleeps until the server has answered more than `seen` requests, at most timeout.
    void waitBeyond(std::uint64_t seen, std::chrono::microseconds timeout) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, timeout, [&] { return answered_ > seen; });
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t answered_ = 0;
};

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

// 100 GETs to a loopback server, at most four at a time (the server's listen backlog is small: more
// at once lose connection attempts to retries a second later), answered through the player's
// answer phase. Between frames the loop sleeps until the server has answered something more (or
// 1 ms has passed, for transfers the client still has to move on), as a frame loop waiting on its
// sockets would; cpu_ms/request shows it does not spin (the server's thread included).
static void BM_LoopbackGets(benchmark::State& state) {
    constexpr int kRequests = 100, kInFlight = 4;
    rt::setLogEnabled(false);
    PingServer server;
    if (!server.ok()) return state.SkipWithError("cannot listen on 127.0.0.1");
    rt::host::HeadlessHost host;
    host.setPaceWhileInFlight(false);  // the loop below waits on the server itself
    auto& http = rt::net::Http::instance();
    host.player().addAnswerPump([&http] { http.poll(); });
    std::int64_t done = 0;
    std::uint64_t frames = 0;
    const double cpu0 = cpuSeconds();
    for (auto _ : state) {
        int started = 0, finished = 0, ok = 0;
        auto start = [&] {
            ++started;
            http.get(server.url(), [&](const rt::net::Response& r) {
                ++finished;
                if (r.ok()) ++ok;
            });
        };
        while (finished < kRequests) {
            while (started < kRequests && started - finished < kInFlight) start();
            const std::uint64_t seen = server.answered();
            host.runFrame();
            ++frames;
            if (finished < kRequests) server.waitBeyond(seen, std::chrono::microseconds(1000));
        }
        done += ok;
    }
    const double cpu = cpuSeconds() - cpu0;
    state.counters["requests/s"] = benchmark::Counter(double(done), benchmark::Counter::kIsRate);
    state.counters["frames/request"] = done ? double(frames) / double(done) : 0;
    state.counters["cpu_ms/request"] = done ? 1000 * cpu / double(done) : 0;
}
BENCHMARK(BM_LoopbackGets)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
