// What a whole job costs as a user meets it: the wall time and the peak memory (the largest
// resident set of the fenwix-run process) of SCALER's randomization test, POLAR and MATCORR on
// Gaussian-response communities of 3,000 units by 100 species, on one thread and on all
// cores, each beside the same job run by an earlier build's driver when FW_BENCH_BASE names it
// (its fenwix-run). Rounds alternate the two builds, so that a change of load falls on both.
//
//   build/bench/bench_costs                       all three jobs, FW_BENCH_ROUNDS rounds (5)
//   FW_BENCH_JOBS=SCALER build/bench/bench_costs  only those named (comma-separated)
//   FW_BENCH_UNITS=1000                           another size
//   FW_BENCH_THREADS=8                            only that thread count (else 1 and all cores)
//   FW_BENCH_BASE=/tmp/costs-base/build/bin/fenwix-run   beside an earlier build
//   FW_BENCH_COUNTS=1                             the community rounded to whole counts, whose
//                                                 singles are the values as typed
//
// The earlier build is a worktree of the commit before, built with the same configuration
// (819da714 for SCALER's rankings held to its budgets and POLAR's one pass of distances):
//   git worktree add /tmp/costs-base 819da714
//   cmake -S /tmp/costs-base -B /tmp/costs-base/build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
//   ninja -C /tmp/costs-base/build fenwix-run METER SCALER POLAR MATCORR
//
// SCALER: Sorensen, 2 axes, 4 real runs and 19 randomized, at most 50 iterations, seeded: its
// peak is the ranking of a batch's randomized runs, which its budgets hold to 2 GiB across the
// threads and 768 MiB for the batch. POLAR: Sorensen, variance-regression endpoints, 3 axes.
// MATCORR: Sorensen on the community against Euclidean on three environmental variables,
// 99 randomized runs. PAIRWISE, LINKAGE, PERMANOVA, GRPDIFF and FIDELITY (FW_BENCH_JOBS names
// them): Sorensen, on the community's singles, the path of data that a single holds as typed,
// beside the build before typed values (819da714) at 1,000 units. PLACER (FW_BENCH_JOBS names
// it): 20 new units of another such community placed, Sorensen, one axis at a time, into the
// two axes of a calibration of the community's units (scores along two gradients of the unit
// numbers; a count matrix, the single path), beside 819da714 at 1,000 units:
//   FW_BENCH_JOBS=PLACER FW_BENCH_UNITS=1000
//   FW_BENCH_BASE=/tmp/costs-base/build/bin/fenwix-run build/bench/bench_costs
// (the base built as above, with PLACER among its targets)
//
// Remove the earlier build's worktree afterwards (git worktree remove /tmp/costs-base).
//
// Figures: quiet shared 8-core virtual machine, 18 December (load 1 to 5, nothing else running),
// medians of the rounds, time / peak resident set; "before" the build named beside each.
// POLAR and MATCORR at 3,000 units, 3 rounds, beside 863d69c5 (before the values as typed)
// (POLAR taken again later that day: counts 5 rounds, non-integer 7):
//                      1 thread: before     now           | 8 threads: before   now
//   POLAR, counts          0.58 s 57 MB  0.60 s 59 MB  |   0.58 s 57 MB  0.60 s 59 MB
//   POLAR, non-integer     0.59 s 57 MB  0.60 s 60 MB  |   0.59 s 57 MB  0.60 s 60 MB
//   MATCORR, counts        4.93 s 642 MB 3.12 s 161 MB |   3.92 s 642 MB 1.87 s 161 MB
//   MATCORR, non-integer   7.77 s 642 MB 4.75 s 161 MB |   5.51 s 642 MB 2.59 s 161 MB
// POLAR taken again at ac7eb4dd, 5 rounds, 1 thread: counts 0.55 s 57 MB / 0.56 s 59 MB,
// non-integer 0.55 s 57 MB / 0.55 s 59 MB. The heap's peak is the same to 16 bytes
// (valgrind's massif on another 3,000-unit count matrix: 54,205,856 B before, 54,205,872 now,
// the square and the pairs); the resident set's 0.3 to 2 MB more is the program's larger code.
// (POLAR on non-integer singles computes its distances in double from the values as typed, a
// row's pairs side by side as the single pass takes them, each pair to single as it is
// computed: at 78e8a2cf, pair by pair into a wide array, 0.82 s on one thread; earlier still,
// with its pairs held in single ahead of the square, 77 MB.)
// Count matrices (FW_BENCH_COUNTS=1) at 1,000 units, 3 rounds (PAIRWISE and PERMANOVA 9),
// beside 819da714 (before the distances took the values as typed):
//   PAIRWISE    1 thread 0.27 s / 0.29 s, 8 MB both; 8 threads 0.29 s / 0.30 s, 8 MB both
//               (taken again later that day, 9 rounds, 1 thread: 0.21 s / 0.22 s, 8 MB both)
//   LINKAGE     1 thread 0.07 s / 0.08 s, 10 MB both; 8 threads 0.08 s / 0.08 s
//   PERMANOVA   1 thread 0.10 s / 0.11 s, 11 MB both; 8 threads 0.11 s / 0.11 s, 12 MB both
//   GRPDIFF     1 thread 0.12 s / 0.13 s, 17 MB both; 8 threads 0.11 s / 0.12 s
//   FIDELITY    1 thread 0.04 s / 0.05 s, 7 MB both; 8 threads 0.04 s / 0.05 s
//   PLACER      1 thread 9.68 s 66 MB / 9.52 s 62 MB; 8 threads 6.40 s 119 MB / 6.20 s 116 MB
// (the first three rounds of PAIRWISE gave 0.22 s / 0.25 s; the nine alternate the builds and
// differ by up to 0.06 s among themselves.)
// Taken again at efd5e0d8, 9 rounds (PAIRWISE on one thread 21), 1 and 8 threads: PAIRWISE
// 0.20 s / 0.20 s, GRPDIFF 0.12 / 0.12 (8 threads 0.11 / 0.11), FIDELITY 0.04 / 0.04,
// PERMANOVA 0.07 / 0.08 (8 threads 0.08 / 0.08), LINKAGE 0.07 / 0.08, every peak the same;
// LINKAGE under hyperfine, 40 runs each: 76.8 ms +- 2.2 both, 49.9 ms of CPU both.
// SCALER at 3,000 units, beside 863d69c5, 1 round (8 threads, non-integer: 2):
//   counts, 8 threads        30.83 s 3084 MB / 31.21 s 2256 MB
//   non-integer, 1 thread    154.52 s 1185 MB / 158.18 s 1147 MB
//   non-integer, 8 threads   36.70-37.34 s 3139-3146 MB / 46.94-48.88 s 2309-2446 MB
//     taken again at 80ff5a38: 36.02 s 3147 MB / 39.48 s 2397 MB (2 rounds)
//   at 80efd03b (the distances of values as typed in one pass, not in single and then in
//   double; the second pass was 2 s of the calling thread's work ahead of the rankings):
//     non-integer, 8 threads  36.63 s 3147 MB / 37.43 s 2364 MB (2 rounds: 35.80-37.47 /
//                             36.98-37.89)
//     non-integer, 1 thread   139.79 s 1185 MB / 154.05 s 1177 MB, and again 157.17 s /
//                             149.93 s (1 round each: the rounds differ by 10 % between
//                             themselves; the profile of the second gives the later build
//                             4 % fewer samples in SCALER)
// PAIRWISE, LINKAGE and PLACER on non-integer values at 1,000 units, 5 rounds, 18 December
// (load 1.6 to 3.6), after their distances of values as typed came in one pass (439ccabb) and
// PLACER's keys, grouping and ranking were held to what they were before the rankings polled
// (27604b13, a224a657, f735a410). Beside 863d69c5 (before the values as typed):
//   PAIRWISE   1 and 8 threads  0.20 s 8 MB / 0.20 s 9 MB
//   LINKAGE    1 and 8 threads  0.07 s 10 MB / 0.08 s 11 MB
//   PLACER     1 thread         18.48 s 56 MB / 18.52 s 56 MB
//              8 threads        7.24 s 110 MB / 7.53 s 110 MB (rounds 7.11-7.33 / 7.19-7.95)
//   PLACER, counts  1 thread    8.79 s 56 MB / 8.87 s 57 MB
//                   8 threads   5.90 s 110 MB / 5.71 s 110 MB
// Beside a87cdb7c (each distance in single and then again in double), 5 rounds, taken after the
// one pass and before PLACER's three changes:
//   PAIRWISE   1 thread 0.23 s 13 MB / 0.21 s 9 MB; 8 threads 0.23 s 13 MB / 0.20 s 9 MB
//   LINKAGE    1 thread 0.11 s 15 MB / 0.08 s 11 MB; 8 threads 0.11 s 15 MB / 0.09 s 11 MB
//   PLACER     1 thread 19.27 s 62 MB / 19.28 s 62 MB; 8 threads 7.21 s / 7.18 s, 115 MB
// Before the three, PLACER held the calibration pairs' keys twice over when a new unit's were
// added (24 MB at 1,000 units), sorted their groups in pieces merged through 6 MB aside, and
// counted the work of every insertion step of its ranking: 62 MB and 3 to 4 % of the time more
// than 863d69c5, on counts as on non-integer values. Instructions of a placing of 5 units into
// 300 of counts under callgrind: 1,468 M at 863d69c5, 1,565 M before the three, 1,470 M after.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/driver_run.h"
#include "support/side_by_side.h"

namespace {

namespace fs = std::filesystem;
using fw::bench::environment;
using fw::bench::makeMatrix;
using fw::bench::writeInputs;

constexpr int kSpecies = 100;

enum class Second { None, Environment, Groups };

struct Job {
  std::string engine;
  std::vector<std::string> settings;  // "--set" values
  Second second = Second::None;
  std::string main = "main";  // the main matrix, <main>.wk1 in the bench's folder
};

constexpr int kPlacedUnits = 20;

Job jobOf(const std::string& engine, const fs::path& dir) {
  if (engine == "PLACER")
    return {"PLACER",
            {"NmsDistance=0", "CalibrationDataFile=" + (dir / "main.wk1").string(),
             "CalibrationScoresFile=" + (dir / "calib.gph").string(), "Method=1", "Flag=0",
             "Intermediate=0", "ScoresGraphFile=0", "ScoresTextFile=0", "ScoresSpreadsheet=0"},
            Second::None,
            "placed"};
  if (engine == "SCALER")
    return {"SCALER",
            {"58=0", "60=2", "61=50", "150=4", "73=1", "74=19", "153=0", "NMSAutopilot=0", "70=1",
             "71=5"}};
  if (engine == "POLAR") return {"POLAR", {"BcordDistance=0", "BcordEndPoint=1", "91=3"}};
  if (engine == "MATCORR")
    return {"MATCORR",
            {"MainMantelDistance=0", "SecondMantelDistance=3", "MantelRandomizationTest=1",
             "MantelRandomizationRuns=99", "MantelRandomOption=1", "MantelRandomSeeds=5"},
            Second::Environment};
  // The engines that take values as typed where a single does not hold them, on data a single
  // holds (the community's values are singles): their cost is that of the single path.
  if (engine == "PAIRWISE") return {"PAIRWISE", {"Distance=0", "WriteTo=0"}};
  if (engine == "LINKAGE") return {"LINKAGE", {"ClustrDistance=0", "ClustrMethod=3"}};
  if (engine == "PERMANOVA")
    return {"PERMANOVA",
            {"PerMANOVADesign=0", "PerMANOVAFactor1=Sp1", "PerMANOVADistance=0",
             "PerMANOVARandomizationTest=1", "PerMANOVARandomizationRuns=99",
             "PerMANOVARandomOption=1", "PerMANOVARandomSeeds=1234"},
            Second::Groups};
  if (engine == "GRPDIFF")
    return {
        "GRPDIFF", {"MRPPGroupingMatrix=1", "MRPPVarName=Sp1", "MRPPDistance=0"}, Second::Groups};
  if (engine == "FIDELITY")
    return {
        "FIDELITY",
        {"MRPPGroupingMatrix=1", "MRPPVarName=Sp1", "IndicatorRandomizationTest=1",
         "IndicatorRandomizationRuns=99", "IndicatorRandomOption=1", "IndicatorRandomSeeds=1234"},
        Second::Groups};
  return {engine, {}};
}

struct Cost {
  double seconds = -1;  // negative: the run failed
  double peakMB = -1;
};

// One run of the job through `driver` with `threads` threads in a fresh folder.
Cost run(const fs::path& driver, const fs::path& dir, const Job& job, int threads) {
  const fs::path work = dir / "work";
  fs::remove_all(work);
  fs::create_directories(work);
  const fs::path second = job.second == Second::None
                              ? fs::path()
                              : dir / (job.second == Second::Groups ? "groups.wk1" : "second.wk1");
  const std::vector<std::string> args =
      fw::bench::jobArgs(driver, work, dir / (job.main + ".wk1"), second, job.settings, job.engine);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fw::bench::startQuiet(args, {{"FW_THREADS", std::to_string(threads)}});
  Cost c;
  rusage use{};
  if (!fw::bench::finishedWell(pid, &use)) return c;
  c.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  c.peakMB = static_cast<double>(use.ru_maxrss) / 1024.0;  // kilobytes on Linux
  return c;
}

std::vector<std::string> jobsChosen() {
  const char* given = std::getenv("FW_BENCH_JOBS");
  std::vector<std::string> jobs;
  std::istringstream in(given ? given : "SCALER,POLAR,MATCORR");
  for (std::string name; std::getline(in, name, ',');)
    if (!name.empty()) jobs.push_back(name);
  return jobs;
}

// PLACER's calibration scores for units U1..Un of main.wk1: two axes along the unit numbers
// and along a stride through them, in the graph file's layout.
void writeCalibrationScores(const fs::path& file, int n) {
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (f == nullptr) {
    std::printf("cannot write %s\n", file.c_str());
    return;
  }
  std::fprintf(f, "%-80s\r\n%6d points\r\n", "Calibration scores", n);
  for (int i = 0; i < n; ++i)
    std::fprintf(f, "%-8s%12.5f%12.5f%12.5f\r\n", ("U" + std::to_string(i + 1)).c_str(),
                 static_cast<double>(i) / n, static_cast<double>((i * 7919) % n) / n, 0.0);
  std::fclose(f);
}

void print(const char* side, const std::vector<Cost>& costs) {
  std::vector<double> t, m;
  for (const Cost& c : costs) t.push_back(c.seconds), m.push_back(c.peakMB);
  std::printf("    %-6s time %7.2f s (median)   peak %7.0f MB (median)", side, fw::bench::median(t),
              fw::bench::median(m));
  std::printf("   [");
  for (const Cost& c : costs) std::printf(" %.2f s/%.0f MB", c.seconds, c.peakMB);
  std::printf(" ]\n");
}

}  // namespace

int main() {
  const fs::path driver = fw::bench::engineDriver();
  if (driver.empty()) return 0;
  const char* baseGiven = std::getenv("FW_BENCH_BASE");
  const fs::path base = baseGiven ? fs::path(baseGiven) : fs::path();
  if (!base.empty() && !fs::exists(base)) {
    std::printf("FW_BENCH_BASE %s does not exist\n", base.c_str());
    return 1;
  }
  const char* unitsGiven = std::getenv("FW_BENCH_UNITS");
  const int n = unitsGiven ? std::max(4, std::atoi(unitsGiven)) : 3000;
  const int rounds = fw::bench::roundsChosen();
  const char* threadsText = std::getenv("FW_BENCH_THREADS");
  const int threadsGiven = threadsText ? std::atoi(threadsText) : 0;
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const fs::path dir = fs::temp_directory_path() / ("fw_bench_costs_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // FW_BENCH_COUNTS=1: the community as whole counts, whose singles are the values as typed.
  const bool counts = std::getenv("FW_BENCH_COUNTS") != nullptr;
  const auto community = [counts](int units, unsigned seed) {
    std::vector<double> x = makeMatrix(units, kSpecies, seed);
    if (counts)
      for (double& v : x) v = std::round(v);
    return x;
  };
  writeInputs(dir, "main", community(n, 11), n, kSpecies);
  writeInputs(dir, "second", environment(n), n, 3);
  writeInputs(dir, "groups", fw::bench::groups(n), n, 1);
  writeInputs(dir, "placed", community(kPlacedUnits, 12), kPlacedUnits, kSpecies);
  writeCalibrationScores(dir / "calib.gph", n);
  std::printf("%d units x %d species%s, %d rounds, load %.1f\n", n, kSpecies,
              counts ? " (whole counts)" : "", rounds, fw::bench::loadAverage());
  for (const std::string& name : jobsChosen()) {
    const Job job = jobOf(name, dir);
    for (const int threads :
         threadsGiven > 0 ? std::vector<int>{threadsGiven} : std::vector<int>{1, cores}) {
      std::vector<Cost> ours, theirs;
      for (int r = 0; r < rounds; ++r) {
        if (!base.empty()) theirs.push_back(run(base, dir, job, threads));
        ours.push_back(run(driver, dir, job, threads));
      }
      std::printf("  %s, %d thread%s:\n", name.c_str(), threads, threads == 1 ? "" : "s");
      if (!base.empty()) print("before", theirs);
      print("now", ours);
      std::fflush(stdout);
    }
  }
  fs::remove_all(dir);
  return 0;
}
