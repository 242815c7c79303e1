// Process start to the first rendered frame, headless: runs the real binary for one frame with a
// snapshot (which renders it).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

extern char** environ;

static void BM_StartToFirstFrame(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / "dentist-bench-startup";
    std::filesystem::create_directories(dir);
    std::string bin = DENTIST_BINARY;
    std::string snap = dir.string(), data = (dir / "data").string();
    for (auto _ : state) {
        const char* argv[] = {bin.c_str(), "--headless", "--frames", "1", "--snapshot", snap.c_str(),
                              "--data-dir", data.c_str(), "--quiet", nullptr};
        pid_t pid;
        if (posix_spawn(&pid, bin.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
            state.SkipWithError("cannot start the game binary");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the game binary failed");
            break;
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

BENCHMARK_MAIN();
