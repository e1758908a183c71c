// The Pearson type III lower tail against R's pgamma and pnorm
// (reference/mrpp_reference.R), deep tails included, and the incomplete gamma
// function's complementary forms.
#include "pearson3.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fw_test.h"

namespace {

#include "reference/mrpp_reference.inc"

using namespace fw::grouptests;

// R's pgamma is accurate to a few ulps; the log-form prefactor of shapes in the
// tens of thousands costs about 1e-12 relative.
constexpr double kPearsonRel = 1e-11;

TEST(Pearson3, LowerTailEqualsTheIncompleteGammaReference) {
  for (const auto& row : kPearson3) {
    SCOPED_TRACE(testing::Message() << "T=" << row[0] << " skew=" << row[1]);
    EXPECT_TRUE(fwtest::nearRel(pearson3Lower(row[0], row[1]), row[2], kPearsonRel, 1e-300));
  }
}

TEST(Pearson3, SupportEndsAndComplements) {
  // Beyond the lower end of the support (positive skew) nothing is left; beyond
  // the upper end (negative skew) everything.
  EXPECT_EQ(pearson3Lower(-4.5, 0.5), 0.0);
  EXPECT_EQ(pearson3Lower(4.5, -0.5), 1.0);
  // P + Q = 1 on either side of x = a + 1, and the mirror of the skewness.
  for (double a : {0.3, 4.0, 40000.0})
    for (double x : {0.5 * a, a + 0.5, a + 2, 2 * a + 3})
      EXPECT_NEAR(gammaP(a, x) + gammaQ(a, x), 1.0, 1e-14) << a << " " << x;
  EXPECT_NEAR(pearson3Lower(-1.3, 0.7), 1 - pearson3Lower(1.3, -0.7), 1e-15);
}

}  // namespace
