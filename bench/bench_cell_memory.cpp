// The memory and CPU of the runs that write back the values they moved or left as they were,
// and of those that compute from the values as typed (see the second table), on a matrix of
// counts (3,000 x 500 whole numbers, about a third zero): JUMBLE's shuffle, MODIFY's deletion
// of 100 of its columns and PORTER's condensed export, each through fenwix-run, whole process. Such
// a matrix keeps no value beside its singles, so these runs should cost what they cost when only
// the singles were held. The same runs on the matrix in tenths (each value a tenth of its count,
// most of them not a single) show the cost where most values are kept. Reports the medians of a
// run's CPU (user and system) and its peak resident memory (GNU time's %M). FW_BENCH_BEFORE names
// another fenwix-run (a build of the commit before, say): each iteration then runs both, in folders
// of their own, in turn (the order alternating), and the counters give the other's medians and the
// median of the paired CPU differences. Pin it to one core (taskset -c 5). FW_BENCH_RUNS sets the
// number of iterations (15 by default). FW_BENCH_KEEP=1 keeps the working folders (their paths are
// printed), for /usr/bin/time -v.
//
// Figures: taskset -c 5 on a shared 8-core virtual machine under a load of 13 to 15, 15 runs,
// medians of the peak resident memory and of the CPU, with the median of the paired CPU
// differences (after less the other; "after" from the pairing with "before"); "before" is the
// commit before the values were kept beside the singles (it wrote the tenths as their singles),
// "dense" the commit before the values were kept only where a single is not its value (a double for
// every cell, filled at allocate()):
//                    before           dense            after            paired on before, dense
//   JUMBLE, counts   11.3 MB 285 ms   45.5 MB 394 ms   11.3 MB 304 ms   +13 ms, -60 ms
//   MODIFY, counts   15.7 MB 325 ms   36.4 MB 400 ms   15.7 MB 325 ms   +13 ms, -67 ms
//   PORTER, counts   11.3 MB 350 ms   22.9 MB 385 ms   11.4 MB 351 ms    -5 ms, -58 ms
//   JUMBLE, tenths   11.3 MB 258 ms   45.5 MB 395 ms   45.8 MB 329 ms   +75 ms, +21 ms
//   MODIFY, tenths   15.7 MB 222 ms   36.4 MB 311 ms   36.7 MB 280 ms   +58 ms,  +8 ms
//   PORTER, tenths   11.3 MB 345 ms   22.9 MB 400 ms   23.0 MB 331 ms   -21 ms, -27 ms
// The CPU figures move by 10 % from one set of runs to the next on this machine; the
// instructions of one run (valgrind --tool=callgrind) do not: counts, before, dense and after,
// JUMBLE 1,577 M, 1,682 M, 1,595 M; MODIFY 1,311 M, 1,381 M, 1,335 M; PORTER 2,311 M, 2,787 M,
// 2,313 M (the dense commit's condensed export also decided most whole numbers afresh at every
// cell, its table of answers putting 41 such values into 6 slots); tenths, dense and after,
// JUMBLE 1,682 M, 1,745 M; MODIFY 1,381 M, 1,415 M; PORTER 2,517 M, 2,262 M. The outputs of
// before, dense and after are byte for byte the same for the counts, of dense and after for the
// tenths.
//
// The analyses that compute from the values as typed (engines/typed_values.list), through the
// same runs: PCA of the correlations, the distribution of one species, the dominance curves,
// the row and column summaries, MODIFY's standard deviates by columns, PRODUCT's normalized A'E
// with three variables of the units, the species lists' averages, and the species-area curves
// (Euclidean) of the matrix's first 300 units and 100 species. 17 December, taskset -c 5,
// FW_THREADS=1, 11 runs alternating with the commit before (7e0239e1) under a load of 20 to 29,
// medians as above:
//                      before           after            paired
//   PRINAX, counts     14.2 MB  809 ms  14.2 MB  806 ms   +12 ms
//   DENSITY, counts    11.4 MB  475 ms  11.4 MB  488 ms   +24 ms
//   RANKABUN, counts   11.8 MB  384 ms  11.8 MB  370 ms    -9 ms
//   MARGINS, counts    12.0 MB  529 ms  11.8 MB  527 ms   -12 ms
//   MODIFY, counts     11.4 MB  435 ms  11.5 MB  430 ms    +1 ms
//   PRODUCT, counts    11.4 MB  312 ms  11.5 MB  344 ms     0 ms
//   ROSTER, counts     11.5 MB  262 ms  11.5 MB  272 ms   +22 ms
//   ACCUM, counts      74.4 MB 1115 ms  74.4 MB 1105 ms   +16 ms
//   PRINAX, tenths     14.2 MB  692 ms  25.9 MB  895 ms  +191 ms
//   DENSITY, tenths    11.4 MB  384 ms  23.0 MB  555 ms  +133 ms
//   RANKABUN, tenths   11.8 MB  407 ms  23.4 MB  544 ms  +145 ms
//   MARGINS, tenths    11.9 MB  707 ms  23.5 MB  947 ms  +295 ms
//   MODIFY, tenths     23.1 MB  699 ms  23.1 MB  606 ms   -68 ms
//   PRODUCT, tenths    11.4 MB  465 ms  23.1 MB  601 ms  +177 ms
//   ROSTER, tenths     11.5 MB  334 ms  23.1 MB  498 ms  +190 ms
//   ACCUM, tenths      74.4 MB 1739 ms  74.9 MB 3160 ms +1595 ms
// The instructions of one run on the counts (valgrind --tool=callgrind), before and after:
// PRINAX 6,313 M and 6,349 M; DENSITY 2,329 M and 2,356 M; RANKABUN 1,089 M and 1,111 M;
// MARGINS 1,910 M and 1,951 M; PRODUCT 1,140 M and 1,161 M; ROSTER 1,086 M and 1,137 M: the
// worksheet read through Matrix::put and a whole-number check a value. The tenths are the
// price of their values as typed: a double kept for each (the memory, and the reading), where
// the commit before computed on the singles, and the species-area curves' composites and
// distances in double for every subset.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fenwix/engine/wkwrite.h"
#include "support/driver_run.h"
#include "support/side_by_side.h"

namespace {

namespace fs = std::filesystem;

constexpr int kUnits = 3000;
constexpr int kSpecies = 500;
constexpr int kDeleted = 100;
constexpr int kSmallUnits = 300, kSmallSpecies = 100;

constexpr const char* kTime = "/usr/bin/time";

// The jobs: their engine and settings, as fenwix-run takes them, and whether the job reads
// the second matrix (three variables of the units) and the species file (the species' names).
struct Job {
  const char* engine;
  std::vector<std::string> settings;
  bool second = false;
  // The species-area curves draw 500 subsets of every size: theirs is the matrix's first
  // kSmallUnits units and kSmallSpecies species.
  bool small = false;
};

std::vector<Job> jobs() {
  std::vector<std::string> deletion = {"--set",          "ModifyOption=0", "--set",
                                       "TransOption=21", "--set",          "RowCol=1"};
  for (int s = 1; s <= kSpecies && s <= 5 * kDeleted; s += 5) {
    deletion.push_back("--choose");
    deletion.push_back("Sp" + std::to_string(s));
  }
  return {
      {"JUMBLE", {"--set", "ModifyOption=0"}},  // the main matrix
      {"MODIFY", deletion},
      {"PORTER",
       {"--set", "ImportExportOption=2", "--set", "FileType=2", "--set", "ExportName=OUT.FIL"}},
      // The analyses that compute from the values as typed (engines/typed_values.list).
      {"PRINAX", {"--set", "PCAOption=0"}},
      {"DENSITY", {"--set", "DistributionVariable=Sp7", "--set", "DistributionType=0"}},
      {"RANKABUN", {}},
      {"MARGINS", {"--set", "RowColOutliersOption=1", "--set", "RowColOption=2"}},
      {"MODIFY", {"--set", "ModifyOption=0", "--set", "TransOption=11", "--set", "RowCol=1"}},
      {"PRODUCT", {"--set", "MultiplyType=0", "--set", "Normalize=1", "--set", "Divide=0"}, true},
      {"ROSTER",
       {"--set", "SpeciesFile=species.txt", "--set", "SpeciesListsAggregate=1", "--set",
        "SpeciesAggregateAverages=1"}},
      {"ACCUM", {"--set", "SpeciesAreaDistance=3"}, false, true},
  };
}

// The counts (the synthetic community times three, rounded), or their tenths.
std::vector<double> matrix(bool tenths) {
  std::vector<double> x = fw::bench::makeMatrix(kUnits, kSpecies, 11);
  for (double& v : x) v = std::round(3 * v) / (tenths ? 10 : 1);
  return x;
}

// A matrix of `rows` units and `columns` columns as a worksheet holding each value as a
// double (a tenth as typed, not as the single it rounds to).
void writeSheet(const fs::path& file, const std::vector<double>& x, int rows, int columns) {
  fw::eng::Matrix m;
  m.arows = "Units   ";
  m.acols = "Species ";
  if (!m.allocate(rows, columns)) std::abort();
  for (std::size_t k = 0; k < x.size(); ++k) m.put(k, x[k]);
  for (int i = 0; i < rows; ++i) m.rowname[i] = "U" + std::to_string(i + 1);
  for (int s = 0; s < columns; ++s) m.colname[s] = "Sp" + std::to_string(s + 1);
  m.vartype.assign(static_cast<std::size_t>(std::max(rows, columns)), 'Q');
  fw::eng::WkOutput out;
  fw::eng::NullProgress quiet;
  fw::eng::EngineError err;
  int last = 0;
  if (!out.open(file) ||
      fw::eng::WRITEWK1(out, m, fw::eng::Orientation::Straight, true, quiet, last, err) != 0)
    std::abort();
}

struct Use {
  double cpuMs = -1, rssMb = -1;
};

// A working folder in the temporary folder holding the matrix, for `driver`.
struct Folder {
  fs::path dir, driver;
  Folder(fs::path by, bool tenths) : driver(std::move(by)) {
    std::string tmpl = (fs::temp_directory_path() / "fwbench-cells-XXXXXX").string();
    dir = ::mkdtemp(tmpl.data());
    const std::vector<double> x = matrix(tenths);
    writeSheet(dir / "main.wk1", x, kUnits, kSpecies);
    std::vector<double> corner;
    for (int i = 0; i < kSmallUnits; ++i)
      corner.insert(corner.end(), x.begin() + static_cast<std::ptrdiff_t>(i) * kSpecies,
                    x.begin() + static_cast<std::ptrdiff_t>(i) * kSpecies + kSmallSpecies);
    writeSheet(dir / "small.wk1", corner, kSmallUnits, kSmallSpecies);
    writeSheet(dir / "second.wk1", fw::bench::environment(kUnits), kUnits, 3);
    std::ofstream species(dir / "species.txt", std::ios::binary);
    for (int s = 1; s <= kSpecies; ++s) species << s << " Sp" << s << " Species " << s << "\r\n";
  }
  ~Folder() {
    const char* keep = std::getenv("FW_BENCH_KEEP");
    if (keep && *keep && std::string(keep) != "0") {
      std::printf("working folder kept: %s\n", dir.c_str());
      return;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // One run of `job` in a fresh folder beside the matrix; cpuMs negative when it failed.
  Use run(const Job& job) const {
    const fs::path work = dir / "run";
    std::error_code ec;
    fs::remove_all(work, ec);
    fs::create_directories(work);
    // The peak as GNU time reports it for the driver: a child forked from this process, or
    // started by it, would count this process's resident memory as its own.
    const fs::path peak = dir / "peak.txt";
    std::vector<std::string> args = {
        kTime,         "-f",
        "%M",          "-o",
        peak.string(), driver.string(),
        "--start-in",  work.string(),
        "--main",      (dir / (job.small ? "small.wk1" : "main.wk1")).string()};
    if (job.second) {
      args.push_back("--second");
      args.push_back((dir / "second.wk1").string());
    }
    fs::copy_file(dir / "species.txt", work / "species.txt");
    args.insert(args.end(), job.settings.begin(), job.settings.end());
    args.push_back(job.engine);
    Use use;
    rusage used{};
    if (!fw::bench::finishedWell(fw::bench::startQuiet(args), &used)) return use;
    // The CPU of time itself and of the driver it waited for.
    use.cpuMs = fw::bench::cpuMs(used);
    std::ifstream in(peak);
    double kb = -1;
    if (!(in >> kb)) use.cpuMs = -1;
    use.rssMb = kb / 1024;
    return use;
  }
};

void cellRuns(benchmark::State& state) {
  const Job job = jobs()[static_cast<std::size_t>(state.range(0))];
  const bool tenths = state.range(1) != 0;
  state.SetLabel(std::string(job.engine) + (tenths ? ", tenths" : ", counts"));
  const fs::path driver = fw::bench::engineDriver();
  if (driver.empty() || !fs::exists(driver)) {
    state.SkipWithError("fenwix-run not found");
    return;
  }
  if (!fs::exists(kTime)) {
    state.SkipWithError("GNU time (/usr/bin/time) not installed");
    return;
  }
  std::vector<Folder> folders;
  folders.reserve(2);
  folders.emplace_back(driver, tenths);
  if (!fw::bench::earlierDriver().empty()) folders.emplace_back(fw::bench::earlierDriver(), tenths);
  std::vector<std::vector<double>> cpu(folders.size()), rss(folders.size());
  bool turn = false;
  for (auto _ : state) {
    for (std::size_t i = 0; i < folders.size(); ++i) {
      const std::size_t k = turn ? folders.size() - 1 - i : i;
      const Use use = folders[k].run(job);
      if (use.cpuMs < 0) {
        state.SkipWithError(("a run failed: " + folders[k].driver.string()).c_str());
        return;
      }
      cpu[k].push_back(use.cpuMs);
      rss[k].push_back(use.rssMb);
    }
    turn = !turn;
  }
  state.counters["cpu_ms"] = fw::bench::median(cpu[0]);
  state.counters["rss_mb"] = fw::bench::median(rss[0]);
  if (folders.size() < 2) return;
  std::vector<double> paired;
  for (std::size_t i = 0; i < cpu[0].size() && i < cpu[1].size(); ++i)
    paired.push_back(cpu[0][i] - cpu[1][i]);
  state.counters["before_cpu_ms"] = fw::bench::median(cpu[1]);
  state.counters["before_rss_mb"] = fw::bench::median(rss[1]);
  state.counters["paired_ms"] = fw::bench::medianOfAll(paired);
}
BENCHMARK(cellRuns)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(fw::bench::runsChosen(15));

}  // namespace

BENCHMARK_MAIN();
