// The eight distance measures on a 3000 x 100 matrix (4.5 million pairs), computed
// once into packed storage as the engines do. Data: non-negative with a third of
// zeros, like community data; a fixed seed so every run times the same work.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "fenwix/engine/distance.h"

namespace {

using fw::eng::DistanceMeasure;

const std::vector<float>& matrix(int n, int p) {
  static std::vector<float> x = [&] {
    std::mt19937 gen(12345);
    std::uniform_real_distribution<float> value(0.1f, 50.0f);
    std::bernoulli_distribution zero(1.0 / 3.0);
    std::vector<float> v(static_cast<std::size_t>(n) * p);
    for (float& e : v) e = zero(gen) ? 0.0f : value(gen);
    for (int k = 0; k < p; ++k) v[static_cast<std::size_t>(k) * n] = 1.0f + k;
    return v;
  }();
  return x;
}

void distances(benchmark::State& state) {
  const auto measure = static_cast<DistanceMeasure>(state.range(0));
  const int n = 3000, p = 100;
  const std::vector<float>& x = matrix(n, p);
  fw::eng::PackedDistances d;
  std::string name;
  for (auto _ : state) {
    const fw::eng::EngineError err =
        fw::eng::computeDistances(measure, fw::eng::DataView::columnMajor(x, n, p), {}, d, name);
    if (err) state.SkipWithError("distance kernel failed");
    benchmark::DoNotOptimize(d.values().data());
  }
  state.SetLabel(name);
  state.SetItemsProcessed(state.iterations() * static_cast<long>(n) * (n - 1) / 2);
}

BENCHMARK(distances)->DenseRange(1, 8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
