// The graph's statistics reports against values computed independently with R
// (reference/graph_reports_reference.R and its .out): R squared between ordination
// and original distances for all eight measures, the axis-pair correlations, and
// Pearson r and Kendall tau-b of each variable with each axis.
#include "fenwix/graph/graph_reports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "fenwix/graph/number_format.h"
#include "fw_test.h"

namespace fw::graph {
namespace {

const std::vector<MatrixRow> kMatrix = {{3, 0, 1, 5}, {1, 2, 0, 4}, {0, 4, 2, 1},
                                        {2, 1, 3, 0}, {5, 0, 0, 2}, {1, 3, 4, 2}};
const float kOrd[6][3] = {{0.50f, 1.25f, -0.30f},  {-1.00f, 0.75f, 0.20f}, {0.25f, -0.50f, 0.90f},
                          {1.50f, -1.00f, -0.60f}, {-0.75f, 0.00f, 0.40f}, {2.00f, 0.50f, -1.10f}};

std::vector<GraphPoint> Points(int axes = 3) {
  std::vector<GraphPoint> pts(6);
  for (int i = 0; i < 6; ++i) {
    pts[static_cast<std::size_t>(i)].Name =
        text::SheetText::fromBytes("su" + std::to_string(i + 1));
    for (int a = 1; a <= axes; ++a) pts[static_cast<std::size_t>(i)].Coord[a] = kOrd[i][a - 1];
  }
  return pts;
}

// graph_reports_reference.out as R printed it.
std::map<std::string, std::vector<double>> Reference() {
  return {
      {"sorensen", {0.0050569319, 0.0000784265, 0.0049458950}},
      {"relsorensen", {0.0002588474, 0.0011063386, 0.0007563784}},
      {"jaccard", {0.0039526023, 0.0005846120, 0.0041098795}},
      {"euclidean", {0.0001318911, 0.0171219853, 0.0015194675}},
      {"releuclidean", {0.0054571176, 0.0344289504, 0.0102595394}},
      {"correlation", {0.0425620818, 0.1144727338, 0.0670523532}},
      {"chisq", {0.0014407104, 0.0064312826, 0.0001171775}},
      {"sqeuclidean", {0.0001850755, 0.0099660839, 0.0007312340}},
      {"pairs", {-0.2357189644, -0.7686750145, -0.1796629241}},
      {"col1",
       {-0.3052843419, -0.1380131119, 0.1344332145, 0.1380131119, 0.0000000000, 0.0000000000}},
      {"col2",
       {0.2400980192, 0.1380131119, -0.2454403468, -0.2760262237, 0.1576620564, 0.0000000000}},
      {"col3",
       {0.9603920768, 0.8280786712, -0.3558885029, -0.2760262237, -0.6531713766, -0.5520524475}},
      {"col4",
       {-0.4136390758, -0.2760262237, 0.9579311388, 0.9660917831, -0.0049385275, -0.1380131119}},
  };
}

// The r-squared of each axis for the measure `key`, and the correlations between the
// axes' distances, as R gives them.
void ExpectAsR(const VarianceResult& r, const std::map<std::string, std::vector<double>>& ref,
               const char* key) {
  const auto& want = ref.at(key);
  for (int a = 0; a < 3; ++a)
    EXPECT_NEAR(r.r2[static_cast<std::size_t>(a)], want[static_cast<std::size_t>(a)], 1e-6);
  const auto& pairs = ref.at("pairs");
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(r.pairR[static_cast<std::size_t>(k)], pairs[static_cast<std::size_t>(k)], 1e-6);
}

TEST(PercentOfVariance, EveryMeasureAgainstR) {
  const auto ref = Reference();
  const char* keys[] = {"sorensen",     "relsorensen", "jaccard", "euclidean",
                        "releuclidean", "correlation", "chisq",   "sqeuclidean"};
  const auto pts = Points();
  for (int m = 0; m < 8; ++m) {
    SCOPED_TRACE(keys[m]);
    const VarianceResult r = PercentOfVariance(pts, kMatrix, m, 3);
    ASSERT_TRUE(r.ok()) << r.error << " " << r.statMessage;
    EXPECT_EQ(r.pairs, 15);
    ExpectAsR(r, ref, keys[m]);
  }
}

// The data's unit far from 1: the matrix and the scores both scaled leave every
// coefficient as it is, from near the bottom of single precision's normal range to
// near its top (where the squares of the scores are far beyond it).
TEST(PercentOfVariance, EveryMeasureAtAnyUnit) {
  const auto ref = Reference();
  const char* keys[] = {"sorensen",     "relsorensen", "jaccard", "euclidean",
                        "releuclidean", "correlation", "chisq",   "sqeuclidean"};
  const std::pair<float, const char*> units[] = {
      {1e-30f, "1e-30"}, {1e-20f, "1e-20"}, {1e-6f, "1e-6"}, {1e6f, "1e6"},
      {1e20f, "1e20"},   {1e30f, "1e30"},   {3e37f, "3e37"}};
  for (const auto& [scale, unit] : units) {
    std::vector<MatrixRow> data = kMatrix;
    for (auto& row : data)
      for (float& v : row) v *= scale;
    auto pts = Points();
    for (auto& p : pts)
      for (int a = 1; a <= 3; ++a) p.Coord[a] *= scale;
    // Pearson r, r squared and Kendall tau of each variable with each axis: the lines of
    // the unscaled report.
    MatrixHeader h{6, 4, {"sp1", "sp2", "sp3", "species4"}, "QQQQ", {}};
    EXPECT_EQ(CorrelationLines(pts, h, data, 3, "run", "Main").lines,
              CorrelationLines(Points(), h, kMatrix, 3, "run", "Main").lines)
        << unit;
    for (int m = 0; m < 8; ++m) {
      SCOPED_TRACE(std::string(keys[m]) + " at x " + unit);
      const VarianceResult r = PercentOfVariance(pts, data, m, 3);
      ASSERT_TRUE(r.ok()) << r.error << " " << r.statMessage;
      ExpectAsR(r, ref, keys[m]);
    }
  }
}

TEST(PercentOfVariance, ReportLines) {
  const auto pts = Points();
  VarianceResult r = PercentOfVariance(pts, kMatrix, 5, 3);
  // The description is worksheet text (the options file's bytes), the rest the program's.
  auto lines = VarianceLines(r, 5, 6, text::SheetText::fromBytes("Test \xC3\xA9tude"), true);
  const ReportLines head = {std::string(), text::SheetText::fromBytes("Test \xC3\xA9tude"),
                            std::string()};
  EXPECT_TRUE(std::equal(head.begin(), head.end(), lines.begin()));
  const auto at = [&](const std::string& start) {
    for (const auto& l : lines)
      if (FileBytes(l).rfind(start, 0) == 0) return FileBytes(l);
    return std::string("<missing " + start + ">");
  };
  const auto r3 = [](double v) { return PadLeft(FormatFloat("#.000", v), 7); };
  EXPECT_EQ(at(" 1    "), " 1    " + r3(r.r2[0]) + "     " + r3(r.r2[0]));
  EXPECT_EQ(at(" 2    "), " 2    " + r3(r.r2[1] - r.r2[0]) + "     " + r3(r.r2[1]));
  EXPECT_EQ(at(" 3    "), " 3    " + r3(r.r2[2] - r.r2[1]) + "     " + r3(r.r2[2]));
  // r12 = -0.236: orthogonality 100 (1 - r^2) = 94.4.
  EXPECT_EQ(at("  1 vs 2"), "  1 vs 2    -0.236     94.4");
  EXPECT_EQ(at("  2 vs 3"), "  2 vs 3    -0.180     96.8");
  EXPECT_EQ(at("Number of entity pairs"), "Number of entity pairs used in correlation = 15");
  EXPECT_EQ(at("Distance measure"), "Distance measure for ORIGINAL distance: Correlation");
  EXPECT_EQ(FileBytes(lines.back()), "to the axis with the maximum range.");
  EXPECT_EQ(at("Warning"), "Warning: Your ordination distances are scaled \"Min to Max\"");

  // One axis: the line of axis 1 only and no axis-pair table.
  r = PercentOfVariance(Points(1), kMatrix, 0, 1);
  lines = VarianceLines(r, 0, 6, "d", false);
  EXPECT_EQ(at(" 2    "), "<missing  2    >");
  EXPECT_EQ(at("Axis pair"), "<missing Axis pair>");
  EXPECT_EQ(FileBytes(lines.back()),
            "Distance measure for ORIGINAL distance: Sorensen (Bray-Curtis)");
}

TEST(PercentOfVariance, Refusals) {
  const auto pts = Points();
  struct Case {
    const char* what;
    std::vector<MatrixRow> data;
    int measure;
    int code;
    int item;
    const char* first;
  };
  const std::vector<MatrixRow> negative = {{1, -1}, {2, 3}, {1, 1}, {0, 2}, {3, 1}, {1, 2}};
  const std::vector<MatrixRow> constantRow = {{1, 1, 1}, {2, 3, 1}, {1, 0, 4},
                                              {0, 2, 1}, {3, 1, 2}, {1, 2, 0}};
  const std::vector<MatrixRow> zeroRow = {{1, 2}, {2, 3}, {0, 0}, {0, 2}, {3, 1}, {1, 2}};
  const std::vector<MatrixRow> zeroColumn = {{1, 0}, {2, 0}, {1, 0}, {4, 0}, {3, 0}, {1, 0}};
  const Case cases[] = {
      {"negative data, squared Euclidean", negative, 7, 185, 0,
       "Negative number(s) in data not compatible with this distance measure"},
      {"negative data, Sorensen", negative, 0, 185, 0,
       "Negative number(s) in data not compatible with this distance measure"},
      {"constant row, correlation", constantRow, 5, 26, 0,
       "Zero variance in one or more variables; attempt to divide by zero."},
      {"empty row, relative Sorensen", zeroRow, 1, 77, 3,
       "Delete empty rows from matrix, then rerun. Row number 3"},
      {"empty row, relative Euclidean", zeroRow, 4, 77, 3,
       "Delete empty rows from matrix, then rerun. Row number 3"},
      {"empty row, chi-squared", zeroRow, 6, 77, 3,
       "Delete empty rows from matrix, then rerun. Row number 3"},
      {"empty column, chi-squared", zeroColumn, 6, 63, 2,
       "Empty variables; attempt to divide by zero. Variable number 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const VarianceResult r = PercentOfVariance(pts, c.data, c.measure, 3);
    EXPECT_EQ(r.error, c.code);
    EXPECT_EQ(r.errorItem, c.item);
    const auto lines = VarianceLines(r, c.measure, 6, "", false);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(FileBytes(lines[0]), c.first);
    EXPECT_EQ(FileBytes(lines[1]), std::string("Cannot calculate ") +
                                       VarianceMeasureNames()[static_cast<std::size_t>(c.measure)] +
                                       " distance.");
  }
  // Chi-squared does not look at the signs; Euclidean neither.
  EXPECT_NE(PercentOfVariance(pts, negative, 6, 3).error, 185);
  EXPECT_TRUE(PercentOfVariance(pts, negative, 3, 3).ok());
  // Identical rows under the correlation measure are at distance 0, not an error.
  std::vector<MatrixRow> twins = kMatrix;
  twins[1] = twins[0];
  EXPECT_TRUE(PercentOfVariance(pts, twins, 5, 3).ok());
}

TEST(PercentOfVariance, TwoRowsProgressAndAbort) {
  const auto pts = Points();
  const std::vector<MatrixRow> two(kMatrix.begin(), kMatrix.begin() + 2);
  std::vector<int> positions;
  const VarianceResult r =
      PercentOfVariance(std::span(pts).first(2), two, 3, 2, [&](int, int perMille) {
        positions.push_back(perMille);
        return true;
      });
  EXPECT_EQ(positions, std::vector<int>{0});
  EXPECT_EQ(r.pairs, 1);
  EXPECT_TRUE(r.empty);  // one pair: no variance among the original distances (no 0/0)
  EXPECT_EQ(VarianceLines(r, 3, 2, "", false),
            ReportLines{std::string("Empty variables: Cannot calculate correlation")});

  // Points that coincide on the first axis: no correlation either.
  auto flat = Points();
  for (auto& p : flat) p.Coord[1] = 1.0f;
  EXPECT_TRUE(PercentOfVariance(flat, kMatrix, 3, 2).empty);

  positions.clear();
  const VarianceResult stopped = PercentOfVariance(pts, kMatrix, 3, 3, [&](int row, int perMille) {
    positions.push_back(perMille);
    return row < 2;
  });
  EXPECT_TRUE(stopped.aborted);
  EXPECT_EQ(positions, (std::vector<int>{0, 250, 500}));
  EXPECT_EQ(VarianceLines(stopped, 3, 6, "", false), ReportLines{std::string("User aborted")});
}

TEST(CorrelationReport, PearsonAndKendallAgainstR) {
  const auto ref = Reference();
  MatrixHeader h{6, 4, {"sp1", "sp2", "sp3", "species4"}, "QCQQ", {}};
  const CorrelationReport rep = CorrelationLines(
      Points(), h, kMatrix, 3, text::SheetText::fromBytes("My \xC3\xA9tude"), "Main");
  ASSERT_TRUE(rep.anyQuantitative);
  ASSERT_EQ(rep.lines.size(), 11u);
  EXPECT_EQ(FileBytes(rep.lines[3]),
            "Pearson and Kendall Correlations with Ordination Axes   N= 6");
  // The description as the options file holds it, in the worksheets' set: never guessed from
  // its bytes, so these stay two letters.
  EXPECT_EQ(rep.lines[1], ReportLine(text::SheetText::fromBytes("My \xC3\xA9tude")));
  const auto r3 = [](double v) { return PadLeft(FormatFloat("#.000", v), 7); };
  const auto expected = [&](const std::string& name, const std::string& key) {
    const auto& v = ref.at(key);
    std::string t = PadRight(name, 8) + " ";
    for (int a = 0; a < 3; ++a)
      t += r3(v[static_cast<std::size_t>(2 * a)]) +
           r3(v[static_cast<std::size_t>(2 * a)] * v[static_cast<std::size_t>(2 * a)]) +
           r3(v[static_cast<std::size_t>(2 * a + 1)]);
    return t;
  };
  // A variable's line is worksheet text: its name as the worksheet's bytes.
  EXPECT_EQ(rep.lines[8], ReportLine(text::SheetText::fromBytes(expected("sp1", "col1"))));
  EXPECT_EQ(rep.lines[9], ReportLine(text::SheetText::fromBytes(expected("sp3", "col3"))));
  EXPECT_EQ(rep.lines[10], ReportLine(text::SheetText::fromBytes(expected("species4", "col4"))));

  // No quantitative column: one line, no header wanted.
  MatrixHeader c{6, 2, {"a", "b"}, "CC", {}};
  const CorrelationReport none = CorrelationLines(Points(), c, kMatrix, 2, "", "Second");
  EXPECT_FALSE(none.anyQuantitative);
  EXPECT_EQ(none.lines,
            ReportLines{std::string("Second matrix has no \"Q\" quantitative variables")});

  // A constant variable: its correlation's reason stands in place of its values.
  std::vector<MatrixRow> flat(6, MatrixRow{1, 1, 1, 1});
  const CorrelationReport failed = CorrelationLines(Points(), h, flat, 3, "", "Main");
  EXPECT_EQ(FileBytes(failed.lines[8]).substr(0, 8), "sp1     ");
  EXPECT_GT(FileBytes(failed.lines[8]).size(), 9u);

  // Abort on the first poll.
  const CorrelationReport stopped =
      CorrelationLines(Points(), h, kMatrix, 3, "", "Main", [] { return true; });
  EXPECT_TRUE(stopped.aborted);
  EXPECT_EQ(FileBytes(stopped.lines.back()), "User aborted");
}

// Row i of the matrix is point i: a matrix of fewer or more rows than points (a cache
// read before another matrix was opened) is refused, never taken as far as both go, and
// the report says so in place of figures under an N that is not theirs.
TEST(CorrelationReport, RowsThatAreNotThePointsAreRefused) {
  const std::vector<MatrixRow> first(kMatrix.begin(), kMatrix.begin() + 4);
  MatrixHeader h{6, 4, {"sp1", "sp2", "sp3", "species4"}, "QCQQ", {}};
  const CorrelationReport fewer = CorrelationLines(Points(), h, first, 3, "", "Second");
  EXPECT_TRUE(fewer.refused);
  EXPECT_FALSE(fewer.anyQuantitative);
  EXPECT_EQ(fewer.lines,
            ReportLines{std::string("The second matrix has 4 rows; the graph has 6 points.")});
  MatrixHeader more = h;
  more.NumRows = 7;
  EXPECT_TRUE(CorrelationLines(Points(), more, kMatrix, 3, "", "Second").refused);
  EXPECT_FALSE(CorrelationLines(Points(), h, kMatrix, 3, "", "Second").refused);

  const CorrelationResult r = PearsonWithColumn(Points(), first, 0, 1);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.StatMessage, "The matrix has 4 rows; the graph has 6 points.");
  const VarianceResult v = PercentOfVariance(Points(), first, 0, 3);
  EXPECT_FALSE(v.ok());
  EXPECT_EQ(v.pairs, 0);
  EXPECT_EQ(v.statMessage, r.StatMessage);
}

}  // namespace
}  // namespace fw::graph
