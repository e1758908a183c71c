// The comparison with the observed statistic against a scale and a tolerance: within the
// tolerance of the scale a tie, beyond it a real difference, on both sides.
#include "fenwix/engine/ties.h"

#include <gtest/gtest.h>

#include <limits>

namespace fw::eng {
namespace {

constexpr double kTolerance = 0x1p-20;  // rounding per unit of scale, 9.5e-7

TEST(Ties, AgainstTheScaleOfTheTerms) {
  // A between-groups sum of squares: the total 1e6 less the within-groups one. Two
  // groupings that tie exactly differ by the rounding of the total, far more than the
  // rounding of the small difference itself.
  const double total = 1e6, withinA = 999999.5, withinB = withinA * (1 + 3e-13);
  const double betweenA = total - withinA, betweenB = total - withinB;
  ASSERT_NE(versusObserved(betweenB, betweenA, betweenA, 1e-9), Versus::Tie);  // its own size
  EXPECT_EQ(versusObserved(betweenB, betweenA, total, kTolerance), Versus::Tie);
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
    EXPECT_EQ(versusObserved(c.randomized, c.observed, c.scale, kTolerance), c.expected);
  }
}

}  // namespace
}  // namespace fw::eng
