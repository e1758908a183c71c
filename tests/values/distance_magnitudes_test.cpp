// Distances at the edges of single precision in every engine that builds them. Squared
// Euclidean distances of data of about 1e-19 and below are zero, or keep a digit or two,
// in single precision: each engine refuses them by name before any statistic is computed.
// Data scaled by a power of two scale every distance exactly, so the statistics that do
// not depend on the scale are the same as unscaled, and are checked against values worked
// out by hand from the published formulas.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine_run.h"
#include "fenwix/options/choices.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

using fw::eng::Matrix;
using Settings = std::vector<std::string>;

// Six sample units of two species, times `scale`. Their squared Euclidean distances, by
// hand, pair by pair:
//   units 1-3 (group 1): d12 = 1, d13 = 10, d23 = 5
//   units 4-6 (group 2): d45 = 5, d46 = 13, d56 = 4
//   between: d14 = 26, d15 = 45, d16 = 73, d24 = 17, d25 = 34, d26 = 58, d34 = 4, d35 = 13,
//            d36 = 29
// Within-group sums 16 and 22, all 15 pairs 337.
const double kUnits[6][2] = {{1, 0}, {2, 0}, {4, 1}, {6, 1}, {7, 3}, {9, 3}};
const double kSquared[6][6] = {{0, 1, 10, 26, 45, 73}, {1, 0, 5, 17, 34, 58},
                               {10, 5, 0, 4, 13, 29},  {26, 17, 4, 0, 5, 13},
                               {45, 34, 13, 5, 0, 4},  {73, 58, 29, 13, 4, 0}};
constexpr const char* kSquaredCode = "7";  // squared Euclidean, as the settings number it

// 2^-33, about 1.2e-10: a mild scale that rounds no value.
const double kMild = std::ldexp(1.0, -33);

Matrix units(double scale) {
  std::vector<double> v;
  for (const auto& u : kUnits) {
    v.push_back(scale * u[0]);
    v.push_back(scale * u[1]);
  }
  return fwtest::matrixByRows(6, 2, v);
}
// Group G (1, 1, 1, 2, 2, 2), block B (1, 2, 3, 1, 2, 3) and E = 1 .. 6.
Matrix second() {
  return fwtest::matrixByRows(6, 3, {1, 1, 1, 1, 2, 2, 1, 3, 3, 2, 1, 4, 2, 2, 5, 2, 3, 6}, {},
                              {"G", "B", "E"});
}

// The first number of `s`, read without regard to the locale; NaN when there is none.
double number(const std::string& s) {
  const std::size_t first = s.find_first_not_of(' ');
  double v = std::numeric_limits<double>::quiet_NaN();
  if (first != std::string::npos) std::from_chars(s.data() + first, s.data() + s.size(), v);
  return v;
}
// The number printed after `label` (or before it, `before`) on the first line that holds it.
double valueBy(const std::string& text, const std::string& label, bool before = false) {
  for (const std::string& line : fwtest::lines(text)) {
    const std::size_t at = line.find(label);
    if (at != std::string::npos)
      return number(before ? line.substr(0, at) : line.substr(at + label.size()));
  }
  ADD_FAILURE() << "no line with " << label;
  return std::numeric_limits<double>::quiet_NaN();
}

const char* const kUnderflow =
    "Squared distances are below single precision (too small to hold).\r\nConsider multiplying "
    "the data by a constant.\r\n";

// The calibration PLACER places new units against: the matrix as CALIB.WK1 and, as its
// scores, those of a SCALER run on the unscaled units (a run on the scaled ones is refused).
void writeScaledCalibration(fwtest::EngineRun& run, const Matrix& m) {
  fwtest::EngineRun scaler("SCALER");
  scaler.main(units(1));
  scaler.set({"NMSRealRuns=1", "NMSStepDown=0", "NMSRandomOption=1", "NMSRandomSeeds=1200"});
  ASSERT_TRUE(scaler.run()) << scaler.told();
  fwtest::writeMatrix(run / fw::files::kCalibWk1, m);
  fwtest::writeFile(run / fw::files::kCalibGph, scaler.read(fw::files::kGraphRow));
}

// The units times `scale` as the second matrix, the units themselves as the main.
void scaledSecond(fwtest::EngineRun& run, const Matrix& m);

struct DistanceEngineCase {
  const char* engine;
  Settings settings;  // with squared Euclidean distances
  bool second = false;
  void (*prepare)(fwtest::EngineRun&, const Matrix&) = nullptr;
};

const DistanceEngineCase kMagnitudeEngines[] = {
    {"GRPDIFF", {"MRPPGroupingMatrix=1", "MRPPVarName=G", "MRPPDistance=7"}, true},
    {"PERMANOVA",
     {"PerMANOVADesign=0", "PerMANOVAFactor1=G", "PerMANOVADistance=7",
      "PerMANOVARandomizationTest=0"},
     true},
    {"MATCORR", {"MainMantelDistance=7"}, true},
    {"PAIRWISE",
     {"Distance=7", "WriteTo=2", "SpreadsheetFileType=0", "WriteSpreadsheetFile=@dist.wk1"}},
    {"MARGINS", {"RowColOutliersOption=2", "OutliersOption=0", "Outlier=3", "OutlierDistance=7"}},
    {"LINKAGE", {"ClustrDistance=7"}},
    {"POLAR", {"BcordDistance=7"}},
    {"ACCUM", {"SpeciesAreaDistance=7"}},
    {"SCALER",
     {"NMSRealRuns=1", "NMSStepDown=0", "NMSRandomOption=1", "NMSRandomSeeds=1200",
      "NmsDistance=7"}},
    {"PLACER",
     {"CalibrationDataFile=@CALIB.WK1", "CalibrationScoresFile=@CALIB.GPH", "NmsDistance=7"},
     false,
     writeScaledCalibration},
    {"MATCORR", {"SecondMantelDistance=7"}, false, scaledSecond},
};

void scaledSecond(fwtest::EngineRun& run, const Matrix& m) {
  run.main(units(1));
  run.second(m);
}

// The engine's run on the units times `scale`; `ran` tells whether it succeeded.
std::unique_ptr<fwtest::EngineRun> runAt(const DistanceEngineCase& c, double scale, bool& ran) {
  auto run = std::make_unique<fwtest::EngineRun>(c.engine);
  run->request.expectGraphFiles = false;
  const Matrix m = units(scale);
  run->main(m);
  if (c.second) run->second(second());
  if (c.prepare) c.prepare(*run, m);
  run->set(c.settings);
  ran = run->run();
  return run;
}

}  // namespace

// Squared Euclidean distances of about 1e-60 used to be zeros, and of about 1e-44 subnormal
// numbers without their digits: the engines reported averages of 0, "T = undefined" and
// drifting statistics as a success. Now each stops with the refusal that names the cause, as
// a distance too large for single precision stops with error 51.
TEST(DistanceMagnitudes, EveryEngineRefusesSquaredDistancesSinglePrecisionCannotHold) {
  for (const DistanceEngineCase& c : kMagnitudeEngines) {
    for (double scale : {1e-30, 1e-22, 1e20}) {
      SCOPED_TRACE(std::string(c.engine) + " at " + std::to_string(scale));
      bool ran = true;
      const auto run = runAt(c, scale, ran);
      EXPECT_FALSE(ran);
      if (scale < 1) {
        EXPECT_EQ(run->error(), kUnderflow);
      } else {
        EXPECT_EQ(run->error().rfind("Error calculating distance matrix.\r\n", 0), 0u)
            << run->error();
      }
    }
  }
}

namespace {

// The case with the measure code `measure` (as the settings number it) in place of squared
// Euclidean's.
DistanceEngineCase withMeasure(DistanceEngineCase c, int measure) {
  const std::string squared = std::string("Distance=") + kSquaredCode;
  for (std::string& s : c.settings)
    if (s.size() >= squared.size() &&
        s.compare(s.size() - squared.size(), squared.size(), squared) == 0)
      s.replace(s.size() - 1, 1, std::to_string(measure));
  return c;
}

// The measures as the settings number them: Sorensen to squared Euclidean.
constexpr int kMeasureCodes = 8;

}  // namespace

// PERMANOVA with Euclidean distances on data times 1e18 stopped with "Error calculating
// distance matrix." alone, where squared Euclidean named the cause: its distances fit single
// precision, but not the sums of their squares. Every engine that computes distances through
// the common library, with every measure, on data of about 2e18 and 1e30: a run that stops
// with that error says on the lines after it what left single precision and what to do.
TEST(DistanceMagnitudes, EveryDistanceFailureOfEveryEngineNamesItsCause) {
  int failures = 0;
  for (const DistanceEngineCase& listed : kMagnitudeEngines) {
    for (int measure = 0; measure < kMeasureCodes; ++measure) {
      const DistanceEngineCase c = withMeasure(listed, measure);
      for (double scale : {2e18, 1e30}) {
        SCOPED_TRACE(std::string(c.engine) + ", measure " + std::to_string(measure) + " at " +
                     std::to_string(scale));
        bool ran = true;
        const auto run = runAt(c, scale, ran);
        const std::string error = run->error();
        const std::string head = "Error calculating distance matrix.\r\n";
        if (ran || error.rfind(head, 0) != 0) continue;
        ++failures;
        const std::string cause = error.substr(head.size());
        EXPECT_NE(cause.find("beyond single precision"), std::string::npos) << error;
        EXPECT_NE(cause.find("Consider dividing"), std::string::npos) << error;
      }
    }
  }
  EXPECT_GT(failures, 0);  // the sweep reaches the error

  // The user's case: dune times 1e18 in two groups of ten units, Euclidean distances.
  fwtest::EngineRun run("PERMANOVA");
  run.main(fwtest::duneMatrix(1e18));
  std::vector<double> groups;
  for (int i = 0; i < 20; ++i) groups.push_back(i < 10 ? 1 : 2);
  run.second(fwtest::matrixByRows(20, 1, groups, fwtest::duneMatrix().rowname, {"G"}));
  run.set({"PerMANOVADesign=0", "PerMANOVAFactor1=G", "PerMANOVADistance=3",
           "PerMANOVARandomizationTest=0"});
  EXPECT_FALSE(run.run());
  EXPECT_EQ(run.error(),
            "Error calculating distance matrix.\r\nThe sums of squared distances are beyond "
            "single precision (infinite): the data hold\r\nvalues too large for this distance "
            "measure. Consider dividing the data by a constant.\r\n");
}

// The cluster analysis's own distances beyond single precision, which no other engine has:
// Ward's distances between clusters grow beyond the largest distance between units (the
// units times 2e18, Euclidean: squares of at most 2.9e38 fuse into one beyond 3.4e38), and a
// given distance matrix of distances of 1e20 has squares beyond it.
TEST(DistanceMagnitudes, ClusterDistancesBeyondSinglePrecisionNameTheirCause) {
  fwtest::EngineRun ward("LINKAGE");
  ward.main(units(2e18));
  ward.set({"ClustrDistance=3", "ClustrMethod=5"});
  EXPECT_FALSE(ward.run());
  EXPECT_EQ(ward.error(),
            "Error calculating distance matrix.\r\nA distance between clusters is beyond single "
            "precision (infinite): the data hold\r\nvalues too large for this distance measure. "
            "Consider dividing the data by a constant.\r\n");
  std::vector<double> given(36);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) given[i * 6 + j] = 1e20 * kSquared[i][j];
  fwtest::EngineRun square("LINKAGE");
  square.main(fwtest::matrixByRows(6, 6, given));
  square.set({"MainDistanceMatrix=1", "MainDistancesSquared=0"});
  EXPECT_FALSE(square.run());
  EXPECT_EQ(square.error(),
            "Error calculating distance matrix.\r\nThe square of a distance of the given matrix is "
            "beyond single precision (infinite):\r\nthe matrix holds distances too large. "
            "Consider dividing them by a constant.\r\n");
}

// The list against the options: every option a setup dialog offers as a distance measure is
// set by a case of the list for every engine that reads it, so that an engine or a measure
// option added later joins the sweeps above.
TEST(DistanceMagnitudes, TheListSetsEveryDistanceMeasureOfEveryEngine) {
  int options = 0;
  for (const fw::opt::Choice& choice : fw::opt::kChoices) {
    std::string key;
    for (const fw::opt::Record& r : fw::opt::kLayout)
      if (r.record == choice.record) key = std::string(r.key);
    // A distance measure: the measures' count of choices under a key that says so (the
    // linkage methods are as many).
    const bool measure = key.size() > 8 && key.compare(key.size() - 8, 8, "Distance") == 0;
    if (!measure || std::max(choice.count, choice.engineCount) != fw::opt::kDistanceChoices)
      continue;
    key += "=";
    ++options;
    std::istringstream engines{std::string(choice.engines)};
    for (std::string engine; engines >> engine;) {
      SCOPED_TRACE(key + " of " + engine);
      bool listed = false;
      for (const DistanceEngineCase& c : kMagnitudeEngines)
        for (const std::string& setting : c.settings)
          listed = listed || (c.engine == engine && setting.rfind(key, 0) == 0);
      EXPECT_TRUE(listed);
    }
  }
  EXPECT_GE(options, 9);
}

// MRPP on the units in groups 1-3 and 4-6 with squared Euclidean distances, by hand: group
// averages 16/3 and 22/3, observed delta (16/3 + 22/3) / 2 = 19/3 (equal groups, every
// weighting gives each half), expected delta 337/15, A = 1 - (19/3) / (337/15) = 0.71810089.
// Scaled by 2^-33, every distance scales by 2^-66 and A is the same. The scaled values are
// singles that are not their own shortest decimals: the analysis takes those decimals as the
// values typed (1.1641532E-10 for 2^-33), which carry nine digits, so A agrees to the eighth.
TEST(DistanceMagnitudes, MrppAgreementIsTheSameOnMildlyScaledData) {
  const double s2 = kMild * kMild;
  for (double scale : {1.0, kMild}) {
    SCOPED_TRACE(scale);
    bool ran = false;
    const auto run = runAt(kMagnitudeEngines[0], scale, ran);
    ASSERT_TRUE(ran) << run->told();
    const std::string text = run->result();
    const double f = scale == 1.0 ? 1.0 : s2;
    EXPECT_TRUE(fwtest::nearRel(valueBy(text, "Observed delta ="), 19.0 / 3 * f, 1e-7));
    EXPECT_TRUE(fwtest::nearRel(valueBy(text, "Expected delta ="), 337.0 / 15 * f, 1e-7));
    EXPECT_NEAR(valueBy(text, "agreement, A ="), 0.71810089, 1.5e-8);
  }
}

// The distance matrix written by PAIRWISE at 2^-33: each squared distance times 2^-66, within
// the single it is written as (the values taken as their nine-digit decimals, as typed).
TEST(DistanceMagnitudes, PairwiseWritesMildlyScaledSquaredDistancesExactly) {
  bool ran = false;
  const auto run = runAt(kMagnitudeEngines[3], kMild, ran);
  ASSERT_TRUE(ran) << run->told();
  const Matrix d = fwtest::readMatrix(*run / "dist.wk1");
  ASSERT_EQ(d.nrows, 6);
  ASSERT_EQ(d.ncols, 6);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j)
      EXPECT_TRUE(fwtest::nearRel(d.x(i, j), std::ldexp(kSquared[i][j], -66), 1.2e-7))
          << i << "," << j << ": " << d.x(i, j);
}

// The outlier analysis at 2^-33: the grand mean of the average distances is the mean of all
// 15 distances, 337/15 times 2^-66.
TEST(DistanceMagnitudes, OutlierGrandMeanOfMildlyScaledData) {
  bool ran = false;
  const auto run = runAt(kMagnitudeEngines[4], kMild, ran);
  ASSERT_TRUE(ran) << run->told();
  EXPECT_TRUE(fwtest::nearRel(valueBy(run->result(), "= Grand mean", true),
                              337.0 / 15 * kMild * kMild, 1e-5));
}

// The Mantel r of the units' squared Euclidean distances and the Euclidean distances of E
// (|i - j|), by hand over the 15 pairs: Sab = 1148/3, Saa = 99446/15, Sbb = 70/3, so
// r = Sab / sqrt(Saa Sbb) = 0.972936 unscaled and at 2^-33. Zero variance is named only
// where the distances have none; given distances without their digits are refused.
TEST(DistanceMagnitudes, MantelRIsScaleFreeAndZeroVarianceIsOnlyNamedForIt) {
  const Settings data = {"MainMantelDistance=7", "SecondMantelDistance=3"};
  const double r = (1148.0 / 3) / std::sqrt(99446.0 / 15 * 70.0 / 3);
  for (double scale : {1.0, kMild}) {
    SCOPED_TRACE(scale);
    fwtest::EngineRun run("MATCORR");
    run.main(units(scale));
    run.second(fwtest::matrixByRows(6, 1, {1, 2, 3, 4, 5, 6}, {}, {"E"}));
    run.set(data);
    ASSERT_TRUE(run.run()) << run.told();
    EXPECT_NEAR(valueBy(run.result(), "STANDARDIZED MANTEL STATISTIC:"), r, 1e-6);
  }

  // Given distance matrices: the second's off-diagonal cells all equal.
  std::vector<double> same(36, 1.0), given(36), tiny(36);
  for (int i = 0; i < 6; ++i) {
    same[i * 6 + i] = 0;
    for (int j = 0; j < 6; ++j) {
      given[i * 6 + j] = kSquared[i][j];
      tiny[i * 6 + j] = 1e-40 * kSquared[i][j];
    }
  }
  struct Case {
    const char* name;
    std::vector<double> mainCells;
    std::string error;
  };
  const Case cases[] = {
      {"equal distances", given,
       "Zero variance in one or more variables;\r\nattempt to divide by zero.\r\n"},
      // Given distances below single precision's normal numbers are refused as they are
      // read, naming the first column that holds one (column 1 holds 1e-40 at row 2).
      {"subnormal distances", tiny,
       "A value of the data is below single precision (too small to hold).\r\nConsider "
       "multiplying the data by a constant.\r\nColumn number     1   Name: Sp1     \r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fwtest::EngineRun run("MATCORR");
    run.main(fwtest::matrixByRows(6, 6, c.mainCells));
    run.second(fwtest::matrixByRows(6, 6, same));
    run.set({"MantelMainMatrix=1", "MantelSecondMatrix=1"});
    EXPECT_FALSE(run.run());
    EXPECT_EQ(run.error(), c.error);
  }
}

// MRBP keeps its distances in double precision, where squared Euclidean distances of data
// of about 1e-30 hold every digit: on the units times 2^-100 (about 8e-31, a scale that
// rounds no value) its T, A and p are those of the unscaled units, and its deltas those
// times 2^-200.
TEST(DistanceMagnitudes, BlockedCarriesTinySquaredDistancesInDoublePrecision) {
  const DistanceEngineCase blocked = {
      "BLOCKED",
      {"MRPPGroupingMatrix=1", "MRPPVarName=G", "BMRPPVarName=B", "BMRPPDistance=7"},
      true};
  bool ran = false;
  const auto one = runAt(blocked, 1.0, ran);
  ASSERT_TRUE(ran) << one->told();
  const auto tiny = runAt(blocked, std::ldexp(1.0, -100), ran);
  ASSERT_TRUE(ran) << tiny->told();
  const std::string a = one->result(), b = tiny->result();
  for (const char* label : {"T =", "agreement, A =", "delta, p ="}) {
    SCOPED_TRACE(label);
    EXPECT_FALSE(std::isnan(valueBy(a, label)));
    EXPECT_EQ(valueBy(b, label), valueBy(a, label));
  }
  for (const char* label : {"Observed delta =", "Expected delta ="}) {
    SCOPED_TRACE(label);
    EXPECT_TRUE(fwtest::nearRel(valueBy(b, label), std::ldexp(valueBy(a, label), -200), 1e-7));
  }
}
