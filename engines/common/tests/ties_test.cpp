// The randomization tests' comparison with the observed statistic: sums of the same
// terms added in another order tie, real differences do not, in both precisions.
#include "fenwix/engine/ties.h"

#include <gtest/gtest.h>

#include <limits>

namespace fw::eng {
namespace {

TEST(Ties, SumsAddedInAnotherOrderTieInBothPrecisions) {
  // 0.1 + 0.2 + 0.3 differs in the last bit from 0.3 + 0.2 + 0.1 in both types.
  const float f1 = (0.1f + 0.2f) + 0.3f, f2 = (0.3f + 0.2f) + 0.1f;
  const double d1 = (0.1 + 0.2) + 0.3, d2 = (0.3 + 0.2) + 0.1;
  ASSERT_NE(d1, d2);
  EXPECT_EQ(versusObserved(f1, f2), Versus::Tie);
  EXPECT_EQ(versusObserved(d1, d2), Versus::Tie);
  EXPECT_TRUE(atLeastObserved(d2, d1));
  EXPECT_TRUE(atMostObserved(d1, d2));
}

TEST(Ties, RealDifferencesAndUndefinedValues) {
  const float inf = std::numeric_limits<float>::infinity(),
              nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* name;
    float randomized, observed;
    Versus expected;
  } cases[] = {
      {"above", 52.1f, 52.0f, Versus::Above},
      {"below", 51.9f, 52.0f, Versus::Below},
      {"tie within the tolerance", 52.0f * (1 + 4e-6f), 52.0f, Versus::Tie},
      {"a real difference of 2.5e-4", 50.0125f, 50.025f, Versus::Below},
      {"zero ties zero", 0.0f, -0.0f, Versus::Tie},
      {"tiny but apart", 1e-30f, 2e-30f, Versus::Below},
      {"equal infinities", inf, inf, Versus::Tie},
      {"infinity above", inf, 3.0f, Versus::Above},
      {"randomized undefined", nan, 3.0f, Versus::Undefined},
      {"observed undefined", 3.0f, nan, Versus::Undefined},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(versusObserved(c.randomized, c.observed), c.expected);
  }
  EXPECT_FALSE(atLeastObserved(nan, 3.0f));
  EXPECT_FALSE(atMostObserved(nan, 3.0f));
  // The double tolerance is the tighter one.
  EXPECT_EQ(versusObserved(52.0 * (1 + 1e-6), 52.0), Versus::Above);
}

TEST(Ties, AgainstTheScaleOfTheTerms) {
  // A between-groups sum of squares: the total 1e6 less the within-groups one. Two
  // groupings that tie exactly differ by the rounding of the total, far more than the
  // rounding of the small difference itself.
  const double total = 1e6, withinA = 999999.5, withinB = withinA * (1 + 3e-13);
  const double betweenA = total - withinA, betweenB = total - withinB;
  ASSERT_NE(versusObserved(betweenB, betweenA), Versus::Tie);
  EXPECT_EQ(versusObserved(betweenB, betweenA, total, kSingleDataTolerance), Versus::Tie);
  const double inf = std::numeric_limits<double>::infinity(),
               nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    double randomized, observed, scale;
    Versus expected;
  } cases[] = {
      {"within the tolerance of the scale", 1.0 + 0.9e-6, 1.0, 1.0, Versus::Tie},
      {"beyond it", 1.0 + 1.1e-6, 1.0, 1.0, Versus::Above},
      {"beyond it, below", 1.0 - 1.1e-6, 1.0, 1.0, Versus::Below},
      {"the scale's own sign does not matter", 1.0 - 0.9e-6, 1.0, -1.0, Versus::Tie},
      {"tiny scale", 3e-30, 3e-30 * (1 + 5e-7), 3e-30, Versus::Tie},
      {"tiny scale, real difference", 3e-30, 3e-30 * (1 + 5e-6), 3e-30, Versus::Below},
      {"huge scale", 3e30 * (1 + 5e-7), 3e30, 3e30, Versus::Tie},
      {"zero scale: exact", 1.0 + 1e-15, 1.0, 0.0, Versus::Above},
      {"undefined scale", 1.0, 1.0 + 1e-9, nan, Versus::Undefined},
      {"infinite scale, values apart", 1.0, 2.0, inf, Versus::Undefined},
      {"infinite scale, values equal", 2.0, 2.0, inf, Versus::Tie},
      {"infinite value", inf, 2.0, 1.0, Versus::Above},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(versusObserved(c.randomized, c.observed, c.scale, kSingleDataTolerance), c.expected);
    const bool tieOr = c.expected == Versus::Tie;
    EXPECT_EQ(atLeastObserved(c.randomized, c.observed, c.scale, kSingleDataTolerance),
              tieOr || c.expected == Versus::Above);
    EXPECT_EQ(atMostObserved(c.randomized, c.observed, c.scale, kSingleDataTolerance),
              tieOr || c.expected == Versus::Below);
  }
}

}  // namespace
}  // namespace fw::eng
