#pragma once
// The main of a benchmark program that prints a summary of its goals after the benchmarks ran.
#include <benchmark/benchmark.h>

namespace bench {

inline int runWithSummary(int argc, char** argv, void (*summary)()) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    summary();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
