// POLAR run the way the program runs it: the options file from the settings
// writer, the main matrix as a worksheet, CHOICES.TMP from the runner's selection
// list, the engine loaded with the gauge. Each endpoint method's endpoints,
// shares of the distances, statistics and scores are checked against an
// independent NumPy implementation (tests/reference/polar_reference.py); the
// graph files are read by the format's reader as the graph windows read them.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine_run.h"
#include "fenwix/formats/fields.h"
#include "fenwix/model/runner_core.h"
#include "fenwix/model/settings.h"
#include "fenwix/results/gphfile.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

#include "reference/polar_reference.inc"

namespace fs = std::filesystem;
using fw::model::AnalysisOptions;
using fw::model::RunStage;
using fwtest::lines;

// Short enough to fit the 80 columns in which the result and graph files carry it, so the tests
// compare it padded to that width.
constexpr const char* kDescription = "Bray-Curtis fixture";
// Each absolute tolerance is half a unit in the last decimal of the format beside it, the most
// that rounding to that format can change a value, plus 1e-6 of slack.
constexpr double kPrinted2 = 0.005 + 1e-6;   // F6.2
constexpr double kPrinted3 = 0.0005 + 1e-6;  // F8.3
constexpr double kGraph5 = 0.000005 + 1e-6;  // F12.5
// Six digits after the point with a leading digit that is not zero, as in .736265E+01: half a unit
// is 5e-7 on a mantissa of at least 0.1, so at most 5e-6 of the value, and 6e-6 leaves a little
// room.
constexpr double kSixDigits = 6e-6;          // relative, E11.6

// The options as the options file holds them (one-based choices, 2 for a
// checked box); the settings record holds each one less.
struct Config {
  // The tests with Euclidean distances set 4 here.
  int measure = 1;     // Sorensen
  // 2 is variance regression, 3 minimum deviation and 4 subjective, where the user names the
  // endpoints in CHOICES.TMP.
  int endpoint = 1;    // Original
  int projection = 1;  // Euclidean
  int residuals = 1;   // Euclidean
  int axes = 3;
  // Not a one-based choice: apply() stores it unchanged. 0 lists no residual matrix, and 1 lists
  // the one left after axis 1.
  int listResidual = 0;
  // A check box: 1 leaves the distance matrix out of the result file, 2 lists it.
  int listDistance = 1;
  // The geometry in which minimum deviation measures its sums, set apart from the projection and
  // the residuals. 2 is city-block.
  int minimizing = 1;  // Euclidean
  // How many leading axes take endpoints named by the user. Each needs two names in the selection,
  // so 2 here calls for four names. Stored unchanged, like the other counts.
  int nsepa = 0;
  // The method for the axes after the subjective ones, numbered like endpoint but without the
  // subjective choice: 2 is variance regression.
  int nonSubjective = 1;  // Original
  // 2 asks for column scores and their graph file.
  int graphCol = 1;       // none
};

// Choices go into the record one lower and as 16-bit unsigned numbers, while counts go in as
// decimal text without a shift. Endpoint 3 is stored as 2. A choice of 0 would wrap to 65535 here,
// so a test that needs a value below the range has to edit the options file instead.
void apply(AnalysisOptions& o, const Config& c) {
  auto& b = o.BcordOptions;
  b.BcordDistance = static_cast<std::uint16_t>(c.measure - 1);
  b.BcordEndPoint = static_cast<std::uint16_t>(c.endpoint - 1);
  b.AxisProjection = static_cast<std::uint16_t>(c.projection - 1);
  b.ResidualDistances = static_cast<std::uint16_t>(c.residuals - 1);
  b.Axes = std::to_string(c.axes);
  b.ListResidual = std::to_string(c.listResidual);
  b.ListDistance = static_cast<std::uint16_t>(c.listDistance - 1);
  b.BcordGraphCol = static_cast<std::uint16_t>(c.graphCol - 1);
  o.BcordMinimizing = static_cast<std::uint16_t>(c.minimizing - 1);
  o.BcordNSEPA = std::to_string(c.nsepa);
  o.BcordNonSubjective = static_cast<std::uint16_t>(c.nonSubjective - 1);
}

// Index 0 holds Plot1, so the zero-based row indices of the reference tables can look up a name
// directly.
std::vector<std::string> fixtureNames() {
  std::vector<std::string> names;
  for (int i = 1; i <= kPolarRows; ++i) names.push_back("Plot" + std::to_string(i));
  return names;
}

// kPolarData lies row by row: the value of row i and column j is at i * kPolarCols + j.
fw::eng::Matrix fixture() {
  return fwtest::matrixByRows(kPolarRows, kPolarCols,
                              std::vector<double>(std::begin(kPolarData), std::end(kPolarData)),
                              fixtureNames());
}

// One POLAR run in a fresh working folder.
struct PolarRun : fwtest::EngineRun {
  // The whole run happens in the constructor, so the options and the request must be complete
  // before main() and run(). Nothing is asserted here; a test checks outcome() itself, because
  // some of them expect the run to fail.
  PolarRun(const Config& c, const fw::eng::Matrix& m = fixture(),
           std::optional<std::vector<std::string>> selection = std::nullopt)
      : EngineRun("POLAR") {
    options.Description = kDescription;
    apply(options, c);
    request.expectGraphFiles = true;
    request.selection = std::move(selection);
    main(m, "fixture.wk1");
    run();
  }
};

// Fills with blanks on the right to at least w columns and never cuts: Plot5 padded to 8 gains
// three blanks, while a longer string comes back whole.
std::string pad(std::string s, std::size_t w) {
  s.resize(std::max(s.size(), w), ' ');
  return s;
}

// Searching backwards from position 0 leaves position 0 as the one place a match can be, so the
// rest of the line is not scanned.
bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// Reads w columns from the zero-based column col. A field that does not parse marks the test as
// failed and quotes the line, but the caller carries on with whatever v holds.
double field(const std::string& line, std::size_t col, std::size_t w, int d = 0) {
  double v = 0;
  EXPECT_TRUE(fw::eng::parseRealField(fw::eng::fieldAt(line, col, w), d, v)) << line;
  return v;
}

// One axis report of the result file, as printed.
struct AxisBlock {
  int axis = 0;
  // Kept with their padding, 8 columns each, so tests compare them with pad(name, 8).
  std::string a, b;
  // Empty means the line was not printed. That is a result in itself: the first belongs to axis 1
  // alone, the next two to variance regression and the last to minimum deviation.
  std::optional<double> ssq0, coefficient, variance, deviations;
  double percent = 0, cumulative = 0, residualSsq = 0;
  std::vector<std::string> names;
  std::vector<double> scores;
};

// One pass over the lines: an endpoints line opens a block, and the labelled lines after it fill
// the latest block until the next one opens. A result without axis reports gives an empty vector,
// which the tests of failed runs rely on.
std::vector<AxisBlock> axisBlocks(const std::string& result) {
  const auto ls = lines(result);
  std::vector<AxisBlock> blocks;
  for (std::size_t i = 0; i < ls.size(); ++i) {
    const std::string& l = ls[i];
    if (startsWith(l, "     Endpoints for axis")) {
      AxisBlock b;
      // The label is 23 columns long, so the axis number takes columns 23 and 24, the separator 25
      // and 26, the first name 27 to 34, two blanks, and the second name 37 to 44. Checking the
      // separators catches a shifted layout that the names alone might hide.
      b.axis = static_cast<int>(field(l, 23, 2));
      EXPECT_EQ(l.substr(25, 2), ": ");
      b.a = l.substr(27, 8);
      EXPECT_EQ(l.substr(35, 2), "  ");
      b.b = l.substr(37, 8);
      blocks.push_back(b);
      continue;
    }
    // Lines before the first axis report belong to the head of the file; passing over them also
    // keeps blocks.back() from being called on an empty vector.
    if (blocks.empty()) continue;
    AxisBlock& b = blocks.back();
    // A number in `w` columns right after a label.
    const auto after = [&](const std::string& label, std::size_t w) -> std::optional<double> {
      if (!startsWith(l, label)) return std::nullopt;
      // The number starts exactly where the label ends, so the blanks in the label strings are
      // part of the layout being tested.
      return field(l, label.size(), w);
    };
    if (auto v = after("     in original matrix = ", 11)) b.ssq0 = v;
    if (auto v = after("     Regression coefficient for this axis  = ", 18)) b.coefficient = v;
    if (auto v = after("     Variance in distances from the first endpoint = ", 18)) b.variance = v;
    if (auto v = after("          Sum of the distances to this axis = ", 11)) b.deviations = v;
    // The axis number fills columns 9 and 10, the word 11 to 21, and the share six columns from
    // 22, just enough for 100.00, with the percent sign at 28.
    if (startsWith(l, "     Axis")) {
      EXPECT_EQ(l.substr(11, 11), " extracted ") << l;
      EXPECT_EQ(l.substr(28), "% of the original distance matrix");
      b.percent = field(l, 22, 6);
    }
    if (auto v = after("     Cumulative: ", 6)) b.cumulative = *v;
    if (auto v = after("     Sum of squares of residual distances remaining = ", 11))
      b.residualSsq = *v;
    // The dashed rule under the headings marks the start of the score table, which runs on until a
    // line that is empty, is a lone blank or does not begin with a blank.
    if (startsWith(l, "  ----- -------- -------")) {
      for (std::size_t k = i + 1; k < ls.size() && startsWith(ls[k], " ") && ls[k].size() > 1;
           ++k) {
        // Each entry: the number (6 columns), a blank, the name (8 columns), then the
        // score, apart from the name, in 8 columns unless its digits need more.
        const std::string& row = ls[k];
        // Column 0 of a table row is blank, and the first entry starts after it.
        std::size_t at = 1;
        // 15 columns of number, blank and name plus the 8 of a score make 23, the shortest entry
        // there can be. A shorter remainder ends the row.
        while (at + 23 <= row.size()) {
          const std::string entry = row.substr(at, 15);
          fw::eng::FieldCursor f(entry);
          int seq = 0;
          std::string name;
          EXPECT_TRUE(f.integer(6, seq));
          // Numbers run on across the entries of a row and from one row to the next, so a skipped
          // or repeated item shows up here.
          EXPECT_EQ(seq, static_cast<int>(b.scores.size()) + 1);
          f.skip(1);
          f.text(8, name);
          at += 15;
          const std::size_t first = row.find_first_not_of(' ', at);
          if (first == std::string::npos) break;
          // If the score starts right at its field, the character before it is the last of the
          // name's 8 columns. That passes for a short name with padding and fails for a name that
          // fills its field.
          EXPECT_EQ(row[first - 1], ' ') << "a score runs into its name: " << row;
          const std::size_t end = std::min(row.find(' ', first), row.size());
          // A score is set to the right of its 8 columns, so it may end beyond them but not
          // before.
          EXPECT_GE(end - at, 8u) << row;
          double x = 0;
          EXPECT_TRUE(fw::eng::parseListReal(std::string_view(row).substr(first, end - first), x))
              << row;
          b.names.push_back(name);
          b.scores.push_back(x);
          // The next entry begins where this score ended rather than at a fixed stride, because a
          // wide score pushes the rest of the row to the right.
          at = end;
        }
      }
    }
  }
  return blocks;
}

struct Graph {
  std::string title, countLine;
  std::vector<std::string> names;
  std::vector<std::vector<double>> values;  // per item
};

Graph readGraph(const fs::path& file) {
  Graph g;
  const auto ls = lines(fwtest::readFile(file));
  EXPECT_GE(ls.size(), 2u);
  // EXPECT_GE lets the function go on, so this return is what prevents reading past the end of a
  // short file.
  if (ls.size() < 2) return g;
  g.title = ls[0];
  g.countLine = ls[1];
  for (std::size_t i = 2; i < ls.size(); ++i) {
    g.names.push_back(ls[i].substr(0, 8));
    std::vector<double> v;
    // A remainder of fewer than 12 columns is left out, so callers compare the number of values
    // with the number of axes to notice a cut line.
    for (std::size_t c = 8; c + 12 <= ls[i].size(); c += 12) v.push_back(field(ls[i], c, 12, 5));
    g.values.push_back(v);
  }
  return g;
}

// The graph windows can open the files: the format's reader under the windows'
// field rule reads every point and the same axes from both files.
void expectGraphOpens(const fwtest::EngineRun& run, bool withColumns, int axes) {
  const fw::gph::ReadRules windows{fw::gph::FieldRule::Number, 3, INT_MAX, {}};
  fw::gph::GraphFileContent rows;
  // A failed ASSERT leaves only this helper; the calling test goes on and is still reported as
  // failed.
  ASSERT_TRUE(fw::gph::readGraphFile(run / fw::files::kGraphRow, windows, rows));
  EXPECT_EQ(rows.count, kPolarRows);
  EXPECT_EQ(rows.names.size(), static_cast<std::size_t>(kPolarRows));
  // Both sides are capped at three, so with more axes than that the check asks only that at least
  // three are found.
  EXPECT_EQ(std::min(rows.axesPresent, 3), std::min(axes, 3));
  EXPECT_EQ(rows.title.substr(0, std::string(kDescription).size()), kDescription);
  if (!withColumns) return;
  fw::gph::GraphFileContent cols;
  ASSERT_TRUE(fw::gph::readGraphFile(run / fw::files::kGraphCol, windows, cols));
  EXPECT_EQ(cols.names.size(), static_cast<std::size_t>(cols.count));
  EXPECT_EQ(std::min(cols.axesPresent, 3), std::min(rows.axesPresent, 3));
}

// ---------------------------------------------------------------------------
struct Reference {
  const char* name;
  Config config;
  // Names for CHOICES.TMP, two per subjective axis. Left empty, the run gets no selection at all
  // rather than an empty one.
  std::vector<std::string> selection;
  double ssq0;
  int axes;
  // Zero-based row indices, one per axis.
  const int* endA;
  const int* endB;
  const double* percent;
  const double* cumulative;
  const double* residualSsq;
  // Axis after axis, each with a score for every row: axis k, row i is at k * kPolarRows + i.
  const double* scores;
  const double* statV;  // variance-regression axes
  // Null when the method is not used on any axis. Within the array, 0.0 marks an axis whose
  // endpoints came from another method, as on the subjective axes of a mixed run.
  const double* statC;
  // When not null it has a value for each axis of the run.
  const double* statS;  // minimum-deviation axes
};

// The arguments follow the order in which the tests vary them, not that of the fields: (3, 2, 2,
// 2) is minimum deviation with city-block throughout, and (1, 1, 2, 1, 4) is the original method
// with a city-block projection on Euclidean distances.
Config withEndpoint(int endpoint, int minimizing = 1, int projection = 1, int residuals = 1,
                    int measure = 1) {
  Config c;
  c.endpoint = endpoint;
  c.minimizing = minimizing;
  c.projection = projection;
  c.residuals = residuals;
  c.measure = measure;
  return c;
}

// Three axes in all: the first two use the four names of the selection, and variance regression
// finds the endpoints of the third.
Config subjectiveThenVarianceRegression() {
  Config c;
  c.endpoint = 4;
  c.nsepa = 2;
  c.nonSubjective = 2;
  return c;
}

// The first string becomes part of the test's name, so it has to be unique and made of letters,
// digits or underscores. The axis count bounds the arrays beside it and must match their length.
const Reference kReferences[] = {
    {"Original",
     withEndpoint(1),
     {},
     kOriginalSsq0,
     kOriginalAxes,
     kOriginalEndA,
     kOriginalEndB,
     kOriginalPercent,
     kOriginalCumulative,
     kOriginalResidualSsq,
     kOriginalScores,
     nullptr,
     nullptr,
     nullptr},
    {"VarRegression",
     withEndpoint(2),
     {},
     kVarRegressionSsq0,
     kVarRegressionAxes,
     kVarRegressionEndA,
     kVarRegressionEndB,
     kVarRegressionPercent,
     kVarRegressionCumulative,
     kVarRegressionResidualSsq,
     kVarRegressionScores,
     kVarRegressionStatV,
     kVarRegressionStatC,
     nullptr},
    {"MinDevEuclidean",
     withEndpoint(3),
     {},
     kMinDevEuclideanSsq0,
     kMinDevEuclideanAxes,
     kMinDevEuclideanEndA,
     kMinDevEuclideanEndB,
     kMinDevEuclideanPercent,
     kMinDevEuclideanCumulative,
     kMinDevEuclideanResidualSsq,
     kMinDevEuclideanScores,
     nullptr,
     nullptr,
     kMinDevEuclideanStatS},
    {"MinDevCityBlock",
     withEndpoint(3, 2, 2, 2),
     {},
     kMinDevCityBlockSsq0,
     kMinDevCityBlockAxes,
     kMinDevCityBlockEndA,
     kMinDevCityBlockEndB,
     kMinDevCityBlockPercent,
     kMinDevCityBlockCumulative,
     kMinDevCityBlockResidualSsq,
     kMinDevCityBlockScores,
     nullptr,
     nullptr,
     kMinDevCityBlockStatS},
    {"OriginalCityBlockProjection",
     withEndpoint(1, 1, 2, 1, 4),
     {},
     kOriginalCityBlockProjectionSsq0,
     kOriginalCityBlockProjectionAxes,
     kOriginalCityBlockProjectionEndA,
     kOriginalCityBlockProjectionEndB,
     kOriginalCityBlockProjectionPercent,
     kOriginalCityBlockProjectionCumulative,
     kOriginalCityBlockProjectionResidualSsq,
     kOriginalCityBlockProjectionScores,
     nullptr,
     nullptr,
     nullptr},
    {"Subjective",
     subjectiveThenVarianceRegression(),
     {"Plot3", "Plot5", "Plot2", "Plot8"},
     kSubjectiveSsq0,
     kSubjectiveAxes,
     kSubjectiveEndA,
     kSubjectiveEndB,
     kSubjectivePercent,
     kSubjectiveCumulative,
     kSubjectiveResidualSsq,
     kSubjectiveScores,
     kSubjectiveStatV,
     kSubjectiveStatC,
     nullptr},
};

class PolarAgainstNumpy : public ::testing::TestWithParam<Reference> {};

// Compares three outputs of one run with the same reference: the axis reports at their printed
// precision, the row graph file at its finer one, and the graph file again through the format's
// reader.
TEST_P(PolarAgainstNumpy, EndpointsSharesStatisticsAndScores) {
  const Reference& r = GetParam();
  PolarRun run(
      r.config, fixture(),
      r.selection.empty() ? std::nullopt : std::optional<std::vector<std::string>>(r.selection));
  ASSERT_EQ(run.outcome().stage, RunStage::Succeeded) << run.error();
  const auto names = fixtureNames();
  const auto blocks = axisBlocks(run.result());
  // Has to stop the test, since the loop below indexes the blocks up to the reference's count.
  ASSERT_EQ(static_cast<int>(blocks.size()), r.axes);
  const int n = kPolarRows;
  for (int k = 0; k < r.axes; ++k) {
    SCOPED_TRACE("axis " + std::to_string(k + 1));
    const AxisBlock& b = blocks[k];
    EXPECT_EQ(b.axis, k + 1);
    EXPECT_EQ(b.a, pad(names[r.endA[k]], 8));
    EXPECT_EQ(b.b, pad(names[r.endB[k]], 8));
    // The starting sum of squares is printed once, in the report of axis 1; a repeat under a later
    // axis would be an error.
    EXPECT_EQ(b.ssq0.has_value(), k == 0);
    if (b.ssq0) {
      EXPECT_TRUE(fwtest::nearRel(*b.ssq0, r.ssq0, kSixDigits));
    }
    EXPECT_NEAR(b.percent, r.percent[k], kPrinted2);
    EXPECT_NEAR(b.cumulative, r.cumulative[k], kPrinted2);
    EXPECT_TRUE(fwtest::nearRel(b.residualSsq, r.residualSsq[k], kSixDigits));
    // The statistics of the method that chose this axis's endpoints, and no other.
    const bool regression = r.statC != nullptr && r.statC[k] != 0.0;
    // Checked in both directions: the line must be present where variance regression chose the
    // endpoints and absent elsewhere.
    EXPECT_EQ(b.coefficient.has_value(), regression);
    EXPECT_EQ(b.variance.has_value(), regression);
    if (regression) {
      EXPECT_NEAR(*b.coefficient, r.statC[k], 0.005 + 1e-6);
      EXPECT_NEAR(*b.variance, r.statV[k], 0.005 + 1e-6);
    }
    EXPECT_EQ(b.deviations.has_value(), r.statS != nullptr);
    if (r.statS != nullptr) {
      EXPECT_TRUE(fwtest::nearRel(*b.deviations, r.statS[k], kSixDigits));
    }
    ASSERT_EQ(static_cast<int>(b.scores.size()), n);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(b.names[i], pad(names[i], 8));
      EXPECT_NEAR(b.scores[i], r.scores[k * n + i], kPrinted3) << "row " << i + 1;
    }
  }

  const Graph g = readGraph(run / fw::files::kGraphRow);
  EXPECT_EQ(g.title, pad(kDescription, 80));
  EXPECT_EQ(g.countLine, "     8 points");
  ASSERT_EQ(static_cast<int>(g.values.size()), n);
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(g.names[i], pad(names[i], 8));
    ASSERT_EQ(static_cast<int>(g.values[i].size()), r.axes);
    // The tolerance grows with the size of the score, which leaves room for the relative rounding
    // of larger values on top of that of the fifth decimal.
    for (int k = 0; k < r.axes; ++k)
      EXPECT_NEAR(g.values[i][k], r.scores[k * n + i],
                  kGraph5 * (1 + std::fabs(r.scores[k * n + i])))
          << "row " << i + 1 << " axis " << k + 1;
  }
  const std::string closing = "****** Calculations completed. There were " +
                              std::to_string(r.axes) + " Bray-Curtis axes calculated ******";
  // Being the last line, it also shows that nothing is written after the count of axes.
  EXPECT_EQ(lines(run.result()).back(), closing);
  EXPECT_FALSE(run.has(fw::files::kGraphCol));
  expectGraphOpens(run, false, r.axes);
}

INSTANTIATE_TEST_SUITE_P(Methods, PolarAgainstNumpy, ::testing::ValuesIn(kReferences),
                         [](const auto& param) { return std::string(param.param.name); });

// ---------------------------------------------------------------------------
// The head of the result file and the first axis report, line by line, as the
// layout prescribes, with the reference values of the original method.
TEST(Polar, ResultLayout) {
  PolarRun run(withEndpoint(1));
  ASSERT_EQ(run.outcome().stage, RunStage::Succeeded) << run.error();
  const auto ls = lines(run.result());
  const std::string stars(27, '*');
  const std::string d80 = pad(kDescription, 80);
  const std::vector<std::string> head = {"", "", "", stars + " Bray-Curtis Ordination " + stars};
  // The comparison below reads 39 lines from index 6, so it ends before index 45; this keeps the
  // iterators inside the file.
  ASSERT_GT(ls.size(), 60u);
  EXPECT_EQ(std::vector<std::string>(ls.begin(), ls.begin() + 4), head);
  // Only the start of this line is fixed. The line after it is not compared at all.
  EXPECT_TRUE(startsWith(ls[4], "Fenwix, "));
  // The figures agree with each other: 1 - 1.62911 / 7.36265 = 0.7787, printed as 77.87%, and on
  // axis 1 the cumulative share is the same number.
  const std::vector<std::string> expected = {
      "",
      d80,
      "",
      "Ordination of Stands   in Species  space.             8 Stands             5 Species ",
      "",
      "          The following options were selected:",
      "",
      "      Distance measure = Sorensen (Bray & Curtis)      ",
      "      Endpoint selection = Original          ",
      "      Projection geometry = Euclidean         ",
      "      Calculation of residuals = Euclidean         ",
      "",
      "",
      "          Output options selected:",
      "",
      "      Write distance matrix",
      "  *   Write axes 1 through 3",
      "      Write no residual distance matrix",
      "",
      "",
      d80,
      "",
      "     Endpoints for axis 1: Plot5     Plot3   ",
      "     Distances (ordination scores) are from Plot5   ",
      "",
      "",
      "     Sum of squares of non-redundant distances",
      "     in original matrix = .736265E+01",
      "",
      "",
      "     Axis 1 extracted  77.87% of the original distance matrix",
      "     Cumulative:  77.87%",
      "     Sum of squares of residual distances remaining = .162911E+01",
      "",
      "     Ordination scores on axis 1",
      "   Seq.   Name    Score   Seq.   Name    Score   Seq.   Name    Score   Seq.   Name    "
      "Score",
      "  ----- -------- ------- ----- -------- ------- ----- -------- ------- ----- -------- "
      "-------",
      "      1 Plot1    0.07220     2 Plot2     0.1969     3 Plot3     0.8182     4 Plot4     "
      "0.6439",
      "      5 Plot5      0.000     6 Plot6     0.6568     7 Plot7     0.2873     8 Plot8     "
      "0.7155",
  };
  EXPECT_EQ(std::vector<std::string>(ls.begin() + 6, ls.begin() + 6 + expected.size()), expected);
}

// The `count` values of one row of a matrix listing, six to a line, joined.
std::string listedRow(std::vector<std::string>::const_iterator& at, int count) {
  // The iterator is taken by reference and left on the line after the row, so the caller can read
  // the next name at once. A row of 8 values takes two lines, of 72 and 24 characters.
  std::string row;
  for (int left = count; left > 0; left -= 6) {
    const std::string& l = *at++;
    EXPECT_EQ(l.size(), 12u * static_cast<std::size_t>(std::min(left, 6))) << l;
    row += l;
  }
  return row;
}

TEST(Polar, DistanceAndResidualMatrixListings) {
  Config c = withEndpoint(1);
  c.listDistance = 2;
  c.listResidual = 1;
  PolarRun run(c);
  ASSERT_EQ(run.outcome().stage, RunStage::Succeeded) << run.error();
  const auto ls = lines(run.result());
  const auto names = fixtureNames();
  EXPECT_NE(std::find(ls.begin(), ls.end(), "  *   Write distance matrix"), ls.end());
  EXPECT_NE(std::find(ls.begin(), ls.end(), "  *   Write residual distance matrix for axis 1"),
            ls.end());

  // Row i holds i values, the last the zero diagonal; Sorensen between Plot2 and
  // Plot1 is 13/43.
  auto at = std::find(ls.begin(), ls.end(), std::string(20, ' ') + "DISTANCE MATRIX");
  // Must stop the test when the heading is not there, because the iterator is advanced and read
  // next.
  ASSERT_NE(at, ls.end());
  ++at;
  EXPECT_EQ(*at++, "");
  for (int i = 1; i <= kPolarRows; ++i) {
    EXPECT_EQ(*at++, pad(names[i - 1], 8));
    const std::string row = listedRow(at, i);
    // Each value takes 12 columns, so the last 12 are the diagonal. The distance listing has six
    // decimals here, while the residual listing below has four and a leading zero.
    EXPECT_EQ(row.substr(row.size() - 12), ".000000E+00 ");
    if (i == 2) {
      EXPECT_EQ(row.substr(0, 12), ".302326E+00 ");
    }
  }

  // After axis 1 the two endpoints (Plot5, Plot3) are 0 apart.
  at = std::find(ls.begin(), ls.end(), "          RESIDUAL DISTANCE MATRIX FOR AXIS 1");
  ASSERT_NE(at, ls.end());
  ++at;
  EXPECT_EQ(*at++, "");
  for (int i = 1; i <= kPolarRows; ++i) {
    EXPECT_EQ(*at++, pad(names[i - 1], 8));
    const std::string row = listedRow(at, i);
    EXPECT_EQ(row.substr(row.size() - 12), " 0.0000E+00 ");
    // Row 5 is Plot5, and its third value, from column 24, is the distance to Plot3.
    if (i == 5) {
      EXPECT_EQ(row.substr(24, 12), " 0.0000E+00 ");
    }
  }
  // The residual matrix follows axis 1's report only.
  EXPECT_EQ(std::count_if(ls.begin(), ls.end(),
                          [](const std::string& l) {
                            return l.find("RESIDUAL DISTANCE") != std::string::npos;
                          }),
            1);
}

TEST(Polar, ColumnScoresAreWeightedAveragesOfTheRowScores) {
  Config c = withEndpoint(1);
  c.graphCol = 2;
  PolarRun run(c);
  ASSERT_EQ(run.outcome().stage, RunStage::Succeeded) << run.error();
  const auto ls = lines(run.result());
  EXPECT_NE(std::find(ls.begin(), ls.end(),
                      "Writing weighted average scores on 3 axes for     5 Species "),
            ls.end());
  EXPECT_NE(std::find(ls.begin(), ls.end(), "   into file for graphing."), ls.end());
  const Graph g = readGraph(run / fw::files::kGraphCol);
  EXPECT_EQ(g.countLine, "     5 points");
  ASSERT_EQ(g.values.size(), static_cast<std::size_t>(kPolarCols));
  const int n = kPolarRows, p = kPolarCols;
  for (int j = 0; j < p; ++j) {
    EXPECT_EQ(g.names[j], "Sp" + std::to_string(j + 1) + std::string(5, ' '));
    for (int k = 0; k < 3; ++k) {
      // A column's score is the mean of the row scores weighted by that column's data: the sum of
      // value times score over the sum of the values.
      double num = 0, den = 0;
      for (int i = 0; i < n; ++i) {
        num += kPolarData[i * p + j] * kOriginalScores[k * n + i];
        den += kPolarData[i * p + j];
      }
      EXPECT_NEAR(g.values[j][k], num / den, kGraph5 * 2)
          << "column " << j + 1 << " axis " << k + 1;
    }
  }
  expectGraphOpens(run, true, 3);
}

TEST(Polar, NegativeDataLeaveNoColumnScores) {
  Config c = withEndpoint(1, 1, 1, 1, 4);  // Euclidean distances allow negative values
  c.graphCol = 2;
  // The rows are (1, 2), (-3, 4) and (5, 0), so one negative value in the first column is enough
  // to drop the scores of both columns. The ordination itself still succeeds.
  PolarRun run(c, fwtest::matrixByRows(3, 2, {1, 2, -3, 4, 5, 0}));
  ASSERT_EQ(run.outcome().stage, RunStage::Succeeded) << run.error();
  const auto ls = lines(run.result());
  EXPECT_NE(std::find(ls.begin(), ls.end(),
                      "Warning: cannot calculated column scores by weighted averaging"),
            ls.end());
  // No column file is left even though the option asked for one.
  EXPECT_FALSE(run.has(fw::files::kGraphCol));
  EXPECT_TRUE(startsWith(ls.back(), "****** Calculations completed."));
}

TEST(Polar, AxesBeyondTheInformationStopEarly) {
  // Four points on a line (Euclidean): the first axis takes everything. From
  // Plot4 (7) the scores are 6, 5, 3, 0.
  Config c = withEndpoint(1, 1, 1, 1, 4);
  // Asks for more axes than the data can give; the run must end early with success, not fail or
  // print empty axes.
  c.axes = 3;
  PolarRun run(c, fwtest::matrixByRows(4, 1, {1, 2, 4, 7}, {"Plot1", "Plot2", "Plot3", "Plot4"}));
  ASSERT_EQ(run.outcome().stage, RunStage::Succeeded) << run.error();
  const auto blocks = axisBlocks(run.result());
  ASSERT_EQ(blocks.size(), 1u);
  // The distances sum to 10, 8, 8 and 14, so Plot4 is the first endpoint, and Plot1, 6 away, is
  // the farthest from it.
  EXPECT_EQ(blocks[0].a, "Plot4   ");
  EXPECT_EQ(blocks[0].b, "Plot1   ");
  EXPECT_EQ(blocks[0].percent, 100.0);
  EXPECT_EQ(blocks[0].scores, (std::vector<double>{6, 5, 3, 0}));
  const auto ls = lines(run.result());
  // The message is read at the fourth line from the end, so the file needs at least four.
  ASSERT_GE(ls.size(), 4u);
  EXPECT_EQ(ls[ls.size() - 4], " All of the possible information has been extracted.");
  EXPECT_EQ(ls.back(),
            "****** Calculations completed. There were 1 Bray-Curtis axes calculated ******");
  const Graph g = readGraph(run / fw::files::kGraphRow);
  ASSERT_EQ(g.values.size(), 4u);
  // The graph file holds the one axis found, not columns for the three that were asked for.
  EXPECT_EQ(g.values[0], std::vector<double>{6.0});
}

// vegan's dune, Sorensen, minimum deviation with city-block projection and
// residuals. After axis 1 the residual of its endpoints S2 and S15 is 0, but in
// single precision 3e-8, which once made them the endpoints of an empty axis 3
// (0.00 %, every score 0). As in the double-precision reference, axis 3 runs from
// S10 to S16 and extracts 17.52 %.
TEST(Polar, ResidualsWithinRoundingOfZeroAreZero) {
  std::vector<std::string> names;
  for (int i = 1; i <= kDuneRows; ++i) names.push_back("S" + std::to_string(i));
  const fw::eng::Matrix dune = fwtest::matrixByRows(
      kDuneRows, kDuneCols, std::vector<double>(std::begin(kDuneData), std::end(kDuneData)), names);
  // Deviations are measured in Euclidean geometry while projection and residuals are city-block,
  // so the three settings differ on purpose from the all city-block reference case.
  PolarRun run(withEndpoint(3, 1, 2, 2), dune);
  ASSERT_EQ(run.outcome().stage, RunStage::Succeeded) << run.error();
  const auto blocks = axisBlocks(run.result());
  ASSERT_EQ(blocks.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_EQ(blocks[k].a, pad(names[kDuneMinDevEndA[k]], 8));
    EXPECT_EQ(blocks[k].b, pad(names[kDuneMinDevEndB[k]], 8));
    EXPECT_NEAR(blocks[k].percent, kDuneMinDevPercent[k], kPrinted2);
  }
}

// Endpoints that are not apart give no axis: the run says why and fails, whether the
// user chose them or no method finds any (every sample unit the same).
TEST(Polar, EndpointsThatAreNotApartGiveNoAxisAndFail) {
  Config chosen;
  chosen.endpoint = 4;
  chosen.nsepa = 1;
  chosen.axes = 1;
  // A and C are the same row and B lies apart from them. The distances are not all zero, so it is
  // the choice of A and C that leaves no axis.
  const auto three = fwtest::matrixByRows(3, 2, {1, 2, 3, 4, 1, 2}, {"A", "B", "C"});
  const auto same = fwtest::matrixByRows(3, 2, {1, 2, 1, 2, 1, 2}, {"A", "B", "C"});
  const struct {
    const char* name;
    Config config;
    fw::eng::Matrix data;
    std::optional<std::vector<std::string>> selection;
  } cases[] = {
      {"identical subjective endpoints", chosen, three, std::vector<std::string>{"A", "C"}},
      {"original, Euclidean", withEndpoint(1, 1, 1, 1, 4), same, std::nullopt},
      {"variance regression, Euclidean", withEndpoint(2, 1, 1, 1, 4), same, std::nullopt},
      {"minimum deviation, Euclidean", withEndpoint(3, 1, 1, 1, 4), same, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PolarRun run(c.config, c.data, c.selection);
    EXPECT_EQ(run.outcome().stage, RunStage::EngineFailed);
    EXPECT_EQ(run.error(),
              "No axis could be calculated: the endpoints of axis 1 are not\r\n"
              "apart in the distances.\r\n");
    // The message that all information was extracted appears, yet there is no axis report, closing
    // line or graph file. In a run that succeeds early, the same message comes after at least one
    // report.
    EXPECT_TRUE(axisBlocks(run.result()).empty());
    const auto ls = lines(run.result());
    EXPECT_NE(
        std::find(ls.begin(), ls.end(), " All of the possible information has been extracted."),
        ls.end());
    EXPECT_EQ(run.result().find("Calculations completed"), std::string::npos);
    EXPECT_FALSE(run.has(fw::files::kGraphRow));
  }
}

// Euclidean distances of about 1e20 fit single precision, their squares, which the axes
// are built on, do not: the message says it is the square.
TEST(Polar, ASquareBeyondSinglePrecisionIsCalledSo) {
  // The distances are 1e20, 2e20 and about 2.24e20; their squares start at 1e40, while single
  // precision ends near 3.4e38.
  const auto data = fwtest::matrixByRows(3, 2, {0, 0, 1e20, 0, 0, 2e20}, {"A", "B", "C"});
  PolarRun run(withEndpoint(1, 1, 1, 1, 4), data);
  EXPECT_EQ(run.outcome().stage, RunStage::EngineFailed);
  EXPECT_NE(run.error().find("The square of a distance is beyond single precision (infinite)"),
            std::string::npos)
      << run.error();
  EXPECT_FALSE(run.has(fw::files::kGraphRow));
}

// Variance-regression endpoints pass over the distances within a thousandth of the
// largest, a share, so that the unit of the data does not change the ordination: dune
// in Euclidean distance at x 1e-3, 1e-4, 1e-6 and 1e6 gives the endpoints, shares and
// regression coefficients of the unscaled run, its variances times the square of the
// factor and its scores times the factor, each score to four digits.
TEST(Polar, VarianceRegressionDoesNotDependOnTheUnit) {
  std::vector<std::string> names;
  for (int i = 1; i <= kDuneRows; ++i) names.push_back("S" + std::to_string(i));
  // Scales the values before they are stored in the matrix, so the engine sees them as data
  // recorded in another unit.
  auto dune = [&](double scale) {
    std::vector<double> v(std::begin(kDuneData), std::end(kDuneData));
    for (double& x : v) x *= scale;
    return fwtest::matrixByRows(kDuneRows, kDuneCols, v, names);
  };
  const Config c = withEndpoint(2, 1, 1, 1, 4);
  PolarRun unit(c, dune(1));
  ASSERT_EQ(unit.outcome().stage, RunStage::Succeeded) << unit.error();
  const auto want = axisBlocks(unit.result());
  ASSERT_EQ(want.size(), 3u);
  for (double scale : {1e-3, 1e-4, 1e-6, 1e6}) {
    SCOPED_TRACE(scale);
    PolarRun run(c, dune(scale));
    ASSERT_EQ(run.outcome().stage, RunStage::Succeeded) << run.error();
    const auto got = axisBlocks(run.result());
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
      SCOPED_TRACE(k + 1);
      EXPECT_EQ(got[k].a, want[k].a);
      EXPECT_EQ(got[k].b, want[k].b);
      // Both shares are rounded to two decimals, each by up to 0.005, so equal shares can differ
      // by 0.01 in print.
      EXPECT_NEAR(got[k].percent, want[k].percent, 0.011);
      ASSERT_TRUE(got[k].variance && want[k].variance && got[k].coefficient);
      // Both printed with 2 decimals at x 1: about 4 digits.
      EXPECT_TRUE(fwtest::nearRel(*got[k].variance, *want[k].variance * scale * scale, 1e-3));
      // The coefficient is a ratio in which the unit cancels, so unlike the variance it is
      // compared without a factor.
      EXPECT_TRUE(fwtest::nearRel(*got[k].coefficient, *want[k].coefficient, 1e-3));
      ASSERT_EQ(got[k].scores.size(), want[k].scores.size());
      // Every score shows four significant digits where its 8 columns hold them; below 0.1
      // and from 1e7 on the exponent form after a name's blanks holds three (d.ddE-dd); the
      // unscaled one is within 0.0005.
      for (std::size_t i = 0; i < want[k].scores.size(); ++i) {
        const double w = want[k].scores[i] * scale;
        // Half a unit of the last digit, relative to the smallest leading digit: 5e-4 with four
        // digits, 5e-3 with three. A score of 12.345 at a factor of 1e-3 is 0.012345 and falls
        // under the wider one.
        const double digits = std::fabs(w) >= 0.1 && std::fabs(w) < 1e7 ? 5e-4 : 5e-3;
        // The second term is the rounding of the unscaled score, which was printed to three
        // decimals and then multiplied by the factor.
        EXPECT_NEAR(got[k].scores[i], w, digits * std::fabs(w) + 0.0005 * scale) << i;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Refused runs: the error file's message, and no axis in the result file.
void setOptionValue(const fs::path& file, const std::string& key, const std::string& value) {
  // The options file keeps each key on a line of its own with its value on the next. This replaces
  // the value line and writes the file again with CRLF endings.
  auto ls = lines(fwtest::readFile(file));
  const auto at = std::find(ls.begin(), ls.end(), key);
  ASSERT_NE(at, ls.end()) << key;
  // A key on the last line has no value to replace, and writing through the end iterator would be
  // undefined.
  ASSERT_NE(at + 1, ls.end());
  *(at + 1) = value;
  std::string text;
  for (const auto& l : ls) text += l + "\r\n";
  fwtest::writeFile(file, text);
}

struct Refusal {
  const char* name;
  Config config;
  // No value means that CHOICES.TMP is not written, which is how the case of a file that cannot be
  // found is made.
  std::optional<std::vector<std::string>> selection;
  std::vector<std::pair<std::string, std::string>> fileValues;  // options-file values set by hand
  // The last line of the error file, matched in full. Lines before it are not compared.
  const char* message;
};

// The arguments are the number of pairs named by the user, the axes in all, and the one-based
// method for the axes after those pairs.
Config subjective(int pairs, int axes, int after) {
  Config c;
  c.endpoint = 4;
  c.nsepa = pairs;
  c.axes = axes;
  c.nonSubjective = after;
  return c;
}

// Messages about options give the stored value, one below that in the file: method 5 is reported
// as 4, and a file value of 0 as -1. Two pairs need four names, so three run out, and plot1 does
// not match Plot1 because case counts.
const Refusal kRefusals[] = {
    {"UnknownMethod",
     withEndpoint(5),
     std::nullopt,
     {},
     "The option \"BcordEndPoint\" is 4, outside its range: a whole number from 0 to 3."},
    {"NoMethodAfterSubjectiveAxes",
     subjective(1, 2, 1),
     std::vector<std::string>{"Plot1", "Plot2"},
     {{"BcordNonSubjective", "0"}},
     "The option \"BcordNonSubjective\" is -1, outside its range: a whole number from 0 to 2."},
    {"ChoicesMissing",
     subjective(1, 1, 1),
     std::nullopt,
     {},
     "Cannot find or open file CHOICES.TMP"},
    {"ChoicesTooShort",
     subjective(2, 2, 1),
     std::vector<std::string>{"Plot1", "Plot2", "Plot3"},
     {},
     " Out of data reading CHOICES.TMP"},
    {"NameInOtherCase",
     subjective(1, 1, 1),
     std::vector<std::string>{"plot1", "Plot2"},
     {},
     " Variable name in CHOICES.TMP doesn`t match data."},
};

class PolarRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(PolarRefuses, WithItsMessage) {
  const Refusal& r = GetParam();
  // Takes the steps one by one instead of using PolarRun, since the options file has to be edited
  // after it is written and before the engine is called.
  fwtest::EngineRun run("POLAR");
  run.options.Description = kDescription;
  apply(run.options, r.config);
  run.writeOptions();
  for (const auto& [key, value] : r.fileValues)
    setOptionValue(run / fw::files::kOptions, key, value);
  fwtest::writeMatrix(run / fw::files::kWork, fixture());
  if (r.selection) {
    ASSERT_TRUE(fw::model::writeChoicesFile(run / fw::files::kChoices, *r.selection));
  }
  run.call();
  const auto err = lines(run.error());
  ASSERT_FALSE(err.empty());
  EXPECT_EQ(err.back(), r.message);
  EXPECT_TRUE(axisBlocks(run.result()).empty());
  EXPECT_EQ(run.result().find("Calculations completed"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Options, PolarRefuses, ::testing::ValuesIn(kRefusals),
                         [](const auto& param) { return std::string(param.param.name); });

// dune x 1e-40: its values keep a few bits in single precision, and the Sorensen distances
// built on them would be another data set's. Refused by name, as PCA and NMS refuse them.
TEST(Polar, DataBelowSinglePrecisionAreRefusedByName) {
  fwtest::EngineRun run("POLAR");
  run.main(fwtest::duneMatrix(1e-40));
  EXPECT_FALSE(run.run());
  EXPECT_EQ(run.error(),
            "A value of the data is below single precision (too small to hold).\r\n"
            "Consider multiplying the data by a constant.\r\n"
            "Column number     1   Name: Achimill\r\n");
}

// One pair needs two names and gets one. The empty result file shows that the choices are read
// before the head of the result file is written.
TEST(Polar, ShortChoicesStopBeforeAnyOutput) {
  PolarRun run(subjective(1, 1, 1), fixture(), std::vector<std::string>{"Plot1"});
  EXPECT_EQ(run.outcome().stage, RunStage::EngineFailed);
  EXPECT_EQ(lines(run.error()).back(), " Out of data reading CHOICES.TMP");
  EXPECT_EQ(run.result(), "");
}

// An endpoint named by a name that two sample units carry could be either: the run
// takes neither and says where both are.
TEST(Polar, AnEndpointNamedByTwoRowsIsRefused) {
  fw::eng::Matrix m = fixture();
  // Gives the fifth row the name of the second, in the padded 8-column form, so the message must
  // report positions 2 and 5.
  m.rowname[4] = "Plot2   ";
  PolarRun run(subjective(1, 1, 1), m, std::vector<std::string>{"Plot3", "Plot2"});
  EXPECT_EQ(run.outcome().stage, RunStage::EngineFailed);
  EXPECT_EQ(lines(run.error()).back(), "Edit spreadsheet to make names unique then rerun.");
  EXPECT_NE(run.result().find(" Row name used more than once: Plot2   \r\n at positions 2 5\r\n"),
            std::string::npos)
      << run.result();
  EXPECT_TRUE(axisBlocks(run.result()).empty());
}

TEST(Polar, SubjectiveListingNamesTheMethodOfTheLaterAxes) {
  // Two pairs for three axes, so the head must name both the subjective choice and the method that
  // takes over after axis 2.
  PolarRun run(subjectiveThenVarianceRegression(), fixture(),
               std::vector<std::string>{"Plot3", "Plot5", "Plot2", "Plot8"});
  ASSERT_EQ(run.outcome().stage, RunStage::Succeeded) << run.error();
  const auto ls = lines(run.result());
  EXPECT_NE(std::find(ls.begin(), ls.end(), "      Endpoint selection = Subjective ends   "),
            ls.end());
  EXPECT_NE(std::find(ls.begin(), ls.end(),
                      "      Endpoint selection for axes after 2 = Var.-Regression   "),
            ls.end());
}

}  // namespace
