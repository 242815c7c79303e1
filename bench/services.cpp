// Store flush, picture decode and HTTP through the frame loop.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "support/LoopbackServer.h"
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

// 100 GETs to a loopback server, answered through the player's answer phase.
static void BM_LoopbackGets(benchmark::State& state) {
    rt::setLogEnabled(false);
    testsupport::LoopbackServer server;
    server.on("GET", "/ping", testsupport::Reply::text("pong"));
    rt::host::HeadlessHost host;
    host.player().addAnswerPump([] { rt::net::Http::instance().poll(); });
    std::int64_t done = 0;
    for (auto _ : state) {
        int answered = 0;
        for (int i = 0; i < 100; ++i)
            rt::net::Http::instance().get(server.url("ping"), [&](const rt::net::Response& r) {
                if (r.ok()) ++answered;
            });
        while (answered < 100 && rt::net::Http::instance().pending() > 0) host.runFrame();
        done += answered;
    }
    state.counters["requests/s"] = benchmark::Counter(double(done), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoopbackGets)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
