// What the benchmarks that time a whole engine job beside R share: synthetic
// community matrices, the worksheet and CSV copies of one matrix, the engine run
// through fenwix-run with a thread count, and an R script's reply.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace fw::bench {

namespace fs = std::filesystem;

// Units along two latent gradients, species with unimodal responses plus noise
// (about a third of the cells zero), row by row. Where `gradients` is given it receives
// each unit's two gradient values (n rows of two).
std::vector<double> makeMatrix(int n, int p, unsigned seed,
                               std::vector<double>* gradients = nullptr);

// The matrix as `name`.wk1 for the engines and `name`.csv (no header) for R, the
// values rounded to single precision for both.
void writeInputs(const fs::path& dir, const std::string& name, const std::vector<double>& x, int n,
                 int p);

// The first value of a worksheet's first data row, or NaN when it cannot be read.
// One of the field's tables (tests/data/field, or beside the second-stage tests), row by row,
// with its size; a line that does not read as numbers (the variables' names) is passed over.
// Four groups of units in turn, for a grouping second matrix of n units.
std::vector<double> groups(int n);
// Three standard normal variables of n units (seed 7), for an environmental second matrix.
std::vector<double> environment(int n);

std::vector<double> fieldTable(const std::string& name, int& rows, int& columns);

double firstCell(const fs::path& wk1);

// A number with the shortest text that reads back the same.
std::string number(double v);

// Everything a shell command prints on its standard output.
std::string runCommand(const std::string& cmd);

// fenwix-run beside this benchmark's folder (build/bin), or empty (and said so on
// the standard output) when missing.
fs::path engineDriver();

// Seconds taken by one engine run through the driver with FW_THREADS=threads in a
// fresh folder `work` (settings as "--set" arguments); negative when it failed.
double timeEngine(const fs::path& driver, const fs::path& work, const fs::path& mainMatrix,
                  const std::string& settings, const std::string& engine, int threads);

// True when /usr/bin/Rscript and the named R package are installed.
bool haveR(const std::string& package);

// Runs an R script text with Rscript --vanilla from `dir` and returns what it prints.
std::string runR(const fs::path& dir, const std::string& script);

// Rounds of one side-by-side comparison: each round runs the engine on one thread, on
// all threads and the R counterpart, one after the other, so that a change of load
// falls on both sides of a pair; the one-minute load average is read before each round.
// A side that failed in a round is negative there.
struct Rounds {
  std::vector<double> one, all, r, load;
};

// How many rounds a comparison makes: FW_BENCH_ROUNDS, 5 when unset (at least 1).
int roundsChosen();

// The seeds of the synthetic communities a comparison runs on (makeMatrix): FW_BENCH_SEEDS,
// comma-separated, or `fallback` alone when unset. Several communities of one size give the
// range of a ratio over data rather than its value on one data set.
std::vector<unsigned> seedsChosen(unsigned fallback = 42);

// The one-minute load average of the machine (/proc/loadavg), or NaN.
double loadAverage();

// The median of the non-negative entries, or -1 when there are none.
double median(std::vector<double> v);

// `rounds` rounds of the three timings; `r` may be empty (no R on this machine).
Rounds runRounds(int rounds, const std::function<double()>& one, const std::function<double()>& all,
                 const std::function<double()>& r);

// Two lines: the medians with their ranges, the medians of the rounds' ratios (engine on
// all threads over R and on one thread over R, each round's pair under the same load:
// lower is faster), the parallel efficiency (one-thread time over
// `threads` times the all-thread time, from the medians) and the load seen.
void printRounds(const Rounds& t, int threads, const char* rName);

// One R round for runRounds: runs `script` (which prints its elapsed seconds and its key
// number) from `dir`, keeps the key in `key` and returns the seconds; empty when `withR`
// is false, so that runRounds runs no R side.
std::function<double()> rRound(bool withR, const fs::path& dir, const std::string& script,
                               std::string& key);

// The first word after `label` on the first line of `file` that holds it, or "?" (the
// first eigenvalue of a report, say).
std::string firstAfter(const fs::path& file, const std::string& label);

// The entries of `sizes` whose unit count `n` the environment variable `var` names
// (comma-separated, e.g. "200,1000"), in the order of `sizes`; all when it is unset.
template <class Size>
std::vector<Size> sizesChosen(const std::vector<Size>& sizes, const char* var) {
  const char* only = std::getenv(var);
  if (only == nullptr) return sizes;
  std::vector<Size> chosen;
  std::istringstream in(only);
  for (std::string item; std::getline(in, item, ',');)
    for (const Size& s : sizes)
      if (std::to_string(s.n) == item) chosen.push_back(s);
  return chosen;
}

}  // namespace fw::bench
