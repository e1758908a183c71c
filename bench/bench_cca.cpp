// DIRGRAD's whole job side by side with vegan: CCA of synthetic community matrices
// (200, 1,000 and 3,000 units by 100 species) on three environmental variables with a
// Monte Carlo test of 99 and of 999 randomized runs (the run count of the options counts
// the real data as one run: 100 and 1000 there), through fenwix-run on one thread and on
// all, against cca(x ~ ., env) + anova.cca with as many permutations, timed inside R where
// /usr/bin/Rscript and vegan are installed. FW_BENCH_CCA_RUNS chooses the randomized
// runs, e.g. "999". Both first eigenvalues are printed beside
// the times. Two kinds of environmental data: three variables of pure noise, and three
// that structure the community (its two gradients with a little noise, and one of
// noise): the real data's reciprocal averaging takes more iterations where its axes are
// strong; the randomized runs do not iterate. FW_BENCH_CCA_SIZES
// limits the sizes, e.g. "200,1000"; FW_BENCH_ROUNDS the rounds (5).
//
// Measured on the shared 8-core build machine while seven other builds ran (load
// average about 35), 1,000 x 100 with a quarter of the cells non-zero and 20 runs, one
// thread: 0.72 s before the weighted averages skipped the zero cells and the regression
// found (Z'WZ)^-1 once per run, 0.29 s after, with the same files. This benchmark's
// denser matrices (about half the cells non-zero), 99 runs, same load: 200 units
// 0.19 s on one thread, 0.23 s on 8, vegan 0.06 s; 1,000 units 1.05 s and 0.80 s,
// vegan 0.17 s. The iteration is three quarters of the time: reciprocal averaging
// until the scores settle, where vegan takes one singular value decomposition.
//
// Then the randomized runs solved on all cores while the calling thread solves the real
// data (one thread draws the shuffles in run order, the others take each as it comes),
// the averaging steps four sums at a time over every cell of dense data (the products of
// zero cells leave the sums as they are), the regression's weights found once per fit and
// no tie count for Kendall's notes in randomized runs; every file the same on one thread
// and on eight. Same machine, not niced, load average 3.1 (`uptime`), against the lead's
// quiet-machine figures at the start of this work (1,000 units: 1 thread 0.91 s, 8 threads
// 0.22 s, vegan 0.15 s, ratio 1.47):
//   200 units: 1 thread 0.05 s, 8 threads 0.03 s, vegan 0.04 s
//   1,000 units: 1 thread 0.27 s, 8 threads 0.10 s, vegan 0.15 s, ratio 0.68
//   3,000 units: 1 thread 1.37 s, 8 threads 0.31 s, vegan 0.46 s, ratio 0.68
//
// Then every randomized run's statistics found directly, the shuffled variables centred
// and scaled with the run's weights: the squared singular values of Q'F (Q an
// orthonormal basis of the weighted variables, F the fixed chi-square contributions), a
// 3 by 100 product a run here, in place of three axes of reciprocal averaging. The README
// gives the paired figures against vegan (two pinned cores, seven other builds beside).
//
// Last, the field's own data at their size: varespec with all 14 of varechem's variables
// under both hypotheses, which FW_BENCH_CCA_SIZES does not limit. With each run's basis
// built in long double and its bounds following the space the variables span, 999 runs
// on one pinned core, five rounds alternating with the tree before (whose p was wrong
// from about nine variables on), load average about 20: hypothesis 1 0.25 s before,
// 0.37 s after (median of the paired ratios 1.48); hypothesis 2 0.39 s and 0.47 s (1.20);
// cca + anova.cca 0.10 s: about a tenth of a millisecond more a run.
//
// Then a randomized run first with its basis in double, orthogonalized twice and bounded as
// the long double one is, kept only where it places axis 1 certainly above or below the
// observed one (every other run as before, so that every file is the same byte for byte),
// and with one or two variables under shuffled rows the axes beyond them from one
// spectrum of the main matrix in place of Lanczos steps in every run. CPU seconds (user,
// /usr/bin/time) of fenwix-run on one pinned core, 999 runs, 5 rounds alternating with
// the tree before (main), the tree that brought the long double basis and the tree before
// that, load average 10-16 from other builds, medians:
//   1,000 x 100 on ten variables of noise: 1.00 s; before 1.92 s (median paired ratio
//     0.52), long double basis brought 10.5 s, before it 1.94 s; cca + anova 3.3-3.8 s;
//   1,000 x 100 Poisson counts on their two gradients: 0.37 s; before 3.55 s (0.12), 8.1 s,
//     3.7 s; cca + anova 1.08-1.18 s CPU in R;
//   varespec on varechem's 14 variables, 9,999 runs: rows shuffled 0.79 s; before 1.42 s
//     (0.55), 1.27 s, 1.06 s; the columns of varespec shuffled (drawing the shuffles is
//     half of it) 2.17 s, before 2.52 s (0.83), 2.62 s, 1.66 s; 11 rounds beside the tree
//     before the long double basis alone 1.67 s and 1.48 s, median paired ratio 1.02.
// This benchmark beside R on the same core (wall seconds, 3 rounds, load 10-16), the
// Poisson community on its two gradients: 200 units 0.23 s, R 0.34 s; 1,000 units 0.85 s,
// R 1.45 s; 3,000 units 2.9 s, R 9.1 s. Ten variables of noise: 0.60 s, R 0.73 s; 1.58 s,
// R 3.78 s; 11.3 s, R 25.1 s.
//
// Then the randomized runs with two variables on more threads. 1,000 x 100 Poisson counts on
// their two gradients, 999 runs, the rows shuffled: a run is a few tenths of a millisecond,
// and the calling thread, which takes the runs in order, also makes the progress gauge's
// calls of each run's shuffle (one a row: a million calls, about a third of a one-thread
// run), so that a drawing thread beside eight solvers, all woken at every run drawn, solved
// and taken (the kernel's time 0.11-0.19 s of the run), gave 8 threads no gain. Now the
// thread that claims a run draws it (claims and draws in run order under a lock of their
// own), the calling thread solves runs too while it waits, no thread runs beyond the worker
// count, and a thread is woken only for what it waits for (the kernel's time 0.02-0.07 s).
// Wall seconds of fenwix-run (bench/support's paired way by hand: the tree before and after
// in turn each round, FW_THREADS=1 and 8), 7 rounds, load average 15-18 from other builds,
// medians: before 1 thread 0.60 s, 8 threads 0.63 s (median paired ratio 8 / 1: 1.13); after
// 0.73 s and 0.42 s (0.56). The one-thread path is the same code in both trees: the gap of
// their one-thread medians is the load's noise (an earlier set of 9 rounds: 0.68 s and 0.67
// s). With the main matrix's columns shuffled (199 runs, 2 rounds) 8 threads stay at
// 0.65-0.8 of one in both trees: drawing the shuffles is 53 % of a one-thread run (perf), and
// one random stream drawn in run order is what keeps every file the same on any thread
// count. Every file the same on 1, 2 and 8 threads, before and after.
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fenwix/engine/parallel.h"
#include "support/side_by_side.h"

namespace {

using namespace fw::bench;

// Three environmental variables: pure noise, or the community's two gradients with a
// tenth of their spread in noise and a third variable of noise.
std::vector<double> environment(int n, unsigned seed, const std::vector<double>* gradients) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> g(0.0, 1.0);
  std::vector<double> e(static_cast<std::size_t>(n) * 3);
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
    for (std::size_t v = 0; v < 3; ++v)
      e[i * 3 + v] = gradients && v < 2 ? (*gradients)[i * 2 + v] + 0.03 * g(rng) : g(rng);
  return e;
}

// `q` environmental variables of pure noise.
std::vector<double> noise(int n, int q, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> g(0.0, 1.0);
  std::vector<double> e(static_cast<std::size_t>(n) * static_cast<std::size_t>(q));
  for (double& v : e) v = g(rng);
  return e;
}

// A community of Poisson counts around Gaussian responses to two gradients (each species
// an optimum on both, a tolerance of 0.15 and a top of 1 to 20), with the gradients; a
// unit or species left empty is given one individual of the species or unit expected most.
std::vector<double> poissonCommunity(int n, int p, unsigned seed, std::vector<double>& gradients) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<double> ox(static_cast<std::size_t>(p)), oy(ox.size()), top(ox.size());
  for (std::size_t s = 0; s < ox.size(); ++s)
    ox[s] = u(rng), oy[s] = u(rng), top[s] = 1 + 19 * u(rng);
  const std::size_t rows = static_cast<std::size_t>(n), cols = static_cast<std::size_t>(p);
  std::vector<double> x(rows * cols), mu(rows * cols);
  gradients.assign(rows * 2, 0.0);
  for (std::size_t i = 0; i < rows; ++i) {
    gradients[i * 2] = u(rng);
    gradients[i * 2 + 1] = u(rng);
    for (std::size_t s = 0; s < cols; ++s) {
      const double dx = gradients[i * 2] - ox[s], dy = gradients[i * 2 + 1] - oy[s];
      mu[i * cols + s] = top[s] * std::exp(-(dx * dx + dy * dy) / (2 * 0.15 * 0.15));
      x[i * cols + s] = static_cast<double>(std::poisson_distribution<int>(mu[i * cols + s])(rng));
    }
  }
  for (std::size_t i = 0; i < rows; ++i) {
    std::size_t best = 0;
    double sum = 0;
    for (std::size_t s = 0; s < cols; ++s) {
      sum += x[i * cols + s];
      if (mu[i * cols + s] > mu[i * cols + best]) best = s;
    }
    if (sum == 0) x[i * cols + best] = 1;
  }
  for (std::size_t s = 0; s < cols; ++s) {
    std::size_t best = 0;
    double sum = 0;
    for (std::size_t i = 0; i < rows; ++i) {
      sum += x[i * cols + s];
      if (mu[i * cols + s] > mu[best * cols + s]) best = i;
    }
    if (sum == 0) x[best * cols + s] = 1;
  }
  return x;
}

// The R script that times vegan's CCA and its permutation test of `runs` arrangements on
// main.csv and second.csv, printing the seconds and the first eigenvalue.
std::string veganScript(int runs) {
  return "suppressPackageStartupMessages(library(vegan))\n"
         "x <- as.matrix(read.csv('main.csv', header = FALSE))\n"
         "e <- as.data.frame(read.csv('second.csv', header = FALSE))\n"
         "set.seed(1)\n"
         "t <- system.time({ m <- cca(x ~ ., e); a <- anova(m, permutations = " +
         std::to_string(runs) +
         ") })\n"
         "cat(sprintf('%.3f %.4f\\n', t[['elapsed']], m$CCA$eig[1]))\n";
}

// DIRGRAD on the inputs written in `dir` beside R's `script`, round by round: on one thread,
// whose report gives the first eigenvalue, on all `threads`, and R, whose reply gives its own
// ("?" for a side that gave none).
struct Paired {
  Rounds rounds;
  std::string ours = "?", theirs = "?";
};
Paired pairedRounds(const fs::path& driver, const fs::path& dir, const std::string& settings,
                    int threads, bool withR, const std::string& script) {
  Paired p;
  p.rounds = runRounds(
      roundsChosen(),
      [&] {
        const double s = timeEngine(driver, dir / "one", dir / "main.wk1", settings, "DIRGRAD", 1);
        p.ours = firstAfter(dir / "one" / "RESULT.TXT", "Eigenvalue");
        return s;
      },
      [&] {
        return timeEngine(driver, dir / "all", dir / "main.wk1", settings, "DIRGRAD", threads);
      },
      rRound(withR, dir, script, p.theirs));
  return p;
}

}  // namespace

int main() {
  const fs::path driver = engineDriver();
  if (driver.empty()) return 0;
  std::vector<int> sizes = {200, 1000, 3000};
  if (const char* only = std::getenv("FW_BENCH_CCA_SIZES")) {
    sizes.clear();
    std::istringstream in(only);
    for (std::string item; std::getline(in, item, ',');) sizes.push_back(std::stoi(item));
  }
  std::vector<int> randomized = {99, 999};
  if (const char* only = std::getenv("FW_BENCH_CCA_RUNS")) {
    randomized.clear();
    std::istringstream in(only);
    for (std::string item; std::getline(in, item, ',');) randomized.push_back(std::stoi(item));
  }
  // FW_BENCH_CCA_CASES chooses among "three" (three variables, above), "many" (ten of
  // noise), "two" (the Poisson community on its two gradients) and "field" (varespec);
  // all when unset. FW_BENCH_CCA_KEEP names a folder that keeps each case's inputs.
  const std::string cases = std::getenv("FW_BENCH_CCA_CASES") ? std::getenv("FW_BENCH_CCA_CASES")
                                                              : "three,many,two,field";
  const auto chosen = [&](const std::string& name) {
    return ("," + cases + ",").find("," + name + ",") != std::string::npos;
  };
  const char* keep = std::getenv("FW_BENCH_CCA_KEEP");
  const auto kept = [&](const fs::path& from, const std::string& name) {
    if (!keep) return;
    const fs::path to = fs::path(keep) / name;
    fs::create_directories(to);
    for (const char* file : {"main.wk1", "second.wk1", "main.csv", "second.csv"})
      fs::copy_file(from / file, to / file, fs::copy_options::overwrite_existing);
  };
  constexpr int kSpecies = 100;
  const bool withR = haveR("vegan");
  const int threads = fw::eng::workerCount();
  const fs::path dir = fs::temp_directory_path() / ("fenwix_bench_cca_" + std::to_string(getpid()));
  for (const int runs : randomized) {
    if (!chosen("three")) break;
    const std::string settings =
        "--second " + (dir / "second.wk1").string() +
        " --set CcaRandomizationTest=1 --set CcaRandomizationRuns=" + std::to_string(runs + 1) +
        " --set CcaRandomOption=1 --set CcaRandomSeeds=1234";
    const std::string script = veganScript(runs);
    std::printf(
        "DIRGRAD (CCA, %d randomized runs) against vegan::cca + anova.cca(permutations = %d)\n",
        runs, runs);
    for (const int n : sizes) {
      for (const bool structured : {false, true}) {
        fs::create_directories(dir);
        std::vector<double> gradients;
        writeInputs(dir, "main", makeMatrix(n, kSpecies, 42, &gradients), n, kSpecies);
        writeInputs(dir, "second", environment(n, 7, structured ? &gradients : nullptr), n, 3);
        const Paired paired = pairedRounds(driver, dir, settings, threads, withR, script);
        std::printf("  %4d x %3d, %s environment: eigenvalue 1 ours %s, R %s\n", n, kSpecies,
                    structured ? "structuring" : "noise", paired.ours.c_str(),
                    paired.theirs.c_str());
        printRounds(paired.rounds, threads, "cca + anova");
        fs::remove_all(dir);
      }
    }
  }
  // Many variables (ten of noise beside the synthetic community) and two (the Poisson
  // community on its own two gradients), with the rows of the variables shuffled (option
  // 0); FW_BENCH_CCA_OPTIONS="0,1" adds the main matrix shuffled within its columns.
  std::vector<int> options = {0};
  if (const char* only = std::getenv("FW_BENCH_CCA_OPTIONS")) {
    options.clear();
    std::istringstream in(only);
    for (std::string item; std::getline(in, item, ',');) options.push_back(std::stoi(item));
  }
  for (const char* name : {"many", "two"}) {
    if (!chosen(name)) continue;
    const bool two = std::string(name) == "two";
    for (const int runs : randomized)
      for (const int n : sizes)
        for (const int option : options) {
          fs::create_directories(dir);
          std::vector<double> gradients;
          if (two) {
            writeInputs(dir, "main", poissonCommunity(n, kSpecies, 11, gradients), n, kSpecies);
            writeInputs(dir, "second", gradients, n, 2);
          } else {
            writeInputs(dir, "main", makeMatrix(n, kSpecies, 42, &gradients), n, kSpecies);
            writeInputs(dir, "second", noise(n, 10, 7), n, 10);
          }
          kept(dir, std::string(name) + "-" + std::to_string(n));
          const std::string settings = "--second " + (dir / "second.wk1").string() +
                                       " --set CcaRandomizationTest=1 --set CcaRandomizationRuns=" +
                                       std::to_string(runs + 1) +
                                       " --set CcaHypothesis=" + std::to_string(option) +
                                       " --set CcaRandomOption=1 --set CcaRandomSeeds=1234";
          const Paired paired =
              pairedRounds(driver, dir, settings, threads, withR, veganScript(runs));
          std::printf(
              "DIRGRAD, %d x %d %s, hypothesis option %d, %d randomized runs: eigenvalue 1 ours "
              "%s, R %s\n",
              n, kSpecies,
              two ? "Poisson counts on their two gradients" : "on ten variables of noise", option,
              runs, paired.ours.c_str(), paired.theirs.c_str());
          printRounds(paired.rounds, threads, "cca + anova");
          fs::remove_all(dir);
        }
  }
  // The field's data: varespec with all 14 of varechem's variables, under both hypotheses,
  // each run's statistics with the bounds that decide its ties (the basis of 14 variables
  // in long double); R's time is that of the same cca and anova.cca.
  for (const int runs : randomized)
    for (const int hypothesis : {1, 2}) {
      if (!chosen("field")) break;
      fs::create_directories(dir);
      int n = 0, p = 0, q = 0;
      // The tables read first: an argument's order of evaluation is not the call's.
      const std::vector<double> species = fw::bench::fieldTable("varespec", n, p);
      const std::vector<double> chemistry = fw::bench::fieldTable("varechem", n, q);
      writeInputs(dir, "main", species, n, p);
      writeInputs(dir, "second", chemistry, n, q);
      kept(dir, "field");
      const std::string settings =
          "--second " + (dir / "second.wk1").string() +
          " --set CcaRandomizationTest=1 --set CcaRandomizationRuns=" + std::to_string(runs + 1) +
          " --set CcaHypothesis=" + std::to_string(hypothesis - 1) +
          " --set CcaRandomOption=1 --set CcaRandomSeeds=1234";
      const std::string script = veganScript(runs);
      const Paired paired = pairedRounds(driver, dir, settings, threads, withR, script);
      std::printf(
          "DIRGRAD, varespec on varechem's 14 variables, hypothesis %d, %d randomized runs: "
          "eigenvalue 1 ours %s, R %s\n",
          hypothesis, runs, paired.ours.c_str(), paired.theirs.c_str());
      printRounds(paired.rounds, threads, "cca + anova");
      fs::remove_all(dir);
    }
  if (!withR) std::printf("  Rscript or vegan not installed: no side-by-side run.\n");
  return 0;
}
