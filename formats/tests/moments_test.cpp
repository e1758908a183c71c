// The moments without cancellation: values with a large common part keep the spread, the
// skewness and the kurtosis sums they have without it. Reference sums by hand, for the values
// 1, 2, 4, 8 (mean 3.75, deviations -2.75, -1.75, 0.25, 4.25) and 3, 1, 4, 1 (mean 2.25,
// deviations 0.75, -1.25, 1.75, -1.25):
//   sum d^2 = 7.5625 + 3.0625 + 0.0625 + 18.0625 = 28.75
//   sum d^3 = -20.796875 - 5.359375 + 0.015625 + 76.765625 = 50.625
//   sum d^4 = 57.19140625 + 9.37890625 + 0.00390625 + 326.25390625 = 392.828125
//   sum e^2 = 0.5625 + 1.5625 + 3.0625 + 1.5625 = 6.75
//   sum d e = -2.0625 + 2.1875 + 0.4375 - 5.3125 = -4.75
// and, weighted 0.1, 0.2, 0.3, 0.4: mean 4.9, sum w (x - 4.9)^2 = 1.521 + 1.682 + 0.243 + 3.844
// = 7.29. Every value here, offset included, is exact in the precision it is given in.
#include "fenwix/formats/moments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace fw::stats;

constexpr double kX[] = {1, 2, 4, 8}, kY[] = {3, 1, 4, 1};
constexpr float kWeights[] = {0.1f, 0.2f, 0.3f, 0.4f};
// From none to the largest offset single precision holds whole numbers of this size at.
constexpr double kOffsets[] = {0.0, 1e6, 1.6e7};

// Within `rel` of `expected`.
::testing::AssertionResult near(double got, double expected, double rel) {
  if (std::fabs(got - expected) <= rel * std::fabs(expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got << " against " << expected;
}

TEST(Moments, TwoPassSumsAreThoseWithoutTheOffset) {
  for (double c : kOffsets) {
    SCOPED_TRACE(c);
    std::vector<double> x;
    std::vector<float> single;
    for (double v : kX) {
      x.push_back(v + c);
      single.push_back(static_cast<float>(v + c));
    }
    for (const Deviations& d : {deviations(std::span<const double>(x), 4),
                                deviations(std::span<const float>(single), 4)}) {
      EXPECT_EQ(d.n, 4.0);
      EXPECT_TRUE(near(d.mean, 3.75 + c, 1e-15));
      EXPECT_TRUE(near(d.m2, 28.75, 1e-12));
      EXPECT_TRUE(near(d.m3, 50.625, 1e-12));
      EXPECT_TRUE(near(d.m4, 392.828125, 1e-12));
      EXPECT_TRUE(near(d.variance(), 28.75 / 3, 1e-12));
    }
    EXPECT_TRUE(near(mean(std::span<const float>(single)), 3.75 + c, 1e-15));
    // A mean stored in single precision (16000003.75 is 16000004 there) is corrected to the
    // values' own.
    const auto stored = static_cast<float>(3.75 + c);
    EXPECT_TRUE(
        near(stored + meanCorrection(std::span<const float>(single), stored), 3.75 + c, 1e-15));
  }
}

TEST(Moments, RunningSumsAreThoseWithoutTheOffset) {
  for (double c : kOffsets) {
    SCOPED_TRACE(c);
    RunningSpread s;
    RunningCoSpread co;
    for (int i = 0; i < 4; ++i) {
      s.add(kX[i] + c);
      co.add(kX[i] + c, kY[i] - c);
    }
    EXPECT_EQ(s.count(), 4);
    EXPECT_EQ(s.sum(), 15.0 + 4 * c);
    EXPECT_TRUE(near(s.mean(), 3.75 + c, 1e-15));
    EXPECT_TRUE(near(s.m2(), 28.75, 1e-12));
    EXPECT_TRUE(near(s.variance(), 28.75 / 3, 1e-12));
    EXPECT_EQ(co.count(), 4);
    EXPECT_TRUE(near(co.sxx(), 28.75, 1e-12));
    EXPECT_TRUE(near(co.syy(), 6.75, 1e-12));
    EXPECT_TRUE(near(co.sxy(), -4.75, 1e-12));
  }
  RunningSpread one;
  one.add(5);
  EXPECT_EQ(one.variance(), 0.0);  // no spread from one value
}

// A common part of 1e12 in double: the values and their mean (1e12 + 3.75) are exact, but
// their squares (about 1e24) are not, so a sum of squares less a squared sum keeps none of the
// spread; the deviations keep it whole.
TEST(Moments, DoubleValuesWithATrillionInCommonKeepTheirSpread) {
  constexpr double c = 1e12;
  std::vector<double> x;
  RunningSpread s;
  for (double v : kX) {
    x.push_back(v + c);
    s.add(v + c);
  }
  const Deviations d = deviations(std::span<const double>(x), 4);
  EXPECT_EQ(d.mean, 3.75 + c);
  EXPECT_TRUE(near(d.m2, 28.75, 1e-12));
  EXPECT_TRUE(near(d.m3, 50.625, 1e-12));
  EXPECT_TRUE(near(d.m4, 392.828125, 1e-12));
  EXPECT_EQ(s.mean(), 3.75 + c);
  EXPECT_TRUE(near(s.m2(), 28.75, 1e-12));
  EXPECT_TRUE(near(s.variance(), 28.75 / 3, 1e-12));
}

// Weights that sum to 1 only within single precision's rounding: the mean divides by their
// sum, so that the offset leaves no trace of that rounding.
TEST(Moments, WeightedSumsAreThoseWithoutTheOffset) {
  for (double c : kOffsets) {
    SCOPED_TRACE(c);
    std::vector<float> x;
    for (double v : kX) x.push_back(static_cast<float>(v + c));
    const WeightedDeviations d =
        weightedDeviations(std::span<const float>(x), std::span<const float>(kWeights));
    EXPECT_TRUE(near(d.weight, 1.0, 1e-7));
    EXPECT_TRUE(near(d.mean - c, 4.9, 1e-6));
    EXPECT_TRUE(near(d.m2, 7.29, 1e-6));
  }
}

}  // namespace
