// The comparison with the observed statistic: within the rounding bound a tie, beyond it
// a real difference, on both sides; never a tie beyond kWidestTie of the values, whatever
// the bound; and every pair of values placed.
#include "fenwix/engine/ties.h"

#include <gtest/gtest.h>

#include <limits>

namespace fw::eng {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::numeric_limits<double>::quiet_NaN();

TEST(Ties, WithinTheBoundButNeverBeyondTheWidestTie) {
  const struct {
    const char* name;
    double randomized, observed, bound;
    Versus expected;
  } cases[] = {
      {"within the bound", 1.0 + 2e-14, 1.0, 3e-14, Versus::Tie},
      {"just beyond it, above", 1.0 + 4e-14, 1.0, 3e-14, Versus::Above},
      {"just beyond it, below", 1.0 - 4e-14, 1.0, 3e-14, Versus::Below},
      {"the bound's sign does not matter", 1.0 - 2e-14, 1.0, -3e-14, Versus::Tie},
      {"no bound: equal values alone", 1.0 + 2.3e-16, 1.0, 0.0, Versus::Above},
      {"at 1e-30", 3e-30 * (1 + 2e-14), 3e-30, 3e-30 * 3e-14, Versus::Tie},
      {"at 1e-30, beyond", 3e-30 * (1 + 4e-14), 3e-30, 3e-30 * 3e-14, Versus::Above},
      {"at 1e30", 3e30 * (1 - 2e-14), 3e30, 3e30 * 3e-14, Versus::Tie},
      {"at 1e30, beyond", 3e30 * (1 - 4e-14), 3e30, 3e30 * 3e-14, Versus::Below},
      // A bound wider than kWidestTie of the values decides nothing beyond it.
      {"a wide bound: within the widest tie", 1.0 + 0.9e-10, 1.0, 1e-6, Versus::Tie},
      {"a wide bound: a near miss of 1e-9", 1.0 + 1e-9, 1.0, 1e-6, Versus::Above},
      {"a wide bound: a near miss of 1e-9 below", 1.0 - 1e-9, 1.0, 1e-6, Versus::Below},
      {"a wide bound: just beyond the widest tie", 1.0 - 1.1e-10, 1.0, 1.0, Versus::Below},
      {"an infinite bound orders the values", 2.0, 1.0, kInf, Versus::Above},
      {"an infinite bound: equal values tie", 2.0, 2.0, kInf, Versus::Tie},
      {"a bound that is not a number orders the values", 1.0, 2.0, kNan, Versus::Below},
      {"the widest tie is of the larger value", -1e-3, 1e-3, kInf, Versus::Below},
      {"equal infinities", kInf, kInf, 1.0, Versus::Tie},
      {"an infinity above a finite value", kInf, 2.0, kInf, Versus::Above},
      {"an infinity below a finite value", -kInf, 2.0, kInf, Versus::Below},
      {"a finite value below an infinity", 2.0, kInf, 1.0, Versus::Below},
      // What cannot be placed counts as reaching the observed value from either side.
      {"a randomized value that is not a number", kNan, 2.0, 1.0, Versus::Tie},
      {"an observed value that is not a number", 2.0, kNan, 1.0, Versus::Tie},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(versusWithin(c.randomized, c.observed, c.bound), c.expected);
  }
}

// A statistic that cancels to less than its terms (a ratio whose numerator is a
// difference, exactly 0 in every arrangement) is measured against the terms' scale:
// rounding noise around 0 ties within its bound, a near miss of 1e-9 of the scale never.
TEST(Ties, AStatisticThatCancelsIsMeasuredAgainstItsTerms) {
  const double noise = 1.8e-15, bound = 6e-13;
  EXPECT_EQ(versusWithin(-noise, noise, bound), Versus::Below);  // against the values alone
  EXPECT_EQ(versusWithin(-noise, noise, bound, 1.0), Versus::Tie);
  EXPECT_EQ(versusWithin(1e-9, 0.0, kInf, 1.0), Versus::Above);
  EXPECT_EQ(versusWithin(0.9e-10, 0.0, kInf, 1.0), Versus::Tie);
  EXPECT_EQ(versusWithin(3.0 + 1e-9 * 3.0, 3.0, kInf, 1.0), Versus::Above);  // the values rule
  EXPECT_EQ(versusWithin(-noise, noise, bound, -1.0), Versus::Tie);          // its size alone
  EXPECT_EQ(versusWithin(1.0, 2.0, 0.5, kInf), Versus::Below);  // no scale is unbounded
  EXPECT_TRUE(decisive(noise, bound, 1.0));
  EXPECT_FALSE(decisive(noise, bound));
}

TEST(Ties, ABoundDecidesWithinHalfTheWidestTie) {
  EXPECT_TRUE(decisive(2.0, 0.5 * kWidestTie * 2.0));
  EXPECT_FALSE(decisive(2.0, 0.51 * kWidestTie * 2.0));
  EXPECT_TRUE(decisive(-2.0, -0.5 * kWidestTie * 2.0));
  EXPECT_TRUE(decisive(1e-30, 0.0));
  EXPECT_TRUE(decisive(1e30, 1e19));
  EXPECT_FALSE(decisive(1e30, 1e21));
  EXPECT_FALSE(decisive(0.0, 1e-300));
  EXPECT_FALSE(decisive(1.0, kInf));
  EXPECT_FALSE(decisive(1.0, kNan));
  EXPECT_FALSE(decisive(kInf, 0.0));
  EXPECT_FALSE(decisive(kNan, 0.0));
  // Two values decided so tie within their bounds together, which stay within the widest
  // tie of the larger.
  const double a = 1.0, b = 1.0 + 0.9e-10, bound = 0.5 * kWidestTie;
  ASSERT_TRUE(decisive(a, bound) && decisive(b, bound));
  EXPECT_EQ(versusWithin(b, a, bound + bound), Versus::Tie);
}

// Two values with their bounds are placed without computing them again when their order is
// certain beyond the bounds, or when a difference within the bounds is a tie the widest
// tie allows; otherwise, whatever the values, the test must compute them more accurately.
TEST(Ties, TwoBoundsDecideWhenTheyOrderTheValuesOrFitTheWidestTie) {
  const struct {
    const char* name;
    double value, bound, other, otherBound, magnitude;
    bool decided;
  } cases[] = {
      {"apart beyond both bounds", 1.0 + 3e-8, 1e-8, 1.0, 1e-8, 0.0, true},
      {"apart within both bounds, too wide to tie", 1.0 + 1.9e-8, 1e-8, 1.0, 1e-8, 0.0, false},
      {"below, within both bounds", 1.0 - 1.9e-8, 1e-8, 1.0, 1e-8, 0.0, false},
      {"within bounds that fit the widest tie", 1.0 + 1e-12, 5e-11, 1.0, 5e-11, 0.0, true},
      {"within bounds just wider than it", 1.0 + 1e-12, 5.1e-11, 1.0, 5e-11, 0.0, false},
      {"at 1e30", 1e30 * (1 + 1e-12), 5e19, 1e30, 5e19, 0.0, true},
      {"at 1e-30, too wide", 1e-30 * (1 + 1e-12), 1e-38, 1e-30, 1e-38, 0.0, false},
      {"a cancelling statistic against its terms", 1e-15, 1e-12, -1e-15, 1e-12, 1.0, true},
      {"the same without them", 1e-15, 1e-12, -1e-15, 1e-12, 0.0, false},
      {"an infinite bound", 2.0, kInf, 1.0, 0.0, 0.0, false},
      {"a bound that is not a number", 2.0, kNan, 1.0, 0.0, 0.0, false},
      {"a value that is not finite is placed as it is", kInf, 1.0, 1.0, 1.0, 0.0, true},
      {"an observed value that is not a number", 1.0, 1.0, kNan, 1.0, 0.0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decides(c.value, c.bound, c.other, c.otherBound, c.magnitude), c.decided);
    EXPECT_EQ(decides(c.other, c.otherBound, c.value, c.bound, c.magnitude), c.decided);
  }
}

}  // namespace
}  // namespace fw::eng
