// The fixed cost of a run: a 5 x 5 MARGINS run through fenwix-run, whole process, in a
// folder that holds the report of the run before (so that the last set is kept aside and
// put back or dropped, as every run but a folder's first does). Reports the syncs
// (fsync and fdatasync) one run makes, counted by strace where it is installed, and times
// the runs. FW_BENCH_DRIVER names another fenwix-run (a build of the commit before, say),
// for a paired comparison; pin both to one core (taskset -c 0). FW_BENCH_KEEP=1 keeps the
// working folder (its path is printed), for timing the same run with hyperfine.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/side_by_side.h"

namespace {

namespace fs = std::filesystem;

fs::path driver() {
  const char* other = std::getenv("FW_BENCH_DRIVER");
  return other && *other ? fs::path(other) : fw::bench::engineDriver();
}

// A working folder with the 5 x 5 matrix and the report of a run before.
struct Folder {
  fs::path dir;
  std::string command;
  Folder() {
    std::string tmpl = (fs::temp_directory_path() / "fwbench-syncs-XXXXXX").string();
    dir = ::mkdtemp(tmpl.data());
    fw::bench::writeInputs(dir, "main", fw::bench::makeMatrix(5, 5, 7), 5, 5);
    command = driver().string() + " --start-in " + dir.string() + " --main " +
              (dir / "main.wk1").string() + " MARGINS >/dev/null 2>&1";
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
  bool run() const { return std::system(command.c_str()) == 0; }
};

// The syncs of one run, from strace's summary of the calls it traced; -1 without strace.
double syncsOfOneRun(const Folder& folder) {
  if (!fs::exists("/usr/bin/strace")) return -1;
  const fs::path counts = folder.dir / "strace.txt";
  const std::string cmd =
      "/usr/bin/strace -f -c -e trace=fsync,fdatasync -o " + counts.string() + " " + folder.command;
  if (std::system(cmd.c_str()) != 0) return -1;
  // The summary's total line: "100.00    0.000123   12   10   total" (calls in the 4th column).
  const std::string total =
      fw::bench::runCommand("awk '$NF == \"total\" { print $4 }' " + counts.string());
  fs::remove(counts);
  return total.empty() ? 0 : std::atof(total.c_str());
}

void BM_SmallRun(benchmark::State& state) {
  if (driver().empty() || !fs::exists(driver())) {
    state.SkipWithError("fenwix-run not found");
    return;
  }
  const Folder folder;
  if (!folder.run()) {  // the report of the run before
    state.SkipWithError("the first run failed");
    return;
  }
  for (auto _ : state)
    if (!folder.run()) state.SkipWithError("a run failed");
  state.counters["syncs"] = syncsOfOneRun(folder);
}
BENCHMARK(BM_SmallRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

}  // namespace

BENCHMARK_MAIN();
