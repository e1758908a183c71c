// Beals smoothing at 1,000 sample units: the co-occurrence counts are taken once,
// so the work grows with units x (species present per unit)^2 and not with
// units^2 x species^2. Two shapes: 1,000 x 100 with about 30% presences and
// 1,000 x 1,000 with about 5%.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "modify_kernels.h"

namespace {

std::vector<float> community(int units, int species, double presence) {
  std::mt19937 gen(1357);
  std::bernoulli_distribution present(presence);
  std::uniform_real_distribution<float> cover(0.5f, 50.0f);
  std::vector<float> x(static_cast<std::size_t>(units) * species, 0.0f);
  for (int u = 0; u < units; ++u) {
    x[static_cast<std::size_t>(u) * species + u % species] = cover(gen);  // no empty unit
    for (int k = 0; k < species; ++k)
      if (present(gen)) x[static_cast<std::size_t>(u) * species + k] = cover(gen);
  }
  return x;
}

void BM_Beals(benchmark::State& state) {
  const int units = 1000, species = static_cast<int>(state.range(0));
  const double presence = state.range(1) / 100.0;
  const std::vector<float> x = community(units, species, presence);
  std::vector<float> b(static_cast<std::size_t>(species));
  for (auto _ : state) {
    const fw::datamod::modify::BealsSmoother sm(x, units, species, true);
    for (int u = 0; u < units; ++u) sm.smoothUnit(u, b);
    benchmark::DoNotOptimize(b.data());
  }
}
BENCHMARK(BM_Beals)->Args({100, 30})->Args({1000, 5})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
