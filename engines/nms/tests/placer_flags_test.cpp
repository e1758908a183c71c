// The warning flags and statistics of the placing engine, worked by hand: the
// end-of-axis cutoffs from the Limit, flags 2 and 3 before flag 1, the mean and
// standard deviation (divisor f) of the stresses and the criterion for poor fit.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "placer.h"

namespace {

using State = fw::nms::placer::Run;

// One pass over the items with the given best stresses and axis-1 scores, calibration
// scores from 0 to 1 on axis 1.
State oneAxis(std::vector<float> stress, std::vector<float> score, float limitPercent,
              int flag = 1) {
  State r;
  r.s.method = 2;
  r.s.flag = flag;
  r.s.limit = limitPercent / 100.0f;
  r.s.userFlag = 12.0f;
  r.k = 1;
  r.passes = 1;
  r.m = static_cast<int>(stress.size());
  r.min[0] = 0.0f;
  r.max[0] = 1.0f;
  r.range[0] = 1.0f;
  r.fitRange[0] = 1.0f;  // the fit's unit is the axis range, its origin the minimum
  fw::nms::placer::setCutoffs(r, 0);
  r.bestStress = {stress};
  r.bestScore = {score};
  r.flag = {std::vector<short>(stress.size(), 0)};
  int skipped = 0;
  for (float s : stress) skipped += s < 0.0f;
  r.fitted = r.m - skipped;
  fw::nms::placer::flagsAndStatistics(r);
  return r;
}

TEST(PlacerFlags, CutoffsFromTheLimit) {
  const State r = oneAxis({10.0f, 10.0f, 10.0f}, {1.16f, -0.16f, 1.14f}, 5.0f);
  EXPECT_NEAR(r.high[0], 1.15f, 1e-6);
  EXPECT_NEAR(r.low[0], -0.15f, 1e-6);
  EXPECT_EQ(r.flag[0], (std::vector<short>{3, 2, 0}));
  // With a limit of 20 % the cutoffs are the calibration minimum and maximum.
  const State r20 = oneAxis({10.0f}, {0.5f}, 20.0f);
  EXPECT_EQ(r20.high[0], 1.0f);
  EXPECT_EQ(r20.low[0], 0.0f);
}

TEST(PlacerFlags, MeanTwoStandardDeviationsAndTheSingleItem) {
  // Stresses 10 and 20: mean 15, SD 5 (divisor 2), criterion 25; no flag 1.
  const State r = oneAxis({10.0f, 20.0f, -1.0f}, {0.5f, 0.5f, 0.0f}, 5.0f);
  EXPECT_FLOAT_EQ(r.mean[0], 15.0f);
  EXPECT_FLOAT_EQ(r.sd[0], 5.0f);
  EXPECT_FLOAT_EQ(r.criterion[0], 25.0f);
  EXPECT_EQ(r.flag[0], (std::vector<short>{0, 0, 0}));
  // Stresses 1 (five times) and 41: mean 23/3, SD sqrt(2000/9), criterion 37.48091; 41 is flagged.
  const State r6 = oneAxis({1, 1, 1, 1, 1, 41}, std::vector<float>(6, 0.5f), 5.0f);
  EXPECT_NEAR(r6.criterion[0], 23.0 / 3.0 + 2.0 * std::sqrt(2000.0 / 9.0), 1e-4);
  EXPECT_EQ(r6.flag[0], (std::vector<short>{0, 0, 0, 0, 0, 1}));
  // A single fitted item: criterion 100 with the automatic flag, mean and SD stay 0.
  const State one = oneAxis({99.0f}, {0.5f}, 5.0f);
  EXPECT_EQ(one.criterion[0], 100.0f);
  EXPECT_EQ(one.mean[0], 0.0f);
  EXPECT_EQ(one.flag[0][0], 0);
  // A user criterion applies as it stands; end-of-axis flags keep precedence.
  const State user = oneAxis({13.0f, 11.0f, 50.0f}, {0.5f, 0.5f, 1.5f}, 5.0f, 2);
  EXPECT_EQ(user.criterion[0], 12.0f);
  EXPECT_EQ(user.flag[0], (std::vector<short>{1, 0, 3}));
}

}  // namespace
