// The symmetric eigen routine in both forms: order of the values, the refusal of
// an empty or short matrix. The values of [[2, 1], [1, 2]] are 3 and 1 by hand,
// with the vectors (1, 1) / sqrt 2 and (1, -1) / sqrt 2.
#include "fenwix/engine/eigen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace fw::eng;

TEST(SymmetricEigen, BothFormsOrderTheValuesOfATwoByTwo) {
  std::vector<double> a = {2, 1, 0, 2};  // lower triangle by columns; the 0 is ignored
  std::vector<double> d(2);
  ASSERT_TRUE(
      (symmetricEigen<EigForm::Scaled, double>(2, a, d, {std::numeric_limits<double>::epsilon()})
           .ok()));
  EXPECT_NEAR(d[0], 1.0, 1e-15);
  EXPECT_NEAR(d[1], 3.0, 1e-15);
  EXPECT_NEAR(std::fabs(a[2]), std::sqrt(0.5), 1e-15);  // vector of 3: (1, 1) / sqrt 2
  EXPECT_NEAR(a[2], a[3], 1e-15);

  std::vector<float> f = {2, 1, 0, 2}, v(2);
  ASSERT_TRUE(
      (symmetricEigen<EigForm::Tolerance, float>(2, f, v, {std::numeric_limits<float>::epsilon()})
           .ok()));
  EXPECT_NEAR(v[0], 3.0f, 1e-6f);
  EXPECT_NEAR(v[1], 1.0f, 1e-6f);
  EXPECT_NEAR(f[0], f[1], 1e-6f);   // vector of 3 first
  EXPECT_NEAR(f[2], -f[3], 1e-6f);  // vector of 1: (1, -1) / sqrt 2
}

TEST(SymmetricEigen, RefusesAnEmptyMatrixAndShortSpans) {
  std::vector<double> a(4), d(2);
  const EigControl<double> c{1e-16};
  EXPECT_EQ((symmetricEigen<EigForm::Scaled, double>(0, a, d, c).status), EigStatus::NoMatrix);
  EXPECT_EQ((symmetricEigen<EigForm::Scaled, double>(-1, a, d, c).status), EigStatus::NoMatrix);
  EXPECT_EQ((symmetricEigen<EigForm::Scaled, double>(3, a, d, c).status), EigStatus::NoMatrix);
  std::vector<float> f(4), v(1);
  EXPECT_EQ((symmetricEigen<EigForm::Tolerance, float>(2, f, v, {1e-7f}).status),
            EigStatus::NoMatrix);
}
