// The MRBP kernel against a full enumeration of the 216 relabellings of a
// 3-group, 3-block fixture (reference/mrpp_enumeration.py), the median
// alignment's worked cases and the commensuration's guards.
#include "mrbp_stat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fw_test.h"

namespace {

#include "reference/mrpp_enumeration.inc"

using namespace fw::grouptests;

constexpr double kMrbpRel = 1e-10;  // rounding of sums of a few hundred products

BlockTable table(int g, int b, const std::vector<double>& values) {
  BlockTable t;
  t.g = g;
  t.b = b;
  t.r = 1;
  t.x = values;
  return t;
}

TEST(MrbpStatistic, MomentsEqualFullEnumeration) {
  std::vector<double> x;
  for (const auto& row : kEnumBlocks)
    for (double v : row) x.push_back(v);
  for (int v = 1; v <= 2; ++v) {
    SCOPED_TRACE(v);
    const MrbpResult r = mrbpStatistic(table(3, 3, x), v);
    const double* ref = kEnumMrbp[v - 1];
    EXPECT_TRUE(fwtest::nearRel(r.delta, ref[0], kMrbpRel));
    EXPECT_TRUE(fwtest::nearRel(r.mean, ref[1], kMrbpRel));
    EXPECT_TRUE(fwtest::nearRel(r.variance, ref[2], kMrbpRel));
    EXPECT_TRUE(fwtest::nearRel(r.skewness, ref[3], kMrbpRel));
    EXPECT_TRUE(fwtest::nearRel(r.t, (ref[0] - ref[1]) / std::sqrt(ref[2]), kMrbpRel));
    EXPECT_TRUE(r.hasP);
  }
}

TEST(MrbpStatistic, TwoGroupsTwoBlocksHaveNoSkewAndIdenticalGroupsGiveA1) {
  // g = b = 2: one block pair, whose centred table is c, -c, -c, c: skewness 0.
  const MrbpResult r = mrbpStatistic(table(2, 2, {1, 4, 3, 2}), 1);
  EXPECT_EQ(r.skewness, 0.0);
  EXPECT_TRUE(r.hasSkewness);
  // Identical responses within each group: delta 0, A = 1.
  const MrbpResult same = mrbpStatistic(table(3, 2, {1, 1, 5, 5, 9, 9}), 2);
  EXPECT_EQ(same.delta, 0.0);
  EXPECT_EQ(same.a, 1.0);
}

TEST(AlignOnMedians, MedianWithinEachBlock) {
  struct Case {
    std::vector<double> values;
    double median;
  };
  const Case cases[] = {
      {{1, 2, 3, 4}, 2.5}, {{0.619, 0.858, 5, 5}, 2.929}, {{1, 1, 2, 2}, 1.5}, {{3, 1, 2}, 2}};
  for (const Case& c : cases) {
    const int g = static_cast<int>(c.values.size());
    BlockTable t = table(g, 1, c.values);
    alignOnMedians(t);
    for (int i = 0; i < g; ++i) EXPECT_NEAR(t.x[i], c.values[i] - c.median, 1e-12) << c.median;
  }
}

TEST(Commensurate, ScalesEachVariableAndLeavesConstantOrSingleOnes) {
  // Two groups, one block, two variables; the second is constant.
  BlockTable t;
  t.g = 2;
  t.b = 1;
  t.r = 2;
  t.x = {1, 7, 4, 7};
  ASSERT_TRUE(commensurate(t, 1));
  // Ordered pairs of items: |1-4| twice, so C = 6.
  EXPECT_DOUBLE_EQ(t.x[0], 1.0 / 6);
  EXPECT_DOUBLE_EQ(t.x[2], 4.0 / 6);
  EXPECT_EQ(t.x[1], 7.0);
  BlockTable one = table(2, 1, {1, 4});
  EXPECT_FALSE(commensurate(one, 2));
  EXPECT_EQ(one.x[1], 4.0);
  // Squared: C = sqrt(9 + 9).
  t.x = {1, 7, 4, 8};
  ASSERT_TRUE(commensurate(t, 2));
  EXPECT_DOUBLE_EQ(t.x[0], 1.0 / std::sqrt(18.0));
}

}  // namespace
