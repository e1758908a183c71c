// Runs SCALER.so the way the program does: a temporary working folder with the
// options file written by the program's own writer and WORK.WK1 by the engines'
// worksheet writer, the library loaded from the program folder, its entry point
// called, the files read back. The clock is fixed so that seeds from the clock
// and the date lines repeat.
#pragma once

#include <dlfcn.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "fenwix/engine/matrix.h"
#include "fenwix/engine/wkwrite.h"
#include "fenwix/meter.h"
#include "fenwix/model/optionsfile.h"
#include "fenwix/model/settings.h"
#include "fenwix/platform/library.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace scalertest {

namespace fs = std::filesystem;

using Library = fw::platform::Library;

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

// NMS options as the setup dialogs leave them (zero-based choices, texts as typed).
inline fw::model::AnalysisOptions nmsOptions() {
  fw::model::AnalysisOptions o;
  o.Description = "NMS test run";
  auto& n = o.NmsOptions;
  n.NmsDistance = 0;  // Sorensen
  n.Coordinates = 0;
  n.Axes = "3";
  n.MaxIterations = "200";
  n.StepLength = ".20";
  n.WriteConfiguration = 1;
  n.NmsRandomizationTest = 1;
  n.NmsRandomizationRuns = "10";
  n.NMSRealRuns = "10";
  n.NMSStable = "0.00001";
  n.NMSLastN = "10";
  n.NMSStepDown = 1;
  n.NMSLogList = 1;
  n.NMSStress = 0;
  n.NMSGraphCol = 1;
  n.NMSAutopilot = 0;
  o.NmsRandomOptions.RandomOption = 1;  // seed from the user
  o.NmsRandomOptions.Seed = "123";
  return o;
}

class ScalerRun : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("FW_TEST_CLOCK", "2026-03-09 09:05:12", 1);
    ASSERT_TRUE(meter_) << dlerror();
    auto cancelAfter = reinterpret_cast<FwMeterCancelAfter>(meter_.symbol(FW_METER_CANCEL_AFTER));
    ASSERT_TRUE(cancelAfter);
    cancelAfter(-1);
  }
  void TearDown() override { unsetenv("FW_TEST_CLOCK"); }

  void writeInputs(const fw::model::AnalysisOptions& o, fw::eng::Matrix m) {
    ASSERT_FALSE(fw::model::WriteOptionsFile(o, work_ / fw::files::kOptions, '.'));
    fw::eng::WkOutput out;
    ASSERT_TRUE(out.open(work_ / fw::files::kWork));
    fw::eng::NullProgress np;
    int last = 0;
    fw::eng::EngineError err;
    ASSERT_EQ(fw::eng::WRITEWK1(out, m, fw::eng::Orientation::Straight, true, np, last, err), 0);
  }

  void run() {
    Library engine(fwtest::programDir() / "SCALER.so");
    ASSERT_TRUE(engine) << dlerror();
    auto entry = reinterpret_cast<void (*)()>(engine.symbol("SCALER"));
    ASSERT_NE(entry, nullptr);
    entry();
  }

  std::string file(const char* name) const { return fwtest::readFile(work_ / name); }
  bool exists(const std::string& name) const { return fs::exists(work_ / name); }

  Library meter_{fwtest::programDir() / fw::files::kGaugeLibrary};
  fwtest::TempDir work_;
  fwtest::ChangeDir cd_{work_.path()};
};

// Lines of a CR LF text.
inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t e = text.find("\r\n", pos);
    if (e == std::string::npos) e = text.size();
    out.push_back(text.substr(pos, e - pos));
    pos = e + 2;
  }
  return out;
}

}  // namespace scalertest
