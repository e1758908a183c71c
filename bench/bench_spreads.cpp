// The spreads that take the values as typed (their decimals): the dominance curves' column
// statistics and the Mantel test's distances in double, on a 3000 x 100 matrix of values
// with four decimals (every one converted), and of counts (none converted). Time it beside
// the same file built on the commit before to see what the decimals cost.
//
// 17 December, paired with the same file built on 8e708179, one pinned core each, rounds
// alternating old and new, load 13-15 from other builds; medians of five rounds:
//   dominanceColumns/0 (counts)      2.67 ms before, 3.43 ms now (a whole-number check a value)
//   dominanceColumns/1 (4 decimals)  2.57 ms before, 32.1 ms now (a decimal a value, ~100 ns)
//   wideDistances/0, /1 (600 units)  51-56 ms both ways (unchanged: already from decimals)
// The RANKABUN run reads and writes its worksheets around this; 30 ms for 300,000 typed
// values is the price of their decimals, paid once a value. bench_distances' correlation
// (measure 6, 3000 x 100, every value a fraction) was 716 ms before and 458 ms now (medians
// of five paired rounds at load 16): each item is gathered once, in order, for its decimals.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "fenwix/engine/distance.h"
#include "fenwix/structure/rankabun.h"

namespace {

constexpr int kUnits = 3000, kVariables = 100;

// Row by row; range 0: counts, 1: values with four decimals near 60 (latitudes).
const std::vector<float>& data(bool decimals) {
  static const auto make = [](bool typed) {
    std::mt19937 gen(97531);
    std::uniform_int_distribution<int> count(0, 40);
    std::vector<float> v(static_cast<std::size_t>(kUnits) * kVariables);
    for (float& e : v)
      e = typed ? static_cast<float>(60.0 + count(gen) * 0.0001 + 0.00003)
                : static_cast<float>(count(gen));
    return v;
  };
  static const std::vector<float> counts = make(false), typed = make(true);
  return decimals ? typed : counts;
}

void dominanceColumns(benchmark::State& state) {
  const std::vector<float>& x = data(state.range(0) != 0);
  const auto view = fw::eng::DataView::rowMajor(x, kUnits, kVariables);
  std::vector<float> table(static_cast<std::size_t>(kVariables) *
                           fw::structure::rankabun::kStatCount);
  for (auto _ : state) {
    for (int k = 0; k < kVariables; ++k) fw::structure::rankabun::columnStats(view, k, table);
    benchmark::DoNotOptimize(table.data());
  }
}
BENCHMARK(dominanceColumns)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// The Mantel test's distances in double (Euclidean) of 600 units.
void wideDistances(benchmark::State& state) {
  const std::vector<float>& x = data(state.range(0) != 0);
  const auto view = fw::eng::DataView::rowMajor(std::span<const float>(x).first(600 * kVariables),
                                                600, kVariables);
  fw::eng::WideDistances d;
  for (auto _ : state) {
    fw::eng::computeWideDistances(fw::eng::DistanceMeasure::Euclidean, view, {}, d);
    benchmark::DoNotOptimize(d.values.data());
  }
}
BENCHMARK(wideDistances)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
