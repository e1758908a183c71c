// The group-test kernels at n = 1,000 sample units, side by side with R where
// Rscript and the packages are installed (the R runs are timed inside R with
// system.time and reported as the counter "R_seconds"; they are skipped
// otherwise). MRPP: 4 groups, 20 variables, Euclidean distances, the exact
// moments here against vegan::mrpp without permutations (the like of the exact moments:
// the statistic and A alone) and, beside it, with 999. Mantel test: Euclidean
// distances of the first and the last 10 variables, 999 relabellings, against
// vegan::mantel. Indicator species: the 20 variables as species in the 4 groups,
// 999 permutations, against labdsv::indval. The triangle sum of the exact moments,
// blocked and row by row, at 200 to 3,000 units.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "batches.h"
#include "fenwix/engine/distance.h"
#include "fenwix/engine/parallel.h"
#include "fenwix/engine/random.h"
#include "indicator.h"
#include "mantel.h"
#include "mrpp_stat.h"

namespace {

namespace fs = std::filesystem;

constexpr int kItems = 1000;
constexpr int kVariables = 20;
constexpr int kGroups = 4;

const std::vector<float>& data() {
  static const std::vector<float> x = [] {
    std::mt19937 gen(2468);
    std::uniform_real_distribution<float> value(0.0f, 10.0f);
    std::vector<float> v(static_cast<std::size_t>(kItems) * kVariables);
    for (int i = 0; i < kItems; ++i)
      for (int k = 0; k < kVariables; ++k)
        v[static_cast<std::size_t>(i) * kVariables + k] = value(gen) + (i % kGroups == k % kGroups);
    return v;
  }();
  return x;
}

// Runs an R script on the data written as CSV; the script prints the seconds of
// the timed call. Negative when R or its package is missing.
double rSeconds(const std::string& body) {
  if (std::system("command -v Rscript > /dev/null 2>&1") != 0) return -1;
  const fs::path dir = fs::temp_directory_path() / "fw_bench_grouptests";
  fs::create_directories(dir);
  {
    std::ofstream csv(dir / "x.csv");
    const std::vector<float>& x = data();
    for (int i = 0; i < kItems; ++i) {
      for (int k = 0; k < kVariables; ++k)
        csv << (k ? "," : "") << x[static_cast<std::size_t>(i) * kVariables + k];
      csv << "\n";
    }
  }
  {
    std::ofstream r(dir / "bench.R");
    r << "x <- as.matrix(read.csv('" << (dir / "x.csv").string() << "', header = FALSE))\n"
      << "grp <- (seq_len(nrow(x)) - 1) %% " << kGroups << " + 1\n"
      << body << "\n";
  }
  const std::string cmd = "Rscript " + (dir / "bench.R").string() + " 2>/dev/null";
  std::FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[128] = {};
  double seconds = -1;
  if (std::fgets(buf, sizeof buf, p)) seconds = std::atof(buf);
  pclose(p);
  return seconds;
}

// A benchmark of the R side: `body` (after the data and `grp`, with `package` loaded) prints
// the seconds of the timed call, kept as the counter "R_seconds"; skipped where R or the
// package is missing.
void timeInR(benchmark::State& state, const std::string& package, const std::string& body) {
  double seconds = -1;
  for (auto _ : state) seconds = rSeconds("suppressMessages(library(" + package + "))\n" + body);
  const std::string missing = "Rscript with " + package + " not installed";
  if (seconds < 0) return state.SkipWithError(missing.c_str());
  state.counters["R_seconds"] = seconds;
}

void mrppExactMoments(benchmark::State& state) {
  const std::vector<float>& x = data();
  std::vector<int> groupOf(kItems), sizes(kGroups, 0);
  for (int i = 0; i < kItems; ++i) ++sizes[groupOf[i] = i % kGroups];
  for (auto _ : state) {
    fw::eng::PackedDistances packed;
    std::string name;
    fw::eng::computeDistances(fw::eng::DistanceMeasure::Euclidean,
                              fw::eng::DataView::rowMajor(x, kItems, kVariables), {}, packed, name);
    std::vector<double> d(static_cast<std::size_t>(kItems) * kItems, 0.0);
    for (int i = 0; i < kItems; ++i)
      for (int j = 0; j < i; ++j)
        d[static_cast<std::size_t>(i) * kItems + j] = d[static_cast<std::size_t>(j) * kItems + i] =
            packed(i, j);
    fw::grouptests::MrppResult r;
    fw::grouptests::mrppStatistic({kItems, d, groupOf, sizes, fw::grouptests::Weighting::Size}, r);
    benchmark::DoNotOptimize(r.p);
  }
}
BENCHMARK(mrppExactMoments)->Unit(benchmark::kMillisecond);

// The O(n^3) triangle sum of the exact moments alone, blocked as the engine sums it
// against the row-by-row sweep it replaced (the same bits), at n units. Run with
// FW_THREADS=1 to compare them on one core.
std::vector<double> squareDistances(int n) {
  std::mt19937 gen(1357);
  std::uniform_real_distribution<double> value(0.0, 1.0);
  std::vector<double> d(static_cast<std::size_t>(n) * n, 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < i; ++j)
      d[static_cast<std::size_t>(i) * n + j] = d[static_cast<std::size_t>(j) * n + i] = value(gen);
  return d;
}

void mrppTriangleBlocked(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> d = squareDistances(n);
  for (auto _ : state) {
    double s8 = 0;
    fw::grouptests::triangleSum(d, n, {}, s8);
    benchmark::DoNotOptimize(s8);
  }
}
BENCHMARK(mrppTriangleBlocked)->Arg(200)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

void mrppTriangleRowByRow(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> d = squareDistances(n);
  for (auto _ : state) {
    std::vector<double> tri(static_cast<std::size_t>(n), 0.0);
    fw::eng::parallelFor(0, std::max(n - 2, 0), [&](int i) {
      const double* ri = d.data() + static_cast<std::size_t>(i) * n;
      double sum = 0;
      for (int j = i + 1; j < n; ++j) {
        const double* rj = d.data() + static_cast<std::size_t>(j) * n;
        double dot = 0;
        for (int k = j + 1; k < n; ++k) dot += ri[k] * rj[k];
        sum += ri[j] * dot;
      }
      tri[static_cast<std::size_t>(i)] = sum;
    });
    double s8 = 0;
    for (double t : tri) s8 += t;
    benchmark::DoNotOptimize(s8);
  }
}
BENCHMARK(mrppTriangleRowByRow)->Arg(200)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

void mrppVegan999(benchmark::State& state) {
  timeInR(
      state, "vegan",
      "cat(system.time(mrpp(x, grp, permutations = 999, distance = 'euclidean'))[['elapsed']])");
}
BENCHMARK(mrppVegan999)->Iterations(1)->Unit(benchmark::kMillisecond);

void mrppVeganNoPermutations(benchmark::State& state) {
  timeInR(state, "vegan",
          "cat(system.time(mrpp(x, grp, permutations = 0, distance = 'euclidean'))[['elapsed']])");
}
BENCHMARK(mrppVeganNoPermutations)->Iterations(1)->Unit(benchmark::kMillisecond);

constexpr int kRuns = 999;

// kRuns relabellings of `labels`, drawn in run order from one seed (the labels left as the
// last run drew them), in batches of as many runs as runsPerBatch gives for `workPerRun`: each
// batch, its runs' labels one run after the other, goes to `evaluate` with its count.
template <class Evaluate>
void relabelledInBatches(std::vector<std::int32_t>& labels, std::int64_t workPerRun,
                         Evaluate evaluate) {
  fw::eng::RandomState random;
  std::int32_t seed = -1234;
  fw::eng::urand(seed, random);
  std::vector<std::int32_t> work(labels.size()), batch;
  const int perBatch = fw::grouptests::runsPerBatch(kItems, workPerRun, fw::eng::workerCount());
  for (int first = 0; first < kRuns; first += perBatch) {
    const int count = std::min(perBatch, kRuns - first);
    batch.resize(static_cast<std::size_t>(count) * kItems);
    for (int k = 0; k < count; ++k) {
      fw::eng::permute(labels, work, random);
      std::copy(labels.begin(), labels.end(),
                batch.begin() + static_cast<std::ptrdiff_t>(k) * kItems);
    }
    evaluate(batch, count);
  }
}

// Draws the relabellings in run order, evaluates each batch on all cores.
void mantel999(benchmark::State& state) {
  const std::vector<float>& x = data();
  std::vector<float> half(static_cast<std::size_t>(kItems) * 10);
  std::vector<float> d[2];
  for (int h = 0; h < 2; ++h) {
    for (int i = 0; i < kItems; ++i)
      for (int k = 0; k < 10; ++k)
        half[static_cast<std::size_t>(i) * 10 + k] =
            x[static_cast<std::size_t>(i) * kVariables + 10 * h + k];
    fw::eng::PackedDistances packed;
    std::string name;
    fw::eng::computeDistances(fw::eng::DistanceMeasure::Euclidean,
                              fw::eng::DataView::rowMajor(half, kItems, 10), {}, packed, name);
    d[h] = packed.toSquare();
  }
  for (auto _ : state) {
    std::vector<std::int32_t> perm(kItems);
    for (int i = 0; i < kItems; ++i) perm[i] = i;
    std::vector<double> z;
    double sum = 0;
    relabelledInBatches(perm, static_cast<std::int64_t>(kItems) * kItems,
                        [&](const std::vector<std::int32_t>& batch, int count) {
                          z.assign(count, 0.0);
                          fw::grouptests::crossProducts(d[0], d[1], kItems, batch, count, z);
                          for (double v : z) sum += v;
                        });
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(mantel999)->Unit(benchmark::kMillisecond);

void mantelVegan999(benchmark::State& state) {
  timeInR(state, "vegan",
          "d1 <- dist(x[, 1:10]); d2 <- dist(x[, 11:20])\n"
          "cat(system.time(mantel(d1, d2, permutations = 999))[['elapsed']])");
}
BENCHMARK(mantelVegan999)->Iterations(1)->Unit(benchmark::kMillisecond);

void indicator999(benchmark::State& state) {
  const std::vector<float>& x = data();
  std::vector<std::int32_t> labels(kItems);
  std::vector<int> sizes(kGroups, 0);
  for (int i = 0; i < kItems; ++i) ++sizes[labels[i] = i % kGroups];
  const fw::grouptests::SpeciesColumns cols =
      fw::grouptests::SpeciesColumns::from(x, kItems, kVariables);
  const std::vector<bool> empty(kVariables, false);
  for (auto _ : state) {
    std::vector<double> maxima;
    double sum = 0;
    relabelledInBatches(labels, kItems * (kVariables + kGroups),
                        [&](const std::vector<std::int32_t>& batch, int count) {
                          maxima.assign(static_cast<std::size_t>(count) * kVariables, 0.0);
                          fw::grouptests::arrangementMaxima(cols, empty, batch, count, sizes,
                                                            maxima);
                          for (double m : maxima) sum += m;
                        });
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(indicator999)->Unit(benchmark::kMillisecond);

void indvalLabdsv999(benchmark::State& state) {
  timeInR(state, "labdsv", "cat(system.time(indval(x, grp, numitr = 1000))[['elapsed']])");
}
BENCHMARK(indvalLabdsv999)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
