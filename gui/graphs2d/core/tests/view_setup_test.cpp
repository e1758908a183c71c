// The graph's view commands without a window: rotation totals, the angle of a
// variable's correlation vector, the group sizes of vectors and grids, and the
// joint-plot items of a biplot.
#include "fenwix/graph/view_setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace fw::graph {
namespace {

// AccumulateRotation takes its step in radians and VariableAngle returns radians, while rotation
// totals are whole degrees, so this factor converts in both directions.
constexpr double kDeg = std::numbers::pi / 180.0;

// A total past a full turn loses 360 and keeps its sign: 200 + 200 = 400 becomes 40, and -400
// becomes -40 rather than 320.
TEST(Rotation, TotalsStayWithinOneTurn) {
  EXPECT_EQ(AccumulateRotation(AccumulateRotation(0, 200 * kDeg), 200 * kDeg), 40);
  EXPECT_EQ(AccumulateRotation(AccumulateRotation(0, -200 * kDeg), -200 * kDeg), -40);
  EXPECT_EQ(AccumulateRotation(350, 10 * kDeg), 360);        // 360 itself stays
  EXPECT_EQ(AccumulateRotation(0, 0.5 / 57.2957795131), 0);  // half a degree rounds to even
  // Together with the half degree above, this rules out truncation, which would give 1, and
  // rounding halves up, which would turn 0.5 into 1.
  EXPECT_EQ(AccumulateRotation(0, 1.5 / 57.2957795131), 2);
  EXPECT_EQ(RotateHint(-40), "Rotated -40 degrees");
}

// Angles run counterclockwise from the horizontal axis over 0 to 360, so (0.5, -0.5) gives 315 and
// not -45. A zero vector has no direction and must give 0.
TEST(Rotation, AngleOfTheCorrelationVector) {
  const struct {
    float rh, rv;
    double degrees;
  } cases[] = {{0, 0, 0},        {0, 0.5f, 90},      {0, -0.5f, 270},     {-0.7f, 0, 180},
               {0.5f, 0.5f, 45}, {-0.5f, 0.5f, 135}, {-0.5f, -0.5f, 225}, {0.5f, -0.5f, 315}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    EXPECT_NEAR(VariableAngle(c.rh, c.rv) / kDeg, c.degrees, 1e-4);
  }
}

TEST(GroupSizes, DivisorsAndWarnings) {
  // Neither 1 nor the count itself is offered as a group size, which is why the prime 13 and the
  // count 2 below end with a message and no choice.
  EXPECT_EQ(ObservationGroupSizes(12, false).divisors, (std::vector<int>{2, 3, 4, 6}));
  EXPECT_TRUE(ObservationGroupSizes(12, true).message.empty());
  EXPECT_EQ(ObservationGroupSizes(13, false).message,
            "Number of rows in the graph file is not evenly divisible.\rYou must have a balanced "
            "sampling design for "
            "this option.");
  EXPECT_TRUE(ObservationGroupSizes(2, false).divisors.empty());
  EXPECT_FALSE(ObservationGroupSizes(2, false).message.empty());
  // 3 is prime as well, but with the flag set the minimum of 4 is reported instead of the
  // divisibility text.
  EXPECT_EQ(ObservationGroupSizes(3, true).message,
            "Minimum number of entities is 4.\rThe graph file has only 3 entities.");
}

TEST(Biplot, ItemsFollowTheSecondMatrixColumns) {
  // The type string runs parallel to the names: site is "C" and never becomes an item, yet it
  // still counts in Column, so pH is column 1.
  const MatrixHeader second{10, 4, {"site", "pH", "N", "elev"}, "CQMQ", {}};
  const std::vector<std::string> lines = {"CCA cols",
                                          "     2",
                                          "sp1     1 2",
                                          "sp2     3 4",
                                          "pH         0.51234    -0.25000",
                                          "",
                                          "N          -.10000     0.20000     0.30000",
                                          "elev       x.00000     0.10000"};
  // The 2 is the number of point lines to pass over after the title and count lines, so reading
  // starts at pH. The blank line before N does not end the list.
  const auto read = ReadBiplotItems(lines, 2, second, "ENV.WK1", "COLS.GPH");
  ASSERT_TRUE(std::holds_alternative<std::vector<JointPlotItem>>(read));
  const auto& items = std::get<std::vector<JointPlotItem>>(read);
  ASSERT_EQ(items.size(), 2u);  // the score that is no number ends the list
  EXPECT_EQ(items[0].Name, "pH");
  EXPECT_EQ(items[0].Column, 1);
  EXPECT_FLOAT_EQ(items[0].Score[1], 0.51234f);
  EXPECT_FLOAT_EQ(items[0].Score[2], -0.25f);
  // pH has only two scores on its line; the third axis stays 0. Score is indexed by axis number,
  // from 1.
  EXPECT_FLOAT_EQ(items[0].Score[3], 0.0f);
  EXPECT_EQ(items[1].Column, 2);  // an "M" column is a variable too
  EXPECT_FLOAT_EQ(items[1].Score[3], 0.3f);

  // A line naming a later column while skipping an earlier one.
  const std::vector<std::string> skipped = {"t", "0", "N          -.10000     0.20000"};
  // With no points the items start right after the two heading lines. N stands where pH is due,
  // and the result then holds the message instead of a partial list.
  const auto bad = ReadBiplotItems(skipped, 0, second, "ENV.WK1", "COLS.GPH");
  ASSERT_TRUE(std::holds_alternative<std::string>(bad));
  EXPECT_EQ(std::get<std::string>(bad),
            "Column names in ENV.WK1 do not match names at end of CCA COLS.GPH");

  const auto all = JointPlotItemsOf(second);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2].Name, "elev");
  EXPECT_TRUE(JointPlotItemsOf(MatrixHeader{1, 1, {"a"}, "C", {}}).empty());
}

}  // namespace
}  // namespace fw::graph
