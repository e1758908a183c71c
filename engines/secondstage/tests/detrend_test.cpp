// DETREND against R's vegan on its `dune` data (reference/dune_reference.R, with
// dune.wk1 converted from its CSV by the conversion engine), and run as the program
// runs it: PORTER writes DECO.FIL from the main matrix, then the runner calls DETREND.
#include "fenwix/secondstage/detrend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine_run.h"
#include "fenwix/engine/graphfile.h"
#include "fenwix/formats/fields.h"
#include "fenwix/meter_binding.h"
#include "fenwix/model/optionsfile.h"
#include "fenwix/model/runner_core.h"
#include "fenwix/options/ranges.h"
#include "fenwix/secondstage/community.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

namespace fs = std::filesystem;
using fw::sst::CaMethod;
using fw::sst::CaResult;
using fw::sst::CaSettings;

#include "reference/dune_reference.inc"

const fs::path kReference = FW_SECONDSTAGE_REFERENCE;

fw::eng::Matrix dune() { return fwtest::readMatrix(kReference / "dune.wk1"); }

CaResult ordinateDune(const CaSettings& s) {
  fw::sst::Community t;
  EXPECT_EQ(fw::sst::buildCommunity(dune(), t).fault, fw::sst::TableFault::None);
  CaResult r;
  EXPECT_TRUE(fw::sst::ordinate(t, s, r, {}));
  return r;
}

// `value` shows the printed figure when rounded to the printed decimals.
void expectPrinted(double value, double printed, int decimals, const std::string& what) {
  const double unit = std::pow(10.0, -decimals);
  EXPECT_NEAR(std::round(value / unit) * unit, printed, unit / 10) << what << " = " << value;
}

// Sample scores equal to decorana's within `tol`, with the same sign: both turn each
// axis so that its centred species scores reach further on the positive side.
void expectSameScores(const CaResult& r, int axis, const double* ref, double tol) {
  const int n = static_cast<int>(r.rowsPerAxis);
  const double* col = ref + static_cast<std::size_t>(axis) * n;
  double worst = 0.0;
  for (int i = 0; i < n; ++i) worst = std::max(worst, std::fabs(r.row(i, axis) - col[i]));
  EXPECT_LT(worst, tol) << "axis " << axis + 1;
}

CaSettings ra(bool downweight) {
  CaSettings s;
  s.method = CaMethod::Ra;
  s.downweight = downweight;
  return s;
}

TEST(DetrendKernel, ReciprocalAveragingGivesTheEigenvaluesOfCorrespondenceAnalysis) {
  const CaResult r = ordinateDune(ra(false));
  ASSERT_EQ(r.axes, 4);
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(r.axis[k].eigenvalue, ccaEigenvalues[k], 1e-9) << "axis " << k + 1;
    expectPrinted(r.axis[k].eigenvalue, raEigenvalues[k], raEigenvalueDecimals[k], "RA eigenvalue");
    expectPrinted(r.axis[k].length, raAxisLengths[k], raAxisLengthDecimals[k], "RA axis length");
    expectSameScores(r, k, raSampleScores, 1e-4);
  }
  EXPECT_NEAR(r.totalInertia, raInertia[0], 1e-9);
}

TEST(DetrendKernel, ReciprocalAveragingWithRareSpeciesDownweighted) {
  const CaResult r = ordinateDune(ra(true));
  ASSERT_EQ(r.axes, 4);
  for (int k = 0; k < 4; ++k) {
    expectPrinted(r.axis[k].eigenvalue, raDownEigenvalues[k], raDownEigenvalueDecimals[k],
                  "RA eigenvalue");
    expectPrinted(r.axis[k].length, raDownAxisLengths[k], raDownAxisLengthDecimals[k],
                  "RA axis length");
    expectSameScores(r, k, raDownSampleScores, 1e-4);
  }
  EXPECT_NEAR(r.totalInertia, raDownInertia[0], 1e-9);
}

// One decorana run as printed: the "Decorana values" (our iteration eigenvalue), its
// "Eigenvalues" (our score ratio), the axis lengths and the sample scores, and which
// axes are rescaled.
struct Printed {
  const char* name;
  CaSettings settings;
  const double* decorana;
  const int* decoranaDecimals;
  const double* eigenvalues;
  const int* eigenvalueDecimals;
  const double* lengths;
  const int* lengthDecimals;
  const double* scores;
  std::array<bool, 4> rescaled;
};

CaSettings dca(bool downweight, bool rescale, double threshold = 0.0) {
  CaSettings s;
  s.downweight = downweight;
  s.rescale = rescale;
  s.threshold = threshold;
  return s;
}

constexpr auto kAll = std::to_array<bool>({true, true, true, true});
constexpr decltype(kAll) kNone{};

const Printed kDecorana[] = {
    {"decorana(dune)", dca(false, true), dcaDecoranaValues, dcaDecoranaDecimals, dcaEigenvalues,
     dcaEigenvalueDecimals, dcaAxisLengths, dcaAxisLengthDecimals, dcaSampleScores, kAll},
    {"decorana(dune, iweigh = 1)", dca(true, true), dcaDownDecoranaValues, dcaDownDecoranaDecimals,
     dcaDownEigenvalues, dcaDownEigenvalueDecimals, dcaDownAxisLengths, dcaDownAxisLengthDecimals,
     dcaDownSampleScores, kAll},
    {"decorana(dune, iresc = 0)", dca(false, false), dcaFlatDecoranaValues, dcaFlatDecoranaDecimals,
     dcaFlatEigenvalues, dcaFlatEigenvalueDecimals, dcaFlatAxisLengths, dcaFlatAxisLengthDecimals,
     dcaFlatSampleScores, kNone},
    // No axis is longer than the threshold: each stays in the units of its mean segment
    // variance, started at 0.
    {"decorana(dune, short = 3.15)", dca(false, true, 3.15), dcaShortDecoranaValues,
     dcaShortDecoranaDecimals, dcaShortEigenvalues, dcaShortEigenvalueDecimals, dcaShortAxisLengths,
     dcaShortAxisLengthDecimals, dcaShortSampleScores, kNone},
    // Axis 3 starts at 1.3835 and stops rescaling once below the threshold: after two
    // cycles of four (axis 4 after one or more).
    {"decorana(dune, short = 1.36)", dca(false, true, 1.36), dcaShortStopDecoranaValues,
     dcaShortStopDecoranaDecimals, dcaShortStopEigenvalues, dcaShortStopEigenvalueDecimals,
     dcaShortStopAxisLengths, dcaShortStopAxisLengthDecimals, dcaShortStopSampleScores, kAll},
};

// Every axis is decorana's to its printed digits. (Its lengths of axes 3 and 4 move in
// the fifth decimal when the rows and columns come in another order, reference/
// dca_method.R, section 7: ours stop where its iteration stops in the given order.)
TEST(DetrendKernel, DetrendedCorrespondenceAnalysisAsDecoranaPrintsIt) {
  for (const Printed& p : kDecorana) {
    SCOPED_TRACE(p.name);
    const CaResult r = ordinateDune(p.settings);
    ASSERT_EQ(r.axes, 4);
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(k + 1);
      EXPECT_TRUE(r.axis[k].converged);
      EXPECT_EQ(r.axis[k].rescaled, p.rescaled[k]);
      expectPrinted(r.axis[k].eigenvalue, p.decorana[k], p.decoranaDecimals[k], "eigenvalue");
      expectPrinted(r.axis[k].scoreRatio, p.eigenvalues[k], p.eigenvalueDecimals[k], "score ratio");
      expectPrinted(r.axis[k].length, p.lengths[k], p.lengthDecimals[k], "axis length");
      expectSameScores(r, k, p.scores, 1e-4);
    }
  }
}

// Reciprocal averaging depends on the data alone: with rows and columns in reverse
// order every score, sign included, and every length is the same. (DCA stops its
// iteration where the published procedure stops, a little short of the eigenvector, and
// so moves with the order as that procedure does: see the tests against decorana in
// other orders below.)
TEST(DetrendKernel, ReciprocalAveragingDoesNotDependOnTheOrderOfRowsAndColumns) {
  const fw::eng::Matrix m = dune();
  fw::eng::Matrix reversed = m;
  for (int i = 0; i < m.nrows; ++i)
    for (int j = 0; j < m.ncols; ++j) reversed.x(m.nrows - 1 - i, m.ncols - 1 - j) = m.x(i, j);
  for (const CaSettings& s : {ra(false), ra(true)}) {
    fw::sst::Community t, u;
    ASSERT_EQ(fw::sst::buildCommunity(m, t).fault, fw::sst::TableFault::None);
    ASSERT_EQ(fw::sst::buildCommunity(reversed, u).fault, fw::sst::TableFault::None);
    CaResult a, b;
    ASSERT_TRUE(fw::sst::ordinate(t, s, a, {}));
    ASSERT_TRUE(fw::sst::ordinate(u, s, b, {}));
    ASSERT_EQ(a.axes, b.axes);
    for (int k = 0; k < a.axes; ++k) {
      EXPECT_NEAR(a.axis[k].length, b.axis[k].length, 1e-7) << "axis " << k + 1;
      for (int i = 0; i < m.nrows; ++i)
        EXPECT_NEAR(a.row(i, k), b.row(m.nrows - 1 - i, k), 1e-7) << "axis " << k + 1;
      for (int j = 0; j < m.ncols; ++j)
        EXPECT_NEAR(a.col(j, k), b.col(m.ncols - 1 - j, k), 1e-7) << "axis " << k + 1;
    }
  }
}

// Where a sample unit lies within a few thousandths of a segment width of a detrending
// boundary of an earlier axis, decorana's own later axes depend on the order of the
// rows and columns: its iteration stops a little short of each eigenvector, so the
// unit falls into one segment or the next (reference/dca_boundaries.R; mite
// downweighted at 26 segments gives axis 3 a length of 1.5865 in the given order and
// 1.7618 in 13 of 40 others). Ours stops where the same published procedure stops: in
// the given order each configuration reaches the detrending segments that decorana
// reached in that order (the first run of each configuration in the reference), and
// equals that run on every axis.
struct BoundaryRun {
  const char* set;
  int segments;
  bool downweight;
  int orders;           // of the 40 orders tried, those that reached these segments
  const int* segment;   // axes 1-3, axis after axis, each sample's segment (0-based)
  const double* score;  // axes 1-4, axis after axis
  double eigenvalue[4];
  double length[4];
};

#include "reference/dca_boundaries.inc"

fw::sst::Community readCommunity(const fs::path& csv) {
  std::ifstream in(csv);
  fw::sst::Community t;
  t.start.push_back(0);
  std::string line;
  while (std::getline(in, line)) {
    int j = 0;
    for (const char* p = line.data(); p < line.data() + line.size(); ++j) {
      double v = 0.0;
      const auto [end, ec] = std::from_chars(p, line.data() + line.size(), v);
      EXPECT_EQ(ec, std::errc{}) << csv;
      if (v > 0.0) t.cells.push_back({j, v});
      p = end + 1;
    }
    t.cols = j;
    t.start.push_back(static_cast<int>(t.cells.size()));
    ++t.rows;
  }
  fw::sst::retotal(t);
  return t;
}

TEST(DetrendKernel, SamplesOnASegmentBoundaryReachTheSegmentsOfDecoranaInTheGivenOrder) {
  std::string done;
  for (const BoundaryRun& given : boundaryRuns) {
    const std::string id = std::string(given.set) + " " + std::to_string(given.segments) +
                           (given.downweight ? " downweighted" : "");
    if (done == id) continue;  // the first run of a configuration is the given order's
    done = id;
    SCOPED_TRACE(id);
    const fw::sst::Community t = readCommunity(kReference / (std::string(given.set) + ".csv"));
    CaSettings s = dca(given.downweight, true);
    s.segments = given.segments;
    CaResult r;
    ASSERT_TRUE(fw::sst::ordinate(t, s, r, {}));
    ASSERT_EQ(r.axes, 4);
    const auto n = static_cast<std::size_t>(t.rows);
    std::vector<int> ours;
    for (int k = 0; k < 3; ++k) {
      const auto [lo, hi] =
          std::minmax_element(r.rowScores.begin() + k * n, r.rowScores.begin() + (k + 1) * n);
      for (std::size_t i = 0; i < n; ++i)
        ours.push_back(std::min(
            static_cast<int>((r.row(static_cast<int>(i), k) - *lo) / (*hi - *lo) * given.segments),
            given.segments - 1));
    }
    EXPECT_TRUE(std::equal(ours.begin(), ours.end(), given.segment))
        << "our detrending segments are not those of decorana in the given order";
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(k + 1);
      EXPECT_NEAR(r.axis[k].eigenvalue, given.eigenvalue[k], 1e-9);
      EXPECT_NEAR(r.axis[k].length, given.length[k], 1e-7);
      expectSameScores(r, k, given.score, 1e-7);
    }
  }
}

// decorana on six of vegan's tables at 10 to 46 segments, downweighted and not, 84
// configurations, each in the order of its file (reference/dca_given_order.R). Our iteration
// follows the same published procedure (start, cycle, tolerance, limits), so it stops where
// decorana stops, and every axis equals decorana's in that order, the boundary cases included (mite
// downweighted at 26 segments: axis 3 of length 1.5865, not the 1.7618 of the exact eigenvectors).
struct GivenRun {
  const char* file;
  int segments;
  bool downweight;
  double eigenvalue[4];
  double length[4];
  const double* score;  // axes 1-4, axis after axis
};

// The same in another order of the rows or columns: reversed, or the first moved to the
// end; the sample scores back in the order of the file.
enum class Order { given, reversed, rotated };
struct OtherOrderRun {
  const char* file;
  int segments;
  bool downweight;
  Order rows, cols;
  double eigenvalue[4];
  double length[4];
  const double* score;
};

constexpr double kGivenEigenvalue = 1e-10, kGivenLength = 1e-7, kGivenScore = 1e-7;

#include "reference/dca_given_order.inc"

TEST(DetrendKernel, EveryAxisEqualsDecoranaInTheGivenOrder) {
  std::string file;
  fw::sst::Community t;
  for (const GivenRun& g : givenRuns) {
    const std::string id = std::string(g.file) + " " + std::to_string(g.segments) +
                           (g.downweight ? " downweighted" : "");
    SCOPED_TRACE(id);
    if (file != g.file) {
      file = g.file;
      t = readCommunity(kReference / file);
    }
    CaSettings s = dca(g.downweight, true);
    s.segments = g.segments;
    CaResult r;
    ASSERT_TRUE(fw::sst::ordinate(t, s, r, {}));
    ASSERT_EQ(r.axes, 4);
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(k + 1);
      EXPECT_TRUE(r.axis[k].converged);
      EXPECT_NEAR(r.axis[k].eigenvalue, g.eigenvalue[k], kGivenEigenvalue);
      EXPECT_NEAR(r.axis[k].length, g.length[k], kGivenLength);
      expectSameScores(r, k, g.score, kGivenScore);
    }
  }
}

// Position k of an arrangement of n lines.
int arranged(Order o, int n, int k) {
  switch (o) {
    case Order::reversed:
      return n - 1 - k;
    case Order::rotated:
      return (k + 1) % n;
    case Order::given:
      break;
  }
  return k;
}

// The table of `t` with its rows and columns arranged: row i of the result is row
// arranged(rows, i) of `t`.
fw::sst::Community rearranged(const fw::sst::Community& t, Order rows, Order cols) {
  std::vector<int> column(static_cast<std::size_t>(t.cols));
  for (int j = 0; j < t.cols; ++j) column[static_cast<std::size_t>(arranged(cols, t.cols, j))] = j;
  fw::sst::Community u;
  u.rows = t.rows;
  u.cols = t.cols;
  u.start.push_back(0);
  for (int i = 0; i < t.rows; ++i) {
    std::vector<fw::sst::Cell> line;
    for (const fw::sst::Cell* e = t.begin(arranged(rows, t.rows, i));
         e != t.end(arranged(rows, t.rows, i)); ++e)
      line.push_back({column[static_cast<std::size_t>(e->species)], e->value});
    std::sort(line.begin(), line.end(),
              [](const auto& a, const auto& b) { return a.species < b.species; });
    u.cells.insert(u.cells.end(), line.begin(), line.end());
    u.start.push_back(static_cast<int>(u.cells.size()));
  }
  fw::sst::retotal(u);
  return u;
}

// decorana's answer moves with the order where a sample unit lies on a detrending
// boundary, and ours moves with it: mite downweighted at 26 segments with its first
// species moved to the end gives axis 3 the length 1.7619 (1.5865 in the given order).
TEST(DetrendKernel, InAnotherOrderEveryAxisEqualsDecoranaInThatOrder) {
  for (const OtherOrderRun& o : otherOrderRuns) {
    const std::string id = std::string(o.file) + " " + std::to_string(o.segments) +
                           (o.downweight ? " downweighted" : "") + " order " +
                           std::to_string(static_cast<int>(o.rows)) + "/" +
                           std::to_string(static_cast<int>(o.cols));
    SCOPED_TRACE(id);
    const fw::sst::Community t = rearranged(readCommunity(kReference / o.file), o.rows, o.cols);
    CaSettings s = dca(o.downweight, true);
    s.segments = o.segments;
    CaResult r;
    ASSERT_TRUE(fw::sst::ordinate(t, s, r, {}));
    ASSERT_EQ(r.axes, 4);
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(k + 1);
      EXPECT_NEAR(r.axis[k].eigenvalue, o.eigenvalue[k], kGivenEigenvalue);
      EXPECT_NEAR(r.axis[k].length, o.length[k], kGivenLength);
      double worst = 0.0;
      for (int i = 0; i < t.rows; ++i)
        worst = std::max(
            worst, std::fabs(r.row(i, k) - o.score[k * t.rows + arranged(o.rows, t.rows, i)]));
      EXPECT_LT(worst, kGivenScore);
    }
  }
}

// Rescaling on awkward tables: samples of one species (no within-sample variance and
// no weight), identical samples, a gap in the middle of the axis, a tiny table. Every
// score stays finite, each rescaled axis starts at 0, and a second run is the same.
TEST(DetrendKernel, RescalingCopesWithSamplesOfOneSpeciesAndEmptySegments) {
  const std::vector<std::vector<double>> tables[] = {
      {{5, 0, 0, 0, 0},
       {5, 0, 0, 0, 0},
       {3, 4, 0, 0, 0},
       {0, 2, 6, 1, 0},  // joins the two ends: groups sharing no species stop the run
       {0, 0, 0, 7, 1},
       {0, 0, 0, 0, 9},
       {0, 0, 0, 3, 3}},
      {{1, 1, 0}, {0, 1, 1}, {1, 0, 1}},
  };
  for (const auto& rows : tables) {
    std::vector<double> v;
    for (const auto& r : rows) v.insert(v.end(), r.begin(), r.end());
    fw::sst::Community t;
    const int nr = static_cast<int>(rows.size()), nc = static_cast<int>(rows[0].size());
    ASSERT_EQ(fw::sst::buildCommunity(fwtest::matrixByRows(nr, nc, v), t).fault,
              fw::sst::TableFault::None);
    CaResult first, second;
    ASSERT_TRUE(fw::sst::ordinate(t, CaSettings{}, first, {}));
    ASSERT_TRUE(fw::sst::ordinate(t, CaSettings{}, second, {}));
    EXPECT_EQ(first.disconnectedAxis, 0);
    EXPECT_EQ(first.rowScores, second.rowScores);
    EXPECT_EQ(first.colScores, second.colScores);
    for (int k = 0; k < first.axes; ++k) {
      double lo = 1e300;
      for (int i = 0; i < nr; ++i) {
        ASSERT_TRUE(std::isfinite(first.row(i, k))) << "axis " << k + 1;
        lo = std::min(lo, first.row(i, k));
      }
      for (int j = 0; j < nc; ++j) ASSERT_TRUE(std::isfinite(first.col(j, k)));
      EXPECT_TRUE(std::isfinite(first.axis[k].length));
      EXPECT_NEAR(lo, 0.0, 1e-12) << "axis " << k + 1;
    }
  }
}

fw::sst::Community communityOf(const std::vector<std::vector<double>>& rows) {
  std::vector<double> v;
  for (const auto& r : rows) v.insert(v.end(), r.begin(), r.end());
  fw::sst::Community t;
  const int nr = static_cast<int>(rows.size()), nc = static_cast<int>(rows[0].size());
  EXPECT_EQ(fw::sst::buildCommunity(fwtest::matrixByRows(nr, nc, v), t).fault,
            fw::sst::TableFault::None);
  return t;
}

// Samples in two groups that share no species: the first axis has eigenvalue 1
// (decorana's too, reference/dca_edge_cases.R) and no within-sample variance, so
// neither SD units nor rescaling has a unit (dividing by the rounding residue once
// printed asterisks as a success). The run stops there and says why.
TEST(DetrendKernel, GroupsSharingNoSpeciesStopAtTheirEigenvalueOneAxis) {
  const fw::sst::Community t = communityOf({{5, 3, 1, 0, 0, 0},
                                            {2, 4, 3, 0, 0, 0},
                                            {1, 2, 6, 0, 0, 0},
                                            {0, 0, 0, 4, 2, 1},
                                            {0, 0, 0, 1, 5, 2},
                                            {0, 0, 0, 2, 1, 6}});
  for (const CaSettings& s : {dca(false, true), dca(true, true), dca(false, false), ra(false)}) {
    CaResult r;
    ASSERT_TRUE(fw::sst::ordinate(t, s, r, {}));
    EXPECT_EQ(r.disconnectedAxis, 1);
    EXPECT_NEAR(r.axis[0].eigenvalue, 1.0, 1e-9);
  }
  // One shared species joins the groups: every axis has a scale.
  const fw::sst::Community joined = communityOf({{5, 3, 1, 0, 0, 0},
                                                 {2, 4, 3, 0, 0, 0},
                                                 {1, 2, 6, 1, 0, 0},
                                                 {0, 0, 0, 4, 2, 1},
                                                 {0, 0, 0, 1, 5, 2},
                                                 {0, 0, 0, 2, 1, 6}});
  CaResult r;
  ASSERT_TRUE(fw::sst::ordinate(joined, dca(false, true), r, {}));
  EXPECT_EQ(r.disconnectedAxis, 0);
  for (int k = 0; k < r.axes; ++k) EXPECT_LT(r.axis[k].length, 20.0) << k;
}

// decorana on [[1,2,0],[0,1,3],[2,0,1]] (reference/dca_edge_cases.R): axis 1 has
// the decorana value 0.414781 and length 1.085327; nothing is left for axis 2 after
// detrending, and decorana prints it empty: eigenvalue 0, every score 0, length 0.
TEST(DetrendKernel, AnAxisWithNothingLeftIsEmpty) {
  const fw::sst::Community t = communityOf({{1, 2, 0}, {0, 1, 3}, {2, 0, 1}});
  CaResult r;
  ASSERT_TRUE(fw::sst::ordinate(t, dca(false, true), r, {}));
  ASSERT_EQ(r.axes, 2);
  expectPrinted(r.axis[0].eigenvalue, 0.414781, 6, "eigenvalue");
  expectPrinted(r.axis[0].length, 1.085327, 6, "axis length");
  EXPECT_EQ(r.axis[1].eigenvalue, 0.0);
  EXPECT_EQ(r.axis[1].length, 0.0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(r.row(i, 1), 0.0) << i;
  for (int j = 0; j < 3; ++j) EXPECT_EQ(r.col(j, 1), 0.0) << j;
}

TEST(DetrendKernel, RareSpeciesWeightsFollowTheEffectiveFrequency) {
  // Species 1 occurs in all five samples with equal values (frequency 5); species 2
  // once (1); species 3 twice, unevenly, 1 and 3: (4^2) / (1 + 9) = 1.6. The limit is
  // 5 / 5 = 1: species 2 sits on it and keeps its values; nothing is below it.
  // With ten samples of species 1 the limit is 2: species 2 gets 1/2, species 3 0.8.
  for (int samples : {5, 10}) {
    std::vector<double> v;
    for (int i = 0; i < samples; ++i) {
      v.insert(v.end(), {1.0, i == 0 ? 2.0 : 0.0, i == 1 ? 1.0 : (i == 2 ? 3.0 : 0.0)});
    }
    fw::sst::Community t;
    ASSERT_EQ(fw::sst::buildCommunity(fwtest::matrixByRows(samples, 3, v), t).fault,
              fw::sst::TableFault::None);
    const auto w = fw::sst::rareSpeciesWeights(t);
    const double limit = samples / 5.0;
    EXPECT_DOUBLE_EQ(w[0], 1.0);
    EXPECT_DOUBLE_EQ(w[1], std::min(1.0, 1.0 / limit));
    EXPECT_DOUBLE_EQ(w[2], std::min(1.0, 1.6 / limit));
  }
}

TEST(DetrendKernel, TableFaultsNameTheirPlace) {
  struct Case {
    const char* name;
    std::vector<double> values;
    fw::sst::TableFault fault;
    int row, col;
  };
  const Case cases[] = {
      {"negative", {1, 2, 3, -1}, fw::sst::TableFault::Negative, 2, 2},
      {"empty row", {1, 2, 0, 0}, fw::sst::TableFault::EmptyRow, 2, 0},
      {"empty column", {1, 0, 3, 0}, fw::sst::TableFault::EmptyColumn, 0, 2},
      {"not a number", {1, 2, NAN, 1}, fw::sst::TableFault::Negative, 2, 1},
  };
  for (const Case& c : cases) {
    fw::sst::Community t;
    const auto check = fw::sst::buildCommunity(fwtest::matrixByRows(2, 2, c.values), t);
    EXPECT_EQ(check.fault, c.fault) << c.name;
    EXPECT_EQ(check.row, c.row) << c.name;
    EXPECT_EQ(check.col, c.col) << c.name;
  }
}

// ---- the engine run as the program runs it -----------------------------------------

struct SecondStageRun : fwtest::EngineRun {
  explicit SecondStageRun(int dcara, std::initializer_list<std::string> settings = {})
      : EngineRun("PORTER") {
    main(dune(), "dune.wk1");
    options.Description = "dune meadows";
    set({"ImportExportOption=2", "FileType=2", "ExportName=DECO.FIL",
         "DCARA=" + std::to_string(dcara)});
    set(settings);
    request.expectGraphFiles = true;
  }
};

TEST(Detrend, RaRunWritesTheResultAndBothGraphFiles) {
  SecondStageRun run(2);
  ASSERT_TRUE(run.run()) << run.error();
  const std::string result = run.result();
  EXPECT_NE(result.find("RECIPROCAL AVERAGING"), std::string::npos);
  EXPECT_NE(result.find("SPECIES SCORES"), std::string::npos);
  EXPECT_EQ(result.find("Rescaling"), std::string::npos);
  fw::eng::GraphFileContent rows, cols;
  ASSERT_EQ(fw::eng::readGraphFile(run / fw::files::kGraphRow, 4, 100, rows).status,
            fw::eng::GraphReadStatus::Ok);
  ASSERT_EQ(fw::eng::readGraphFile(run / fw::files::kGraphCol, 4, 100, cols).status,
            fw::eng::GraphReadStatus::Ok);
  EXPECT_EQ(rows.count, 20);
  EXPECT_EQ(cols.count, 30);
  EXPECT_EQ(rows.axesPresent, 4);
  EXPECT_EQ(cols.names[0], "Achimill");
  for (int k = 0; k < 4; ++k) {
    double same = 0, flipped = 0;
    for (int i = 0; i < 20; ++i) {
      const double ref = raSampleScores[k * 20 + i];
      same = std::max(same, std::fabs(rows.score(i, k) - ref));
      flipped = std::max(flipped, std::fabs(rows.score(i, k) + ref));
    }
    EXPECT_LT(std::min(same, flipped), 1e-4) << "axis " << k + 1;
  }
  EXPECT_TRUE(run.outcome().graphRowPresent);
  EXPECT_TRUE(run.outcome().graphColPresent);
}

TEST(Detrend, DcaRunEchoesItsOptionsAndASecondRunIsTheSame) {
  SecondStageRun run(1, {"DcaDownWeight=1", "DcaSegments=20", "DcaThreshold=0.5"});
  ASSERT_TRUE(run.run()) << run.error();
  const std::string first = run.result(), graph = run.read(fw::files::kGraphRow);
  EXPECT_NE(first.find("DETRENDED CORRESPONDENCE ANALYSIS"), std::string::npos);
  EXPECT_NE(first.find("Downweighting of rare species:   yes"), std::string::npos);
  EXPECT_NE(first.find("Number of segments:               20"), std::string::npos);
  EXPECT_NE(first.find("Rescaling threshold:           0.500"), std::string::npos);
  EXPECT_NE(first.find("    Weight"), std::string::npos);
  ASSERT_TRUE(run.run()) << run.error();
  EXPECT_EQ(run.result(), first);
  EXPECT_EQ(run.read(fw::files::kGraphRow), graph);
}

TEST(Detrend, CancelAtAnyGaugeCallLeavesNoScoresBehind) {
  SecondStageRun run(1);
  ASSERT_TRUE(run.run()) << run.error();  // PORTER writes DECO.FIL, DETREND runs once
  run.request.name = "DETREND";
  const int calls = static_cast<int>(fwtest::gaugeCalls([&] { run.call(); }).size());
  ASSERT_GT(calls, 3);
  const std::string before = run.result();
  for (int at = 0; at < calls; ++at) {
    SCOPED_TRACE(at);
    for (const char* f : {fw::files::kGraphRow, fw::files::kGraphCol, fw::files::kError})
      fs::remove(run / f);
    run.cancelAfter = at;
    run.call();
    EXPECT_EQ(run.error().rfind("Program interrupted by user.\r\n", 0), 0u) << run.error();
    EXPECT_FALSE(run.has(fw::files::kGraphRow));
    EXPECT_FALSE(run.has(fw::files::kGraphCol));
    EXPECT_EQ(run.result(), before);  // the report of the run before stays whole
  }
}

// The program's runner with a host that lets the first stage run and cancels the second
// at its first gauge call.
class SecondStageCancelled final : public fw::model::RunnerHost {
 public:
  explicit SecondStageCancelled(const fw::model::AnalysisOptions& options) : options_(options) {}
  void showError(const std::string& text) override { shown.push_back(text); }
  bool askYesNo(const std::string& text) override {
    shown.push_back(text);
    return false;
  }
  bool writeOptions(const fs::path& file, std::string& why) override {
    const std::error_code ec = fw::model::WriteOptionsFile(options_, file, '.');
    if (ec) why = ec.message();
    return !ec;
  }
  void setImportOptions(const std::string&, const std::string&) override {}
  void gaugeLoaded(const fw::meter::GaugeLibrary& gauge) override {
    EXPECT_TRUE(gauge.cancelAfter(++loads == 2 ? 0 : -1));
  }
  void engineFailed(const fs::path&) override { resultShown = true; }

  std::vector<std::string> shown;
  int loads = 0;
  bool resultShown = false;

 private:
  const fw::model::AnalysisOptions& options_;
};

// DCA and TWINSPAN with their second stage cancelled: RESULT.TXT is the report of the run
// before, not the first stage's export note, and the message says so truly.
TEST(Detrend, ACancelledSecondStageKeepsThePreviousReport) {
  for (const int dcara : {1, 3}) {
    SCOPED_TRACE(dcara);
    SecondStageRun run(dcara);
    run.request.dcara = dcara;
    run.request.runDivisive = dcara == 3;
    const std::string before = "the previous report\r\n";
    fwtest::writeFile(run / fw::files::kResult, before);

    SecondStageCancelled host(run.options);
    fwtest::ChangeDir keep(fs::current_path());
    fw::model::EngineRunner runner(fwtest::programDir(), run.path(), host);
    const fw::model::RunOutcome outcome = runner.run(run.request);
    EXPECT_EQ(host.loads, 2);
    EXPECT_EQ(outcome.stage, fw::model::RunStage::EngineFailed);
    const std::string kept =
        "Program interrupted by user.\r\nThe report of this run was not kept: RESULT.TXT still "
        "holds the report of the run before.\r\n";
    EXPECT_EQ(run.error(), kept);
    EXPECT_EQ(run.result(), before);
    EXPECT_FALSE(host.resultShown);  // the report shown is still the one before
    EXPECT_TRUE(run.has(fw::files::kDecoFil));
  }
}

// decorana on varespec as it is, times 0.0005 and as proportions of each sample unit's
// total (reference/dca_units.R), against DCA and RA run as the program runs them: the
// data reach DETREND through DECO.FIL, whose fields have to carry every digit that
// single precision holds at any unit (five decimals left two or three digits of a
// proportion and moved axis 4 on the proportions from 0.1872 to 0.1882).
struct UnitRun {
  const char* name;
  bool ra;
  double eigenvalue[4];  // DCA: the score ratio; RA: the iteration's
  double iteration[4];
  double length[4];
  const double* score;
};

#include "reference/dca_units.inc"

// The four numbers of the axis table's row that begins with `label`.
std::vector<double> axisRow(const std::string& result, const std::string& label) {
  std::vector<double> v;
  for (const std::string& line : fwtest::lines(result)) {
    if (!line.starts_with(label) || line.size() < 26 || line[label.size()] != ' ') continue;
    std::istringstream in(line.substr(26));
    for (double x; in >> x;) v.push_back(x);
  }
  return v;
}

TEST(Detrend, SmallUnitsAndProportionsGiveDecoranasAxes) {
  std::vector<std::vector<double>> varespec;
  {
    std::ifstream in(kReference / "varespec.csv");
    for (std::string line; std::getline(in, line);) {
      varespec.emplace_back();
      for (const char* p = line.data(); p < line.data() + line.size();) {
        double v = 0.0;
        p = std::from_chars(p, line.data() + line.size(), v).ptr + 1;
        varespec.back().push_back(v);
      }
    }
  }
  const int n = static_cast<int>(varespec.size()), m = static_cast<int>(varespec[0].size());
  for (const UnitRun& u : unitRuns) {
    SCOPED_TRACE(u.name);
    const std::string name = u.name;
    std::vector<double> values;
    for (const auto& row : varespec) {
      double total = 0.0;
      for (double v : row) total += v;
      for (double v : row)
        values.push_back(name.find("proportions") != std::string::npos ? v / total
                         : name.find("0.0005") != std::string::npos    ? v * 0.0005
                                                                       : v);
    }
    SecondStageRun run(u.ra ? 2 : 1, {"DcaDownWeight=0", "RaDownWeight=0", "DcaRescale=1",
                                      "DcaThreshold=0", "DcaSegments=26"});
    run.main(fwtest::matrixByRows(n, m, values));
    ASSERT_TRUE(run.run()) << run.error();
    const std::string result = run.result();
    // decorana's reciprocal averaging stops at a looser tolerance than ours, which
    // moves its scores in the fifth decimal on exact data too (as on dune above).
    const double slack = u.ra ? 1e-4 : 0.0;
    const auto expectPrintedRow = [&](const std::string& label, const double* ref) {
      const std::vector<double> printed = axisRow(result, label);
      ASSERT_EQ(printed.size(), 4u) << label;
      for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(printed[k], ref[k], 0.5e-4 + 1e-9 + slack) << label << " axis " << k + 1;
    };
    if (u.ra) {
      expectPrintedRow("Eigenvalue", u.eigenvalue);
    } else {
      expectPrintedRow("Eigenvalue (iteration)", u.iteration);
      expectPrintedRow("Eigenvalue (score ratio)", u.eigenvalue);
    }
    expectPrintedRow("Axis length (SD units)", u.length);
    fw::eng::GraphFileContent rows;
    ASSERT_EQ(fw::eng::readGraphFile(run / fw::files::kGraphRow, 4, 100, rows).status,
              fw::eng::GraphReadStatus::Ok);
    ASSERT_EQ(rows.count, n);
    for (int k = 0; k < 4; ++k) {
      double worst = 0.0;
      for (int i = 0; i < n; ++i)
        worst = std::max(worst, std::fabs(rows.score(i, k) - u.score[k * n + i]));
      EXPECT_LT(worst, u.ra ? 1e-4 : 1e-5) << "axis " << k + 1;
    }
  }
}

// DETREND's options in the ranges their setup dialog allows, from the one table: just inside
// each end the run goes, just outside it is refused naming the option, the value and the range.
TEST(Detrend, OptionsOutsideTheDialogsRangeAreRefusedByName) {
  struct Case {
    const char* key;
    std::string below, low, high, above;  // just outside, the ends, just outside
  };
  const fw::opt::Range& segments = fw::opt::rangeOf("DcaSegments");
  const fw::opt::Range& threshold = fw::opt::rangeOf("DcaThreshold");
  const auto n = [](double v) { return fw::opt::numberText(v); };
  const Case cases[] = {
      {"DcaSegments", n(segments.lo - 1), n(segments.lo), n(segments.hi), n(segments.hi + 1)},
      {"DcaThreshold", n(threshold.lo - 0.001), n(threshold.lo), n(threshold.hi),
       n(threshold.hi + 0.001)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const fw::opt::Range& range = fw::opt::rangeOf(c.key);
    for (const std::string& inside : {c.low, c.high}) {
      SecondStageRun run(1, {std::string(c.key) + "=" + inside});
      EXPECT_TRUE(run.run()) << inside << ": " << run.error();
    }
    for (const std::string& outside : {c.below, c.above}) {
      SecondStageRun run(1, {std::string(c.key) + "=" + outside});
      EXPECT_FALSE(run.run()) << outside;
      const std::string says = "\r\nThe option \"" + std::string(c.key) + "\" is " + outside +
                               ", outside its range: " + fw::opt::rangeText(range) + ".\r\n";
      EXPECT_EQ(run.error().rfind("Error reading Fenwix options file.\r\nItem:", 0), 0u)
          << run.error();
      EXPECT_NE(run.error().find(says), std::string::npos) << run.error();
      EXPECT_FALSE(run.has(fw::files::kGraphRow));
    }
  }
}

TEST(Detrend, FailuresReportedThroughTheErrorFile) {
  {  // no DECO.FIL at all
    fwtest::EngineRun run("DETREND");
    run.set("DCARA=1");
    run.writeOptions();
    run.call();
    EXPECT_EQ(run.error(), "Error opening DECO.FIL or file not found\r\n");
  }
  {  // a negative value passes the export and stops the second stage
    SecondStageRun run(1);
    run.main(fwtest::matrixByRows(3, 3, {1, 2, 3, 4, -5, 6, 7, 8, 9}));
    EXPECT_FALSE(run.run());
    EXPECT_NE(run.error().find("Negative number found in data file"), std::string::npos);
    EXPECT_FALSE(run.has(fw::files::kGraphRow));
  }
  {  // samples in two groups sharing no species
    SecondStageRun run(2);
    run.main(fwtest::matrixByRows(4, 4, {3, 1, 0, 0, 1, 2, 0, 0, 0, 0, 2, 5, 0, 0, 4, 1}));
    EXPECT_FALSE(run.run());
    EXPECT_EQ(run.error(),
              "The sample units fall into groups that share no species:\r\n"
              "an axis has eigenvalue 1 and no within-sample variance to scale by.\r\n"
              "Ordinate each group on its own.\r\n");
    EXPECT_FALSE(run.has(fw::files::kGraphRow));
    EXPECT_EQ(run.result().find("SCORES"), std::string::npos);
  }
  {  // a damaged count in the head of DECO.FIL
    SecondStageRun run(1);
    ASSERT_TRUE(run.run());
    std::string deco = run.read(fw::files::kDecoFil);
    deco.replace(0, 5, "  -20");
    fwtest::writeFile(run / fw::files::kDecoFil, deco);
    run.request.name = "DETREND";
    run.call();
    EXPECT_NE(run.error().find("Error reading decorana condensed format."), std::string::npos);
  }
}

}  // namespace
