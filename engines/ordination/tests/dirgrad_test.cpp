// DIRGRAD run the way the program runs it: the options file from the settings
// writer, both matrices as worksheets, the engine runner loading DIRGRAD.so with
// the gauge. Printed scores and the graph files are checked against R's vegan
// (tests/reference/cca_reference.R) for every scaling; the error cases check the
// error file and what the result file holds; the Monte Carlo test is run on one
// and on four threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine_run.h"
#include "fenwix/engine/matrix.h"
#include "fenwix/engine/parallel.h"
#include "fenwix/formats/fields.h"
#include "fenwix/model/runner_core.h"
#include "fenwix/model/settings.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

#include "reference/cca_collinear.inc"
#include "reference/cca_degenerate.inc"
#include "reference/cca_reference.inc"
#include "reference/cca_unconverged.inc"
namespace orders {
#include "reference/cca_orders.inc"
}  // namespace orders

namespace fs = std::filesystem;
using fw::model::AnalysisOptions;
using fwtest::lines;

// Scores printed with 6 decimals (F13.6) and 5 (F12.5), against double precision.
constexpr double kPrinted6 = 1e-5 + 5e-7;
constexpr double kGraph5 = 1e-5 + 5e-6;

fw::eng::Matrix mainMatrix() {
  std::vector<double> v(std::begin(kRefX), std::end(kRefX));
  std::vector<std::string> rows;
  for (int i = 1; i <= kRefRows; ++i) rows.push_back("Plot" + std::to_string(i));
  return fwtest::matrixByRows(kRefRows, kRefCols, v, rows);
}

fw::eng::Matrix secondMatrix(const std::vector<std::string>& types = {}) {
  std::vector<double> v(std::begin(kRefZ), std::end(kRefZ));
  std::vector<std::string> rows;
  for (int i = 1; i <= kRefRows; ++i) rows.push_back("Plot" + std::to_string(i));
  fw::eng::Matrix m = fwtest::matrixByRows(kRefRows, kRefEnv, v, rows, {"elev", "moist", "ph"});
  m.acols = "Env     ";
  for (std::size_t j = 0; j < types.size(); ++j) m.vartype[j] = types[j][0];
  return m;
}

// One DIRGRAD run in a fresh working folder.
struct CcaRun : fwtest::EngineRun {
  CcaRun() : EngineRun("DIRGRAD") {
    options.Description = "CCA test fixture";
    request.expectGraphFiles = true;
  }
  CcaRun& go(const fw::eng::Matrix& x = mainMatrix(), const fw::eng::Matrix& z = secondMatrix()) {
    main(x);
    second(z);
    run();
    return *this;
  }
  // The engine called on files written here, with the hypothesis written as 0 when
  // asked (a value the dialogs never store).
  bool hypothesisZero = false;
  void direct(const fw::eng::Matrix& x, const fw::eng::Matrix& z) {
    writeOptions();
    if (hypothesisZero) {
      std::string text = fwtest::readFile(*this / fw::files::kOptions);
      const std::string key = "CcaHypothesis\r\n";
      const std::size_t at = text.find(key) + key.size();
      text.replace(at, text.find('\r', at) - at, "0");
      fwtest::writeFile(*this / fw::files::kOptions, text);
    }
    fwtest::writeMatrix(*this / fw::files::kWork, x);
    fwtest::writeMatrix(*this / fw::files::kWork2, z);
    call();
  }
  // Options as the dialogs store them (0-based choices).
  CcaRun& choose(int scaledBy, int scalingScores, int scoreGraph) {
    options.CcaOptions.CcaScaledBy = static_cast<std::uint16_t>(scaledBy - 1);
    options.CcaOptions.CcaScalingScores = static_cast<std::uint16_t>(scalingScores - 1);
    options.CcaOptions.CcaScoreGraph = static_cast<std::uint16_t>(scoreGraph - 1);
    return *this;
  }
  CcaRun& test(int hypothesis, int runs, int seed) {
    options.CcaOptions.CcaRandomizationTest = 1;
    options.CcaOptions.CcaHypothesis = static_cast<std::uint16_t>(hypothesis - 1);
    options.CcaOptions.CcaRandomizationRuns = std::to_string(runs);
    options.CcaRandomOptions.RandomOption = 1;
    options.CcaRandomOptions.Seed = std::to_string(seed);
    return *this;
  }
};

std::size_t find(const std::vector<std::string>& ls, const std::string& start,
                 std::size_t from = 0) {
  for (std::size_t i = from; i < ls.size(); ++i)
    if (ls[i].rfind(start, 0) == 0) return i;
  return ls.size();
}

// The first axis's line of the Monte Carlo table of eigenvalues: the axis, the real
// eigenvalue, the mean, minimum and maximum of the randomized runs, and p.
void FirstEigenvalueTest(const std::vector<std::string>& ls, int& axis, double& real, double& mean,
                         double& lo, double& hi, double& p) {
  const std::size_t head = find(ls, "  Axis     Eigenvalue");
  ASSERT_LT(head + 2, ls.size());
  const std::string& row = ls[head + 2];
  fw::eng::FieldCursor f(row);
  ASSERT_TRUE(f.integer(6, axis));
  ASSERT_TRUE(f.real(14, 3, real) && f.real(10, 3, mean) && f.real(10, 3, lo) &&
              f.real(10, 3, hi) && f.real(10, 4, p))
      << row;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The rows of a score table that begins after the line starting with `title`.
std::vector<std::vector<double>> scoreTable(const std::vector<std::string>& ls,
                                            const std::string& title, std::size_t from = 0) {
  std::vector<std::vector<double>> rows;
  std::size_t i = find(ls, title, from);
  i = find(ls, "FINAL SCORES", i) + 5;
  for (; i < ls.size() && ls[i][0] != '-'; ++i) {
    fw::eng::FieldCursor f(ls[i]);
    int index = 0;
    std::string name;
    std::vector<double> row(3);
    EXPECT_TRUE(f.integer(4, index));
    f.skip(1);
    f.text(8, name);
    for (double& v : row) EXPECT_TRUE(f.real(13, 6, v)) << ls[i];
    rows.push_back(row);
  }
  return rows;
}

struct GraphLines {
  std::string countLine;
  std::vector<std::string> names;
  std::vector<std::vector<double>> values;
};

GraphLines readGraph(const fs::path& file) {
  GraphLines g;
  const auto ls = lines(fwtest::readFile(file));
  g.countLine = ls.at(1);
  for (std::size_t i = 2; i < ls.size(); ++i) {
    fw::eng::FieldCursor f(ls[i]);
    std::string name;
    f.text(8, name);
    g.names.push_back(name);
    std::vector<double> v(3);
    for (double& x : v) EXPECT_TRUE(f.real(12, 5, x)) << ls[i];
    g.values.push_back(v);
  }
  return g;
}

double signOf(double v) { return v < 0 ? -1.0 : 1.0; }

// Table rows (items by 3) against the reference (axis after axis), up to each axis's sign.
void expectScores(const std::vector<std::vector<double>>& rows, const double* ref,
                  std::size_t first, std::size_t items, double tol, const char* what) {
  ASSERT_GE(rows.size(), first + items) << what;
  for (std::size_t k = 0; k < 3; ++k) {
    std::size_t big = 0;
    for (std::size_t i = 0; i < items; ++i)
      if (std::fabs(ref[k * items + i]) > std::fabs(ref[k * items + big])) big = i;
    const double s = signOf(rows[first + big][k]) * signOf(ref[k * items + big]);
    for (std::size_t i = 0; i < items; ++i)
      EXPECT_NEAR(s * rows[first + i][k], ref[k * items + i], tol)
          << what << " axis " << k + 1 << " item " << i + 1;
  }
}

struct ScalingCase {
  const char* name;
  int scaledBy, scalingScores;
  const double *wa, *lc, *sp, *bp;
};

class DirgradAgainstVegan : public ::testing::TestWithParam<ScalingCase> {};

TEST_P(DirgradAgainstVegan, PrintedScoresGraphFilesAndBiplotLines) {
  const ScalingCase& c = GetParam();
  CcaRun run;
  run.choose(c.scaledBy, c.scalingScores, 1).go();
  ASSERT_EQ(run.outcome().stage, fw::model::RunStage::Succeeded) << run.error();
  const auto ls = lines(run.result());
  expectScores(scoreTable(ls, "Scores that are derived"), c.wa, 0, kRefRows, kPrinted6, "WA");
  const std::size_t lc = find(ls, "Scores that are linear combinations");
  expectScores(scoreTable(ls, "Scores that are linear combinations"), c.lc, 0, kRefRows, kPrinted6,
               "LC");
  expectScores(scoreTable(ls, "FINAL SCORES", find(ls, "FINAL SCORES", lc) + 1), c.sp, 0, kRefCols,
               kPrinted6, "species");

  const GraphLines rows = readGraph(run / fw::files::kGraphRow);
  expectScores(rows.values, c.lc, 0, kRefRows, kGraph5, "GRAPHROW");
  // GRAPHCOL: the species, then one biplot line per variable after the counted items.
  const GraphLines cols = readGraph(run / fw::files::kGraphCol);
  EXPECT_EQ(cols.countLine, "     8 points");
  ASSERT_EQ(cols.values.size(), static_cast<std::size_t>(kRefCols + kRefEnv));
  expectScores(cols.values, c.sp, 0, kRefCols, kGraph5, "GRAPHCOL");
  EXPECT_EQ(cols.names[kRefCols], "elev    ");
  // Biplot axes take the signs of the LC scores.
  for (std::size_t k = 0; k < 3; ++k) {
    const double s = signOf(rows.values[0][k]) * signOf(c.lc[k * kRefRows]);
    for (std::size_t j = 0; j < static_cast<std::size_t>(kRefEnv); ++j)
      EXPECT_NEAR(s * cols.values[kRefCols + j][k], c.bp[k * kRefEnv + j], kGraph5) << k << j;
  }
  EXPECT_FALSE(run.has(fw::files::kCcaLog));
}

// Hill's biplot scores: the intraset correlations times sqrt(lambda^alpha (1 - lambda)),
// from vegan's correlations and eigenvalues (vegan leaves biplot scores out of Hill's rescaling).
std::vector<double> hillBiplot(double alpha) {
  std::vector<double> bp(kRefEnv * 3);
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < kRefEnv; ++j)
      bp[k * kRefEnv + j] =
          kRefIntraset[k * kRefEnv + j] * std::sqrt(std::pow(kRefEig[k], alpha) * (1 - kRefEig[k]));
  return bp;
}
const std::vector<double> kHillBp0 = hillBiplot(0), kHillBp1 = hillBiplot(1),
                          kHillBp05 = hillBiplot(0.5);

INSTANTIATE_TEST_SUITE_P(
    Scalings, DirgradAgainstVegan,
    ::testing::Values(
        ScalingCase{"Columns", 1, 1, kRefWaS2, kRefLcS2, kRefSpS2, kRefBpS2},
        ScalingCase{"Rows", 1, 2, kRefWaS1, kRefLcS1, kRefSpS1, kRefBpS1},
        ScalingCase{"Compromise", 1, 3, kRefWaS3, kRefLcS3, kRefSpS3, kRefBpS3},
        ScalingCase{"HillColumns", 2, 1, kRefWaS2Hill, kRefLcS2Hill, kRefSpS2Hill, kHillBp0.data()},
        ScalingCase{"HillRows", 2, 2, kRefWaS1Hill, kRefLcS1Hill, kRefSpS1Hill, kHillBp1.data()},
        ScalingCase{"HillCompromise", 2, 3, kRefWaS3Hill, kRefLcS3Hill, kRefSpS3Hill,
                    kHillBp05.data()}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Dirgrad, ResultSectionsWithACategoricalVariable) {
  // A fourth, categorical variable is listed and left out; the data block still counts it.
  fw::eng::Matrix z = secondMatrix();
  fw::eng::Matrix z4 = fwtest::matrixByRows(kRefRows, 4, std::vector<double>(kRefRows * 4),
                                            z.rowname, {"elev", "soil", "moist", "ph"});
  z4.acols = z.acols;
  for (int i = 0; i < kRefRows; ++i) {
    z4.x(i, 0) = z.x(i, 0);
    z4.x(i, 1) = static_cast<float>(i % 3 + 1);
    z4.x(i, 2) = z.x(i, 1);
    z4.x(i, 3) = z.x(i, 2);
  }
  z4.vartype[1] = 'C';
  CcaRun run;
  run.choose(1, 2, 2).go(mainMatrix(), z4);
  ASSERT_EQ(run.outcome().stage, fw::model::RunStage::Succeeded) << run.error();
  const std::string r = run.result();
  const auto ls = lines(r);
  for (const std::string& part : std::vector<std::string>{
           "********************** Canonical Correspondence Analysis **********************",
           "            4 Env      (columns)",
           "The following CATEGORICAL VARIABLES ARE EXCLUDED from the analysis:\r\n----------\r\n"
           "  soil    \r\n----------\r\n",
           "RAW CORRELATIONS AMONG VARIABLES IN SECOND MATRIX\r\n\r\n           elev     moist    "
           "ph      \r\n",
           "     Scores for graphing Stands   are derived from Species ",
           "\r\n\r\nITERATION REPORT\r\n-----", "Calculating axis 1\r\nResidual = ",
           "Number of canonical axes: 3", "Regression of Stands in Species space on Env",
           "CORRELATIONS AND BIPLOT SCORES for   3 Env",
           "\r\n" + std::string(29, '*') + " Operation completed " + std::string(29, '*') + "\r\n"})
    EXPECT_TRUE(contains(r, part)) << part;
  EXPECT_FALSE(contains(r, "NOTE:  Only the first"));
  // The coefficient rows in original units are the standardized ones over the deviation.
  const std::size_t c = find(ls, "    Variable    Axis 1") + 2;
  EXPECT_EQ(ls[c].substr(0, 13), "   1 elev    ");
  EXPECT_EQ(ls[c + 2].substr(0, 13), "   3 ph      ");
  // Eigenvalues as vegan has them, to the printed digits.
  fw::eng::FieldCursor eig(ls[find(ls, "Eigenvalue ")]);
  eig.skip(32);
  for (int k = 0; k < 3; ++k) {
    double v = 0;
    EXPECT_TRUE(eig.real(9, 3, v));
    EXPECT_NEAR(v, kRefEig[k], 5e-4);
  }
  // The WA scores go to the graph file with this choice.
  const GraphLines rows = readGraph(run / fw::files::kGraphRow);
  expectScores(rows.values, kRefWaS1, 0, kRefRows, kGraph5, "GRAPHROW");
  EXPECT_FALSE(run.has(fw::files::kCcaLog));
}

TEST(Dirgrad, OneVariableLeavesAxesTwoAndThreeUnconstrained) {
  fw::eng::Matrix z = fwtest::matrixByRows(kRefRows, 1, std::vector<double>(kRefRows),
                                           secondMatrix().rowname, {"elev"});
  for (int i = 0; i < kRefRows; ++i) z.x(i, 0) = static_cast<float>(kRefZ[i * kRefEnv]);
  CcaRun run;
  run.go(mainMatrix(), z);
  ASSERT_EQ(run.outcome().stage, fw::model::RunStage::Succeeded) << run.error();
  const std::string r = run.result();
  EXPECT_TRUE(contains(r, "NOTE:  Only the first 1 axes have canonical coefficients."));
  EXPECT_TRUE(contains(r, "  Set to 0.000 if axis is not canonical."));
  EXPECT_FALSE(contains(r, "CORRELATIONS AMONG VARIABLES"));  // one variable: no matrices
  const auto ls = lines(r);
  fw::eng::FieldCursor eig(ls[find(ls, "Eigenvalue ")]);
  eig.skip(32);
  for (int k = 0; k < 3; ++k) {
    double v = 0;
    EXPECT_TRUE(eig.real(9, 3, v));
    EXPECT_NEAR(v, kRefEigOneVar[k], 5e-4);
  }
  EXPECT_EQ(ls[find(ls, "Pearson Correlation")].substr(41), "    0.000    0.000");
}

// The canonical coefficients in original units are vegan's coef(m) times the square root
// of the axis's eigenvalue (the default scaling, optimal for the rows): with every
// variable divided by 1e9 or by 1e30 they grow by the same factor, far beyond F11.3, and
// print in the exponent form of the same width, each after a blank (a line of nine
// fields). Axes are fixed only up to their sign. (Variables below single precision's
// normal numbers are refused by name as they are read.)
TEST(Dirgrad, CoefficientsOfTinyVariablesInOriginalUnits) {
  for (double scale : {1e-9, 1e-30}) {
    SCOPED_TRACE(scale);
    fw::eng::Matrix z = secondMatrix();
    for (float& v : z.xmat) v = static_cast<float>(v * scale);
    CcaRun run;
    run.go(mainMatrix(), z);
    ASSERT_EQ(run.outcome().stage, fw::model::RunStage::Succeeded) << run.error();
    const auto ls = lines(run.result());
    const std::size_t head = find(ls, "    Variable    Axis 1");
    ASSERT_LT(head, ls.size());
    for (int j = 0; j < kRefEnv; ++j) {
      const std::string& line = ls.at(head + 2 + static_cast<std::size_t>(j));
      std::vector<std::string> fields;
      for (std::size_t at = 0; (at = line.find_first_not_of(' ', at)) != std::string::npos;) {
        const std::size_t end = std::min(line.find(' ', at), line.size());
        fields.push_back(line.substr(at, end - at));
        at = end;
      }
      ASSERT_EQ(fields.size(), 9u) << line;
      for (int k = 0; k < 3; ++k) {
        const std::string& text = fields[5 + static_cast<std::size_t>(k)];
        double v = 0;
        EXPECT_TRUE(fw::eng::FieldCursor(text).real(text.size(), 0, v)) << text;
        EXPECT_TRUE(fwtest::nearRel(
            std::fabs(v), std::sqrt(kRefEig[k]) * std::fabs(kRefCoef[k * kRefEnv + j]) / scale,
            1e-3))
            << line;
      }
    }
  }
}

// A third variable that is elev shifted by 1/256 here and there (as near to elev as
// the engine still solves): the standardized coefficients of elev and of it reach
// the thousands, of opposite signs; each keeps a blank before it and four digits (the
// negative ones give up decimals for the blank), against vegan's.
TEST(Dirgrad, StandardizedCoefficientsOfNearlyCollinearVariables) {
  fw::eng::Matrix z = secondMatrix();
  z.colname[2] = "elev2   ";
  for (int i = 0; i < kRefRows; ++i) z.x(i, 2) = z.x(i, 0) + static_cast<float>(kCollinearShift[i]);
  ASSERT_EQ(z.x(0, 2), static_cast<float>(120 + 1.0 / 256));
  CcaRun run;
  run.go(mainMatrix(), z);
  ASSERT_EQ(run.outcome().stage, fw::model::RunStage::Succeeded) << run.error();
  const auto ls = lines(run.result());
  const std::size_t head = find(ls, "    Variable    Axis 1");
  ASSERT_LT(head, ls.size());
  for (int j : {0, 2}) {  // elev and elev2
    const std::string& line = ls.at(head + 2 + static_cast<std::size_t>(j));
    std::vector<std::string> fields;
    std::istringstream words(line);
    for (std::string w; words >> w;) fields.push_back(w);
    // number, name, three standardized, three in original units, the standard deviation
    ASSERT_EQ(fields.size(), 9u) << line;
    for (int k = 0; k < 3; ++k) {
      const std::string& text = fields[2 + static_cast<std::size_t>(k)];
      const double want = kCollinearStd[k * kRefEnv + j];
      double v = 0;
      ASSERT_TRUE(fw::eng::FieldCursor(text).real(static_cast<int>(text.size()), 0, v)) << line;
      // The engine's single-precision passes move coefficients this ill-conditioned by
      // some percent (the original units as well).
      EXPECT_NEAR(std::fabs(v), std::fabs(want), 0.1 * std::fabs(want)) << line;
      if (std::fabs(v) >= 1000) {
        EXPECT_GE(text.find_first_of("123456789") + 4, text.find('.')) << text;  // 4 digits
      }
    }
  }
}

// The three printed eigenvalues.
std::vector<double> eigenvalues(const std::string& result) {
  const auto ls = lines(result);
  std::vector<double> out;
  const std::size_t at = find(ls, "Eigenvalue ");
  if (at == ls.size()) return out;
  fw::eng::FieldCursor eig(ls[at]);
  eig.skip(32);
  for (int k = 0; k < 3; ++k) {
    double v = 0;
    EXPECT_TRUE(eig.real(9, 3, v));
    out.push_back(v);
  }
  return out;
}

// Dune with A1 and the first `dummies` of the four Management columns.
struct Dune {
  fw::eng::Matrix x, z;
  explicit Dune(int dummies) {
    x = fwtest::matrixByRows(
        kDuneRows, kDuneCols, std::vector<double>(std::begin(kDune), std::end(kDune)), {},
        std::vector<std::string>(std::begin(kDuneSpecies), std::end(kDuneSpecies)));
    std::vector<double> v;
    for (int i = 0; i < kDuneRows; ++i)
      for (int j = 0; j <= dummies; ++j) v.push_back(kDuneEnv[i * 5 + j]);
    const std::vector<std::string> names = {"A1", "BF", "HF", "NM", "SF"};
    z = fwtest::matrixByRows(kDuneRows, dummies + 1, v, {},
                             std::vector<std::string>(names.begin(), names.begin() + dummies + 1));
  }
};

// Three of Management's four dummy columns span its constraints: vegan's eigenvalues.
// The fourth is their combination: the run stops with the singular regression and
// names it, where the near-singular system was once solved into a plausible table
// with wrong eigenvalues.
TEST(Dirgrad, ACombinationOfOtherVariablesIsNamedAndRefused) {
  {
    const Dune d(3);
    CcaRun run;
    run.go(d.x, d.z);
    ASSERT_EQ(run.outcome().stage, fw::model::RunStage::Succeeded) << run.error();
    const std::vector<double> eig = eigenvalues(run.result());
    ASSERT_EQ(eig.size(), 3u);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(eig[k], kDuneEig[k], 5e-4) << k;
  }
  const Dune d(4);
  CcaRun run;
  run.go(d.x, d.z);
  EXPECT_EQ(run.outcome().stage, fw::model::RunStage::EngineFailed);
  EXPECT_TRUE(contains(run.error(), "Cannot solve weighted least squares")) << run.error();
  const std::string r = run.result();
  EXPECT_TRUE(contains(r, std::string("Environmental variable ") + kDuneAliased +
                              "       is a "
                              "linear "
                              "combination"))
      << r;
  EXPECT_FALSE(contains(r, "Eigenvalue "));
  EXPECT_FALSE(contains(r, "Operation completed"));
}

// Two blocks of sample units sharing no species and a variable telling them apart:
// the first axis (eigenvalue 1) converges at iteration 2, so the second would start
// from the first axis itself, which nothing is left of once the first axis is taken
// out (the run once stopped there with "Zero variance", or iterated on rounding
// noise). It starts afresh instead and finds vegan's first two unconstrained axes.
TEST(Dirgrad, DisconnectedBlocksGiveEveryAxisItsOwnSolution) {
  const fw::eng::Matrix x =
      fwtest::matrixByRows(12, 8, std::vector<double>(std::begin(kBlocks), std::end(kBlocks)));
  const fw::eng::Matrix z = fwtest::matrixByRows(
      12, 1, std::vector<double>(std::begin(kBlocksEnv), std::end(kBlocksEnv)), {}, {"block"});
  CcaRun run;
  run.go(x, z);
  ASSERT_EQ(run.outcome().stage, fw::model::RunStage::Succeeded) << run.error();
  const std::string r = run.result();
  EXPECT_FALSE(contains(r, "did not reach tolerance")) << r;
  const std::vector<double> eig = eigenvalues(r);
  ASSERT_EQ(eig.size(), 3u);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(eig[k], kBlocksEig[k], 5e-4) << k;
}

TEST(Dirgrad, TenVariablesLeaveAnEmptyLineAfterEachLineOfTheCorrelationMatrices) {
  std::vector<double> v;
  std::vector<std::string> names;
  for (int j = 0; j < 10; ++j) names.push_back("V" + std::to_string(j + 1));
  for (int i = 0; i < kRefRows; ++i)
    for (int j = 0; j < 10; ++j) v.push_back(std::sin(1.7 * (i + 1) * (j + 1)) + 0.1 * i);
  fw::eng::Matrix z = fwtest::matrixByRows(kRefRows, 10, v, mainMatrix().rowname, names);
  CcaRun run;
  run.go(mainMatrix(), z);
  ASSERT_EQ(run.outcome().stage, fw::model::RunStage::Succeeded) << run.error();
  const auto ls = lines(run.result());
  for (const char* heading : {"RAW CORRELATIONS", "WEIGHTED CORRELATIONS"}) {
    SCOPED_TRACE(heading);
    std::size_t i = find(ls, heading) + (heading[0] == 'R' ? 2 : 3);
    const std::string indent(heading[0] == 'R' ? 10 : 7, ' ');
    EXPECT_EQ(ls[i], indent +
                         " V1       V2       V3       V4       V5       V6       V7       V8       "
                         "V9       V10     ");
    EXPECT_EQ(ls[i + 1], "");
    for (int row = 0; row < 10; ++row) {
      EXPECT_EQ(ls[i + 2 + 2 * row].size(), 8u + 10 * 9) << row;
      EXPECT_EQ(ls[i + 3 + 2 * row], "") << row;
    }
  }
}

struct ErrorCase {
  const char* name;
  std::function<void(CcaRun&, fw::eng::Matrix&, fw::eng::Matrix&)> prepare;
  const char* message;       // a line of the error file
  const char* lastInResult;  // the result file ends with this text ("" : the file is empty)
};

TEST(Dirgrad, FailuresReportTheirCodeAndStopWhereTheyArise) {
  const ErrorCase cases[] = {
      {"rows differ",
       [](CcaRun&, fw::eng::Matrix&, fw::eng::Matrix& z) {
         z = fwtest::matrixByRows(5, 1, {1, 2, 3, 4, 5});
       },
       "CCA requires the same number of rows in both matrices.", ""},
      {"as many variables as rows",
       [](CcaRun&, fw::eng::Matrix& x, fw::eng::Matrix& z) {
         x = fwtest::matrixByRows(3, 2, {1, 2, 3, 4, 5, 6});
         z = fwtest::matrixByRows(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 0});
       },
       "the number of rows in the main matrix for CCA.", "            3 Species  (columns)\r\n"},
      {"negative value", [](CcaRun&, fw::eng::Matrix& x, fw::eng::Matrix&) { x.x(0, 1) = -1; },
       "Negative number found in data file", "OPTIONS SELECTED"},
      {"empty rows and column",
       [](CcaRun&, fw::eng::Matrix& x, fw::eng::Matrix&) {
         for (int j = 0; j < kRefCols; ++j) x.x(2, j) = x.x(5, j) = 0;
         for (int i = 0; i < kRefRows; ++i) x.x(i, 7) = 0;
       },
       "Delete empty rows from matrix, then rerun\r\nRow number     3\r\nName: Plot3\r\n",
       "Empty row not allowed in main matrix: Plot3   \r\n\r\nEmpty row not allowed in main "
       "matrix: Plot6   "
       "\r\n\r\nEmpty column not allowed in main matrix: Sp8     \r\n\r\n"
       "Suggestion: select Modify | Delete Rows, then rerun.\r\n"},
      {"totals beyond single precision",
       [](CcaRun&, fw::eng::Matrix& x, fw::eng::Matrix&) {
         for (float& v : x.xmat) v = v > 0 ? 3e38f : 0.0f;
       },
       "Consider dividing or multiplying the data by a constant.",
       "Totals of the main matrix are beyond single precision.\r\n"},
      {"all categorical", [](CcaRun&, fw::eng::Matrix&, fw::eng::Matrix& z) { z.vartype = "CCC"; },
       "2nd matrix is empty after excluding categorical variables. ", "OPTIONS SELECTED"},
      // Named by its column in the second matrix, whether the correlations are listed
      // (found pairing it with the others) or not (found standardizing it), and after a
      // categorical variable left out.
      {"constant variable",
       [](CcaRun&, fw::eng::Matrix&, fw::eng::Matrix& z) {
         for (int i = 0; i < kRefRows; ++i) z.x(i, 1) = 4;
       },
       "Variable number     2       Name: moist   ", "No Monte Carlo tests\r\n"},
      {"constant variable, correlations not listed",
       [](CcaRun& run, fw::eng::Matrix&, fw::eng::Matrix& z) {
         run.options.CcaOptions.CcaCorr = 0;
         for (int i = 0; i < kRefRows; ++i) z.x(i, 1) = 4;
       },
       "Variable number     2       Name: moist   ", "No Monte Carlo tests\r\n"},
      {"constant variable after a categorical one",
       [](CcaRun&, fw::eng::Matrix&, fw::eng::Matrix& z) {
         z.vartype[0] = 'C';
         for (int i = 0; i < kRefRows; ++i) z.x(i, 2) = 7;
       },
       "Variable number     3       Name: ph      ", "elev    \r\n"},
      {"test with hypothesis 0",
       [](CcaRun& run, fw::eng::Matrix&, fw::eng::Matrix&) {
         run.test(1, 10, 5);
         run.hypothesisZero = true;
       },
       "The option \"CcaHypothesis\" is -1, outside its range: a whole number from 0 to 1.", ""},
      {"Hill's scaling with an eigenvalue of 1",
       [](CcaRun& run, fw::eng::Matrix& x, fw::eng::Matrix& z) {
         // Two blocks of sample units sharing no species, told apart by the first variable.
         x = fwtest::matrixByRows(
             6, 4, {3, 1, 0, 0, 1, 2, 0, 0, 2, 2, 0, 0, 0, 0, 1, 4, 0, 0, 2, 1, 0, 0, 3, 3});
         z = fwtest::matrixByRows(6, 2, {0, 1, 0, 2, 0, 3, 1, 1, 1, 3, 1, 2});
         run.choose(2, 2, 1);
       },
       "Eigenvalue greater than or equal to 1", "    Variable    Axis 1  Axis 2  Axis 3"},
      {"Hill's scaling with an eigenvalue of 1 up to rounding",
       [](CcaRun& run, fw::eng::Matrix& x, fw::eng::Matrix& z) {
         // Two blocks sharing no species, the first variable telling them apart:
         // the first eigenvalue is 1, which single precision gives as 0.99999994
         // here; taken as below 1 it gave scores in the thousands.
         x = fwtest::matrixByRows(7, 4, {2, 2, 0, 0, 6, 2, 0, 0, 3, 2, 0, 0, 0, 0,
                                         5, 2, 0, 0, 5, 6, 0, 0, 4, 3, 0, 0, 3, 6});
         z = fwtest::matrixByRows(7, 2, {0, 0, 0, 2, 0, 0, 1, 3, 1, 5, 1, 3, 1, 4});
         run.choose(2, 2, 1);
       },
       "Eigenvalue greater than or equal to 1", "    Variable    Axis 1  Axis 2  Axis 3"},
      // A cancelled run's report is dropped: none was there before, none is after.
      {"cancelled while the axes iterate",
       [](CcaRun& run, fw::eng::Matrix&, fw::eng::Matrix&) { run.cancelAfter = 35; },
       "Program interrupted by user.", ""},
      {"unknown standardization",
       [](CcaRun& run, fw::eng::Matrix&, fw::eng::Matrix&) {
         run.options.CcaOptions.CcaScaledBy = 2;
       },
       "The option \"CcaScaledBy\" is 2, outside its range: a whole number from 0 to 1.", ""},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    CcaRun run;
    fw::eng::Matrix x = mainMatrix(), z = secondMatrix();
    c.prepare(run, x, z);
    run.direct(x, z);
    EXPECT_TRUE(contains(run.error(), c.message)) << run.error();
    std::string r = run.has(fw::files::kResult) ? run.result() : "";
    // A partial report ends with what went wrong; its own text ends before that.
    const std::string closing = "\r\n" + run.error();
    if (!r.empty()) {
      ASSERT_GE(r.size(), closing.size());
      EXPECT_EQ(r.substr(r.size() - closing.size()), closing);
      r.resize(r.size() - closing.size());
    }
    if (*c.lastInResult == '\0') {
      EXPECT_EQ(r, "");
    } else {
      const std::size_t at = r.rfind(c.lastInResult);
      ASSERT_NE(at, std::string::npos) << r;
      EXPECT_LT(r.size() - at, std::string(c.lastInResult).size() + 400) << r.substr(at);
    }
    EXPECT_FALSE(contains(r, "Operation completed"));
    EXPECT_FALSE(run.has(fw::files::kCcaLog));
  }
}

TEST(Dirgrad, AResultFileThatCannotBeOpenedIsReported) {
  CcaRun run;
  run.writeOptions();
  fwtest::writeMatrix(run / fw::files::kWork, mainMatrix());
  fwtest::writeMatrix(run / fw::files::kWork2, secondMatrix());
  fs::create_directory(run / fw::files::kResult);
  run.call();
  EXPECT_TRUE(contains(run.error(), "Error opening output file.")) << run.error();
  EXPECT_FALSE(run.has(fw::files::kCcaLog));
}

// ---- Monte Carlo -------------------------------------------------------------------

struct Files {
  std::string result, rows, cols;
};

// `limit`: the threads the system gives beyond the calling one (none: all asked for).
Files monteCarlo(int hypothesis, const char* threads, const char* limit = nullptr) {
  ::setenv("FW_THREADS", threads, 1);
  if (limit) ::setenv(fw::eng::kThreadLimitVariable, limit, 1);
  CcaRun run;
  run.test(hypothesis, 25, 1234).go();
  ::unsetenv("FW_THREADS");
  ::unsetenv(fw::eng::kThreadLimitVariable);
  EXPECT_EQ(run.outcome().stage, fw::model::RunStage::Succeeded) << run.error();
  EXPECT_FALSE(run.has(fw::files::kCcaLog));
  return {run.result(), run.read(fw::files::kGraphRow), run.read(fw::files::kGraphCol)};
}

TEST(Dirgrad, MonteCarloFilesAreTheSameOnOneAndFourThreads) {
  for (int hypothesis : {1, 2}) {
    SCOPED_TRACE(hypothesis);
    const Files one = monteCarlo(hypothesis, "1"), four = monteCarlo(hypothesis, "4");
    EXPECT_EQ(one.result, four.result);
    EXPECT_EQ(one.rows, four.rows);
    EXPECT_EQ(one.cols, four.cols);
    // The system refuses every thread past none, one or two (of the three beside the caller).
    for (const char* limit : {"0", "1", "2"}) {
      const Files refused = monteCarlo(hypothesis, "4", limit);
      EXPECT_EQ(one.result, refused.result) << limit;
      EXPECT_EQ(one.rows, refused.rows) << limit;
      EXPECT_EQ(one.cols, refused.cols) << limit;
    }
    const auto ls = lines(one.result);
    EXPECT_NE(find(ls, "            MONTE CARLO TEST RESULTS -- EIGENVALUES"), ls.size());
    EXPECT_NE(find(ls, "            Real data    Monte Carlo test,   24 runs"), ls.size());
    // The first axis: real eigenvalue as vegan has it, a p value of (1 + c) / 25.
    int axis = 0;
    double real = 0, mean = 0, lo = 0, hi = 0, p = 0;
    ASSERT_NO_FATAL_FAILURE(FirstEigenvalueTest(ls, axis, real, mean, lo, hi, p));
    EXPECT_EQ(axis, 1);
    EXPECT_NEAR(real, kRefEig[0], 5e-4);
    EXPECT_LE(lo, mean);
    EXPECT_LE(mean, hi);
    const double c = p * 25 - 1;
    EXPECT_NEAR(c, std::round(c), 1e-3);
    EXPECT_TRUE(contains(one.result, "Random number seed:        1234"));
  }
}

// The line of axis `axis` in the table that follows the line starting with `head`:
// the real value, the mean, minimum and maximum of the randomized runs (and p for axis 1).
std::vector<double> monteCarloRow(const std::vector<std::string>& ls, const std::string& head,
                                  int axis) {
  const std::size_t at = find(ls, head);
  EXPECT_LT(at + 1 + static_cast<std::size_t>(axis), ls.size());
  if (at + 1 + static_cast<std::size_t>(axis) >= ls.size()) return {};
  std::istringstream row(ls[at + 1 + static_cast<std::size_t>(axis)]);
  int index = 0;
  row >> index;
  EXPECT_EQ(index, axis);
  std::vector<double> v;
  for (double d = 0; row >> d;) v.push_back(d);
  return v;
}

// vegan's dune, rows 1-6 with the 18 species present there, against dune.env's A1 and
// Moisture: under the null of no relationship every order of the second matrix's rows
// is equally likely, and 102 of the 720 orders give a first canonical eigenvalue at
// least the observed 0.339402 (reference/randomization_enumeration.py; vegan's
// statistics of every order are in reference/cca_orders.inc). Over R runs p then has
// the expectation (1 + R q) / (1 + R), q = 102 / 720; with 99,998 runs 4 standard
// deviations of the count's binomial share are 0.0044, so that a statistic off by a
// few orders in 720 (a shift of 0.008 when the shuffled variables are not centred
// again) is seen. The smallest and largest statistics of so many runs are those of
// all orders.
TEST(Dirgrad, MonteCarloPOfSixRowsAsEveryOrderEquallyLikely) {
  const std::vector<double> x = {1, 0, 0, 0, 0, 0, 0, 4, 7, 0, 4, 2, 0, 0, 0, 0, 0, 0,  //
                                 3, 0, 2, 0, 3, 4, 0, 4, 5, 0, 4, 7, 0, 0, 5, 0, 5, 0,  //
                                 0, 4, 7, 0, 2, 0, 0, 4, 6, 0, 5, 6, 0, 0, 2, 0, 2, 2,  //
                                 0, 8, 2, 0, 2, 3, 2, 4, 5, 0, 4, 5, 0, 5, 2, 0, 1, 2,  //
                                 2, 0, 0, 4, 2, 2, 0, 4, 2, 5, 2, 6, 5, 0, 3, 2, 2, 2,  //
                                 2, 0, 0, 3, 0, 0, 0, 0, 6, 5, 3, 4, 6, 0, 3, 5, 5, 6};
  const std::vector<double> z = {2.8, 1, 3.5, 1, 4.3, 2, 4.2, 2, 6.3, 1, 4.3, 1};
  const std::vector<std::string> rows = {"S1", "S2", "S3", "S4", "S5", "S6"};
  fw::eng::Matrix main = fwtest::matrixByRows(
      6, 18, x, rows,
      {"Achimill", "Agrostol", "Alopgeni", "Anthodor", "Bellpere", "Bromhord", "Cirsarve",
       "Elymrepe", "Lolipere", "Planlanc", "Poaprat", "Poatriv", "Rumeacet", "Sagiproc", "Scorautu",
       "Trifprat", "Trifrepe", "Bracruta"});
  fw::eng::Matrix env = fwtest::matrixByRows(6, 2, z, rows, {"A1", "Moisture"});
  const int total = 99999;  // the real data and 99,998 orders
  CcaRun run;
  run.test(1, total, 90).go(main, env);
  ASSERT_EQ(run.outcome().stage, fw::model::RunStage::Succeeded) << run.error();
  const auto ls = lines(run.result());
  int axis = 0;
  double real = 0, mean = 0, lo = 0, hi = 0, p = 0;
  ASSERT_NO_FATAL_FAILURE(FirstEigenvalueTest(ls, axis, real, mean, lo, hi, p));
  EXPECT_NEAR(real, 0.339, 5e-4);
  const double q = 102.0 / 720.0, r = total - 1;
  const double expected = (1 + r * q) / (1 + r);
  const double sd = std::sqrt(r * q * (1 - q)) / (1 + r);
  EXPECT_NEAR(p, expected, 4 * sd + 5e-5);  // plus the printed 4 decimals
  // Every axis's eigenvalue and every canonical axis's correlation: the smallest and
  // largest of all orders, and a mean within 4 standard errors of theirs.
  const std::vector<double> e1 = monteCarloRow(ls, "  Axis     Eigenvalue", 1);
  for (int a = 1; a <= 3; ++a)
    for (const bool correlation : {false, true}) {
      if (correlation && a == 3) continue;
      SCOPED_TRACE(std::to_string(a) + (correlation ? " correlation" : " eigenvalue"));
      const std::vector<double> row =
          monteCarloRow(ls, correlation ? "  Axis   Spp-Envt Corr." : "  Axis     Eigenvalue", a);
      ASSERT_GE(row.size(), 4u);
      const std::size_t column = static_cast<std::size_t>(a - 1) + (correlation ? 3 : 0);
      double least = 1e9, most = -1e9, sum = 0, squares = 0;
      for (const auto& order : orders::kOrdersTwoVariables) {
        least = std::min(least, order[column]);
        most = std::max(most, order[column]);
        sum += order[column];
        squares += order[column] * order[column];
      }
      const double m = sum / 720, spread = std::sqrt(squares / 720 - m * m);
      EXPECT_NEAR(row[0], orders::kOrdersTwoVariables[0][column], 5e-4);
      EXPECT_NEAR(row[1], m, 4 * spread / std::sqrt(r) + 5e-4);
      EXPECT_NEAR(row[2], least, 5e-4);
      EXPECT_NEAR(row[3], most, 5e-4);
    }
  EXPECT_EQ(e1.size(), 5u);
}

// An axis that does not reach the tolerance within 999 iterations keeps its last
// scores: the report says so with the difference left, and the run goes on through
// the scores, the correlations and the Monte Carlo tables. Two random 8 x 10 matrices
// (reference/cca_unconverged.R): one whose first two canonical eigenvalues lie within
// 1% of each other (axis 1 is slow), one whose unconstrained third axis is slow.
TEST(Dirgrad, AnAxisThatDoesNotReachTheToleranceIsReportedAndTheRunGoesOn) {
  struct Case {
    const char* name;
    const double *x, *z;
    int env;
    const double *eig, *cor;
  };
  for (const Case& c :
       {Case{"close axes", kCloseAxesX, kCloseAxesZ, kCloseAxesEnv, kCloseAxesEig, kCloseAxesCor},
        Case{"slow third axis", kSlowThirdAxisX, kSlowThirdAxisZ, kSlowThirdAxisEnv,
             kSlowThirdAxisEig, kSlowThirdAxisCor}}) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> names = {"a", "b", "c"};
    const fw::eng::Matrix x = fwtest::matrixByRows(8, 10, std::vector<double>(c.x, c.x + 80));
    const fw::eng::Matrix z =
        fwtest::matrixByRows(8, c.env, std::vector<double>(c.z, c.z + 8 * c.env), {},
                             std::vector<std::string>(names.begin(), names.begin() + c.env));
    CcaRun run;
    run.test(1, 20, 5).go(x, z);
    ASSERT_EQ(run.outcome().stage, fw::model::RunStage::Succeeded) << run.error();
    const std::string r = run.result();
    const std::size_t at = r.find("Solution did not reach tolerance after 999 iterations.\r\n");
    ASSERT_NE(at, std::string::npos) << r;
    EXPECT_TRUE(contains(r.substr(at), " = difference from previous iteration\r\n"));
    EXPECT_TRUE(contains(r, "Operation completed"));
    const std::vector<double> eig = eigenvalues(r);
    ASSERT_EQ(eig.size(), 3u);
    const auto ls = lines(r);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(eig[static_cast<std::size_t>(k)], c.eig[k], 5e-4) << k;
      const std::vector<double> e = monteCarloRow(ls, "  Axis     Eigenvalue", k + 1),
                                cr = monteCarloRow(ls, "  Axis   Spp-Envt Corr.", k + 1);
      ASSERT_FALSE(e.empty() || cr.empty());
      EXPECT_NEAR(e[0], c.eig[k], 5e-4) << k;
      EXPECT_NEAR(cr[0], c.cor[k], 5e-4) << k;
    }
  }
}

TEST(Dirgrad, AShuffleThatEmptiesARowStopsAfterTheRealDataResults) {
  // Two species per sample unit: shuffling within columns soon leaves a row empty.
  std::vector<double> v(kRefRows * kRefCols, 0.0);
  for (int i = 0; i < kRefRows; ++i) {
    v[i * kRefCols + i % kRefCols] = 1 + i;
    v[i * kRefCols + (i + 3) % kRefCols] = 2;
  }
  CcaRun run;
  run.test(2, 50, 77);
  run.go(fwtest::matrixByRows(kRefRows, kRefCols, v, mainMatrix().rowname), secondMatrix());
  EXPECT_TRUE(contains(run.error(), "Delete empty rows from matrix, then rerun")) << run.error();
  const std::string r = run.result();
  const std::size_t interset = r.find("INTER-SET CORRELATIONS"),
                    empty = r.find("Empty row not allowed");
  ASSERT_NE(interset, std::string::npos);
  ASSERT_NE(empty, std::string::npos);
  EXPECT_LT(interset, empty);
  EXPECT_TRUE(contains(r.substr(empty), "Suggestion: select Modify | Delete Rows, then rerun."));
  EXPECT_FALSE(contains(r, "MONTE CARLO TEST RESULTS"));
  EXPECT_FALSE(run.has(fw::files::kCcaLog));
}

TEST(Dirgrad, OneRunPrintsTheClockSeedButNoTables) {
  CcaRun run;
  run.test(2, 1, 99);
  run.options.CcaRandomOptions.RandomOption = 0;  // seed from the clock: 14:05:07.00
  run.go();
  ASSERT_EQ(run.outcome().stage, fw::model::RunStage::Succeeded) << run.error();
  EXPECT_TRUE(
      contains(run.result(), "     Monte Carlo test: null hypothesis is no structure in\r\n"));
  EXPECT_TRUE(contains(run.result(), "     Random number seed:         700\r\n"));
  EXPECT_FALSE(contains(run.result(), "MONTE CARLO TEST RESULTS"));
}

}  // namespace
