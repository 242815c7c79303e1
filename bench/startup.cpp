// Start-up and the idle window, measured on the real binary (the game as a player starts it).
//   StartToFirstFrameHeadless  process start to the end of the first rendered frame, read from the
//                              monotonic time the game reports with --stats (to_exit_ms: to the
//                              process's exit).
//   StartToFirstTickHeadless   process start to exit after one frame without any rendering.
//   StartToFirstPresentWindow  process start to the window's first present (SDL's dummy video
//                              driver), read from the monotonic time the window reports with
//                              --stats.
//   StartToFirstPresentXvfb    the same on a real X server (Xvfb, SDL's x11 video driver), when
//                              Xvfb is installed; skipped otherwise. Both window rows also give
//                              the run's peak resident memory (peak_rss_mb).
//   IdleTitleWindow            CPU share of a window showing the title after its intro: two runs
//                              that differ only by 150 idle frames; their CPU and wall-clock
//                              differences give the idle cost alone.
// A summary at the end sets each goal beside its figure.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

extern char** environ;

#include "bench/BenchMain.h"
#include "runtime/core/Clock.h"

namespace {

using rt::monotonicMs;  // the clock the game reports its first frame on

struct Run {
    bool ok = false;
    double startMs = 0;  // monotonic, just before the spawn
    double wallMs = 0;   // spawn to exit
    double cpuMs = 0;    // the child's user + system time
    double peakRssMb = 0;  // the child's peak resident memory
    std::string err;     // what it wrote to stderr
};

// Starts the game binary with these arguments and extra environment variables; file actions
// (may be null) set up its standard streams. False when it cannot start.
bool spawnGame(const std::vector<std::string>& args, const std::vector<std::string>& env,
               const posix_spawn_file_actions_t* actions, pid_t& pid) {
    std::string bin = DENTIST_BINARY;
    std::vector<std::string> a = args, e = env;
    std::vector<char*> argv{bin.data()};
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& s : e) envp.push_back(s.data());
    for (char** p = environ; *p; ++p) envp.push_back(*p);
    envp.push_back(nullptr);
    return posix_spawn(&pid, bin.c_str(), actions, nullptr, argv.data(), envp.data()) == 0;
}

// Runs the game binary with these arguments (and extra environment variables) to its end.
Run runGame(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    Run run;
    int pipefd[2];
    if (pipe(pipefd) != 0) return run;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, pipefd[1], 2);
    posix_spawn_file_actions_addclose(&fa, pipefd[0]);
    pid_t pid;
    run.startMs = monotonicMs();
    const bool started = spawnGame(args, env, &fa, pid);
    posix_spawn_file_actions_destroy(&fa);
    close(pipefd[1]);
    if (!started) {
        close(pipefd[0]);
        return run;
    }
    char buf[4096];
    ssize_t n;
    while ((n = read(pipefd[0], buf, sizeof buf)) > 0) run.err.append(buf, std::size_t(n));
    close(pipefd[0]);
    int status = 0;
    rusage use{};
    wait4(pid, &status, 0, &use);
    run.wallMs = monotonicMs() - run.startMs;
    run.cpuMs = (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1000.0 +
                (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1000.0;
    run.peakRssMb = double(use.ru_maxrss) / 1024;  // kilobytes on Linux
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// A fresh install's data folder for a run.
std::string freshDataDir() {
    auto dir = std::filesystem::temp_directory_path() / ("dentist-bench-startup-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

const std::vector<std::string> kWindowEnv = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};

std::map<std::string, double>& figures() {
    static std::map<std::string, double> f;
    return f;
}

// Median of the iterations' figures.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One headless frame: rendered (with --stats, which reports when the frame was rendered, or
// without it with a snapshot, which also writes a PNG and counts to the exit), or not rendered at all.
void headless(benchmark::State& state, bool render, const char* name) {
    const std::string data = freshDataDir();
    std::vector<double> ms, exitMs;
    bool viaSnapshot = false;
    if (render) {
        const Run probe = runGame({"--headless", "--frames", "1", "--data-dir", data, "--quiet", "--stats"});
        viaSnapshot = probe.err.find("firstRenderMonotonicMs=") == std::string::npos;
    }
    for (auto _ : state) {
        std::vector<std::string> args{"--headless", "--frames", "1", "--data-dir", data, "--quiet"};
        if (render && viaSnapshot) args.insert(args.end(), {"--snapshot", data + "/snap"});
        else if (render) args.push_back("--stats");
        const Run r = runGame(args);
        if (!r.ok) return state.SkipWithError("the game binary failed");
        double upTo = r.wallMs;
        if (render && !viaSnapshot) {
            const auto at = r.err.find("firstRenderMonotonicMs=");
            const double first = at == std::string::npos ? -1 : std::atof(r.err.c_str() + at + 23);
            if (first <= 0) return state.SkipWithError("the run rendered no frame");
            upTo = first - r.startMs;
        }
        ms.push_back(upTo);
        exitMs.push_back(r.wallMs);
        state.SetIterationTime(upTo / 1000);
    }
    figures()[name] = median(ms);
    state.counters["median_ms"] = figures()[name];
    state.counters["to_exit_ms"] = median(exitMs);
    if (render) state.SetLabel(viaSnapshot ? "to the exit, rendered for a snapshot (PNG written too)" : "to the rendered frame");
    std::filesystem::remove_all(data);
}

void StartToFirstFrameHeadless(benchmark::State& state) { headless(state, true, "headlessFrame"); }
void StartToFirstTickHeadless(benchmark::State& state) { headless(state, false, "headlessTick"); }

// Process start to the first present of a window in this environment, as a median over the
// iterations, stored under `key`.
void firstPresent(benchmark::State& state, const std::vector<std::string>& env, const char* key) {
    const std::string data = freshDataDir();
    std::vector<double> ms, rss;
    for (auto _ : state) {
        const Run r = runGame({"--frames", "1", "--data-dir", data, "--stats"}, env);
        const auto at = r.err.find("firstPresentMonotonicMs=");
        if (!r.ok || at == std::string::npos) return state.SkipWithError("no window (or no present) in the run");
        const double first = std::atof(r.err.c_str() + at + 24);
        if (first <= 0) return state.SkipWithError("the window never presented");
        ms.push_back(first - r.startMs);
        rss.push_back(r.peakRssMb);
        state.SetIterationTime((first - r.startMs) / 1000);
    }
    figures()[key] = median(ms);
    state.counters["median_ms"] = figures()[key];
    state.counters["peak_rss_mb"] = median(rss);
    std::filesystem::remove_all(data);
}

void StartToFirstPresentWindow(benchmark::State& state) { firstPresent(state, kWindowEnv, "windowPresent"); }

// An X server of its own on a free display number, for the length of one benchmark.
class Xvfb {
public:
    Xvfb() {
        const char* bin = "/usr/bin/Xvfb";
        if (access(bin, X_OK) != 0) return;
        for (int n = 90; n < 110 && display_.empty(); ++n) {
            const std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
            if (std::filesystem::exists(sock) || std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
            std::string d = std::to_string(n);
            d.insert(d.begin(), ':');
            std::string b = bin, screen = "-screen", size = "0", geometry = "1600x900x24", nolisten = "-nolisten",
                        tcp = "tcp";
            std::vector<char*> argv{b.data(), d.data(), screen.data(), size.data(), geometry.data(), nolisten.data(),
                                    tcp.data(), nullptr};
            posix_spawn_file_actions_t fa;
            posix_spawn_file_actions_init(&fa);
            posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
            const bool started = posix_spawn(&pid_, bin, &fa, nullptr, argv.data(), environ) == 0;
            posix_spawn_file_actions_destroy(&fa);
            if (!started) return;
            for (int i = 0; i < 100 && !std::filesystem::exists(sock); ++i) usleep(20000);
            if (std::filesystem::exists(sock)) display_ = d;
            else stop();
        }
    }
    ~Xvfb() { stop(); }
    const std::string& display() const { return display_; }

private:
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    pid_t pid_ = -1;
    std::string display_;
};

void StartToFirstPresentXvfb(benchmark::State& state) {
    Xvfb x;
    if (x.display().empty()) return state.SkipWithError("Xvfb is not installed (scripts/setup installs it)");
    firstPresent(state, {"DISPLAY=" + x.display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"}, "xvfbPresent");
}

// CPU time of a running process, in ms: the time on a CPU of each of its threads, which the kernel
// keeps in nanoseconds (/proc/<pid>/task/<tid>/schedstat; /proc/<pid>/stat counts 10 ms ticks,
// too coarse for an idle window). -1 when the process is gone.
double processCpuMs(pid_t pid) {
    std::error_code ec;
    double ns = 0;
    bool any = false;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        FILE* f = std::fopen((task.path() / "schedstat").c_str(), "r");
        if (!f) continue;
        unsigned long long onCpu = 0;
        if (std::fscanf(f, "%llu", &onCpu) == 1) {
            ns += double(onCpu);
            any = true;
        }
        std::fclose(f);
    }
    return any && !ec ? ns / 1e6 : -1;
}

// The window reaches the title (about 8 s on a fresh install), then its CPU time is read twice, 5 s
// apart, while the title sits idle.
void IdleTitleWindow(benchmark::State& state) {
    constexpr double kToTitleMs = 10000, kIdleMs = 5000;
    double share = 0;
    for (auto _ : state) {
        const std::string data = freshDataDir();
        pid_t pid;
        if (!spawnGame({"--data-dir", data, "--quiet", "--frames", "600"}, kWindowEnv, nullptr, pid))
            return state.SkipWithError("cannot start the game binary");
        usleep(useconds_t(kToTitleMs * 1000));
        const double cpu0 = processCpuMs(pid), t0 = monotonicMs();
        usleep(useconds_t(kIdleMs * 1000));
        const double cpu1 = processCpuMs(pid), t1 = monotonicMs();
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        std::filesystem::remove_all(data);
        if (cpu0 < 0 || cpu1 < 0) return state.SkipWithError("the window ended early");
        share = 100 * (cpu1 - cpu0) / (t1 - t0);
        state.SetIterationTime((t1 - t0) / 1000);
        state.counters["idle_cpu_ms"] = cpu1 - cpu0;
    }
    figures()["idleShare"] = share;
    state.counters["core_percent"] = share;
}

BENCHMARK(StartToFirstFrameHeadless)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(StartToFirstTickHeadless)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(StartToFirstPresentWindow)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(StartToFirstPresentXvfb)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(IdleTitleWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void summary() {
    const auto& f = figures();
    auto line = [&](const char* key, const char* goal, const char* before, const char* unit, double limit) {
        auto it = f.find(key);
        if (it == f.end()) return;
        std::printf("  %-52s %-22s %8.2f %-4s %s\n", goal, before, it->second, unit,
                    it->second < limit ? "met" : "NOT met");
    };
    std::printf("\nGoals (this run, medians)\n  %-52s %-22s %13s\n", "goal", "before", "now");
    line("headlessFrame", "start to first rendered frame, headless < 100 ms", "about 240 ms", "ms", 100);
    line("headlessTick", "start to first frame without rendering (no goal)", "about 160 ms", "ms", 1e9);
    line("windowPresent", "start to first presented frame, window < 150 ms", "", "ms", 150);
    line("xvfbPresent", "start to first present on Xvfb (x11 video) < 120 ms", "133-148 ms", "ms", 120);
    line("idleShare", "title idle in a window < 1 % of a core", "about 4 % (dummy)", "%", 1);
}

}  // namespace

int main(int argc, char** argv) { return bench::runWithSummary(argc, argv, summary); }
