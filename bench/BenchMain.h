#pragma once
// The main of a benchmark program that prints a summary of its goals after the benchmarks ran.
#include <benchmark/benchmark.h>

#include <vector>

namespace bench {

// Reports nothing: for a run whose figures its caller collects itself.
class QuietReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>&) override {}
};

// quiet: the benchmarks print nothing of their own (the summary still runs).
inline int runWithSummary(int argc, char** argv, void (*summary)(), bool quiet = false) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    QuietReporter none;
    if (quiet) benchmark::RunSpecifiedBenchmarks(&none);
    else benchmark::RunSpecifiedBenchmarks();
    summary();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
