// Hierarchical agglomeration of N = 1,000 and 3,000 items from a ready matrix of
// squared Euclidean distances (20 variables, uniform data, fixed seed), for every
// linkage method. When Rscript is present, R's hclust is timed afterwards on data
// of the same shape and method, also from a ready distance matrix, for comparison.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "fenwix/linkage/agglomerate.h"
#include "support/benchmark_main.h"

namespace {

using fw::linkage::Agglomeration;
using fw::linkage::Method;
using fw::linkage::UpperTriangle;

constexpr int kVariables = 20;

const UpperTriangle& distances(int n) {
  static std::vector<UpperTriangle> cache(2);
  UpperTriangle& d = cache[n > 1000 ? 1 : 0];
  if (d.items() == n) return d;
  std::mt19937 gen(12345);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  std::vector<float> x(static_cast<std::size_t>(n) * kVariables);
  for (float& v : x) v = u(gen);
  d = UpperTriangle(n);
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      double s = 0;
      for (int k = 0; k < kVariables; ++k) {
        const double a = x[i * kVariables + k] - x[j * kVariables + k];
        s += a * a;
      }
      d.at(i, j) = static_cast<float>(s);
    }
  return d;
}

void agglomerate(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto method = static_cast<Method>(state.range(1));
  const UpperTriangle& d = distances(n);
  for (auto _ : state) {
    Agglomeration a(d, method, -0.25f);
    fw::linkage::Fusion f;
    while (a.step(f)) {
    }
    benchmark::DoNotOptimize(f.level);
  }
}
BENCHMARK(agglomerate)
    ->ArgsProduct({{1000, 3000}, {1, 2, 3, 4, 5, 6, 7, 8}})
    ->ArgNames({"n", "method"})
    ->Unit(benchmark::kMillisecond);

// R's hclust on the same shape of data, from a ready distance matrix.
void timeR() {
  if (std::system("command -v Rscript >/dev/null 2>&1") != 0) {
    std::printf("Rscript not found: no comparison with hclust\n");
    return;
  }
  const char* script =
      "set.seed(12345); for (n in c(1000, 3000)) { x <- matrix(runif(n * 20), n); d <- dist(x)^2; "
      "for (m in c('single','complete','median','average','centroid','ward.D','mcquitty')) { "
      "r <- if (n > 1000) 3 else 10; t <- system.time(for (k in 1:r) hclust(d, m))[['elapsed']] / "
      "r; "
      "cat(sprintf('hclust/n:%d/%-10s %10.1f ms\\n', n, m, 1000 * t)) } }";
  const std::string cmd = std::string("Rscript -e \"") + script + "\"";
  std::printf("R's hclust from a ready distance matrix:\n");
  std::fflush(stdout);
  if (std::system(cmd.c_str()) != 0) std::printf("Rscript failed\n");
}

}  // namespace

int main(int argc, char** argv) { return fw::bench::runBenchmarksThen(argc, argv, timeR); }
