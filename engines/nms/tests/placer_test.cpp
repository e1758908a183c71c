// The placing engine end to end, run as the program runs it. A calibration data
// set is ordinated by SCALER; PLACER then scores a test set holding some of the
// calibration units (columns in another order, plus two columns the calibration
// lacks) and one unit whose only values lie in those two columns. Checked: the
// three score files in their layouts, the skipped unit, each calibration unit
// scored back near its own position, printed trial stresses against a plain
// double-precision recomputation, flags, and the error files of bad inputs.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <map>
#include <numeric>
#include <regex>
#include <string>
#include <system_error>
#include <vector>

#include "fenwix/engine/distance.h"
#include "fenwix/engine/wkread.h"
#include "fenwix/formats/fields.h"
#include "fenwix/formats/format.h"
#include "fenwix/results/gphfile.h"
#include "nms_reference.h"
#include "scaler_fixture.h"

using namespace scalertest;

namespace {

constexpr int kSide = 5;  // calibration units on a 5 by 5 grid of two gradients
constexpr int kSpecies = 12;
const std::vector<int> kSubset = {2, 7, 13, 19};  // calibration units in the test set (0-based)
constexpr const char* kDescription = "Placing test units";

double num(std::string_view field) {
  double v = 0;
  fw::eng::FieldCursor f(field);
  EXPECT_TRUE(f.real(field.size(), 5, v)) << field;
  return v;
}

struct Gph {
  std::vector<std::string> names;
  std::vector<std::vector<double>> scores;  // [point][axis]
};
Gph parseScores(const std::vector<std::string>& ls, std::size_t from, int axes) {
  Gph g;
  for (std::size_t i = from; i < ls.size(); ++i) {
    if (ls[i].empty()) continue;
    g.names.push_back(ls[i].substr(0, 8));
    std::vector<double> s;
    for (int a = 0; a < axes; ++a) s.push_back(num(std::string_view(ls[i]).substr(8 + 12 * a, 12)));
    g.scores.push_back(s);
  }
  return g;
}

class PlacerRun : public ScalerRun {
 protected:
  void SetUp() override {
    ScalerRun::SetUp();
    calib_ = twoGradients(kSide, kSpecies);
  }

  // SCALER on the calibration data: one run in two dimensions (or the best of
  // `realRuns` random starts, rerun as the final run); its GRAPHROW.GPH becomes the
  // calibration scores.
  void ordinateCalibration(const char* axes = "2", const char* realRuns = "1") {
    fw::model::AnalysisOptions o = nmsOptions();
    o.NmsOptions.Axes = axes;
    o.NmsOptions.NMSStepDown = 0;
    o.NmsOptions.NMSRealRuns = realRuns;
    o.NmsOptions.NmsRandomizationTest = 0;
    o.NmsOptions.MaxIterations = "500";
    o.NmsOptions.NMSStable = "0.0000001";
    o.NmsOptions.NMSGraphCol = 0;
    writeInputs(o, calib_);
    run();
    ASSERT_FALSE(exists(fw::files::kError)) << file(fw::files::kError);
    fs::copy_file(work_ / fw::files::kWork, work_ / fw::files::kCalibWk1);
    fs::copy_file(work_ / fw::files::kGraphRow, work_ / fw::files::kCalibGph);
  }

  // The test set: the subset of calibration units with the columns reversed and two
  // extra columns (the first unit given `extra` in the first of them), then "Alien"
  // with values only in the extra columns.
  fw::eng::Matrix testData(float extra = 0.0f) const {
    fw::eng::Matrix t;
    t.arows = "Plots   ";
    t.acols = "Taxa    ";
    const int q = kSpecies + 2;
    t.allocate(static_cast<int>(kSubset.size()) + 1, q);
    for (std::size_t r = 0; r < kSubset.size(); ++r) {
      t.rowname[r] = calib_.rowname[static_cast<std::size_t>(kSubset[r])];
      for (int j = 0; j < kSpecies; ++j)
        t.x(static_cast<int>(r), j) = calib_.x(kSubset[r], kSpecies - 1 - j);
    }
    for (int j = 0; j < kSpecies; ++j)
      t.colname[static_cast<std::size_t>(j)] =
          calib_.colname[static_cast<std::size_t>(kSpecies - 1 - j)];
    t.colname[kSpecies] = "X1";
    t.colname[kSpecies + 1] = "X2";
    t.x(0, kSpecies) = extra;
    const int alien = static_cast<int>(kSubset.size());
    t.rowname[static_cast<std::size_t>(alien)] = "Alien";
    t.x(alien, kSpecies) = 4.0f;
    t.x(alien, kSpecies + 1) = 2.5f;
    t.vartype.assign(t.vartype.size(), 'Q');
    return t;
  }

  fw::model::AnalysisOptions placerOptions(int method) const {
    fw::model::AnalysisOptions o;
    o.Description = kDescription;
    o.NmsOptions.NmsDistance = 0;  // Sorensen
    o.CalibrationDataFile = fw::files::kCalibWk1;
    o.CalibrationScoresFile = fw::files::kCalibGph;
    auto& s = o.NmsScoresOptions;
    s.Method = static_cast<std::uint16_t>(method - 1);
    s.Flag = 0;
    s.Limit = "5";
    s.Intermediate = 1;
    s.ScoresTextFile = 1;
    s.ScoresGraphFile = 1;
    s.ScoresSpreadsheet = 1;
    s.SpreadsheetHeaderRows = 1;
    s.ScoresTextFileName = "scores.txt";
    s.ScoresGraphFileName = "scores.gph";
    s.ScoresSpreadsheetFileName = "scores.wk1";
    return o;
  }

  void runPlacer(const fw::model::AnalysisOptions& o, const fw::eng::Matrix& test) {
    writeInputs(o, test);
    run("PLACER");
  }

  // The calibration scores as the engine reads them.
  Gph calibScores(int axes = 2) const {
    return parseScores(lines(file(fw::files::kCalibGph)), 2, axes);
  }

  // Level-1 step on axis a: 5 % of the axis range.
  static double coarseStep(const Gph& g, int a) {
    double lo = 1e30, hi = -1e30;
    for (const auto& s : g.scores) lo = std::min(lo, s[a]), hi = std::max(hi, s[a]);
    return 0.05 * (hi - lo);
  }
  // The step of the last level: the level-1 step divided by 5 twice.
  static double fineStep(const Gph& g, int a) { return coarseStep(g, a) / 25.0; }

 public:
  fw::eng::Matrix calib_;
};

// Pairs and their dissimilarities in ascending order of dissimilarity, equal ones in the
// order of the pairs.
std::pair<std::vector<std::pair<int, int>>, std::vector<double>> ranked(
    const std::vector<std::pair<int, int>>& pairs, const std::vector<double>& diss) {
  std::vector<std::size_t> order(diss.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return diss[a] < diss[b]; });
  std::vector<std::pair<int, int>> rankedPairs;
  std::vector<double> rankedDiss;
  for (std::size_t q : order) rankedPairs.push_back(pairs[q]), rankedDiss.push_back(diss[q]);
  return {rankedPairs, rankedDiss};
}

// Sorensen over the union of columns (an absent column counts as 0), in double.
double sorensen(const std::vector<double>& a, const std::vector<double>& b) {
  double num = 0, den = 0;
  for (std::size_t c = 0; c < a.size(); ++c) num += std::fabs(a[c] - b[c]), den += a[c] + b[c];
  return num / den;
}

TEST_F(PlacerRun, OneAxisAtATimeWritesTheScoreFilesAndSkipsTheAlien) {
  ordinateCalibration();
  const fw::eng::Matrix test = testData();
  runPlacer(placerOptions(2), test);
  ASSERT_FALSE(exists(fw::files::kError)) << file(fw::files::kError);
  EXPECT_FALSE(exists(fw::files::kScoreTemp));

  // Text file: one (A8,2F12.5) line per test item, the alien with zeros.
  const auto text = lines(file("scores.txt"));
  ASSERT_EQ(text.size(), kSubset.size() + 1);
  for (const auto& l : text) EXPECT_EQ(l.size(), 8u + 2 * 12) << l;
  EXPECT_EQ(text.back(), "Alien        0.00000     0.00000");
  const Gph placed = parseScores(text, 0, 2);

  // Graph file: the description in 80 columns, the count alone, the same item lines.
  const auto gph = lines(file("scores.gph"));
  ASSERT_EQ(gph.size(), text.size() + 2);
  EXPECT_EQ(gph[0],
            std::string(kDescription) + std::string(80 - std::string(kDescription).size(), ' '));
  EXPECT_EQ(gph[1], "     5");
  EXPECT_TRUE(std::equal(text.begin(), text.end(), gph.begin() + 2));

  // Worksheet: names row and definition rows, the scores, "Axis1"/"Axis2", "NMS axes".
  fw::eng::WkInput in;
  ASSERT_TRUE(in.open(work_ / "scores.wk1"));
  fw::eng::Matrix w;
  fw::eng::EngineError err;
  ASSERT_EQ(fw::eng::READ1(in, w, err), 0);
  EXPECT_EQ(w.nrows, 5);
  EXPECT_EQ(w.ncols, 2);
  EXPECT_EQ(w.arows, calib_.arows);
  EXPECT_EQ(w.acols, "NMS axes");
  ASSERT_TRUE(w.allocate(w.nrows, w.ncols));
  ASSERT_EQ(fw::eng::READ24(in, w, fw::eng::Orientation::Straight, nullptr, err), 0);
  EXPECT_EQ(w.colname[0], "Axis1   ");
  EXPECT_EQ(w.colname[1], "Axis2   ");
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(w.rowname[static_cast<std::size_t>(i)], placed.names[static_cast<std::size_t>(i)]);
    for (int a = 0; a < 2; ++a)
      EXPECT_NEAR(w.x(i, a), placed.scores[static_cast<std::size_t>(i)][a], 5e-6);
  }

  // The report: the alien skipped in both passes, the counts, the table without it.
  const std::string result = file(fw::files::kResult);
  std::size_t skips = 0;
  for (std::size_t at = 0;
       (at = result.find("Alien    has nothing in common with calibration data set.", at)) !=
       std::string::npos;
       ++at)
    ++skips;
  EXPECT_EQ(skips, 2u);
  EXPECT_NE(result.find("       4 item(s) were fitted with scores.\r\n"
                        "       1 empty or non-matching item(s) were skipped."),
            std::string::npos);
  EXPECT_NE(result.find("     2 Taxa     in test data set are not present in calibration data"),
            std::string::npos);
  const auto ls = lines(result);
  const auto table = std::find(ls.begin(), ls.end(), "BEST-FIT SCORES ON EACH AXIS");
  ASSERT_NE(table, ls.end());
  EXPECT_EQ(*(table + 3),
            "Item       Score    Fit  Flag   Score    Fit  Flag   Score    Fit  Flag");
  for (std::size_t r = 0; r < kSubset.size(); ++r) {
    const std::string& row = *(table + 5 + static_cast<std::ptrdiff_t>(r));
    EXPECT_EQ(row.substr(0, 8), placed.names[r]);
    EXPECT_EQ(row.size(), 8u + 2 * 21);
    EXPECT_NEAR(num(row.substr(8, 8)), placed.scores[r][0], 0.0005 + 1e-6);
    EXPECT_NEAR(num(row.substr(29, 8)), placed.scores[r][1], 0.0005 + 1e-6);
  }
  EXPECT_EQ(*(table + 5 + static_cast<std::ptrdiff_t>(kSubset.size())), std::string(81, '-'));
  // Each score file is announced with its path in 240 columns, in the order text, graph, worksheet.
  const auto announced = [&](const std::string& path) {
    return result.find("\r\n\r\nWriting scores to " + path + std::string(240 - path.size(), ' ') +
                       "\r\n");
  };
  EXPECT_LT(announced("scores.txt"), announced("scores.gph"));
  EXPECT_LT(announced("scores.gph"), announced("scores.wk1"));
  EXPECT_NE(announced("scores.wk1"), std::string::npos);
  EXPECT_NE(
      result.find(
          " minutes elapsed time.\r\n\r\n**************************** Calculations finished "),
      std::string::npos);
}

// New units scored against an NMS of dune tie their dissimilarities as the data's decimals
// do, by the same keys as the ordination: the dune units typed in any unit, the new ones
// with it, give the same fit stresses and scores to the last digit, for every measure the
// scoring offers, with a species the calibration lacks (the relative Euclidean distance
// adds such a species' squares in the data's own unit, so its new units have none).
TEST_F(PlacerRun, TheDataUnitChangesNoFitAndNoScore) {
  constexpr int kCalibration = 16;  // dune's first units; the last four are scored
  const fw::eng::Matrix dune = fwtest::duneMatrix();
  // `offset` != 0: the values offset + scale x as typed, in a small spread beside their size.
  const auto units = [&](double scale, int from, int to, bool own, double offset = 0.0) {
    const fw::eng::Matrix d = fwtest::duneMatrix(scale);
    fw::eng::Matrix m;
    m.arows = d.arows;
    m.acols = d.acols;
    const int p = d.ncols + (own ? 1 : 0);
    m.allocate(to - from, p);
    for (int i = from; i < to; ++i) {
      m.rowname[static_cast<std::size_t>(i - from)] = d.rowname[static_cast<std::size_t>(i)];
      for (int k = 0; k < d.ncols; ++k) m.x(i - from, k) = d.x(i, k);
      if (own) m.x(i - from, d.ncols) = static_cast<float>(((i % 3) + 1) * scale);
    }
    for (int k = 0; k < d.ncols; ++k)
      m.colname[static_cast<std::size_t>(k)] = d.colname[static_cast<std::size_t>(k)];
    if (own) m.colname[static_cast<std::size_t>(d.ncols)] = "Newcomer";
    m.vartype.assign(std::max(m.nrows, m.ncols), 'Q');
    if (offset != 0.0)
      for (int i = from; i < to; ++i)
        for (int k = 0; k < p; ++k) {
          const double x = k < d.ncols ? dune.x(i, k) : (i % 3) + 1.0;
          m.put(static_cast<std::size_t>(i - from) * static_cast<std::size_t>(p) +
                    static_cast<std::size_t>(k),
                offset + x * scale);
        }
    return m;
  };
  for (int gui = 0; gui < 8; ++gui) {
    const auto measure = fw::eng::distanceFromGuiCode(gui);
    if (measure == fw::eng::DistanceMeasure::ChiSquared) continue;  // no form for a new unit
    const bool own = measure != fw::eng::DistanceMeasure::RelativeEuclidean;
    SCOPED_TRACE(fw::eng::distanceName(measure));
    calib_ = units(1, 0, kCalibration, false);
    fs::remove(work_ / fw::files::kCalibWk1);
    fs::remove(work_ / fw::files::kCalibGph);
    fw::model::AnalysisOptions o = nmsOptions();
    o.NmsOptions.NmsDistance = static_cast<std::uint16_t>(gui);
    o.NmsOptions.Axes = "2";
    o.NmsOptions.NMSStepDown = 0;
    o.NmsOptions.NMSRealRuns = "1";
    o.NmsOptions.NmsRandomizationTest = 0;
    o.NmsOptions.NMSGraphCol = 0;
    writeInputs(o, calib_);
    run();
    ASSERT_FALSE(exists(fw::files::kError)) << file(fw::files::kError);
    fs::copy_file(work_ / fw::files::kGraphRow, work_ / fw::files::kCalibGph);
    std::string first;
    // Squares of dune at x 1e-30 or x 1e30 leave single precision: refused there.
    const bool squared = measure == fw::eng::DistanceMeasure::SquaredEuclidean;
    for (const double scale : {1.0, 2.0, 0.0005, squared ? 1e-15 : 1e-30, squared ? 1e15 : 1e30}) {
      SCOPED_TRACE(scale);
      fs::remove(work_ / fw::files::kCalibWk1);
      fwtest::writeMatrix(work_ / fw::files::kCalibWk1, units(scale, 0, kCalibration, false));
      fw::model::AnalysisOptions po = placerOptions(2);
      po.NmsOptions.NmsDistance = static_cast<std::uint16_t>(gui);
      po.NmsScoresOptions.Intermediate = 0;
      runPlacer(po, units(scale, kCalibration, dune.nrows, own));
      ASSERT_FALSE(exists(fw::files::kError)) << file(fw::files::kError);
      const std::string scores = file("scores.txt");
      ASSERT_FALSE(scores.empty());
      const std::string result = file(fw::files::kResult);
      const std::size_t table = result.find("BEST-FIT SCORES");
      ASSERT_NE(table, std::string::npos);
      const std::string got =
          scores + result.substr(table, result.find("Writing scores", table) - table);
      if (first.empty())
        first = got;
      else
        EXPECT_EQ(got, first);
    }
    // 60 + x / 1000, whose singles are off by a 470th of the spread: the measures that no
    // offset of a whole unit moves rank the distances as the values typed, and place as dune.
    using M = fw::eng::DistanceMeasure;
    if (measure != M::Euclidean && measure != M::SquaredEuclidean && measure != M::Correlation)
      continue;
    std::string plain;
    for (const double offset : {0.0, 60.0}) {
      SCOPED_TRACE(offset);
      const double scale = offset == 0.0 ? 1.0 : 0.001;
      fs::remove(work_ / fw::files::kCalibWk1);
      fwtest::writeMatrix(work_ / fw::files::kCalibWk1,
                          units(scale, 0, kCalibration, false, offset));
      fw::model::AnalysisOptions po = placerOptions(2);
      po.NmsOptions.NmsDistance = static_cast<std::uint16_t>(gui);
      po.NmsScoresOptions.Intermediate = 0;
      runPlacer(po, units(scale, kCalibration, dune.nrows, false, offset));
      ASSERT_FALSE(exists(fw::files::kError)) << file(fw::files::kError);
      const std::string result = file(fw::files::kResult);
      const std::size_t table = result.find("BEST-FIT SCORES");
      ASSERT_NE(table, std::string::npos);
      const std::string got =
          file("scores.txt") + result.substr(table, result.find("Writing scores", table) - table);
      if (plain.empty())
        plain = got;
      else
        EXPECT_EQ(got, plain);
    }
  }
}

// Fitting one axis alone places a unit on the one-dimensional configuration of that
// axis, so a unit comes back near its own position when the ordination has one axis
// (within a step of the first level: a one-dimensional NMS of two-dimensional data
// leaves each point less exactly at its own optimum). The ordination is the best of
// ten random starts: one start can end in a local minimum where a unit is far from
// the position that fits it best.
TEST_F(PlacerRun, OneAxisAtATimePlacesKnownUnitsBackOnAOneDimensionalOrdination) {
  ordinateCalibration("1", "10");
  fw::model::AnalysisOptions o = placerOptions(2);
  o.NmsScoresOptions.Intermediate = 0;
  runPlacer(o, testData());
  ASSERT_FALSE(exists(fw::files::kError)) << file(fw::files::kError);
  const Gph placed = parseScores(lines(file("scores.txt")), 0, 1);
  const Gph cal = calibScores(1);
  for (std::size_t r = 0; r < kSubset.size(); ++r) {
    EXPECT_NEAR(placed.scores[r][0], cal.scores[static_cast<std::size_t>(kSubset[r])][0],
                coarseStep(cal, 0))
        << placed.names[r];
  }
  const auto ls = lines(file(fw::files::kResult));
  const auto table = std::find(ls.begin(), ls.end(), "BEST-FIT SCORES ON EACH AXIS");
  ASSERT_NE(table, ls.end());
  EXPECT_EQ(table[2].substr(0, 22), "     Axis:           1");
  EXPECT_EQ((table + 5)->size(), 8u + 21);
}

TEST_F(PlacerRun, PrintedTrialStressesEqualAnIndependentRecomputation) {
  ordinateCalibration();
  constexpr float kExtra = 1.5f;  // in a column the calibration data lacks
  runPlacer(placerOptions(2), testData(kExtra));
  ASSERT_FALSE(exists(fw::files::kError)) << file(fw::files::kError);
  const Gph cal = calibScores();
  const int n = calib_.nrows;

  // Dissimilarities among the calibration units and of the first test item (unit
  // kSubset[0] over 14 columns, with 1.5 in one absent from the calibration data).
  std::vector<std::vector<double>> rows(static_cast<std::size_t>(n) + 1,
                                        std::vector<double>(kSpecies + 2, 0.0));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < kSpecies; ++j)
      rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = calib_.x(i, j);
  rows[static_cast<std::size_t>(n)] = rows[static_cast<std::size_t>(kSubset[0])];
  rows[static_cast<std::size_t>(n)][kSpecies] = kExtra;
  std::vector<std::pair<int, int>> pairs;
  std::vector<double> diss;
  for (int hi = 1; hi <= n; ++hi)
    for (int lo = 0; lo < hi; ++lo) {
      pairs.emplace_back(hi, lo);
      diss.push_back(
          sorensen(rows[static_cast<std::size_t>(hi)], rows[static_cast<std::size_t>(lo)]));
    }
  const auto [rankedPairs, rankedDiss] = ranked(pairs, diss);

  // The level-1 trials of axis 1 for the first item: from the minimum minus 15 % of
  // the range in steps of 5 %, as the search defines them in single precision.
  const auto ls = lines(file(fw::files::kResult));
  const auto head = std::find(ls.begin(), ls.end(),
                              cal.names[static_cast<std::size_t>(kSubset[0])] + " = sample unit");
  ASSERT_NE(head, ls.end());
  float lo = 1e30f, hi = -1e30f;
  for (const auto& s : cal.scores) lo = std::min(lo, float(s[0])), hi = std::max(hi, float(s[0]));
  const float range = std::fabs(hi - lo);
  const float step = (1.0f + 2.0f * 0.2f) * range / 28.0f;
  float t = lo - 0.2f * range;
  for (int s = 0; s < 29; ++s) {
    t = t + step;
    const std::string& line = *(head + 3 + s);
    ASSERT_EQ(line.size(), 33u) << line;
    EXPECT_EQ(std::stoi(line.substr(0, 5)), 1);
    EXPECT_EQ(std::stoi(line.substr(5, 6)), s);
    EXPECT_NEAR(num(line.substr(11, 10)), t, 0.0005 + 1e-6);
    std::vector<std::vector<double>> y;
    for (const auto& c : cal.scores) y.push_back({float(c[0])});
    y.push_back({t});
    const double stress = 100.0 * nmsref::stress(y, rankedPairs, rankedDiss);
    EXPECT_NEAR(num(line.substr(21, 12)), stress, 2e-4) << line;
  }
}

// A new unit's species that the calibration lacks count in which of its dissimilarities
// tie: with them, the unit's Sorensen dissimilarity to R1 is (1 + 0 + 1) / (2 + 2) = 0.5,
// tied with R1-R3 and R2-R3 (2 / 4), where its matched species alone give 1/3. Every
// printed trial stress is the stress with those ties, recomputed independently.
TEST_F(PlacerRun, ANewUnitsOwnSpeciesCountInItsTies) {
  calib_ = fwtest::matrixByRows(3, 2, {2, 0, 0, 2, 1, 1});
  ordinateCalibration("1");
  // A second unit, for a main matrix of more than one row.
  fw::eng::Matrix test =
      fwtest::matrixByRows(2, 3, {1, 0, 1, 0, 1, 0}, {"New", "Second"}, {"Sp1", "Sp2", "X1"});
  runPlacer(placerOptions(2), test);
  ASSERT_FALSE(exists(fw::files::kError)) << file(fw::files::kError);
  const Gph cal = calibScores(1);
  const std::vector<std::vector<double>> rows = {{2, 0, 0}, {0, 2, 0}, {1, 1, 0}, {1, 0, 1}};
  std::vector<std::pair<int, int>> pairs;
  std::vector<double> diss;
  for (int hi = 1; hi <= 3; ++hi)
    for (int lo = 0; lo < hi; ++lo)
      pairs.emplace_back(hi, lo), diss.push_back(sorensen(rows[hi], rows[lo]));
  EXPECT_EQ(diss[3], 0.5);  // New-R1, tied with R1-R3 and R2-R3
  const auto [rankedPairs, rankedDiss] = ranked(pairs, diss);
  const auto ls = lines(file(fw::files::kResult));
  const auto head = std::find(ls.begin(), ls.end(), "New      = sample unit");
  ASSERT_NE(head, ls.end());
  // The level-1 trials, as the search defines them in single precision.
  float lo = 1e30f, hi = -1e30f;
  for (const auto& c : cal.scores) lo = std::min(lo, float(c[0])), hi = std::max(hi, float(c[0]));
  const float range = std::fabs(hi - lo);
  const float step = (1.0f + 2.0f * 0.2f) * range / 28.0f;
  float t = lo - 0.2f * range;
  int differs = 0;
  for (int s = 0; s < 29; ++s) {
    t = t + step;
    const std::string& line = *(head + 3 + s);
    ASSERT_EQ(line.size(), 33u) << line;
    std::vector<std::vector<double>> y;
    for (const auto& c : cal.scores) y.push_back({float(c[0])});
    y.push_back({t});
    const double stress = 100.0 * nmsref::stress(y, rankedPairs, rankedDiss);
    EXPECT_NEAR(num(line.substr(21, 12)), stress, 2e-4) << line;
    // Without the tie the stress would be another at some trials.
    std::vector<double> untied = rankedDiss;
    for (std::size_t q = 0; q < untied.size(); ++q)
      if (rankedPairs[q] == std::make_pair(3, 0)) untied[q] = 0.4999;
    differs += std::fabs(100.0 * nmsref::stress(y, rankedPairs, untied) - stress) > 0.01;
  }
  EXPECT_GT(differs, 0);
}

// All axes at once: each known unit comes back within one step of the finest level.
TEST_F(PlacerRun, SimultaneousAxesPlaceKnownUnitsBackWithTheirFlags) {
  ordinateCalibration();
  fw::model::AnalysisOptions o = placerOptions(1);
  o.NmsScoresOptions.Intermediate = 0;
  o.NmsScoresOptions.ScoresGraphFile = 0;
  o.NmsScoresOptions.ScoresSpreadsheet = 0;
  runPlacer(o, testData());
  ASSERT_FALSE(exists(fw::files::kError)) << file(fw::files::kError);
  const Gph placed = parseScores(lines(file("scores.txt")), 0, 2);
  const Gph cal = calibScores();
  for (std::size_t r = 0; r < kSubset.size(); ++r)
    for (int a = 0; a < 2; ++a) {
      EXPECT_NEAR(placed.scores[r][a], cal.scores[static_cast<std::size_t>(kSubset[r])][a],
                  fineStep(cal, a))
          << placed.names[r] << " axis " << a + 1;
    }
  EXPECT_FALSE(exists("scores.gph"));
  const auto ls = lines(file(fw::files::kResult));
  const auto table = std::find(ls.begin(), ls.end(), "BEST-FIT SCORES ON EACH AXIS");
  ASSERT_NE(table, ls.end());
  EXPECT_EQ(*(table + 3), "   Item    Fit   Flag        1        2");
  for (std::size_t r = 0; r < kSubset.size(); ++r) {
    const std::string& row = *(table + 5 + static_cast<std::ptrdiff_t>(r));
    ASSERT_EQ(row.size(), 8u + 8 + 5 + 2 * 9) << row;
    EXPECT_EQ(row.substr(0, 8), placed.names[r]);
    // Known units sit inside the calibration range and fit well: flag 0.
    EXPECT_EQ(row.substr(16, 5), "    0");
    EXPECT_NEAR(num(row.substr(21, 9)), placed.scores[r][0], 0.00005 + 1e-6);
  }
  EXPECT_NE(std::find(ls.begin(), ls.end(), "SUMMARY STATISTICS"), ls.end());
}

// The trials of a level are evaluated on several threads: every file, with every
// trial listed, is the same byte for byte as with one thread (the result file apart
// from its elapsed time), for both methods.
TEST_F(PlacerRun, OneThreadAndEightThreadsWriteTheSameFiles) {
  ordinateCalibration();
  for (const int method : {1, 2}) {
    SCOPED_TRACE(method);
    std::map<std::string, std::string> files[2];
    for (const int threads : {1, 8}) {
      setenv("FW_THREADS", std::to_string(threads).c_str(), 1);
      runPlacer(placerOptions(method), testData());
      unsetenv("FW_THREADS");
      ASSERT_FALSE(exists(fw::files::kError)) << file(fw::files::kError);
      for (const auto& e : fs::directory_iterator(work_)) {
        const std::string name = e.path().filename();
        std::string bytes = file(name.c_str());
        if (name == fw::files::kResult)
          bytes = std::regex_replace(bytes, std::regex(R"([ 0-9.]{12} minutes elapsed time\.)"),
                                     "<elapsed>");
        files[threads == 1 ? 0 : 1][name] = bytes;
      }
    }
    ASSERT_GE(files[0].size(), 5u);
    ASSERT_EQ(files[0].size(), files[1].size());
    for (const auto& [name, bytes] : files[0]) EXPECT_TRUE(files[1][name] == bytes) << name;
  }
}

// ---- bad inputs
// -----------------------------------------------------------------------------------

// A hand-made calibration: six units on one gradient, their scores on two axes.
class PlacerErrors : public PlacerRun {
 public:
  void SetUp() override {
    PlacerRun::SetUp();
    calib_ = twoGradients(3, 6);
    calib_.allocate(6, 6);
    calib_.vartype.assign(6, 'Q');
    for (int j = 0; j < 6; ++j)
      calib_.colname[static_cast<std::size_t>(j)] = "Sp" + std::to_string(j + 1);
    scores_.clear();
    names_.clear();
    for (int i = 0; i < 6; ++i) {
      calib_.rowname[static_cast<std::size_t>(i)] = "Plot" + std::to_string(i + 1);
      for (int j = 0; j < 6; ++j)
        calib_.x(i, j) = static_cast<float>(std::max(0, 3 - std::abs(i - j)));
    }
    for (int i = 0; i < 6; ++i) scores_.push_back({0.5 * i - 1.2, (i % 2) * 0.3, 0.0});
    test_ = smallTest();
  }
  void writeCalibration(int count = -1, int points = 6) {
    fwtest::writeMatrix(work_ / fw::files::kCalibWk1, calib_);
    std::string g =
        fw::eng::formatted("(A80,/,I6,' points')", {"Calibration", count < 0 ? points : count});
    for (int i = 0; i < points; ++i)
      g += fw::eng::formatted("(A8,3F12.5)",
                              {names_.empty() ? calib_.rowname[static_cast<std::size_t>(i)]
                                              : names_[static_cast<std::size_t>(i)],
                               float(scores_[static_cast<std::size_t>(i)][0]),
                               float(scores_[static_cast<std::size_t>(i)][1]),
                               float(scores_[static_cast<std::size_t>(i)][2])});
    fwtest::writeFile(work_ / fw::files::kCalibGph, g);
  }
  // The calibration with its scores written in the exponent form (1PE12.4), as the score
  // writer writes the values that its fixed form cannot keep.
  void writeCalibrationInExponentForm() {
    writeCalibration();
    std::string g = fw::eng::formatted("(A80,/,I6,' points')", {"Calibration", 6});
    for (int i = 0; i < 6; ++i) {
      const auto& s = scores_[static_cast<std::size_t>(i)];
      g += fw::eng::formatted("(A8,1P3E12.4)", {calib_.rowname[static_cast<std::size_t>(i)],
                                                float(s[0]), float(s[1]), float(s[2])});
    }
    fwtest::writeFile(work_ / fw::files::kCalibGph, g);
  }
  // Puts `text` (12 columns) in place of the first score of the calibration scores.
  void firstScore(const std::string& text) {
    std::string g = fwtest::readFile(work_ / fw::files::kCalibGph);
    const std::size_t first = g.find("\r\n", g.find("\r\n") + 2) + 2 + 8;
    g.replace(first, 12, text);
    fwtest::writeFile(work_ / fw::files::kCalibGph, g);
  }
  fw::eng::Matrix smallTest() const {
    fw::eng::Matrix t = calib_;
    t.allocate(2, 6);
    t.colname = calib_.colname;
    t.vartype.assign(6, 'Q');
    for (int j = 0; j < 6; ++j) t.x(0, j) = calib_.x(1, j), t.x(1, j) = calib_.x(4, j);
    t.rowname = {"New1    ", "New2    "};
    return t;
  }
  std::vector<std::vector<double>> scores_;
  std::vector<std::string> names_;
  fw::eng::Matrix test_;
};

TEST_F(PlacerErrors, BadCalibrationsAndOptionsGiveTheirErrorFiles) {
  struct Case {
    const char* name;
    std::function<void(PlacerErrors&, fw::model::AnalysisOptions&)> setup;
    std::string errorFile;
    const char* resultLine;  // a line the result file must hold, or null
  };
  const std::vector<Case> cases = {
      {"scores for one point fewer than calibration rows",
       [](PlacerErrors& t, fw::model::AnalysisOptions&) { t.writeCalibration(5, 5); },
       "Error reading file with calibration data.\r\nCalibration data does not match calibration "
       "scores.\r\n",
       nullptr},
      {"a name differing only in case",
       [](PlacerErrors& t, fw::model::AnalysisOptions&) {
         t.names_ = {"Plot1", "Plot2", "plot3", "Plot4", "Plot5", "Plot6"};
         t.writeCalibration();
       },
       "Names in calibration data do not match those with scores.More information in result "
       "file.\r\n",
       "plot3    in scores does not match Plot3    in calibration data."},
      // A score beyond single precision is refused as infinite and undefined ones are.
      {"a calibration score of 1e39",
       [](PlacerErrors& t, fw::model::AnalysisOptions&) {
         t.writeCalibration();
         t.firstScore(" 1.00000E+39");
       },
       "Error reading graph file with scores from calibration data.\r\n", nullptr},
      // Scores whose cutoffs and placements single precision cannot hold are named as the
      // file writes them: "1e43" without a point reads as 1e38.
      {"a calibration score of 1e43 without a decimal point",
       [](PlacerErrors& t, fw::model::AnalysisOptions&) {
         t.writeCalibration();
         t.firstScore("        1e43");
       },
       "Error reading graph file with scores from calibration data.\r\nA calibration score cannot "
       "be used: it is not a number\r\nbetween -1e37 and 1e37.\r\nItem Plot1 (line 3), axis 1: "
       "1e43\r\n",
       nullptr},
      {"a calibration score of -1e37",
       [](PlacerErrors& t, fw::model::AnalysisOptions&) {
         t.writeCalibration();
         t.firstScore(" -1.0000E+37");
       },
       "Error reading graph file with scores from calibration data.\r\nA calibration score cannot "
       "be used: it is not a number\r\nbetween -1e37 and 1e37.\r\nItem Plot1 (line 3), axis 1: "
       "-1.0000E+37\r\n",
       nullptr},
      {"a calibration score that is infinite",
       [](PlacerErrors& t, fw::model::AnalysisOptions&) {
         t.writeCalibration();
         t.firstScore("    Infinity");
       },
       "Error reading graph file with scores from calibration data.\r\n", nullptr},
      {"an empty first axis",
       [](PlacerErrors& t, fw::model::AnalysisOptions&) {
         for (auto& s : t.scores_) s[0] = 0.0;
         t.writeCalibration();
       },
       "Error reading file with calibration data.\r\nFirst axis is empty.\r\n", nullptr},
      // Scores whose spread is too close to 0 for single precision to hold them with their
      // digits (the usual scores times 1e-37): refused, not fitted.
      {"calibration scores of 1e-37",
       [](PlacerErrors& t, fw::model::AnalysisOptions&) {
         for (auto& s : t.scores_)
           for (double& v : s) v *= 1e-37;
         t.writeCalibrationInExponentForm();
       },
       "Error reading graph file with scores from calibration data.\r\nAn axis is empty.\r\n"
       "The calibration scores spread less than 1e-35 about their means: too close to 0\r\n"
       "to hold in single precision. Consider multiplying the scores by a constant.\r\n",
       nullptr},
      {"method 3",
       [](PlacerErrors& t, fw::model::AnalysisOptions& o) {
         o.NmsScoresOptions.Method = 2;
         t.writeCalibration();
       },
       "Error reading Fenwix options file.\r\nItem:   139\r\nThe option \"Method\" is 2, outside "
       "its range: a whole number from 0 to 1.\r\n",
       nullptr},
      {"two empty calibration rows",
       [](PlacerErrors& t, fw::model::AnalysisOptions&) {
         for (int j = 0; j < 6; ++j) t.calib_.x(2, j) = t.calib_.x(5, j) = 0.0f;
         t.writeCalibration();
       },
       "Error: one or more rows is empty\r\n", "Plot6   "},
      {"a text file that cannot be created",
       [](PlacerErrors& t, fw::model::AnalysisOptions& o) {
         o.NmsScoresOptions.ScoresTextFileName = "no/such/folder/scores.txt";
         t.writeCalibration();
       },
       // The text file of scores is no graph file; the last line names it and why.
       "Error opening file.\r\nCould not create a new file beside no/such/folder/scores.txt: " +
           std::make_error_code(std::errc::no_such_file_or_directory).message() + "\r\n",
       nullptr},
      {"a worksheet that cannot be created",
       [](PlacerErrors& t, fw::model::AnalysisOptions& o) {
         o.NmsScoresOptions.ScoresTextFile = 0;
         o.NmsScoresOptions.ScoresGraphFile = 0;
         o.NmsScoresOptions.ScoresSpreadsheetFileName = "no/such/folder/scores.wk1";
         t.writeCalibration();
       },
       // The file and why, "@" standing for the working folder.
       "Error opening output file.\r\nCould not create a new file beside "
       "@/no/such/folder/scores.wk1: " +
           std::generic_category().message(ENOENT) + "\r\n",
       nullptr},
      {"a test item summing to zero under Relative Sorensen",
       [](PlacerErrors& t, fw::model::AnalysisOptions& o) {
         o.NmsOptions.NmsDistance = 1;
         for (int j = 0; j < 6; ++j) t.test_.x(1, j) = 0.0f;
         t.test_.x(1, 0) = 2.0f;
         t.test_.x(1, 3) = -2.0f;
         t.writeCalibration();
       },
       "Delete empty rows from matrix, then rerun\r\nRow number     2\r\n",
       " Error in row total, test data set."},
      // A name that two columns carry where the test columns are matched by name: the
      // run takes neither.
      {"two calibration columns of one name",
       [](PlacerErrors& t, fw::model::AnalysisOptions&) {
         t.calib_.colname[4] = "Sp2";
         t.writeCalibration();
       },
       "Error reading file with calibration data.\r\nVariable name used more than once.\r\n"
       "Edit spreadsheet to make names unique then rerun.\r\n",
       " at positions 2 5 of the calibration data"},
      {"two calibration columns of one name once a tab after one is set aside",
       [](PlacerErrors& t, fw::model::AnalysisOptions&) {
         t.calib_.colname[4] = "Sp2\t";
         t.writeCalibration();
       },
       "Error reading file with calibration data.\r\nVariable name used more than once.\r\n"
       "Edit spreadsheet to make names unique then rerun.\r\n",
       " at positions 2 5 of the calibration data"},
      {"two test columns of one name",
       [](PlacerErrors& t, fw::model::AnalysisOptions&) {
         t.test_.colname[5] = "Sp1";
         t.writeCalibration();
       },
       "Error reading main matrix.\r\nVariable name used more than once.\r\n"
       "Edit spreadsheet to make names unique then rerun.\r\n",
       " at positions 1 6 of the main matrix"},
      // Values below single precision's normal range, in the new units or in the
      // calibration data, are refused by name before anything is placed.
      {"new units below single precision",
       [](PlacerErrors& t, fw::model::AnalysisOptions&) {
         t.test_.x(1, 2) = 3e-40f;
         t.writeCalibration();
       },
       "A value of the data is below single precision (too small to hold).\r\n"
       "Consider multiplying the data by a constant.\r\nColumn number     3   Name: Sp3     \r\n",
       nullptr},
      {"calibration data below single precision",
       [](PlacerErrors& t, fw::model::AnalysisOptions&) {
         t.calib_.x(4, 5) = -1e-39f;
         t.writeCalibration();
       },
       "Error reading file with calibration data.\r\n"
       "A value of the data is below single precision (too small to hold).\r\n"
       "Consider multiplying the data by a constant.\r\nColumn number     6   Name: Sp6     \r\n",
       nullptr},
      {"a cancel in the search",
       [](PlacerErrors& t, fw::model::AnalysisOptions&) {
         t.cancelAfter(40);
         t.writeCalibration();
       },
       "Program interrupted by user.\r\n", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    for (const char* f : {fw::files::kError, fw::files::kResult}) fs::remove(work_ / f);
    fw::model::AnalysisOptions o = placerOptions(2);
    c.setup(*this, o);
    runPlacer(o, test_);
    ASSERT_TRUE(exists(fw::files::kError));
    std::string expected = c.errorFile;
    if (const std::size_t at = expected.find('@'); at != std::string::npos)
      expected.replace(at, 1, work_.string());
    EXPECT_EQ(file(fw::files::kError), expected);
    if (c.resultLine) {
      const auto ls = lines(file(fw::files::kResult));
      EXPECT_NE(std::find(ls.begin(), ls.end(), c.resultLine), ls.end());
    }
    EXPECT_FALSE(exists(fw::files::kScoreTemp));
    EXPECT_FALSE(exists("scores.txt"));
  }
}

TEST_F(PlacerErrors, BothEmptyCalibrationRowsAreNamedBeforeTheRunEnds) {
  for (int j = 0; j < 6; ++j) calib_.x(2, j) = calib_.x(5, j) = 0.0f;
  writeCalibration();
  runPlacer(placerOptions(2), smallTest());
  const auto ls = lines(file(fw::files::kResult));
  const auto first = std::find(ls.begin(), ls.end(), "Empty row in calibration data: ");
  ASSERT_NE(first, ls.end());
  EXPECT_EQ(*(first + 1), "Plot3   ");
  EXPECT_EQ(*(first + 2), "Empty row in calibration data: ");
  EXPECT_EQ(*(first + 3), "Plot6   ");
}

TEST_F(PlacerErrors, NoColumnInCommonFitsNothingAndEndsAfterTheCounts) {
  writeCalibration();
  fw::eng::Matrix t = smallTest();
  for (int j = 0; j < 6; ++j) t.colname[static_cast<std::size_t>(j)] = "Other" + std::to_string(j);
  runPlacer(placerOptions(1), t);
  EXPECT_FALSE(exists(fw::files::kError));
  const auto ls = lines(file(fw::files::kResult));
  ASSERT_GE(ls.size(), 2u);
  EXPECT_EQ(ls[ls.size() - 2], "       0 item(s) were fitted with scores.");
  EXPECT_EQ(ls.back(), "       2 empty or non-matching item(s) were skipped.");
  EXPECT_FALSE(exists("scores.txt"));
}

}  // namespace

namespace {

// Chi-squared has no form for one new item: the run fails, so that the program shows
// the error instead of a result, and the report ends with that error, said once.
TEST_F(PlacerErrors, ChiSquaredIsNotAvailableAndEndsWithAnError) {
  writeCalibration();
  fw::model::AnalysisOptions o = placerOptions(2);
  o.NmsOptions.NmsDistance = 6;  // Chi-squared
  runPlacer(o, test_);
  EXPECT_EQ(file(fw::files::kError),
            "Chi-square distance not available.\r\n"
            "Choose another distance measure for the calibration ordination.\r\n");
  // What went wrong as the error file says it, and nowhere else in the report.
  const std::string r = file(fw::files::kResult), closing = "\r\n" + file(fw::files::kError);
  ASSERT_GE(r.size(), closing.size());
  EXPECT_EQ(r.substr(r.size() - closing.size()), closing);
  EXPECT_EQ(r.find("Chi-square distance not available."), r.size() - closing.size() + 2);
  EXPECT_FALSE(exists("scores.txt"));
  EXPECT_FALSE(exists(fw::files::kScoreTemp));
}

TEST_F(PlacerErrors, OneFittedItemIsScreenedAgainstOneHundred) {
  writeCalibration();
  // The second item has values only in columns the calibration lacks: one item is fitted.
  test_.colname[4] = "Other1";
  test_.colname[5] = "Other2";
  for (int j = 0; j < 4; ++j) test_.x(1, j) = 0.0f;
  test_.x(1, 4) = test_.x(1, 5) = 1.0f;
  runPlacer(placerOptions(2), test_);
  ASSERT_FALSE(exists(fw::files::kError)) << file(fw::files::kError);
  const std::string result = file(fw::files::kResult);
  EXPECT_NE(result.find("     Method for fitting = one axis at a time\r\n"
                        "     Flag for poor fit  = autoselect (2 st.dev. > mean stress)\r\n"
                        "     Extrapolation limit, % of axis length:     5.000\r\n"
                        "     Show intermediate results = Yes\r\n"
                        "     Width of margin at ends of axes, % of axis length =  20.0\r\n"),
            std::string::npos);
  EXPECT_NE(result.find("       1 item(s) were fitted with scores.\r\n"
                        "       1 empty or non-matching item(s) were skipped."),
            std::string::npos);
  EXPECT_NE(result.find("Mean stress                                         0.000     0.000"),
            std::string::npos);
  EXPECT_NE(result.find("Stress used to screen poor fit (flag = 1)         100.000   100.000"),
            std::string::npos);
  EXPECT_EQ(
      result.find("New2     has nothing in common with calibration data set.\r\n      Proceeding"),
      std::string::npos);  // the last item names no next one
  EXPECT_NE(result.find("New2     has nothing in common with calibration data set."),
            std::string::npos);
}

}  // namespace

namespace {

// ---- the unit of the calibration scores ----------------------------------------------------

// The scores of a score file as numbers, item by item.
std::vector<std::vector<double>> scoreValues(const std::string& text, int axes) {
  return parseScores(lines(text), 0, axes).scores;
}

// Placing into the calibration scores times a factor places every item at its placement
// times that factor (the fit is defined on distances, which scale with the scores), in
// both methods and at units far from 1. The items lie between the calibration units, so
// that their best positions fall between the positions of the search's grid.
TEST_F(PlacerErrors, ScoresTimesAFactorGiveThePlacementsTimesTheFactor) {
  fw::eng::Matrix t = calib_;
  t.rowname = {"Mix1", "Mix2", "Mix3", "Mix4", "Mix5", "Mix6"};
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j)
      t.x(i, j) = calib_.x(i, j) + 0.4f * calib_.x((i + 1) % 6, j) + 0.15f * calib_.x(5 - i, j);
  const std::vector<std::vector<double>> unscaled = scores_;
  for (const int method : {1, 2}) {
    std::vector<std::vector<double>> at1;
    for (const double f : {1.0, 1e-6, 3.0, 1e6, 1e-30, 1e30}) {
      SCOPED_TRACE(testing::Message() << "method " << method << " at " << f);
      for (std::size_t i = 0; i < scores_.size(); ++i)
        for (std::size_t a = 0; a < 3; ++a) scores_[i][a] = unscaled[i][a] * f;
      writeCalibrationInExponentForm();
      fw::model::AnalysisOptions o = placerOptions(method);
      o.NmsScoresOptions.Intermediate = 0;
      runPlacer(o, t);
      ASSERT_FALSE(exists(fw::files::kError)) << file(fw::files::kError);
      const auto placed = scoreValues(file("scores.txt"), 2);
      ASSERT_EQ(placed.size(), 6u);
      if (f == 1.0) {
        at1 = placed;
        continue;
      }
      // The five digits the score file keeps; one step of the finest grid is 0.2 % of
      // the axis.
      for (std::size_t i = 0; i < 6; ++i)
        for (std::size_t a = 0; a < 2; ++a)
          EXPECT_NEAR(placed[i][a] / f, at1[i][a], 1e-5 * std::fabs(at1[i][a]) + 1e-12)
              << t.rowname[i] << " axis " << a + 1;
    }
  }
}

}  // namespace

namespace {

// The numbers of `line` after its first `skip` characters, split at blanks; a text that is
// no number (fields run together, asterisks) fails the test. `room` receives, for each, half
// a unit of its last digit where the text fills its field (one blank before it, after the
// text before), else 0: such a field holds no more digits than it shows.
std::vector<double> numbersOf(const std::string& line, std::size_t skip,
                              std::vector<double>* room = nullptr) {
  std::vector<double> v;
  std::size_t at = skip, textEnd = skip;
  while ((at = line.find_first_not_of(' ', at)) != std::string::npos) {
    const std::size_t end = std::min(line.find(' ', at), line.size());
    double x = 0;
    const auto r = std::from_chars(line.data() + at, line.data() + end, x);
    EXPECT_TRUE(r.ec == std::errc() && r.ptr == line.data() + end)
        << "not a number: " << line.substr(at, end - at) << " in " << line;
    v.push_back(x);
    if (room) {
      const std::string t = line.substr(at, end - at);
      const std::size_t e = t.find_first_of("Ee");
      const std::size_t point = t.find('.');
      int exponent = 0;
      if (e != std::string::npos)
        std::from_chars(t.data() + e + 1 + (t[e + 1] == '+'), t.data() + t.size(), exponent);
      const int decimals =
          point == std::string::npos ? 0 : static_cast<int>(std::min(e, t.size()) - point - 1);
      room->push_back(at <= textEnd + 1 ? 0.5 * std::pow(10.0, exponent - decimals) : 0.0);
    }
    at = textEnd = end;
  }
  return v;
}

// `v` to five significant digits, as a score file keeps it whatever its unit.
double fiveDigits(double v) {
  char buf[32];
  const auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 4).ptr;
  double r = 0;
  std::from_chars(buf, end, r);
  return r;
}

// Within the four significant digits the report shows, or the digits that a text which
// fills its field shows (`room`, half a unit of its last digit).
void expectShown(double shown, double want, const std::string& what, double room = 0) {
  EXPECT_NEAR(shown, want, std::max(5e-4 * std::fabs(want), room * (1 + 1e-9))) << what;
}

// The report of a placing into the calibration scores times 1e-6 or 1e6, both methods:
// the ranges of the scores and the cutoffs are the values worked out from the scores,
// and the best-fit scores the unscaled placements, times the factor, to four significant
// digits, each a number of its own; the stresses and flags are the unscaled run's.
TEST_F(PlacerRun, TheReportOfScoresTimesAFactorShowsTheUnscaledValuesTimesTheFactor) {
  ordinateCalibration();
  const Gph cal = calibScores();
  const std::size_t n = cal.names.size();
  // The scores to five digits, so that the file of every unit holds the same digits.
  std::vector<double> score(2 * n);
  double lo[2] = {1e30, 1e30}, hi[2] = {-1e30, -1e30};
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t a = 0; a < 2; ++a) {
      score[a * n + i] = fiveDigits(cal.scores[i][a]);
      lo[a] = std::min(lo[a], score[a * n + i]);
      hi[a] = std::max(hi[a], score[a * n + i]);
    }
  for (const int method : {2, 1}) {
    std::vector<std::vector<double>> placed1;    // the unscaled placements
    std::vector<std::vector<double>> stresses1;  // the unscaled fits and flags
    for (const double f : {1.0, 1e-6, 1e6}) {
      SCOPED_TRACE(testing::Message() << "method " << method << " at " << f);
      std::vector<float> scaled(2 * n);
      for (std::size_t q = 0; q < 2 * n; ++q) scaled[q] = static_cast<float>(score[q] * f);
      fwtest::writeFile(work_ / fw::files::kCalibGph,
                        fw::gph::graphFileText("Calibration", 2, static_cast<int>(n), scaled,
                                               cal.names, fw::gph::GraphKind::Points));
      fw::model::AnalysisOptions o = placerOptions(method);
      o.NmsScoresOptions.Intermediate = 0;
      runPlacer(o, testData());
      ASSERT_FALSE(exists(fw::files::kError)) << file(fw::files::kError);
      const auto ls = lines(file(fw::files::kResult));
      const auto after = [&](const std::string& text) {
        const auto at = std::find_if(ls.begin(), ls.end(),
                                     [&](const std::string& l) { return l.starts_with(text); });
        EXPECT_NE(at, ls.end()) << text;
        return at;
      };
      for (const std::string& l : ls) {  // asterisks only in the banners
        if (!l.starts_with('*')) {
          EXPECT_EQ(l.find('*'), std::string::npos) << l;
        }
      }

      // The ranges: (I4,3F10.4) in the layout.
      const auto range = after("Axis   Minimum   Maximum     Range") + 1;
      for (int a = 0; a < 2; ++a) {
        std::vector<double> rangeRoom;
        const std::vector<double> v = numbersOf(range[a], 0, &rangeRoom);
        ASSERT_EQ(v.size(), 4u) << range[a];
        expectShown(v[1], lo[a] * f, range[a], rangeRoom[1]);
        expectShown(v[2], hi[a] * f, range[a], rangeRoom[2]);
        expectShown(v[3], (hi[a] - lo[a]) * f, range[a], rangeRoom[3]);
      }
      // The summary's cutoffs (a limit of 5 %: 15 % of the range beyond each end) and
      // calibration ranges, after their 47 columns of text.
      std::vector<double> lowRoom, highRoom, minRoom, maxRoom, rangeRoom;
      const auto values = [&](const char* text, std::vector<double>& room) {
        return numbersOf(*after(text), 47, &room);
      };
      const std::vector<double> low = values("Cutoff score, low", lowRoom),
                                high = values("Cutoff score, high", highRoom),
                                mins = values("Minimum score from", minRoom),
                                maxs = values("Maximum score from", maxRoom),
                                ranges = values("Range in scores from", rangeRoom);
      for (const auto* v : {&low, &high, &mins, &maxs, &ranges}) ASSERT_EQ(v->size(), 2u);
      for (int a = 0; a < 2; ++a) {
        const double r = hi[a] - lo[a];
        expectShown(low[a], (lo[a] - 0.15 * r) * f, "low cutoff", lowRoom[a]);
        expectShown(high[a], (hi[a] + 0.15 * r) * f, "high cutoff", highRoom[a]);
        expectShown(mins[a], lo[a] * f, "minimum", minRoom[a]);
        expectShown(maxs[a], hi[a] * f, "maximum", maxRoom[a]);
        expectShown(ranges[a], r * f, "range", rangeRoom[a]);
      }

      // The best-fit scores: the score file's placements, which at the unscaled run the
      // other tests hold against the calibration.
      const auto placed = parseScores(lines(file("scores.txt")), 0, 2).scores;
      if (f == 1.0) placed1 = placed;
      const auto row = after("BEST-FIT SCORES ON EACH AXIS") + 5;
      for (std::size_t r = 0; r < kSubset.size(); ++r) {
        std::vector<double> rowRoom;
        std::vector<double> v = numbersOf(row[r], 8, &rowRoom);
        ASSERT_EQ(v.size(), method == 2 ? 6u : 4u) << row[r];
        // One axis at a time: score, fit and flag per axis; all at once: fit, flag, scores.
        const std::size_t s1 = method == 2 ? 0 : 2, s2 = 3;
        for (std::size_t a = 0; a < 2; ++a) {
          expectShown(placed[r][a], placed1[r][a] * f, "score file");
          const std::size_t k = a == 0 ? s1 : s2;
          expectShown(v[k], placed1[r][a] * f, row[r], rowRoom[k]);
        }
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(s2));
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(s1));
        if (f == 1.0) stresses1.push_back(v);
        EXPECT_EQ(v, stresses1[r]) << row[r];
      }
    }
  }
}

}  // namespace
