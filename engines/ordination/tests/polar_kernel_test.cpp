// The Bray-Curtis kernels on distance matrices small enough to work by hand:
// the endpoint statistics and tie rules of each method, the projection in both
// geometries and the residual distances.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fenwix/ordination/polar.h"

namespace fw::ord::polar {
namespace {

SquareDistances square(int n, const std::vector<float>& lower) {
  // `lower`: d(1,0), d(2,0), d(2,1), d(3,0), ...
  SquareDistances d(n);
  std::size_t at = 0;
  for (int i = 1; i < n; ++i)
    for (int j = 0; j < i; ++j) d.set(i, j, lower[at++]);
  return d;
}

// Points at 0, 1, 2 and 4 on a line.
SquareDistances line4() { return square(4, {1, 2, 1, 4, 3, 2}); }
// A right triangle with sides 3, 4 and 5.
SquareDistances triangle345() { return square(3, {3, 4, 5}); }

TEST(OriginalEndpoints, FirstOfEqualSumsAndLastOfEqualDistances) {
  // Sums 8, 8, 7, 7: item 0 comes first; items 2 and 3 are both 3 from it.
  const SquareDistances d = square(4, {2, 3, 3, 3, 3, 1});
  Endpoints e;
  ASSERT_EQ(originalEndpoints(d, e), EndpointStatus::Found);
  EXPECT_EQ(e.a, 0);
  EXPECT_EQ(e.b, 3);
}

TEST(OriginalEndpoints, StatisticsThatDifferOnlyByRoundingTie) {
  // As above with d(2,1) = 3.000004 and d(3,0) = 2.999996, a few units of rounding off
  // the 3 they stand for in another unit: sums 7.999996 and 8.000004 tie (within 2e-6 of
  // the larger), so item 0 is still first, and 2.999996 ties the largest distance 3 from
  // it, so item 3 is still the last.
  const SquareDistances d = square(4, {2, 3, 3.000004f, 2.999996f, 3, 1});
  Endpoints e;
  ASSERT_EQ(originalEndpoints(d, e), EndpointStatus::Found);
  EXPECT_EQ(e.a, 0);
  EXPECT_EQ(e.b, 3);
}

TEST(OriginalEndpoints, NoneWithoutAPositiveSum) {
  Endpoints e;
  EXPECT_EQ(originalEndpoints(SquareDistances(3), e), EndpointStatus::NoEndpoints);
}

TEST(VarianceRegressionEndpoints, HandWorkedOnALine) {
  // V = Q - S^2/m: 21 - 49/3, 11 - 25/3, 9 - 25/3, 29 - 81/3; A = item 0.
  // VARX = (21 - 49/4) / 4 = 2.1875; C for items 1, 2, 3: 5.25, 0.25, -8.75 over it.
  Endpoints e;
  std::vector<int> ticks;
  const auto tick = [&](int first, int last, int current) {
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 4);
    ticks.push_back(current);
    return false;
  };
  ASSERT_EQ(varianceRegressionEndpoints(line4(), e, tick), EndpointStatus::Found);
  EXPECT_EQ(e.a, 0);
  EXPECT_EQ(e.b, 3);
  EXPECT_FLOAT_EQ(e.varianceA, 14.0f / 3.0f);
  EXPECT_FLOAT_EQ(e.coefficientB, -4.0f);
  EXPECT_EQ(ticks, (std::vector<int>{2, 3, 4}));  // every candidate but A
}

TEST(VarianceRegressionEndpoints, LaterItemsWinTies) {
  // Points 0, 1, 2: items 0 and 2 share V = 0.5, so A = 2; C(0) = -3, C(1) = 0.
  Endpoints e;
  ASSERT_EQ(varianceRegressionEndpoints(square(3, {1, 2, 1}), e), EndpointStatus::Found);
  EXPECT_EQ(e.a, 2);
  EXPECT_EQ(e.b, 0);
  EXPECT_FLOAT_EQ(e.varianceA, 0.5f);
  EXPECT_FLOAT_EQ(e.coefficientB, -3.0f);
}

TEST(VarianceRegressionEndpoints, NoSpreadAndCancel) {
  // One distance above the threshold per item (and a near-duplicate pair): V = 0.
  Endpoints e;
  EXPECT_EQ(varianceRegressionEndpoints(square(3, {5, 0.0005f, 0}), e),
            EndpointStatus::NoEndpoints);
  EXPECT_EQ(varianceRegressionEndpoints(line4(), e, [](int, int, int) { return true; }),
            EndpointStatus::Cancelled);
}

TEST(MinimumDeviationEndpoints, HandWorkedInBothGeometries) {
  // Euclidean sums of deviations: pair (0,1) 4, (0,2) 3, (1,2) 2.4.
  Endpoints e;
  ASSERT_EQ(minimumDeviationEndpoints(triangle345(), Geometry::Euclidean, e),
            EndpointStatus::Found);
  EXPECT_EQ(e.a, 1);
  EXPECT_EQ(e.b, 2);
  EXPECT_FLOAT_EQ(e.minDeviation, 2.4f);
  // City-block: 3, 2, 1.
  Endpoints c;
  ASSERT_EQ(minimumDeviationEndpoints(triangle345(), Geometry::CityBlock, c),
            EndpointStatus::Found);
  EXPECT_EQ(c.a, 1);
  EXPECT_EQ(c.b, 2);
  EXPECT_FLOAT_EQ(c.minDeviation, 1.0f);
}

TEST(MinimumDeviationEndpoints, TiesTwoItemsAndNoPair) {
  // Equilateral: every pair leaves the same sum; the last pair is kept.
  Endpoints e;
  ASSERT_EQ(minimumDeviationEndpoints(square(3, {1, 1, 1}), Geometry::Euclidean, e),
            EndpointStatus::Found);
  EXPECT_EQ(e.a, 1);
  EXPECT_EQ(e.b, 2);
  EXPECT_FLOAT_EQ(e.minDeviation, std::sqrt(0.75f));
  // Two items: the one pair, both deviations 0.
  Endpoints two;
  ASSERT_EQ(minimumDeviationEndpoints(square(2, {2.5f}), Geometry::Euclidean, two),
            EndpointStatus::Found);
  EXPECT_EQ(two.a, 0);
  EXPECT_EQ(two.b, 1);
  EXPECT_EQ(two.minDeviation, 0.0f);
  Endpoints none;
  EXPECT_EQ(minimumDeviationEndpoints(SquareDistances(3), Geometry::CityBlock, none),
            EndpointStatus::NoEndpoints);
}

TEST(Projection, BothGeometriesWithResiduals) {
  // Euclidean on the 3-4-5 triangle from item 1 to item 2: x = 1.8, 0, 5;
  // residuals sqrt(9 - 1.8^2) = sqrt(16 - 3.2^2) = 2.4 and 0.
  SquareDistances d = triangle345();
  std::vector<float> x(3);
  project(d, 1, 2, Geometry::Euclidean, x);
  EXPECT_FLOAT_EQ(x[0], 1.8f);
  EXPECT_EQ(x[1], 0.0f);
  EXPECT_EQ(x[2], 5.0f);
  EXPECT_NEAR(residualize(d, x, Geometry::Euclidean), 11.52f, 2e-5f);
  EXPECT_NEAR(d(0, 1), 2.4f, 1e-6f);
  EXPECT_NEAR(d(2, 0), 2.4f, 1e-6f);
  EXPECT_EQ(d(1, 2), 0.0f);

  // City-block: x = (5 + d1i - d2i) / 2 = 2, 0, 5; residuals |3 - 2|, |4 - 3|, 0.
  SquareDistances c = triangle345();
  project(c, 1, 2, Geometry::CityBlock, x);
  EXPECT_EQ(x, (std::vector<float>{2, 0, 5}));
  EXPECT_EQ(residualize(c, x, Geometry::CityBlock), 2.0f);
  EXPECT_EQ(c(0, 1), 1.0f);
  EXPECT_EQ(c(0, 2), 1.0f);
  EXPECT_EQ(c(1, 2), 0.0f);
}

TEST(Projection, ResidualOfANegativeSquareIsZero) {
  // Distances that break the triangle inequality: 1, 1 and 3. From item 1 to 2,
  // item 0 sits at 1.5, farther along than its distances allow.
  SquareDistances d = square(3, {1, 1, 3});
  std::vector<float> x(3);
  project(d, 1, 2, Geometry::Euclidean, x);
  EXPECT_EQ(x, (std::vector<float>{1.5f, 0, 3}));
  EXPECT_EQ(residualize(d, x, Geometry::Euclidean), 0.0f);
  EXPECT_EQ(d(0, 1), 0.0f);
  EXPECT_EQ(d(0, 2), 0.0f);
}

TEST(SumOfSquares, PairsCountedOnce) {
  EXPECT_EQ(sumOfSquares(triangle345()), 50.0f);
  EXPECT_EQ(sumOfSquares(line4()), 1 + 4 + 1 + 16 + 9 + 4);
}

}  // namespace
}  // namespace fw::ord::polar
