// Runs SCALER.so (and PLACER.so) the way the program does, through the shared
// engine-test support: a temporary working folder with the options file written by
// the program's own writer and WORK.WK1 by the engines' worksheet writer, the
// library loaded from the program folder, its entry point called, the files read
// back. The clock is fixed so that seeds from the clock and the date lines repeat.
#pragma once

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine_run.h"
#include "fenwix/engine/matrix.h"
#include "fenwix/model/settings.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace scalertest {

namespace fs = std::filesystem;

using fwtest::lines;

// Sample units on two independent gradients (an n by n grid), species with
// unimodal responses to both: a matrix with two clear dimensions.
inline fw::eng::Matrix twoGradients(int side = 6, int species = 16) {
  fw::eng::Matrix m;
  m.arows = "Stands  ";
  m.acols = "Species ";
  const int n = side * side;
  m.allocate(n, species);
  for (int i = 0; i < n; ++i) {
    const double gx = (i % side) / double(side - 1), gy = (i / side) / double(side - 1);
    m.rowname[i] = "S" + std::to_string(i + 1);
    for (int j = 0; j < species; ++j) {
      const int grid = static_cast<int>(std::ceil(std::sqrt(double(species))));
      const double ox = (j % grid) / double(grid - 1), oy = (j / grid) / double(grid - 1);
      const double r2 = (gx - ox) * (gx - ox) + (gy - oy) * (gy - oy);
      m.x(i, j) = static_cast<float>(std::round(100.0 * std::exp(-r2 / 0.18)) / 10.0);
    }
  }
  for (int j = 0; j < species; ++j) m.colname[j] = "Sp" + std::to_string(j + 1);
  m.vartype.assign(std::max(n, species), 'Q');
  return m;
}

// The same values with each column shuffled on its own (Fisher-Yates on a
// fixed-seed Mersenne twister, whose sequence the standard fixes).
inline fw::eng::Matrix shuffledColumns(fw::eng::Matrix m, unsigned seed) {
  std::mt19937 rng(seed);
  for (int j = 0; j < m.ncols; ++j)
    for (int i = m.nrows - 1; i > 0; --i) {
      const int k = static_cast<int>(rng() % static_cast<unsigned>(i + 1));
      std::swap(m.x(i, j), m.x(k, j));
    }
  return m;
}

using fwtest::nmsOptions;

class ScalerRun : public ::testing::Test {
 protected:
  const fwtest::ScopedEnv clock_{{"FW_TEST_CLOCK", "2026-03-09 09:05:12"}};

  void writeInputs(const fw::model::AnalysisOptions& o, const fw::eng::Matrix& m) {
    engine_.options = o;
    engine_.writeOptions();
    fwtest::writeMatrix(work_ / fw::files::kWork, m);
  }

  // The engine called on the files as they are (a missing one stays missing).
  void run(const char* engine = "SCALER") {
    engine_.request.name = engine;
    engine_.call();
  }
  std::string file(const char* name) const { return fwtest::readFile(work_ / name); }
  // The run log, the stress file and the final configuration of the run just made: kept in
  // `first` by the first run, held equal to it by every later one.
  void expectSameRunFiles(std::map<std::string, std::string>& first) const {
    for (const char* f : {fw::files::kNmsLog, fw::files::kTempStress, fw::files::kGraphRow}) {
      SCOPED_TRACE(f);
      const std::string text = file(f);
      ASSERT_FALSE(text.empty());
      if (!first.count(f))
        first[f] = text;
      else
        EXPECT_EQ(text, first[f]);
    }
  }
  bool exists(const std::string& name) const { return fs::exists(work_ / name); }

  fwtest::EngineRun engine_{"SCALER"};

 public:
  // Gauge calls that pass in the next runs before a cancel; -1 never.
  void cancelAfter(int calls) { engine_.cancelAfter = calls; }

 protected:
  const fs::path work_ = engine_.path();
  fwtest::ChangeDir cd_{work_};
};

}  // namespace scalertest
