// What the benchmarks that time a whole engine job beside R share: synthetic
// community matrices, the worksheet and CSV copies of one matrix, the engine run
// through fenwix-run with a thread count, and an R script's reply.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fw::bench {

namespace fs = std::filesystem;

// Units along two latent gradients, species with unimodal responses plus noise
// (about a third of the cells zero), row by row.
std::vector<double> makeMatrix(int n, int p, unsigned seed);

// The matrix as `name`.wk1 for the engines and `name`.csv (no header) for R, the
// values rounded to single precision for both.
void writeInputs(const fs::path& dir, const std::string& name, const std::vector<double>& x, int n,
                 int p);

// The first value of a worksheet's first data row, or NaN when it cannot be read.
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
