// PERMANOVA at the size where users wait: 1,000 sample units of 30 species in 4
// groups, Bray-Curtis distances, 999 permutations of the one-way design, on one thread
// and on all. FW_BENCH_PERMANOVA_UNITS chooses another number of units (3000: where the
// squared distances no longer fit the cache). After the benchmarks, when /usr/bin/Rscript
// is present, the same data go to vegan's adonis2 (999 permutations) and both times are
// printed side by side.
#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "fenwix/engine/distance.h"
#include "fenwix/engine/parallel.h"
#include "fenwix/engine/random.h"
#include "fenwix/formats/format.h"
#include "permanova_permtest.h"
#include "support/benchmark_main.h"
#include "support/side_by_side.h"

namespace {

using namespace fw::grp::permanova;

constexpr int kSpecies = 30, kGroups = 4, kRuns = 999;
const int kUnits = [] {
  const char* v = std::getenv("FW_BENCH_PERMANOVA_UNITS");
  const int units = v ? std::atoi(v) : 0;
  return units >= 2 * kGroups ? units : 1000;
}();

struct Data {
  std::vector<float> x;  // row by row
  std::vector<std::int32_t> groups;
};

const Data& data() {
  static const Data d = [] {
    Data out;
    std::mt19937 gen(2026);
    out.x.resize(static_cast<std::size_t>(kUnits) * kSpecies);
    out.groups.resize(kUnits);
    for (int i = 0; i < kUnits; ++i) {
      const int g = i % kGroups;
      out.groups[static_cast<std::size_t>(i)] = g + 1;
      for (int s = 0; s < kSpecies; ++s) {
        std::gamma_distribution<float> gamma(0.6f, s % kGroups == g ? 5.0f : 4.0f);
        out.x[static_cast<std::size_t>(i) * kSpecies + s] = std::round(gamma(gen));
      }
      out.x[static_cast<std::size_t>(i) * kSpecies + static_cast<std::size_t>(i % kSpecies)] += 1;
    }
    return out;
  }();
  return d;
}

// The engine's work after reading: squared distances, then the permutation test.
double analyse(int threads) {
  const Data& d = data();
  fw::eng::PackedSquares dist;
  std::string name;
  fw::eng::computeSquares(fw::eng::DistanceMeasure::Sorensen,
                          fw::eng::DataView::rowMajor(d.x, kUnits, kSpecies), {}, dist, name);
  std::vector<std::int32_t> labels = d.groups;
  fw::eng::RandomState random;
  std::int32_t seed = -1234;
  fw::eng::urand(seed, random);
  fw::eng::NullProgress quiet;
  fw::eng::TextOut out;  // not opened: nothing is written in the one-way design
  PermInput in;
  in.design = Design::OneWay;
  in.d = &dist;
  in.labelsA = labels;
  in.a = kGroups;
  in.b = 1;
  in.runs = kRuns;
  PermServices s;
  s.random = &random;
  s.progress = &quiet;
  s.result = &out;
  s.threads = threads;
  PermOutcome o;
  permtest(in, s, o);
  return o.p(0, kRuns);
}

void BM_PermanovaOneWay(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  data();
  double p = 0;
  for (auto _ : state) benchmark::DoNotOptimize(p = analyse(threads));
  state.counters["p"] = p;  // the same in every build whose ties agree
  state.SetLabel(std::to_string(threads == 0 ? fw::eng::workerCount() : threads) + " threads");
}
BENCHMARK(BM_PermanovaOneWay)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// adonis2 on the same data and design, timed inside R.
void compareWithAdonis2() {
  if (!std::filesystem::exists("/usr/bin/Rscript")) {
    std::printf("Rscript not found: no side-by-side run with adonis2.\n");
    return;
  }
  const auto dir = std::filesystem::temp_directory_path() / "fenwix_bench_permanova";
  std::filesystem::create_directories(dir);
  {
    std::ofstream csv(dir / "data.csv");
    const Data& d = data();
    for (int i = 0; i < kUnits; ++i) {
      csv << d.groups[static_cast<std::size_t>(i)];
      for (int s = 0; s < kSpecies; ++s)
        csv << ',' << fw::bench::number(d.x[static_cast<std::size_t>(i) * kSpecies + s]);
      csv << '\n';
    }
    std::ofstream r(dir / "adonis2.R");
    r << "suppressPackageStartupMessages(library(vegan))\n"
         "m <- as.matrix(read.csv('"
      << (dir / "data.csv").string()
      << "', header = FALSE))\n"
         "g <- data.frame(G = factor(m[, 1]))\n"
         "d <- vegdist(m[, -1], method = 'bray')\n"
         "t <- system.time(fit <- adonis2(d ~ G, data = g, permutations = 999))\n"
         "cat(sprintf('%.3f %.6g %.6g\\n', t[['elapsed']], fit$F[1], fit[['Pr(>F)']][1]))\n";
  }
  const auto start = std::chrono::steady_clock::now();
  const double p = analyse(0);
  const double ours =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::string reply =
      fw::bench::runCommand("/usr/bin/Rscript --vanilla " + (dir / "adonis2.R").string() + " 2>&1");
  std::filesystem::remove_all(dir);
  double theirs = 0;
  const char* end = reply.data() + reply.size();
  const auto parsed = std::from_chars(reply.data(), end, theirs);
  std::printf("\nPERMANOVA one-way, %d units, %d groups, %d permutations (Bray-Curtis):\n", kUnits,
              kGroups, kRuns);
  std::printf("  this engine (distances + test, %d threads): %8.3f s, p = %.4f\n",
              fw::eng::workerCount(), ours, p);
  if (parsed.ec != std::errc()) {
    std::printf("  adonis2 did not run: %s\n", reply.c_str());
    return;
  }
  std::printf("  vegan adonis2 (distances excluded):         %8.3f s  [elapsed F p: %s", theirs,
              reply.c_str());
  if (reply.empty() || reply.back() != '\n') std::printf("\n");
  std::printf("  speed-up: %.1fx\n", theirs / ours);
}

}  // namespace

int main(int argc, char** argv) {
  return fw::bench::runBenchmarksThen(argc, argv, compareWithAdonis2);
}
