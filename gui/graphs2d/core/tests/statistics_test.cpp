// Graph statistics against values worked out independently: small cases by hand,
// a larger one from SciPy (reference/graph_stats_reference.py and its .out).
#include "fenwix/graph/statistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "fw_test.h"

namespace fw::graph {
namespace {

// Single-precision results against double references.
constexpr double kFloatRel = 2e-6;

// Coord is filled from index 1, as the axes are numbered. Without x2, axis 2 is 0 at each point,
// which the flat-axis case needs to get an axis with no variance. When x2 is given it must be at
// least as long as x, because x2[i] is read without a length check.
std::vector<GraphPoint> pointsOnAxis(const std::vector<float>& x,
                                     const std::vector<float>& x2 = {}) {
  std::vector<GraphPoint> pts(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    pts[i].Coord[1] = x[i];
    pts[i].Coord[2] = x2.empty() ? 0.0f : x2[i];
  }
  return pts;
}

// Column 0 holds 99 in each row, so a routine reading the wrong column meets a variable with no
// variance and fails visibly, instead of returning a plausible r. The joint plot test uses that
// column on purpose as its constant variable.
std::vector<MatrixRow> variableColumn(const std::vector<float>& y) {
  std::vector<MatrixRow> m;
  for (float v : y) m.push_back({99.0f, v});  // the variable in column 1
  return m;
}

TEST(Pearson, HandWorkedLine) {
  // x = 1..5, y = 2,4,5,4,5: Sxy = 6, Sxx = 10, Syy = 6; r = 6/sqrt(60), slope 0.6, intercept 4 -
  // 0.6*3.
  const auto pts = pointsOnAxis({1, 2, 3, 4, 5});
  const auto m = variableColumn({2, 4, 5, 4, 5});
  // The slope is that of y on the axis score, Sxy / Sxx = 6 / 10. The intercept follows from the
  // means: 4 - 0.6 * 3 = 2.2.
  const CorrelationResult r = PearsonWithColumn(pts, m, 1, 1);
  ASSERT_TRUE(r.ok) << r.StatMessage;
  EXPECT_TRUE(fwtest::nearRel(r.R, 6 / std::sqrt(60.0), kFloatRel));
  EXPECT_TRUE(fwtest::nearRel(r.Slope, 0.6, kFloatRel));
  EXPECT_TRUE(fwtest::nearRel(r.Intercept, 2.2, kFloatRel));
  EXPECT_TRUE(r.StatMessage.empty());
}

TEST(Pearson, AgainstSciPy) {
  const std::vector<float> axis{0.5f, -1.25f, 2.0f,  0.75f, -0.5f, 1.5f,
                                2.0f, -2.0f,  0.25f, 1.0f,  0.5f,  -0.75f};
  const std::vector<float> axis2{1.0f,  0.5f,  -0.25f, 2.5f,  -1.0f, 0.0f,
                                 1.75f, -0.5f, 0.25f,  -2.0f, 1.25f, 0.75f};
  const std::vector<float> y{3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8};
  // Both axes go into one set of points, so the same data serve the axis-against-variable and the
  // axis-against-axis correlation.
  const auto pts = pointsOnAxis(axis, axis2);
  const CorrelationResult r = PearsonWithColumn(pts, variableColumn(y), 1, 1);
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(fwtest::nearRel(r.R, -0.130644647, kFloatRel));
  EXPECT_TRUE(fwtest::nearRel(r.Slope, -0.263157895, kFloatRel));
  EXPECT_TRUE(fwtest::nearRel(r.Intercept, 4.421052632, kFloatRel));
  const CorrelationResult a = PearsonAxes(pts, 1, 2);
  ASSERT_TRUE(a.ok);
  EXPECT_TRUE(fwtest::nearRel(a.R, 0.174208739, kFloatRel));
  // Kendall takes plain vectors rather than points. Ties occur on both sides here (0.5 and 2.0
  // twice in the axis; 1 and 3 twice and 5 three times in y), so the reference value depends on
  // both tie corrections of tau-b.
  const KendallResult k = KendallTau(axis, y);
  ASSERT_TRUE(k.ok);
  EXPECT_TRUE(fwtest::nearRel(k.Tau, -0.208059930, kFloatRel));
}

TEST(Pearson, FailuresCarryTheirMessages) {
  const auto pts = pointsOnAxis({1, 2, 3});
  // With y constant, Syy is 0 and r would divide by zero. The failure still fills in usable
  // numbers: r is 0 and the intercept is the mean of y.
  const CorrelationResult constant = PearsonWithColumn(pts, variableColumn({4, 4, 4}), 1, 1);
  EXPECT_FALSE(constant.ok);
  EXPECT_EQ(constant.R, 0);
  EXPECT_EQ(constant.Intercept, 4);  // the mean of y
  EXPECT_EQ(constant.StatMessage, "is empty or has no variance. Attempt to divide by zero");

  // A single point has no variance either, so getting the sample-size message shows that the size
  // is checked before the variance. The message carries the actual n, as the empty case below
  // shows with 0.
  const CorrelationResult one = PearsonWithColumn(pointsOnAxis({1}), variableColumn({2}), 1, 1);
  EXPECT_FALSE(one.ok);
  EXPECT_EQ(one.StatMessage, "Sample size = 1 in Correlation function");

  const CorrelationResult flatAxes = PearsonAxes(pointsOnAxis({1, 2, 3}), 1, 2);  // axis 2 all 0
  EXPECT_FALSE(flatAxes.ok);
  EXPECT_EQ(flatAxes.StatMessage, "is empty or has no variance. Attempt to divide by zero");
  EXPECT_EQ(PearsonAxes(pointsOnAxis({}), 1, 2).StatMessage,
            "Sample size = 0 in Correlation function");
}

// A row too short to hold the column still counts in n and in the mean and squares of x, but adds
// nothing to the sums of y. The intercept is then 2 - 1 * 2.5 = -0.5. Leaving the row out
// altogether would give x = y = 1, 3, 4 and r = 1, so the expected 5 / sqrt(30), about 0.913,
// tells the two treatments apart.
TEST(Pearson, MissingCellCountsOnlyInTheSumsOfX) {
  // Row 2 has no cell in column 1: x = 1,2,3,4 (mean 2.5), y = 1,_,3,4 with sum 8 over n = 4 (mean
  // 2).
  const auto pts = pointsOnAxis({1, 2, 3, 4});
  std::vector<MatrixRow> m{{0, 1}, {0}, {0, 3}, {0, 4}};
  const CorrelationResult r = PearsonWithColumn(pts, m, 1, 1);
  ASSERT_TRUE(r.ok);
  // Sxy = (-1.5)(-1) + (0.5)(1) + (1.5)(2) = 5; Sxx = 5; Syy = 1 + 1 + 4 = 6.
  EXPECT_TRUE(fwtest::nearRel(r.R, 5 / std::sqrt(30.0), kFloatRel));
  EXPECT_TRUE(fwtest::nearRel(r.Slope, 1.0, kFloatRel));
  EXPECT_TRUE(fwtest::nearRel(r.Intercept, -0.5, kFloatRel));
}

struct KendallCase {
  const char* name;
  std::vector<float> x, y;
  // Tau-b is (C - D) / sqrt((n0 - tiesX) * (n0 - tiesY)), with C and D the concordant and
  // discordant pairs and n0 = n(n - 1) / 2. A pair tied in either variable counts in neither C nor
  // D.
  double tau;  // tau-b counted pair by pair by hand
};

TEST(Kendall, HandCountedPairs) {
  const KendallCase cases[] = {
      {"identical", {1, 2, 3}, {1, 2, 3}, 1.0},
      {"reversed", {1, 2, 3}, {3, 2, 1}, -1.0},
      // C = 4, D = 0, n0 = 6, ties in x: 2 pairs: 4 / sqrt(4 * 6).
      {"ties in x", {1, 1, 2, 2}, {1, 2, 3, 4}, 4 / std::sqrt(24.0)},
      // C = 7, D = 1, n0 = 10, ties in y: 2 pairs: 6 / sqrt(10 * 8).
      {"ties in y", {1, 2, 3, 4, 5}, {2, 4, 5, 4, 5}, 6 / std::sqrt(80.0)},
      // C = 1, D = 0, one tie in each: 1 / sqrt(2 * 2).
      {"one tie each", {1, 1, 2}, {1, 2, 2}, 0.5},
  };
  for (const KendallCase& c : cases) {
    const KendallResult r = KendallTau(c.x, c.y);
    ASSERT_TRUE(r.ok) << c.name;
    EXPECT_TRUE(fwtest::nearRel(r.Tau, c.tau, kFloatRel)) << c.name << " " << r.Tau;
    // Tau-b is symmetric in its arguments. Swapping them moves one-sided ties to the other
    // variable, so each correction is exercised from both sides with the same expected value.
    const KendallResult swapped = KendallTau(c.y, c.x);
    EXPECT_TRUE(fwtest::nearRel(swapped.Tau, c.tau, kFloatRel)) << c.name << " swapped";
  }
}

TEST(Kendall, ResultDoesNotDependOnTheInputOrder) {
  // X = (1,1,2), Y = (1,2,2) in every order of the pairs: 0.5 each time.
  std::array<int, 3> perm{0, 1, 2};
  const float x[] = {1, 1, 2}, y[] = {1, 2, 2};
  // The loop body runs before the first step so that the starting order is tested too. The
  // permutation has to start sorted: next_permutation stops after the last lexicographic order,
  // and a later start would skip some of the six.
  do {
    const std::vector<float> px{x[perm[0]], x[perm[1]], x[perm[2]]},
        py{y[perm[0]], y[perm[1]], y[perm[2]]};
    const KendallResult r = KendallTau(px, py);
    ASSERT_TRUE(r.ok);
    EXPECT_FLOAT_EQ(r.Tau, 0.5f);
  } while (std::next_permutation(perm.begin(), perm.end()));
}

TEST(Kendall, FailuresAndAbort) {
  // All three pairs are tied in x, so n0 - tiesX = 3 - 3 = 0 and the denominator vanishes. Tau is
  // reported as 0 together with a message.
  const KendallResult constant =
      KendallTau(std::vector<float>{2, 2, 2}, std::vector<float>{1, 2, 3});
  EXPECT_FALSE(constant.ok);
  EXPECT_EQ(constant.Tau, 0);
  EXPECT_EQ(constant.StatMessage, "Attempt to divide by zero in Kendall correlation. ");

  std::vector<float> x(200), y(200);
  for (int i = 0; i < 200; ++i) {
    x[i] = static_cast<float>(i);
    y[i] = static_cast<float>(i % 7);
  }
  int polls = 0;
  // The callback answers true at its third call, and the count of exactly 3 shows that no further
  // poll follows. An abort leaves the message empty, so a caller must look at the aborted flag to
  // tell it from a failed calculation.
  const KendallResult aborted = KendallTau(x, y, [&] { return ++polls == 3; });
  EXPECT_FALSE(aborted.ok);
  EXPECT_TRUE(aborted.aborted);
  EXPECT_TRUE(aborted.StatMessage.empty());
  EXPECT_EQ(polls, 3);  // polled before rows 0, 50 and 100
}

TEST(JointPlot, CorrelationsAndCutoff) {
  OrdinationGraph g;
  g.AxisCount = 2;
  g.RowPoints = pointsOnAxis({1, 2, 3, 4, 5}, {1, -1, 0, 1, -1});
  // The list is optional and has to be created before it can be sized or indexed.
  g.JointPlotList.emplace();
  g.JointPlotList->resize(2);
  (*g.JointPlotList)[0].Column = 1;
  (*g.JointPlotList)[1].Column = 0;  // a constant column: r stays 0
  // Axis 1 and this variable are the numbers of the hand-worked Pearson line, so the same r, 6 /
  // sqrt(60), is expected for the first item.
  const auto m = variableColumn({2, 4, 5, 4, 5});
  CalcJointPlotCorrelations(g, m);
  EXPECT_TRUE(fwtest::nearRel((*g.JointPlotList)[0].R[1], 6 / std::sqrt(60.0), kFloatRel));
  EXPECT_EQ((*g.JointPlotList)[1].R[1], 0);

  // r = 0.5 on the horizontal axis and 0 on the vertical: signed r² 0.25, passes 0.200.
  JointPlotItem& item = (*g.JointPlotList)[0];
  // The correlations are overwritten by hand, so the cutoff is tested on round numbers independent
  // of the calculation above.
  item.R[1] = 0.5f;
  item.R[2] = 0;
  JointPlotItem& weak = (*g.JointPlotList)[1];
  weak.R[1] = -0.4f;
  weak.R[2] = 0.2f;
  // Each r is squared with its sign kept, so -0.4 becomes -0.16. The length of the vector of the
  // two signed squares is then compared with the cutoff: 0.25 passes 0.2, while sqrt(0.0272),
  // about 0.165, does not.
  JointPlotCutoff(g, ParseVariableCutoff(".200"));
  EXPECT_FLOAT_EQ(item.SignedR2X, 0.25f);
  EXPECT_FLOAT_EQ(item.SignedR2Y, 0);
  EXPECT_TRUE(item.Shown);
  EXPECT_FLOAT_EQ(weak.SignedR2X, -0.16f);
  EXPECT_FLOAT_EQ(weak.SignedR2Y, 0.04f);
  EXPECT_FALSE(weak.Shown);  // sqrt(0.0256 + 0.0016) < 0.2
}

// Point and comma are both accepted, and blanks around the number are ignored. Text that is not a
// number, such as "abc", falls back to 0.2 instead of reporting an error.
TEST(JointPlot, CutoffTextInEitherDecimalSeparator) {
  EXPECT_FLOAT_EQ(ParseVariableCutoff(".200"), 0.2f);
  EXPECT_FLOAT_EQ(ParseVariableCutoff(",350"), 0.35f);
  EXPECT_FLOAT_EQ(ParseVariableCutoff(" 0.5 "), 0.5f);
  EXPECT_FLOAT_EQ(ParseVariableCutoff("abc"), 0.2f);
  EXPECT_FLOAT_EQ(ParseVariableCutoff(""), 0.2f);
}

}  // namespace
}  // namespace fw::graph
