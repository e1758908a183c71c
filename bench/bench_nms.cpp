// NMS speed. The kernel alone: 50 random starts of a 3-dimensional solution (at most
// 200 iterations, medium stability criterion), alone and stepping down to 1 dimension,
// on synthetic community data of 200 and 1000 sample units by 100 species, the
// dissimilarities ranked once; the cost of one 2-dimensional iteration at 200 and 1000
// units on each path, of the distances, the stress sums and the gradient alone (2 and 3
// axes) and of the monotone regression alone (whole and split). Then, side by side in
// one run where /usr/bin/Rscript and vegan are installed: SCALER's whole job (20 random
// starts, 2-D, Sorensen, no randomization, no step-down, at most 500 iterations) on
// one thread and on all, against vegdist + 20 monoMDS(k = 2, weakties = FALSE,
// maxit = 500) random starts on the same matrices at 200 and 1000 units, with both
// best stresses (skipped when FW_BENCH_KERNEL_ONLY is set). The whole job runs on the
// community of seed 42, or on each of those FW_BENCH_SEEDS names (FW_BENCH_SEEDS=42,1,2,3,4):
// its ratio to R is that community's, and several give its range over communities.
//
// Measured on the shared (loaded) build machine, RelWithDebInfo, kernel only (one run
// at 1000, the iteration counts and every result bit the same before and after):
//   kernel as first written:  RandomStarts/200 2246-2577 ms, SteppingDown/200 3328-3415 ms,
//                             RandomStarts/1000 78.6 s (6788 iterations, 23 ns per pair)
//   registers and unrolling:  RandomStarts/200 1851-1944 ms, SteppingDown/200 2714-2723 ms,
//                             RandomStarts/1000 63.6 s (19 ns per pair)
// The monotone regression keeps its current block in registers, and the axis loops of
// the distances and the gradient unroll in full.
//
// The parallel runs and the eight-pair path, same machine (8 cores, load average 13-21
// from other builds, so the threads got a fraction of the cores):
//   OneIteration2D (1000 units): one-pair path 8.3-8.5 ms, eight-pair path 8.0-8.3 ms
//     (about 16.6 ns per pair; the monotone regression is two thirds of it: a chain of
//     dependent divisions and comparisons that no wider instruction shortens)
//   DistancesAndGradient2D: one-pair 4.5-4.8 ns per pair, eight-pair 3.6-4.0 ns per pair
//     (with gathers of the coordinates the eight-pair path was slower, 5.0-5.1 ns)
//   Whole job, 20 starts, load 13.6:  n = 200: 1 thread 0.72 s, 8 threads 0.56 s; vegan 1.23 s
//                                     n = 1000: 1 thread 16.5 s, 8 threads 9.8 s; vegan 27.1 s
//   the same, load 21:                n = 200: 1 thread 1.99 s, 8 threads 0.84 s; vegan 2.03 s
//                                     n = 1000: 1 thread 34.4 s, 8 threads 13.8 s; vegan 31.5 s
//   Best stress x 100: 11.2206 / 10.8749 here, 11.2207 / 10.8757 with monoMDS.
//
// The regression's fitted blocks read straight by the stress sums and the gradient (no
// disparity array per iteration), tied runs listed once per ranking, the distances
// written back by the gradient only where one was zero; every file of a seeded job the
// same byte for byte. Same machine, load average 5.6 (the least seen), CPU time:
//   OneIteration2D: 200 units 0.27-0.29 ms (13-14 ns per pair), 1000 units 7.96-8.0 ms
//     (16 ns per pair); MonotoneRegression 5.8 ms (11.5 ns per pair); at load 12-20,
//     DistancesAndGradient2D eight-pair 3.8-4.2 ns per pair and the stress sums 0.3 ms.
//   Whole job, 20 starts:  n = 200: 1 thread 0.63 s, 8 threads 0.30 s; vegan 1.23 s (4.2x)
//                          n = 1000: 1 thread 14.9 s, 8 threads 3.66 s; vegan 41.2 s (11.3x)
//   At load 8-9, the job before and after alternately (n = 1000): 1 thread 16.1 s before,
//   14.7-16.1 s after; 8 threads 6.7-7.0 s before, 4.2-5.9 s after.
// The monotone regression is three quarters of an iteration at 1000 units and is bound
// by mispredicted branches: each pair's merge up or down depends on a comparison of
// block means that is close to a coin toss (already sorted input takes 1.8 ms, one
// falling block 1.2 ms). Formulations without branches that keep every merge and every
// addition in order gave the same bits but ran slower (7.2 ms with the candidate
// merges selected by masks, 6.0 ms with only the downward test after an upward merge
// made branch-free, 8.6 ms comparing exact quotients without the division), because
// each merge's division then lies on the chain from one decision to the next.
//
// Each point's coordinates read, and its gradient added, as one vector (2 to 4 axes;
// 4 floats a point for 3 and 4), a sixteen-pair path beside the eight-pair one, the
// fitted blocks spread sixteen copies at a time. Quiet machine (8-core Zen 5 with
// AVX-512), 1000 units, medians, the same regression before and after:
//   2 axes, eight-pair path before -> eight-pair / sixteen-pair after:
//     distances 0.47 -> 0.30 / 0.28 ms, gradient 1.36 -> 0.77 / 0.71 ms, stress sums 0.28 ms
//     (two chains of additions at their latency), all three 2.11 -> 1.35 / 1.26 ms
//   3 axes, all three: 2.75 -> 1.57 / 1.47 ms
//   OneIteration2D at 1000 units: 5.29 -> 4.47 ms
// Tried and dropped: the stress sums' chains run beside a gathering of every pair's
// coordinate differences into a buffer of k floats a pair, for the gradient to read
// (0.1 ms less at 1000 units, for 4 MB more per thread); the next block's differences
// taken inside the loop that adds the steps into g (no gain); one 8-byte read of both
// points of a pair (3 % on the distances alone).
//
// The monotone regression split into stretches (the block edges where a line of a
// given slope touches the lower hull of the cumulative distances), sixteen stretches
// solved at a time, one per lane of the 512-bit instructions, and checked against each
// other at their edges; every result bit and every file of a seeded job the same as
// before (3-D with step-down and randomized runs, 1 and 8 threads). Quiet machine,
// 1000 units, fastest of repeated runs (medians 5-20 % higher on this shared host):
//   MonotoneRegression after 30 iterations: whole ranking 4.7 ms (9.4 ns per pair), split
//     1.36 ms (2.7 ns per pair; 76 stretches, none joined; the edges about 0.35 ms)
//   OneIteration2D at 1000 units: one-pair path 7.1 ms (the regression whole), eight-pair
//     path 3.66 ms, sixteen-pair path 4.47 -> 3.49 ms; at 200 units 0.16 ms. The first
//     25 iterations from a random start keep blocks longer than a sixteenth of the
//     ranking, solved one at a time (3.5-4.7 ms of regression); later ones take 1.4 ms.
//   Whole job, 20 starts: n = 200: 1 thread 0.33 s, 8 threads 0.11 s; vegan 0.89 s (8.0x)
//                         n = 1000: 1 thread 8.2 s, 8 threads 1.85 s; vegan 23.9 s (12.9x)
//   Best stress x 100: 11.2206 / 10.8749, as before.
// Tried and dropped: edges near the previous iteration's block edges (most had moved:
// 85 % of the edges failed and were solved again); pruning the edge search by chunk
// bounds (the hull is too flat near its corners to skip much); cumulative sums kept
// as floats within chunks (the search is bound by arithmetic, not memory); a branch
// around the read of tied runs' lengths (it waits on the read just made).
// The same lanes eight at a time on the 256-bit instructions for the eight-pair path
// (MonotoneRegression/1/1), same machine, fastest of five runs: regression 4.7-5.05 ms
// whole -> 2.14 ms split (76 stretches, none joined); OneIteration2D/1/1000 6.44 -> 4.25 ms.
//
// Where the eight-thread whole job loses its time (1,000 units of the same kind, 20 starts,
// not niced, load average 1.5-2.3): 1 thread 10.0 s, 8 threads 2.09-2.23 s, parallel
// efficiency 0.56-0.60. The 20 starts took 1,603 iterations in all, so one thread spends
// 6.2 ms an iteration; on eight threads the solving alone takes about 1.9 s for at most
// 240 iterations a thread, about 8 ms an iteration: the threads slow each other down (each
// iteration reads some 20 MB), and that, more than the last wave, keeps the efficiency
// near 0.6. The setup before the first solution is 0.13-0.16 s (the ranking's small-gap
// passes, on one thread, about half). Solving every start at once with the threads taken
// in turns every 16 iterations (a round robin, which for these 20 starts would end in 205
// iterations a thread rather than 239) gave 2.12-2.25 s against 2.09-2.23 s, with more CPU
// time, and was dropped. The data's copy (MONTENMS.TMP) written beside the distances,
// DISSIM.TMP written beside the solutions, the ranking's passes of 64 to 256 chains on all
// cores and its passes of fewer chains sorted in segments on all cores and merged (the
// stable order the insertion steps leave, so the same permutation) took the job of 20
// one-iteration starts from 0.23-0.24 s to 0.19-0.22 s on eight threads (load 2.6-3.9),
// the calling thread's part of the setup about 50 ms less.
//
// One vector width kept: the sixteen-pair path (its distances, gradient and sixteen-lane
// regression) dropped for the eight-pair one, every result bit the same. Shared machine
// (load 12), CPU time, medians of 5 runs, the binaries before and after run in turn:
//   SmallDataSteppingDown, 20 x 30: sixteen lanes 126-147 ms, eight 119-122 ms after;
//                          24 x 44: sixteen lanes 97-145 ms, eight 90 ms after
//   OneIteration2D (3 iterations): 200 units sixteen 16-26 ms, eight 23-28 ms;
//                                  1000 units sixteen 583-603 ms, eight 548-554 ms
//   MonotoneRegression split: sixteen 2.4-3.7 ms, eight 3.0-3.6 ms
// On the 20 x 30 and 24 x 44 data the one-pair path is the quickest (21-35 ms): the split
// regression and the vector set-up cost more than they save on 190 or 276 pairs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fenwix/engine/parallel.h"
#include "fenwix/nms/rank.h"
#include "fenwix/nms/solve.h"
#include "fenwix/nms/tie_groups.h"
#include "support/benchmark_main.h"
#include "support/side_by_side.h"

namespace {

namespace fs = std::filesystem;
using fw::bench::makeMatrix;
using fw::bench::runCommand;

struct Ranked {
  int n = 0;
  std::vector<fw::nms::Pair> pairs;
  std::vector<float> diss;
  std::vector<std::uint32_t> group;  // the tie groups of diss
};

// Sorensen dissimilarities, ranked (ties occur where units share no species).
Ranked makeData(int n, int p, unsigned seed) {
  const std::vector<double> x = makeMatrix(n, p, seed);
  Ranked r;
  r.n = n;
  std::vector<float> d;
  for (int hi = 1; hi < n; ++hi)
    for (int lo = 0; lo < hi; ++lo) {
      double num = 0.0, den = 0.0;
      for (int s = 0; s < p; ++s) {
        const double a = x[static_cast<std::size_t>(hi) * p + s],
                     b = x[static_cast<std::size_t>(lo) * p + s];
        num += std::fabs(a - b);
        den += a + b;
      }
      d.push_back(static_cast<float>(den > 0 ? num / den : 0.0));
      r.pairs.push_back({hi, lo});
    }
  std::vector<std::size_t> order(d.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return d[a] < d[b]; });
  std::vector<fw::nms::Pair> ranked(d.size());
  r.diss.resize(d.size());
  for (std::size_t q = 0; q < order.size(); ++q)
    ranked[q] = r.pairs[order[q]], r.diss[q] = d[order[q]];
  r.pairs = std::move(ranked);
  r.group = fw::nms::exactTieGroups(r.diss);
  return r;
}

// 50 random starts in 3 dimensions, each solved in 3 and then in each lower dimensionality
// down to `lowestAxes`, a lower one from the first axes of the solution above (as the engine
// steps down); the iterations taken, also set as the counter "iterations".
long FiftyStarts(benchmark::State& state, const Ranked& data, int n, int lowestAxes) {
  constexpr int kAxes = 3;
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
      for (int k = kAxes; k >= lowestAxes; --k) {
        int lastPos = 0;
        const auto res =
            fw::nms::solve({y.data(), n, k, n}, data.pairs, data.group, st, ws, progress, lastPos);
        benchmark::DoNotOptimize(res.stress);
        iterations += res.iterations;
      }
    }
  }
  state.counters["iterations"] =
      benchmark::Counter(static_cast<double>(iterations), benchmark::Counter::kAvgIterations);
  return iterations;
}

void BM_FiftyRandomStarts(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Ranked data = makeData(n, 100, 42);
  const long iterations = FiftyStarts(state, data, n, 3);
  state.counters["pair_iters/s"] = benchmark::Counter(
      static_cast<double>(iterations) * data.pairs.size(), benchmark::Counter::kIsRate);
}

// As the engine runs them: 50 random starts, each solved in 3, then 2, then 1
// dimensions, each lower dimensionality from the first axes of the solution above.
void FiftyStartsSteppingDown(benchmark::State& state, const Ranked& data, int n) {
  FiftyStarts(state, data, n, 1);
}

void BM_FiftyStartsSteppingDown(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  FiftyStartsSteppingDown(state, makeData(n, 100, 42), n);
}

// Data the size of the field's small teaching sets (20 units by 30 species, 24 by 44),
// stepping down as above on one kernel path. Arguments: the path (0 one pair at a time,
// 1 eight pairs), the units and the species.
void BM_SmallDataSteppingDown(benchmark::State& state) {
  const auto path = static_cast<fw::nms::KernelPath>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  const int p = static_cast<int>(state.range(2));
  if (!fw::nms::kernelPathAvailable(path)) {
    state.SkipWithError("no such instructions on this machine");
    return;
  }
  const Ranked data = makeData(n, p, 42);
  const fw::nms::KernelPath was = fw::nms::kernelPath();
  fw::nms::setKernelPath(path);
  FiftyStartsSteppingDown(state, data, n);
  fw::nms::setKernelPath(was);
}

// One 2-dimensional iteration: 100 iterations from one start, the stability rule off.
// Arguments: the path (0 one pair at a time, 1 eight pairs) and the units
// (200: 19,900 pairs; 1000: 499,500 pairs).
void BM_OneIteration2D(benchmark::State& state) {
  const int n = static_cast<int>(state.range(1));
  const auto path = static_cast<fw::nms::KernelPath>(state.range(0));
  if (!fw::nms::kernelPathAvailable(path)) {
    state.SkipWithError("no such instructions on this machine");
    return;
  }
  const Ranked data = makeData(n, 100, 42);
  const fw::nms::KernelPath was = fw::nms::kernelPath();
  fw::nms::setKernelPath(path);
  fw::nms::Workspace ws;
  ws.reset(n, 2, data.pairs.size());
  fw::nms::SolveSettings st;
  st.maxIterations = 100;
  st.stable = -1.0f;
  fw::eng::NullProgress progress;
  long iterations = 0;
  for (auto _ : state) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0.0f, 100.0f);
    std::vector<float> y(static_cast<std::size_t>(n) * 2);
    for (float& v : y) v = u(rng);
    int lastPos = 0;
    const auto res =
        fw::nms::solve({y.data(), n, 2, n}, data.pairs, data.group, st, ws, progress, lastPos);
    benchmark::DoNotOptimize(res.stress);
    iterations += res.iterations;
  }
  fw::nms::setKernelPath(was);
  state.counters["time_per_iteration"] = benchmark::Counter(
      static_cast<double>(iterations), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
      benchmark::Counter::kIs1000);
  state.counters["time_per_pair"] = benchmark::Counter(
      static_cast<double>(iterations) * data.pairs.size(),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

// The distances, the stress sums and the gradient at 1000 units, without the monotone
// regression. Arguments: the path (0 one pair at a time, 1 eight pairs), the part (0
// all three, 1 the distances, 2 the stress sums, 3 the gradient) and the axes.
void BM_DistancesAndGradient(benchmark::State& state) {
  constexpr int n = 1000;
  const auto path = static_cast<fw::nms::KernelPath>(state.range(0));
  const int part = static_cast<int>(state.range(1));
  const int k = static_cast<int>(state.range(2));
  if (!fw::nms::kernelPathAvailable(path)) {
    state.SkipWithError("no such instructions on this machine");
    return;
  }
  static const Ranked data = makeData(n, 100, 42);
  const fw::nms::KernelPath was = fw::nms::kernelPath();
  fw::nms::setKernelPath(path);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  std::vector<float> y(static_cast<std::size_t>(n) * k), g(y.size());
  for (float& v : y) v = u(rng);
  const std::size_t m = data.pairs.size();
  std::vector<float> dist(m);
  std::vector<fw::nms::MonotBlock> work(m);
  std::vector<fw::nms::TieRun> ties;
  fw::nms::findTies(data.group, ties);
  const fw::nms::Config cfg{y.data(), n, k, n};
  fw::nms::cfgdist(cfg, data.pairs, dist);
  const std::span<const fw::nms::MonotBlock> fit(work.data(),
                                                 fw::nms::monotBlocks(work, dist, ties));
  fw::nms::StressSums sums = fw::nms::stress1(dist, fit);
  for (auto _ : state) {
    if (part == 0 || part == 1) fw::nms::cfgdist(cfg, data.pairs, dist);
    if (part == 0 || part == 2) sums = fw::nms::stress1(dist, fit);
    if (part == 0 || part == 3) fw::nms::gradient(cfg, data.pairs, dist, fit, sums, g.data());
    benchmark::DoNotOptimize(g.data());
    benchmark::DoNotOptimize(dist.data());
    benchmark::DoNotOptimize(sums);
  }
  fw::nms::setKernelPath(was);
  state.counters["time_per_pair"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * m,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

// The monotone regression alone, on the distances of a 2-dimensional configuration
// after 30 iterations at 1000 units (the fitted blocks only, as an iteration runs it).
// Arguments: 0 over the whole ranking one block at a time, 1 split into stretches solved
// in the lanes; the kernel path (1: eight lanes).
void BM_MonotoneRegression(benchmark::State& state) {
  constexpr int n = 1000;
  const auto path = static_cast<fw::nms::KernelPath>(state.range(1));
  if (!fw::nms::kernelPathAvailable(path)) {
    state.SkipWithError("no such instructions on this machine");
    return;
  }
  const fw::nms::KernelPath was = fw::nms::kernelPath();
  fw::nms::setKernelPath(path);
  static const Ranked data = makeData(n, 100, 42);
  const std::size_t m = data.pairs.size();
  fw::nms::Workspace ws;
  ws.reset(n, 2, m);
  {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0.0f, 100.0f);
    std::vector<float> y(static_cast<std::size_t>(n) * 2);
    for (float& v : y) v = u(rng);
    fw::nms::SolveSettings st;
    st.maxIterations = 30;
    st.stable = -1.0f;
    fw::eng::NullProgress progress;
    int lastPos = 0;
    fw::nms::solve({y.data(), n, 2, n}, data.pairs, data.group, st, ws, progress, lastPos);
  }
  std::vector<fw::nms::TieRun> ties;
  fw::nms::findTies(data.group, ties);
  fw::nms::MonotPlan plan;
  plan.reset(ties, m);
  const bool split = state.range(0) != 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(split ? plan.run(ws.blocks, ws.dist, ties)
                                   : fw::nms::monotBlocks(ws.blocks, ws.dist, ties));
  fw::nms::setKernelPath(was);
  if (split) {
    state.counters["stretches"] = static_cast<double>(plan.counts().stretches);
    state.counters["joined"] = static_cast<double>(plan.counts().joined);
  }
  state.counters["time_per_pair"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * m,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

// ---- the whole job side by side with vegan -----------------------------------------------

constexpr int kSpecies = 100;
constexpr int kStarts = 20;

// The matrix as main.wk1 for SCALER and main.csv for R: the community of `seed`.
void writeInputs(const fs::path& dir, int n, unsigned seed) {
  fw::bench::writeInputs(dir, "main", makeMatrix(n, kSpecies, seed), n, kSpecies);
}

struct JobTime {
  double seconds = -1;
  double best = 0;  // the least stress of the runs (x 100)
};

// SCALER's job through the engine driver next to this benchmark, with `threads` threads.
JobTime scalerJob(const fs::path& driver, const fs::path& dir, int threads) {
  const fs::path work = dir / ("scaler" + std::to_string(threads));
  fs::remove_all(work);
  fs::create_directories(work);
  const std::string cmd =
      "FW_THREADS=" + std::to_string(threads) + " " + driver.string() + " --start-in " +
      work.string() + " --main " + (dir / "main.wk1").string() +
      " --set 58=0 --set 60=2 --set 61=500 --set 150=" + std::to_string(kStarts) +
      " --set 73=0 --set 153=0 --set 154=1 --set NMSAutopilot=0 --set 70=1 --set 71=1234"
      " SCALER >/dev/null 2>&1";
  const auto start = std::chrono::steady_clock::now();
  const int rc = std::system(cmd.c_str());
  JobTime t;
  if (rc != 0) return t;
  t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::ifstream log(work / "LOGLIST.TXT");
  std::string line;
  t.best = 1e9;
  while (std::getline(log, line)) {
    std::istringstream in(line);
    int run = 0, rand = 0, file = 0, k = 0;
    double stress = 0;
    if (in >> run >> rand >> file >> k >> stress) t.best = std::min(t.best, stress);
  }
  return t;
}

// vegdist + 20 monoMDS random starts, timed inside R: "elapsed best-stress".
std::string veganJob(const fs::path& dir) {
  std::ofstream r(dir / "monomds.R");
  r << "suppressPackageStartupMessages(library(vegan))\n"
       "m <- as.matrix(read.csv('"
    << (dir / "main.csv").string()
    << "', header = FALSE))\n"
       "set.seed(1)\n"
       "t <- system.time({\n"
       "  d <- vegdist(m, method = 'bray')\n"
       "  s <- sapply(1:"
    << kStarts
    << ", function(i) monoMDS(d, y = matrix(runif(2 * nrow(m)), ncol = 2), k = 2,\n"
       "                                  weakties = FALSE, maxit = 500)$stress)\n"
       "})\n"
       "cat(sprintf('%.3f %.6f\\n', t[['elapsed']], 100 * min(s)))\n";
  r.close();
  return runCommand("/usr/bin/Rscript --vanilla " + (dir / "monomds.R").string() + " 2>&1");
}

void compareWithMonoMDS() {
  const fs::path driver =
      fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "fenwix-run";
  if (!fs::exists(driver)) {
    std::printf("%s not found: no whole-job comparison.\n", driver.c_str());
    return;
  }
  const bool haveR = fs::exists("/usr/bin/Rscript");
  const fs::path dir = fs::temp_directory_path() / ("fenwix_bench_nms_" + std::to_string(getpid()));
  const int threads = fw::eng::workerCount();
  std::printf(
      "\nNMS whole job: %d random starts, 2-D, Sorensen, no randomization, no step-down, "
      "%d species; stress x 100\n",
      kStarts, kSpecies);
  for (const unsigned seed : fw::bench::seedsChosen())
    for (const int n : {200, 1000}) {
      fs::create_directories(dir);
      std::printf("  community of seed %u\n", seed);
      writeInputs(dir, n, seed);
      double ours = 0, theirs = 0;
      const fw::bench::Rounds t = fw::bench::runRounds(
          fw::bench::roundsChosen(),
          [&] {
            const JobTime one = scalerJob(driver, dir, 1);
            ours = one.best;
            return one.seconds;
          },
          [&] { return scalerJob(driver, dir, threads).seconds; },
          haveR ? std::function<double()>([&] {
            const std::string reply = veganJob(dir);
            double seconds = -1;
            std::istringstream in(reply);
            if (!(in >> seconds >> theirs))
              std::printf("      vegan did not run: %s\n", reply.c_str());
            return seconds;
          })
                : std::function<double()>());
      std::printf("  n = %4d  best stress: SCALER %.4f, monoMDS %.4f\n", n, ours, theirs);
      fw::bench::printRounds(t, threads, "vegdist + monoMDS");
      fs::remove_all(dir);
    }
  if (!haveR) std::printf("  /usr/bin/Rscript not found: no side-by-side run with monoMDS.\n");
}

// The ranking of the Sorensen dissimilarities that starts every NMS job (setup, on the
// calling thread before the starts), at 1000 and 3000 units; the second argument is the
// thread count for the long passes of the sort.
void BM_RankPairs(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Ranked data = makeData(n, 100, 42);
  std::vector<float> packed(data.diss.size());
  for (std::size_t q = 0; q < data.pairs.size(); ++q)
    packed[static_cast<std::size_t>(data.pairs[q].hi) * (data.pairs[q].hi - 1) / 2 +
           data.pairs[q].lo] = data.diss[q];
  setenv("FW_THREADS", std::to_string(state.range(1)).c_str(), 1);
  fw::nms::RankedPairs out;
  for (auto _ : state) fw::nms::rankPairs(packed, n, out);
  unsetenv("FW_THREADS");
}

// The tie groups that the ranking above sorts on: every Sorensen dissimilarity again in
// double precision from the data's decimals with its rounding bound, then the groups (setup,
// once for the real data and once for each randomized run), at 1000 and 3000 units; the
// third argument 1 takes the values rounded to whole numbers, as counts and cover classes
// are (their quotients exact), 0 as they are (decimals of seven digits and more).
void BM_TieGroups(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), p = 100;
  const bool whole = state.range(2) != 0;
  const std::vector<double> x = makeMatrix(n, p, 42);
  std::vector<float> columns(x.size());
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < p; ++k) {
      const double v = x[static_cast<std::size_t>(i) * p + k];
      columns[static_cast<std::size_t>(k) * n + i] = static_cast<float>(whole ? std::round(v) : v);
    }
  setenv("FW_THREADS", std::to_string(state.range(1)).c_str(), 1);
  std::vector<fw::nms::TieKey> keys;
  std::vector<std::uint32_t> groups;
  for (auto _ : state) {
    fw::nms::dissimilarityKeys(fw::eng::DistanceMeasure::Sorensen, columns, n, p, keys);
    fw::nms::tieGroups(keys, groups);
  }
  unsetenv("FW_THREADS");
}

}  // namespace

BENCHMARK(BM_FiftyRandomStarts)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FiftyStartsSteppingDown)
    ->Arg(200)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_SmallDataSteppingDown)
    ->Args({0, 20, 30})
    ->Args({1, 20, 30})
    ->Args({0, 24, 44})
    ->Args({1, 24, 44})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneIteration2D)
    ->ArgsProduct({{0, 1}, {200, 1000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_DistancesAndGradient)
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3}, {2, 3}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RankPairs)->ArgsProduct({{1000, 3000}, {1, 8}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TieGroups)->ArgsProduct({{1000, 3000}, {1, 8}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonotoneRegression)->Args({0, 1})->Args({1, 1})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return fw::bench::runBenchmarksThen(argc, argv, [] {
    if (std::getenv("FW_BENCH_KERNEL_ONLY") == nullptr) compareWithMonoMDS();
  });
}
