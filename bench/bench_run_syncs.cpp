// The fixed cost of a run: a 5 x 5 MARGINS run through fenwix-run, whole process, in a
// folder that holds the report of the run before (so that the last set is kept aside and
// put back or dropped, as every run but a folder's first does), on the local disk and on a
// stick: FW_BENCH_STICK names a folder on one (skipped without), such as an exFAT image mounted
// through exfat-fuse as the tests mount one:
//   truncate -s 64M stick.img && mkfs.exfat stick.img && mkdir -p stick &&
//   mount.exfat-fuse -o noatime "$(losetup -f --show stick.img)" stick
// Reports the CPU a run takes (user and system, the median of the runs) and the syncs (fsync
// and fdatasync) one run makes, counted by strace where it is installed. FW_BENCH_BEFORE names
// another fenwix-run (a build of the commit before, say): each iteration then runs both, in
// folders of their own on the same disk, in turn (the order alternating), and the counters give
// the other's median and the median of the paired differences. Pin it to one core (taskset -c
// 5). FW_BENCH_RUNS sets the number of iterations (40 by default). FW_BENCH_KEEP=1 keeps the
// working folders (their paths are printed), for timing the same run with hyperfine.
// Each record gives the runs a record of the program's own files of its own (XDG_STATE_HOME):
// BM_SmallRun an empty one, BM_SmallRunWithNotes one holding 150 notes of other folders (the
// kept folders of runs killed elsewhere, left there before the runs: one note each on a disk
// that keeps the program's marks, as here), whose fixed cost is to stay within 10 % of the
// first's:
//   taskset -c 5 build/bench/bench_run_syncs --benchmark_filter='BM_SmallRun(WithNotes)?/'
//
// Figures with notes of other folders, 18 December, quiet (load 1.6 to 2.2), taskset -c 5, the
// medians of the CPU of a run: 80 runs of this build alone, no notes 21.5 ms, 150 notes 21.3 ms
// (before a run read its own folder's notes by their names and 16 at its end: 15.8 ms and
// 24.6 ms, 60 runs). Beside 863d69c5 (FW_BENCH_BEFORE, 60 runs): no notes 18.57 ms before,
// 18.96 ms now, paired +0.48 ms. Beside an earlier build the record is shared, and that build
// takes the notes of identities of the new names for orphans and sweeps them (75 of the 150):
// the record then holds fewer notes than it says, so the figure with notes is taken alone.//
// Figures: taskset -c 5 on a shared 8-core virtual machine, 250 runs, the medians of the CPU of
// a run and of the paired differences (after less before); "before" is the commit before the
// program lock file on a stick was proved by its token and the note of its name alone (its
// notes written through the folder's descriptor link, with notes of its identity written and
// rewritten as it went), "pre" the commit before the disk was asked which names are one:
//   ext4:   before 40.3 ms, after 39.7 ms, paired -0.3 ms; syncs 10 and 10
//   stick:  before 71.4 ms, after 71.0 ms, paired -2.0 ms; syncs 14 and 14
//   against pre, ext4: 40.6 ms, after 41.7 ms, paired +1.2 ms; stick: 75.6 ms, after 73.6 ms,
//   paired +1.3 ms (the same on both disks: the questions of letter case, not the lock file)
// The calls one run makes on the stick (strace -f): 1,243 before, 1,127 after, 1,058 pre; notes
// of the user's record written 28 before, 20 after, 22 pre; readlink 168, 128, 112.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "fenwix/platform/files.h"
#include "support/driver_run.h"
#include "support/side_by_side.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

using fw::bench::earlierDriver;
using fw::bench::medianOfAll;

// A working folder in `parent` with the 5 x 5 matrix and the report of a run before, for
// `driver`.
struct Folder {
  fs::path dir, driver;
  bool keep = false;
  Folder(const fs::path& parent, fs::path by, bool keepIt) : driver(std::move(by)), keep(keepIt) {
    std::string tmpl = (parent / "fwbench-syncs-XXXXXX").string();
    dir = ::mkdtemp(tmpl.data());
    fw::bench::writeInputs(dir, "main", fw::bench::makeMatrix(5, 5, 7), 5, 5);
  }
  ~Folder() {
    if (keep) {
      std::printf("working folder kept: %s\n", dir.c_str());
      return;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::vector<std::string> arguments() const {
    return {driver.string(), "--start-in", dir.string(), "--main", (dir / "main.wk1").string(),
            "MARGINS"};
  }
  // The CPU (user and system, ms) one run took; negative when it failed.
  double run() const {
    rusage used{};
    if (!fw::bench::finishedWell(fw::bench::startQuiet(arguments()), &used)) return -1;
    return fw::bench::cpuMs(used);
  }
  // The syncs of one run, from strace's summary of the calls it traced; -1 without strace.
  double syncs() const {
    if (!fs::exists("/usr/bin/strace")) return -1;
    const fs::path counts = dir / "strace.txt";
    std::string cmd = "/usr/bin/strace -f -c -e trace=fsync,fdatasync -o " + counts.string();
    for (const std::string& a : arguments()) cmd += " '" + a + "'";
    if (std::system((cmd + " >/dev/null 2>&1").c_str()) != 0) return -1;
    // The summary's total line: "100.00    0.000123   12   10   total" (calls in the 4th column).
    const std::string total =
        fw::bench::runCommand("awk '$NF == \"total\" { print $4 }' " + counts.string());
    fs::remove(counts);
    return total.empty() ? 0 : std::atof(total.c_str());
  }
};

// A record of the program's own files (XDG_STATE_HOME) for the runs of one benchmark, holding
// `notesElsewhere` notes of kept folders in folders of their own beside it, as runs killed there
// leave them; removed, with those folders, at its end.
class OwnRecord {
 public:
  explicit OwnRecord(int notesElsewhere) {
    std::string tmpl = (fs::temp_directory_path() / "fwbench-record-XXXXXX").string();
    root_ = ::mkdtemp(tmpl.data());
    const char* was = std::getenv("XDG_STATE_HOME");
    if (was) was_ = was;
    hadOne_ = was != nullptr;
    ::setenv("XDG_STATE_HOME", (root_ / "state").c_str(), 1);
    // Kept folders until the record holds that many notes: one note each where the disk keeps
    // the program's marks, two (the path's and the identity's) where it keeps none.
    for (int i = 0; ok_ && static_cast<int>(notes()) < notesElsewhere; ++i) {
      const fs::path folder = root_ / ("field" + std::to_string(i));
      fs::create_directory(folder);
      if (i >= notesElsewhere || fw::platform::MakeNotedFolder(folder, ".fenwix5-kept.").empty())
        ok_ = false;
    }
    // Left by runs before: a note just written is read again each time it is asked.
    if (notesElsewhere > 0)
      std::this_thread::sleep_for(std::chrono::seconds(fw::platform::kSettledNoteAge + 1));
  }
  ~OwnRecord() {
    if (hadOne_)
      ::setenv("XDG_STATE_HOME", was_.c_str(), 1);
    else
      ::unsetenv("XDG_STATE_HOME");
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  OwnRecord(const OwnRecord&) = delete;
  OwnRecord& operator=(const OwnRecord&) = delete;
  bool ok() const { return ok_ && !root_.empty(); }
  // How many notes it holds.
  std::size_t notes() const {
    std::error_code ec;
    std::size_t n = 0;
    for (fs::directory_iterator it(root_ / "state" / "fenwix5" / "own", ec), end; !ec && it != end;
         it.increment(ec))
      ++n;
    return n;
  }

 private:
  fs::path root_;
  std::string was_;
  bool hadOne_ = false, ok_ = true;
};

void smallRuns(benchmark::State& state, const fs::path& parent, bool keep, int notesElsewhere = 0) {
  const OwnRecord record(notesElsewhere);
  if (!record.ok()) {
    state.SkipWithError("the notes of other folders could not be made");
    return;
  }
  const fs::path driver = fw::bench::engineDriver();
  if (driver.empty() || !fs::exists(driver)) {
    state.SkipWithError("fenwix-run not found");
    return;
  }
  std::vector<Folder> folders;
  folders.reserve(2);
  folders.emplace_back(parent, driver, keep);
  if (!earlierDriver().empty()) folders.emplace_back(parent, earlierDriver(), keep);
  for (const Folder& f : folders)
    if (f.run() < 0) {  // the report of the run before
      state.SkipWithError(("the first run failed: " + f.driver.string()).c_str());
      return;
    }
  std::vector<std::vector<double>> cpu(folders.size());
  bool turn = false;
  for (auto _ : state) {
    for (std::size_t i = 0; i < folders.size(); ++i) {
      const std::size_t k = turn ? folders.size() - 1 - i : i;
      const double ms = folders[k].run();
      if (ms < 0) state.SkipWithError("a run failed");
      cpu[k].push_back(ms);
    }
    turn = !turn;
  }
  state.counters["cpu_ms"] = medianOfAll(cpu[0]);
  state.counters["syncs"] = folders[0].syncs();
  state.counters["notes"] = static_cast<double>(record.notes());  // after the runs
  if (folders.size() < 2) return;
  std::vector<double> paired;
  for (std::size_t i = 0; i < cpu[0].size() && i < cpu[1].size(); ++i)
    paired.push_back(cpu[0][i] - cpu[1][i]);
  state.counters["before_cpu_ms"] = medianOfAll(cpu[1]);
  state.counters["paired_ms"] = medianOfAll(paired);
  state.counters["before_syncs"] = folders[1].syncs();
}

bool keepFolders() {
  const char* keep = std::getenv("FW_BENCH_KEEP");
  return keep && *keep && std::string(keep) != "0";
}

void BM_SmallRun(benchmark::State& state) {
  smallRuns(state, fs::temp_directory_path(), keepFolders());
}
BENCHMARK(BM_SmallRun)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(fw::bench::runsChosen(40));

// The same run with 150 notes of other folders in the record.
void BM_SmallRunWithNotes(benchmark::State& state) {
  smallRuns(state, fs::temp_directory_path(), keepFolders(), 150);
}
BENCHMARK(BM_SmallRunWithNotes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(fw::bench::runsChosen(40));

void BM_SmallRunOnStick(benchmark::State& state) {
  const char* stick = std::getenv("FW_BENCH_STICK");
  std::error_code ec;
  if (!stick || !*stick || !fs::is_directory(stick, ec)) {
    state.SkipWithError("FW_BENCH_STICK names no folder on a stick");
    return;
  }
  smallRuns(state, stick, keepFolders());
}
BENCHMARK(BM_SmallRunOnStick)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(fw::bench::runsChosen(40));

}  // namespace

BENCHMARK_MAIN();
