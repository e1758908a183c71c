// DCA at the size the issue names: 1,000 sample units of 200 species, sparse like
// community data (most cells 0), with rescaling and 26 segments, and RA on the same
// data. After the benchmarks, when /usr/bin/Rscript is present, the same data go to
// vegan's decorana and both times are printed side by side.
#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "fenwix/secondstage/community.h"
#include "fenwix/secondstage/detrend.h"
#include "support/side_by_side.h"

namespace {

constexpr int kUnits = 1000, kSpecies = 200;

// Species with Gaussian responses along two gradients, rounded to whole numbers;
// every unit and species keeps at least one value.
const fw::eng::Matrix& data() {
  static const fw::eng::Matrix m = [] {
    fw::eng::Matrix out;
    out.allocate(kUnits, kSpecies);
    std::mt19937 gen(2026);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<double> optimum1(kSpecies), optimum2(kSpecies);
    for (int j = 0; j < kSpecies; ++j) {
      optimum1[static_cast<std::size_t>(j)] = u(gen);
      optimum2[static_cast<std::size_t>(j)] = u(gen);
    }
    for (int i = 0; i < kUnits; ++i) {
      const double g1 = u(gen), g2 = u(gen);
      for (int j = 0; j < kSpecies; ++j) {
        const double d1 = (g1 - optimum1[static_cast<std::size_t>(j)]) / 0.12;
        const double d2 = (g2 - optimum2[static_cast<std::size_t>(j)]) / 0.25;
        out.x(i, j) = static_cast<float>(std::floor(20.0 * std::exp(-(d1 * d1 + d2 * d2) / 2)));
      }
      out.x(i, i % kSpecies) += 1.0f;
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

// decorana on the same data, timed inside R (reading the data excluded).
void compareWithDecorana() {
  if (!std::filesystem::exists("/usr/bin/Rscript")) {
    std::printf("Rscript not found: no side-by-side run with decorana.\n");
    return;
  }
  const auto dir = std::filesystem::temp_directory_path() / "fenwix_bench_dca";
  std::filesystem::create_directories(dir);
  {
    std::ofstream csv(dir / "data.csv");
    const fw::eng::Matrix& m = data();
    for (int i = 0; i < kUnits; ++i) {
      for (int j = 0; j < kSpecies; ++j) csv << (j ? "," : "") << fw::bench::number(m.x(i, j));
      csv << '\n';
    }
    std::ofstream r(dir / "decorana.R");
    r << "suppressPackageStartupMessages(library(vegan))\n"
         "m <- as.matrix(read.csv('"
      << (dir / "data.csv").string()
      << "', header = FALSE))\n"
         "t <- system.time(fit <- decorana(m))\n"
         "cat(sprintf('%.3f %.4f %.4f\\n', t[['elapsed']], fit$evals.decorana[1],\n"
         "            diff(range(fit$rproj[, 1]))))\n";
  }
  const auto start = std::chrono::steady_clock::now();
  const fw::sst::CaResult ours = analyse(fw::sst::CaMethod::Dca);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::string reply = fw::bench::runCommand("/usr/bin/Rscript --vanilla " +
                                                  (dir / "decorana.R").string() + " 2>&1");
  std::filesystem::remove_all(dir);
  double theirs = 0;
  const auto parsed = std::from_chars(reply.data(), reply.data() + reply.size(), theirs);
  std::printf("\nDCA, %d units by %d species, rescaled, 26 segments:\n", kUnits, kSpecies);
  std::printf("  this engine:      %8.3f s  [eigenvalue 1 %.4f, length 1 %.4f]\n", seconds,
              ours.axis[0].eigenvalue, ours.axis[0].length);
  if (parsed.ec != std::errc()) {
    std::printf("  decorana did not run: %s\n", reply.c_str());
    return;
  }
  std::printf("  vegan decorana:   %8.3f s  [elapsed eigenvalue length: %s", theirs, reply.c_str());
  if (reply.empty() || reply.back() != '\n') std::printf("\n");
  std::printf("  speed-up: %.1fx\n", theirs / seconds);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  compareWithDecorana();
  return 0;
}
