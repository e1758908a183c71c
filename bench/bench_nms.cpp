// NMS kernel speed: 50 random starts of a 3-dimensional solution (at most 200
// iterations, medium stability criterion), alone and stepping down to 1 dimension,
// on synthetic community data of 200 and 1000 sample units by 100 species, the
// dissimilarities ranked once.
//
// Measured on the shared (loaded) build machine, RelWithDebInfo: two runs at 200 (the ranges),
// one at 1000 (the iteration counts, and every result bit, are the same before and after):
//   kernel as first written:  RandomStarts/200 2246-2577 ms, SteppingDown/200 3328-3415 ms,
//                             RandomStarts/1000 78.6 s (6788 iterations, 23 ns per pair)
//   current build:            RandomStarts/200 1851-1944 ms, SteppingDown/200 2714-2723 ms,
//                             RandomStarts/1000 63.6 s (19 ns per pair)
// Gains: the monotone regression keeps its current block in registers (about 22% less time
// there; it remains about 60% of an iteration, bound by its data-dependent branches), and
// the axis loops of the distances and the gradient unroll in full (callgrind: 39% and 19%
// fewer instructions there).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "fenwix/nms/solve.h"

namespace {

struct Ranked {
  int n = 0;
  std::vector<fw::nms::Pair> pairs;
  std::vector<float> diss;
};

// Units along two latent gradients, species with unimodal responses plus noise;
// Sorensen dissimilarities (ties occur where units share no species).
Ranked makeData(int n, int p, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<double> x(static_cast<std::size_t>(n) * p);
  std::vector<double> ox(p), oy(p);
  for (int s = 0; s < p; ++s) ox[s] = u(rng), oy[s] = u(rng);
  for (int i = 0; i < n; ++i) {
    const double gx = u(rng), gy = u(rng);
    for (int s = 0; s < p; ++s) {
      const double r2 = (gx - ox[s]) * (gx - ox[s]) + (gy - oy[s]) * (gy - oy[s]);
      x[static_cast<std::size_t>(i) * p + s] = std::max(0.0, 10.0 * std::exp(-r2 / 0.05) + u(rng) - 0.5);
    }
  }
  Ranked r;
  r.n = n;
  std::vector<float> d;
  for (int hi = 1; hi < n; ++hi)
    for (int lo = 0; lo < hi; ++lo) {
      double num = 0.0, den = 0.0;
      for (int s = 0; s < p; ++s) {
        const double a = x[static_cast<std::size_t>(hi) * p + s], b = x[static_cast<std::size_t>(lo) * p + s];
        num += std::fabs(a - b);
        den += a + b;
      }
      d.push_back(static_cast<float>(den > 0 ? num / den : 0.0));
      r.pairs.push_back({hi, lo});
    }
  std::vector<std::size_t> order(d.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return d[a] < d[b]; });
  std::vector<fw::nms::Pair> ranked(d.size());
  r.diss.resize(d.size());
  for (std::size_t q = 0; q < order.size(); ++q) ranked[q] = r.pairs[order[q]], r.diss[q] = d[order[q]];
  r.pairs = std::move(ranked);
  return r;
}

void BM_FiftyRandomStarts(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  constexpr int kAxes = 3;
  const Ranked data = makeData(n, 100, 42);
  fw::nms::Workspace ws;
  ws.reset(n, kAxes, data.pairs.size());
  std::vector<float> y(static_cast<std::size_t>(n) * kAxes);
  fw::nms::SolveSettings st;
  st.maxIterations = 200;
  st.stable = 0.00001f;
  fw::eng::NullProgress progress;
  long iterations = 0;
  for (auto _ : state) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0.0f, 100.0f);
    for (int start = 0; start < 50; ++start) {
      for (float& v : y) v = u(rng);
      int lastPos = 0;
      const auto res = fw::nms::solve({y.data(), n, kAxes, n}, data.pairs, data.diss, st, ws, progress, lastPos);
      benchmark::DoNotOptimize(res.stress);
      iterations += res.iterations;
    }
  }
  state.counters["iterations"] = benchmark::Counter(static_cast<double>(iterations), benchmark::Counter::kAvgIterations);
  state.counters["pair_iters/s"] = benchmark::Counter(static_cast<double>(iterations) * data.pairs.size(),
                                                      benchmark::Counter::kIsRate);
}

// As the engine runs them: each start solved in 3, then 2, then 1 dimensions, each
// lower dimensionality from the first axes of the solution above.
void BM_FiftyStartsSteppingDown(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  constexpr int kAxes = 3;
  const Ranked data = makeData(n, 100, 42);
  fw::nms::Workspace ws;
  ws.reset(n, kAxes, data.pairs.size());
  std::vector<float> y(static_cast<std::size_t>(n) * kAxes);
  fw::nms::SolveSettings st;
  st.maxIterations = 200;
  st.stable = 0.00001f;
  fw::eng::NullProgress progress;
  long iterations = 0;
  for (auto _ : state) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0.0f, 100.0f);
    for (int start = 0; start < 50; ++start) {
      for (float& v : y) v = u(rng);
      for (int k = kAxes; k >= 1; --k) {
        int lastPos = 0;
        const auto res = fw::nms::solve({y.data(), n, k, n}, data.pairs, data.diss, st, ws, progress, lastPos);
        benchmark::DoNotOptimize(res.stress);
        iterations += res.iterations;
      }
    }
  }
  state.counters["iterations"] = benchmark::Counter(static_cast<double>(iterations), benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(BM_FiftyRandomStarts)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FiftyStartsSteppingDown)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
