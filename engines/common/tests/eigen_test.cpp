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

// The reduction alone on [[2, 1, 3], [1, 2, 4], [3, 4, 3]], by hand: the last row's
// (3, 4) has length 5 and f = 4 > 0, so the subdiagonal element is -5, u = (3, 4 + 5)
// and H = I - u u' / 45 = [[0.8, -0.6], [-0.6, -0.8]] on the first two coordinates;
// H [[2, 1], [1, 2]] H = [[1.04, -0.28], [-0.28, 2.96]], and the one-element row
// that is left needs no reflection. So T has diagonal (1.04, 2.96, 3) and
// subdiagonal (-0.28, -5), with Q = diag(H, 1).
TEST(SymmetricEigen, HouseholderReductionOfAThreeByThree) {
  const std::vector<double> q = {0.8, -0.6, 0, -0.6, -0.8, 0, 0, 0, 1};
  {
    std::vector<double> a = {2, 1, 3, 0, 2, 4, 0, 0, 3}, d(3), e(3);
    ASSERT_TRUE((householderTridiagonal<EigForm::Scaled, double>(3, a, d, e)));
    const double wantD[] = {1.04, 2.96, 3}, wantE[] = {0, -0.28, -5};
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(d[i], wantD[i], 1e-14) << i;
      EXPECT_NEAR(e[i], wantE[i], 1e-14) << i;
    }
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(a[i], q[i], 1e-14) << i;
  }
  {
    std::vector<float> a = {2, 1, 3, 0, 2, 4, 0, 0, 3}, d(3), e(3);
    ASSERT_TRUE((householderTridiagonal<EigForm::Tolerance, float>(3, a, d, e)));
    const float wantD[] = {1.04f, 2.96f, 3}, wantE[] = {0, -0.28f, -5};
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(d[i], wantD[i], 1e-5f) << i;
      EXPECT_NEAR(e[i], wantE[i], 1e-5f) << i;
    }
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(a[i], static_cast<float>(q[i]), 1e-6f) << i;
  }
  std::vector<double> shortA(8), d(3), e(3);
  EXPECT_FALSE((householderTridiagonal<EigForm::Scaled, double>(3, shortA, d, e)));
}
