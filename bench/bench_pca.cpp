// Principal components kernels: the symmetric eigenanalysis and the
// cross-products matrix at the sizes of community data sets (tens to hundreds
// of species, hundreds of sample units).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "fenwix/ordination/eigsym.h"
#include "fenwix/ordination/pca.h"

namespace {

// Skewed, non-negative test values for the three benchmarks below, which prepare columns, form
// cross-products and solve for eigenvalues. The generator is seeded afresh on each call, so a
// given n and p yield the same matrix in every benchmark.
std::vector<float> data(std::size_t n, std::size_t p) {
  std::mt19937 gen(1);
  std::gamma_distribution<float> g(0.5f, 4.0f);
  std::vector<float> x(n * p);
  for (float& v : x) v = g(gen);
  return x;
}

void BM_Eigsym(benchmark::State& state) {
  const auto p = static_cast<std::size_t>(state.range(0));
  // Twice as many rows as columns: centring costs one degree of freedom, and p = 32 still leaves
  // 63 for 32 columns.
  auto x = data(2 * p, p);
  const auto stats = fw::ord::prepareColumns(fw::ord::CrossProducts::Correlation, x, 2 * p, p);
  std::vector<double> c(p * p);
  fw::ord::crossProducts(fw::ord::CrossProducts::Correlation, x, 2 * p, p, stats, c);
  std::vector<double> a(p * p);
  std::vector<float> values(p);
  for (auto _ : state) {
    // Each pass starts from the same matrix, whatever eigsym leaves in a. The copy is timed too,
    // but grows as p squared against the cubic fit below.
    a = c;
    benchmark::DoNotOptimize(fw::ord::eigsym(p, a, values, nullptr));
  }
  state.SetComplexityN(static_cast<long>(p));
}
BENCHMARK(BM_Eigsym)->RangeMultiplier(2)->Range(32, 512)->Complexity(benchmark::oNCubed);

void BM_CrossProducts(benchmark::State& state) {
  const auto p = static_cast<std::size_t>(state.range(0));
  const std::size_t n = 500;
  auto x = data(n, p);
  // Prepared once, outside the loop, so that only the cross-products are timed.
  const auto stats = fw::ord::prepareColumns(fw::ord::CrossProducts::VarianceCovariance, x, n, p);
  std::vector<double> c(p * p);
  for (auto _ : state)
    benchmark::DoNotOptimize(
        fw::ord::crossProducts(fw::ord::CrossProducts::VarianceCovariance, x, n, p, stats, c));
}
BENCHMARK(BM_CrossProducts)->RangeMultiplier(4)->Range(16, 256);

// Centring (and scaling) the columns, each value taken as typed (its decimal) first.
void BM_PrepareColumns(benchmark::State& state) {
  const auto p = static_cast<std::size_t>(state.range(0));
  const std::size_t n = 500;
  const auto read = data(n, p);
  for (auto _ : state) {
    // A fresh copy each pass, or later passes would get columns already centred; its allocation
    // and copying count in the time.
    auto x = read;
    benchmark::DoNotOptimize(fw::ord::prepareColumns(fw::ord::CrossProducts::Correlation, x, n, p));
  }
  // Items are single matrix values: 8,000 a pass at p = 16.
  state.SetItemsProcessed(static_cast<long>(state.iterations() * n * p));
}
BENCHMARK(BM_PrepareColumns)->RangeMultiplier(4)->Range(16, 256);

}  // namespace

BENCHMARK_MAIN();
