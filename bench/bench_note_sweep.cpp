// What the sweep of the user's record costs a run at its end (SweepStaleNotes): a pass over at
// most kNotesSweptAtOnce notes of the record, with a look at each path a note names, in a record
// of N notes of kept folders (a path note and a note of its identity each) in folders removed
// since but within the day, which the sweep keeps: the worst case, every note read and asked
// about at every run's end. The record and the folders lie in a temporary folder on the local
// disk.
//
// Figures: on a shared 8-core virtual machine (ext4, others building: load 8), the wall time of
// one sweep, against some 40 ms of CPU for a run's whole process (bench_run_syncs), when a sweep
// read 128 notes from a place the clock chose (it now reads kNotesSweptAtOnce, on from where the
// one before stopped; figures to be taken again):
//   0 notes 0.06 ms; 300 notes (128 read) 4.7 ms; 3,000 notes (128 read) 8.9 ms
// With every note read (no bound) 3,000 notes took 75 ms. A day's work leaves a few hundred
// notes at most (315 in the user's record that was counted), gone the next day with their
// folders; a good run leaves none.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "fenwix/platform/files.h"

namespace {

namespace fs = std::filesystem;

void BM_SweepStaleNotes(benchmark::State& state) {
  char stem[] = "/tmp/fwbench-notes-XXXXXX";
  const fs::path root = ::mkdtemp(stem);
  ::setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
  for (long i = 0; i < state.range(0); ++i) {
    const fs::path folder = root / ("work" + std::to_string(i));
    fs::create_directories(folder);
    static_cast<void>(fw::platform::MakeNotedFolder(folder, ".fenwix5-kept."));
    fs::remove_all(folder);
  }
  for (auto _ : state) benchmark::DoNotOptimize(fw::platform::SweepStaleNotes());
  state.counters["notes"] = static_cast<double>(2 * state.range(0));
  fs::remove_all(root);
}
BENCHMARK(BM_SweepStaleNotes)->Arg(0)->Arg(150)->Arg(1500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
