// The ordination coordinate engine on small hand-made graphs.
#include "fenwix/graph/coordinates.h"

#include <gtest/gtest.h>

#include <cmath>

namespace fw::graph {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Single-precision trigonometry on coordinates of order 1..10.
constexpr float kCoordTol = 2e-5f;

GraphPoint pt(float a1, float a2, float a3 = 0) {
  // Scores are indexed by axis number, so they start at 1.
  GraphPoint p;
  p.Score[1] = a1;
  p.Score[2] = a2;
  p.Score[3] = a3;
  return p;
}

// Fills ranges and the row centroid from the scores, as the window does when it reads the files.
void setRanges(OrdinationGraph& g) {
  // Index 0 of the range arrays holds the rows and index 1 the columns. The starting limits lie
  // outside the scores used here, so the first point replaces both.
  auto fill = [&](int f, const std::vector<GraphPoint>& list) {
    for (int a = 1; a <= 3; ++a) {
      g.AxisMax[f][a] = -3.4e38f;
      g.AxisMin[f][a] = 3.4e38f;
      for (const GraphPoint& p : list) {
        g.AxisMax[f][a] = std::max(g.AxisMax[f][a], p.Score[a]);
        g.AxisMin[f][a] = std::min(g.AxisMin[f][a], p.Score[a]);
      }
    }
  };
  fill(0, g.RowPoints);
  if (g.ColPoints) fill(1, *g.ColPoints);
  for (int a = 1; a <= 3; ++a) {
    double s = 0;
    for (const GraphPoint& p : g.RowPoints) s += p.Score[a];
    // The centroid comes from the rows alone, even when there are column points. The points must
    // therefore be in place before this helper runs, and RecalcCoordinates comes after it.
    g.RawCentroid[a] = static_cast<float>(s / g.RowPoints.size());
  }
}

TEST(Polar, AnglesInEveryQuadrant) {
  struct Case {
    float dx, dy, radius, theta;
  };
  // Angles run from 0 up to a full turn and are never negative, so straight down is three quarters
  // of a turn, 4.712, and not -1.571. The zero vector has no direction and is given angle 0.
  const Case cases[] = {
      {0, 0, 0, 0},
      {2, 0, 2, 0},
      {0, 3, 3, 1.5707964f},
      {0, -3, 3, 4.712389f},
      {-1, 0, 1, 3.1415927f},
      {1, 1, std::sqrt(2.0f), float(kPi / 4)},
      {-1, 1, std::sqrt(2.0f), float(3 * kPi / 4)},
      {-1, -1, std::sqrt(2.0f), float(5 * kPi / 4)},
      {1, -1, std::sqrt(2.0f), float(7 * kPi / 4)},
      {3, 4, 5, float(std::atan2(4.0, 3.0))},
  };
  for (const Case& c : cases) {
    // Starts from values no case expects, so a result that is not written shows up even for the
    // zero vector.
    float r = -1, t = -1;
    CartesianToPolar(c.dx, c.dy, r, t);
    EXPECT_FLOAT_EQ(r, c.radius) << c.dx << "," << c.dy;
    EXPECT_FLOAT_EQ(t, c.theta) << c.dx << "," << c.dy;
    float x = 0, y = 0;
    PolarToCartesian(t, r, x, y);
    EXPECT_NEAR(x, c.dx, kCoordTol);
    EXPECT_NEAR(y, c.dy, kCoordTol);
  }
}

TEST(RankMode, TiesGoToThePointLaterInTheFile) {
  OrdinationGraph g;
  g.RankMode = true;
  g.RowPoints = {pt(0.5f, 9), pt(0.2f, 9), pt(0.5f, 9), pt(0.1f, 9)};
  setRanges(g);
  RecalcCoordinates(g);
  // Ranks of the axis 1 scores, counted from 0, replace the vertical scores of 9. 0.1 gets 0 and
  // 0.2 gets 1; of the two rows with 0.5, row 2 gets 2 and row 0 gets 3.
  const float expected[] = {3, 1, 2, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(g.RowPoints[i].Coord[2], expected[i]) << i;
    EXPECT_EQ(g.RowPoints[i].Coord[1], g.RowPoints[i].Score[1]);
  }
  // The vertical centroid is the mean of the ranks 0 to 3, while the horizontal one is still the
  // mean of the scores, 1.3 / 4.
  EXPECT_FLOAT_EQ(g.Centroid[2], 1.5f);
  EXPECT_FLOAT_EQ(g.Centroid[1], 0.325f);

  // Both reflections: horizontal mirrored in the rows' range 0.1..0.5, ranks reversed.
  g.Reflect[1] = g.Reflect[2] = true;
  RecalcCoordinates(g);
  // Mirroring is maximum plus minimum minus score: 0.5 + 0.1 - 0.2 is 0.4. A rank is taken from
  // the highest rank, so 3 becomes 0.
  EXPECT_FLOAT_EQ(g.RowPoints[1].Coord[1], 0.4f);
  EXPECT_FLOAT_EQ(g.RowPoints[3].Coord[1], 0.5f);
  EXPECT_EQ(g.RowPoints[0].Coord[2], 0);
  EXPECT_EQ(g.RowPoints[3].Coord[2], 3);
  EXPECT_FLOAT_EQ(g.Centroid[1], 0.5f - 0.325f + 0.1f);
}

TEST(Reflection, CentredAxisIsNegatedUncentredMirroredInEachFilesRange) {
  OrdinationGraph g;
  g.RowPoints = {pt(-1, 1), pt(0, 2), pt(1, 6)};  // axis 1 centred (mean 0), axis 2 mean 3
  g.ColPoints = std::vector<GraphPoint>{pt(-4, 0), pt(2, 10), pt(5, 2)};
  setRanges(g);
  g.Reflect[1] = g.Reflect[2] = true;
  RecalcCoordinates(g);

  EXPECT_EQ(g.RowPoints[0].Coord[1], 1);
  EXPECT_EQ(g.RowPoints[2].Coord[1], -1);
  EXPECT_EQ((*g.ColPoints)[0].Coord[1], 4);  // negated too, whatever the columns' range
  // Rows mirror about the middle of 1..6, columns about the middle of 0..10.
  EXPECT_EQ(g.RowPoints[0].Coord[2], 6);
  // The rows' limits add up to 7, so 2 becomes 5; the columns' add up to 10, so 2 becomes 8 in the
  // next check.
  EXPECT_EQ(g.RowPoints[1].Coord[2], 5);
  EXPECT_EQ((*g.ColPoints)[2].Coord[2], 8);
  EXPECT_EQ((*g.ColPoints)[1].Coord[2], 0);
  EXPECT_EQ(g.Centroid[1], 0);
  EXPECT_EQ(g.Centroid[2], 4);  // 6 - 3 + 1

  g.Reflect[1] = g.Reflect[2] = false;  // back: each recomputation starts from the raw scores
  RecalcCoordinates(g);
  EXPECT_EQ(g.RowPoints[0].Coord[2], 1);
  EXPECT_EQ(g.Centroid[2], 3);
}

TEST(Reflection, BiplotTipsUseTheRowRange) {
  OrdinationGraph g;
  g.BiplotLines = true;
  g.RowPoints = {pt(0, 2), pt(1, 4)};
  setRanges(g);
  // Replaces the 0.5 and 3 that setRanges has just computed, so it must follow that call. The zero
  // centroid is what makes the axis count as centred: the tip is negated to -0.5, where mirroring
  // in the rows' range 0 to 1 would leave it at 0.5.
  g.RawCentroid[1] = g.RawCentroid[2] = 0;  // biplot lines: the raw centroid is the origin
  g.JointPlotList.emplace(1);
  (*g.JointPlotList)[0].Score[1] = 0.5f;
  (*g.JointPlotList)[0].Score[2] = 0.25f;
  g.Reflect[1] = true;
  RecalcCoordinates(g);
  EXPECT_EQ((*g.JointPlotList)[0].Coord[1], -0.5f);  // centred: negated
  EXPECT_EQ((*g.JointPlotList)[0].Coord[2], 0.25f);
}

TEST(Rotation, FullTurnInStepsReturnsToTheRawScores) {
  OrdinationGraph g;
  g.AxisCount = 3;
  g.RowPoints = {pt(1, 2, 7), pt(-3, 0.5f, 8), pt(4, -2, 9), pt(0.5f, 1.5f, 10)};
  g.ColPoints = std::vector<GraphPoint>{pt(2, 2, 1)};
  setRanges(g);
  for (int deg = 30; deg <= 360; deg += 30) {
    // The total angle is set each time, not a step. Every pass starts from the raw scores, so
    // rounding errors do not add up over the twelve turns.
    g.TotalRotation[g.AxisPair] = deg;
    RecalcCoordinates(g);
  }
  for (const GraphPoint& p : g.RowPoints) {
    EXPECT_NEAR(p.Coord[1], p.Score[1], kCoordTol);
    EXPECT_NEAR(p.Coord[2], p.Score[2], kCoordTol);
    EXPECT_EQ(p.Coord[3], p.Score[3]);  // not a displayed axis
  }
  EXPECT_NEAR((*g.ColPoints)[0].Coord[1], 2, kCoordTol);
}

TEST(Rotation, QuarterTurnIsClockwiseOnTheScreenAndKeepsTheCentroid) {
  OrdinationGraph g;
  g.RowPoints = {pt(1, 0), pt(3, 0), pt(2, 0), pt(2, 1), pt(2, -1)};  // centroid (2, 0)
  setRanges(g);
  g.TotalRotation[1] = 90;
  RecalcCoordinates(g);
  // (3, 0) is 1 to the right of the centroid: angle 0 - 90 degrees puts it at (2, -1).
  EXPECT_NEAR(g.RowPoints[1].Coord[1], 2, kCoordTol);
  EXPECT_NEAR(g.RowPoints[1].Coord[2], -1, kCoordTol);
  // (2, 1) lies straight above the centroid at 90 degrees; turned back by 90 it comes to lie 1 to
  // the right, at (3, 0).
  EXPECT_NEAR(g.RowPoints[3].Coord[1], 3, kCoordTol);
  EXPECT_NEAR(g.RowPoints[3].Coord[2], 0, kCoordTol);
  EXPECT_EQ(g.RowPoints[2].Coord[1], 2);  // on the centroid: stays
  EXPECT_EQ(g.RowPoints[2].Coord[2], 0);
}

TEST(Rotation, UsesTheAxisPairsOwnAngle) {
  OrdinationGraph g;
  g.AxisCount = 3;
  g.RowPoints = {pt(1, 5, 0), pt(-1, 5, 0)};
  setRanges(g);
  g.ShownAxes = {1, 3};
  // The pair number selects the entry of TotalRotation, so it has to be set along with the shown
  // axes.
  g.AxisPair = 2;
  g.TotalRotation[1] = 45;  // another pair's angle: no effect here
  RecalcCoordinates(g);
  EXPECT_EQ(g.RowPoints[0].Coord[1], 1);
  g.TotalRotation[2] = 180;
  RecalcCoordinates(g);
  // Half a turn about the centroid (0, 0) of axes 1 and 3 changes the sign of axis 1. Axis 2 is
  // not shown and keeps its 5.
  EXPECT_NEAR(g.RowPoints[0].Coord[1], -1, kCoordTol);
  EXPECT_EQ(g.RowPoints[0].Coord[2], 5);
}

TEST(Vectors, UnitLengthStepsInThreeAxes) {
  OrdinationGraph g;
  g.AxisCount = 3;
  g.VectorsActive = true;
  g.Translation = VectorTranslation::ToOriginUnitLength;
  g.GroupedBy = GroupedBySampleUnit;
  g.ObservationsPerUnit = 3;
  // Unit A moves by (3, 4, 0), then stays; unit B moves by (0, 0, -2), then by (1, 0, 0).
  g.RowPoints = {pt(1, 1, 1), pt(4, 5, 1), pt(4, 5, 1), pt(0, 0, 5), pt(0, 0, 3), pt(1, 0, 3)};
  setRanges(g);
  RecalcCoordinates(g);
  // Each row holds its step from the row before, divided by the step's length: (3, 4, 0) / 5 is
  // (0.6, 0.8, 0). The first row of a unit is zero, so row 3 does not continue from row 2, and a
  // step of length 0 stays zero instead of being divided.
  const float expected[6][3] = {{0, 0, 0}, {0.6f, 0.8f, 0}, {0, 0, 0},
                                {0, 0, 0}, {0, 0, -1},      {1, 0, 0}};
  for (int i = 0; i < 6; ++i)
    for (int a = 1; a <= 3; ++a)
      EXPECT_FLOAT_EQ(g.RowPoints[i].Coord[a], expected[i][a - 1]) << i << "," << a;
  EXPECT_EQ(g.Centroid[1], 0);
  EXPECT_EQ(g.Centroid[2], 0);
}

TEST(Vectors, GroupedByTimeOnTheDisplayedAxesWithReflection) {
  OrdinationGraph g;
  g.AxisCount = 3;
  g.TranslateAllAxes = false;
  g.VectorsActive = true;
  g.Translation = VectorTranslation::ToOrigin;
  g.GroupedBy = GroupedByTime;
  g.ObservationsPerUnit = 2;  // units: rows 0, 2 and rows 1, 3
  // Row 2 is compared with row 0, giving (3, 4), and row 3 with row 1, giving no movement. Rows 0
  // and 1 begin their runs and become zero.
  g.RowPoints = {pt(0, 0, 7), pt(1, 1, 7), pt(3, 4, 9), pt(1, 1, 9)};
  setRanges(g);
  g.Reflect[2] = true;
  RecalcCoordinates(g);
  EXPECT_EQ(g.RowPoints[2].Coord[1], 3);
  EXPECT_EQ(g.RowPoints[2].Coord[2], -4);  // reflected: negated
  EXPECT_EQ(g.RowPoints[2].Coord[3], 9);   // not translated: only the displayed axes
  EXPECT_EQ(g.RowPoints[3].Coord[1], 0);
  EXPECT_EQ(g.RowPoints[1].Coord[1], 0);
  EXPECT_EQ(g.RowPoints[1].Coord[2], 0);  // -0 compares equal
}

TEST(MinToMax, RescalesBothListsTogetherAndFlatAxesToZero) {
  OrdinationGraph g;
  g.AxisScaling = AxisScalingMode::MinToMax;
  g.RowPoints = {pt(2, 5), pt(4, 5), pt(6, 5)};
  g.ColPoints = std::vector<GraphPoint>{pt(0, 5), pt(10, 5)};
  setRanges(g);
  RecalcCoordinates(g);
  // The common range is 0 to 10, so 2 becomes 20. In the rows' own range of 2 to 6 it would be 0.
  EXPECT_FLOAT_EQ(g.RowPoints[0].Coord[1], 20);
  EXPECT_FLOAT_EQ(g.RowPoints[2].Coord[1], 60);
  EXPECT_FLOAT_EQ((*g.ColPoints)[1].Coord[1], 100);
  // The centroid is rescaled like a point: the mean 4 becomes 40.
  EXPECT_FLOAT_EQ(g.Centroid[1], 40);
  // All scores on axis 2 are 5, so the range is zero and there is nothing to divide by.
  for (const GraphPoint& p : g.RowPoints) EXPECT_EQ(p.Coord[2], 0);
  EXPECT_EQ((*g.ColPoints)[0].Coord[2], 0);
  EXPECT_EQ(g.Centroid[2], 0);
}

TEST(MinToMax, RankModeRescalesOnlyTheHorizontalAxis) {
  OrdinationGraph g;
  g.RankMode = true;
  g.AxisScaling = AxisScalingMode::MinToMax;
  g.RowPoints = {pt(1, 0), pt(3, 0), pt(2, 0)};
  setRanges(g);
  RecalcCoordinates(g);
  EXPECT_FLOAT_EQ(g.RowPoints[1].Coord[1], 100);
  EXPECT_FLOAT_EQ(g.RowPoints[2].Coord[1], 50);
  // Row 1 has the highest score of three and so rank 2; rescaled, it would read 100.
  EXPECT_EQ(g.RowPoints[1].Coord[2], 2);  // ranks untouched
}

}  // namespace
}  // namespace fw::graph
