// The main of a benchmark program that runs its Google Benchmark kernels and then a comparison
// of its own (beside R, say).
#pragma once

#include <benchmark/benchmark.h>

#include <functional>

namespace fw::bench {

// Runs the benchmarks the command line names, then `after`; 1 for an argument it does not know.
inline int runBenchmarksThen(int argc, char** argv, const std::function<void()>& after) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  after();
  return 0;
}

}  // namespace fw::bench
