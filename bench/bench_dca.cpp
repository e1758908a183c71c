// DCA on 1,000 sample units of 200 species (FW_BENCH_DCA_SPECIES chooses another count),
// sparse like community data (most cells 0), with rescaling and 26 segments, RA on the same data,
// and PORTER's export of them in the condensed format that DCA reads. After the benchmarks the
// whole job a user waits for (PORTER's export, then DETREND, through fenwix-run) is timed in rounds
// beside vegan's decorana, where /usr/bin/Rscript and vegan are installed.
//
// The whole job beside decorana, one pinned core (taskset -c 6), seven rounds each, 17 December
// 2026 01:29 UTC, load average 5.3-7.1 from other builds: 1,000 units by 200 species, the job
// 0.116 s on one thread (0.110-0.216), decorana 0.030 s (0.029-0.042), median of the rounds'
// ratios 3.7 (3.0-7.4), kernel alone 0.019 s; 1,000 by 100 species (FW_BENCH_DCA_SPECIES=100),
// 0.084 s (0.067-0.109) against 0.026 s (0.017-0.029), ratio 3.3 (2.5-5.7), kernel 0.010 s.
// Both sides' first eigenvalues agreed (0.8836 and 0.8824).
//
// The same, 17 December 2026 07:09-07:49 UTC, load average 13-26 from other builds and tests,
// seven rounds a run: 200 species, four runs unpinned, the medians of the rounds' ratios (one
// thread over decorana) 3.6-7.5 (2.5-13 round by round), three runs on one pinned core
// (taskset -c 7) 4.3-5.5 (2.1-7.6); 100 species 4.9-10 (3.7-13) and 4.7-5.5 (2.6-7.4); kernel
// alone 0.029-0.035 s and 0.014-0.019 s unpinned. The output of each run is in BESIDE-R.md.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fenwix/datamod/condensed.h"
#include "fenwix/engine/parallel.h"
#include "fenwix/engine/progress.h"
#include "fenwix/formats/format.h"
#include "fenwix/secondstage/community.h"
#include "fenwix/secondstage/detrend.h"
#include "support/benchmark_main.h"
#include "support/side_by_side.h"

namespace {

constexpr int kUnits = 1000;

// The species count: 200, or FW_BENCH_DCA_SPECIES.
int speciesCount() {
  static const int n = [] {
    const char* given = std::getenv("FW_BENCH_DCA_SPECIES");
    const int v = given ? std::atoi(given) : 0;
    return v > 0 ? v : 200;
  }();
  return n;
}

// Species with Gaussian responses along two gradients, rounded to whole numbers;
// every unit and species keeps at least one value.
const fw::eng::Matrix& data() {
  static const fw::eng::Matrix m = [] {
    const int species = speciesCount();
    fw::eng::Matrix out;
    out.allocate(kUnits, species);
    std::mt19937 gen(2026);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<double> optimum1(species), optimum2(species);
    for (int j = 0; j < species; ++j) {
      optimum1[static_cast<std::size_t>(j)] = u(gen);
      optimum2[static_cast<std::size_t>(j)] = u(gen);
    }
    for (int i = 0; i < kUnits; ++i) {
      const double g1 = u(gen), g2 = u(gen);
      for (int j = 0; j < species; ++j) {
        const double d1 = (g1 - optimum1[static_cast<std::size_t>(j)]) / 0.12;
        const double d2 = (g2 - optimum2[static_cast<std::size_t>(j)]) / 0.25;
        out.x(i, j) = static_cast<float>(std::floor(20.0 * std::exp(-(d1 * d1 + d2 * d2) / 2)));
      }
      out.x(i, i % species) += 1.0f;
    }
    return out;
  }();
  return m;
}

fw::sst::CaResult analyse(fw::sst::CaMethod method) {
  fw::sst::Community t;
  fw::sst::buildCommunity(data(), t);
  fw::sst::CaSettings s;
  s.method = method;
  fw::sst::CaResult r;
  fw::sst::ordinate(t, s, r, {});
  return r;
}

void BM_Dca(benchmark::State& state) {
  data();
  for (auto _ : state) benchmark::DoNotOptimize(analyse(fw::sst::CaMethod::Dca));
}
BENCHMARK(BM_Dca)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Ra(benchmark::State& state) {
  data();
  for (auto _ : state) benchmark::DoNotOptimize(analyse(fw::sst::CaMethod::Ra));
}
BENCHMARK(BM_Ra)->Unit(benchmark::kMillisecond)->UseRealTime();

// PORTER's export of the same data in the condensed format, which decides on every value
// whether a form gives it back before writing it.
void BM_CondensedExport(benchmark::State& state) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("fenwix_bench_deco_" + std::to_string(getpid()) + ".fil");
  fw::datamod::CondensedHead head;
  head.title = "bench";
  for (auto _ : state) {
    fw::eng::TextOut out(file);
    fw::eng::NullProgress progress;
    fw::eng::EngineError err;
    int lastPos = 0;
    benchmark::DoNotOptimize(
        fw::datamod::writeCondensed(data(), head, out, progress, lastPos, err));
  }
  std::filesystem::remove(file);
}
BENCHMARK(BM_CondensedExport)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole DCA job a user waits for (PORTER's export of the condensed file, then
// DETREND, through fenwix-run with its process start, files and report) and the
// kernel alone, against decorana timed inside R (reading the data excluded), in rounds.
void compareWithDecorana() {
  namespace fs = std::filesystem;
  const fs::path driver = fw::bench::engineDriver();
  if (driver.empty()) return;
  const bool withR = fw::bench::haveR("vegan");
  const fs::path dir = fs::temp_directory_path() / ("fenwix_bench_dca_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fw::eng::Matrix& m = data();
  const int species = speciesCount();
  std::vector<double> x(static_cast<std::size_t>(kUnits) * species);
  for (int i = 0; i < kUnits; ++i)
    for (int j = 0; j < species; ++j) x[static_cast<std::size_t>(i) * species + j] = m.x(i, j);
  fw::bench::writeInputs(dir, "main", x, kUnits, species);
  const std::string script =
      "suppressPackageStartupMessages(library(vegan))\n"
      "m <- as.matrix(read.csv('main.csv', header = FALSE))\n"
      "t <- system.time(fit <- decorana(m))\n"
      "cat(sprintf('%.3f %.4f\\n', t[['elapsed']], fit$evals.decorana[1]))\n";
  const std::string settings =
      "--set ImportExportOption=2 --set FileType=2 --set DCARA=1 --set ExportName=DECO.FIL";
  std::string ours = "?", theirs = "?";
  std::vector<double> kernel;
  const fw::bench::Rounds t = fw::bench::runRounds(
      fw::bench::roundsChosen(),
      [&] {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(analyse(fw::sst::CaMethod::Dca));
        kernel.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        const double s =
            fw::bench::timeEngine(driver, dir / "one", dir / "main.wk1", settings, "PORTER", 1);
        ours = fw::bench::firstAfter(dir / "one" / "RESULT.TXT", "Eigenvalue (iteration)");
        return s;
      },
      [&] {
        return fw::bench::timeEngine(driver, dir / "all", dir / "main.wk1", settings, "PORTER",
                                     fw::eng::workerCount());
      },
      fw::bench::rRound(withR, dir, script, theirs));
  fs::remove_all(dir);
  std::printf(
      "\nDCA, %d units by %d species, rescaled, 26 segments: the whole job (PORTER then "
      "DETREND) against decorana\n",
      kUnits, species);
  std::printf("  eigenvalue 1: ours %s, decorana %s; the kernel alone %.3f s (median)\n",
              ours.c_str(), theirs.c_str(), fw::bench::median(kernel));
  fw::bench::printRounds(t, fw::eng::workerCount(), "decorana");
}

}  // namespace

int main(int argc, char** argv) {
  return fw::bench::runBenchmarksThen(argc, argv, compareWithDecorana);
}
