#include "fenwix/engine/exact_data.h"

#include <gtest/gtest.h>

#include <charconv>
#include <limits>

namespace {

using fw::eng::decimalValue;
using fw::eng::roundingBound;
using fw::eng::Versus;
using fw::eng::versusWithin;

// The single's decimal, widened, is the double a typed decimal reads as: equal decimals
// from any arithmetic path give equal doubles, where the singles' own values differ from
// the decimals by single rounding.
TEST(ExactData, TheDecimalOfASingleIsTheDoubleOfWhatWasTyped) {
  struct Case {
    float single;
    double typed;
  } cases[] = {
      {0.0015f, 0.0015},
      {0.0005f * 3.0f, 0.0015},
      {0.1f, 0.1},
      {1e-30f, 1e-30},
      {3e37f, 3e37},
      {-2.5f, -2.5},
      {123456.7f, 123456.7},
      {7.0f, 7.0},
      {16777216.0f, 16777216.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decimalValue(c.single), c.typed) << c.typed;
  }
  EXPECT_NE(static_cast<double>(0.0015f), 0.0015);  // why the widening is needed
  // The same decimals in long double, each the long double a typed decimal reads as.
  for (const Case& c : cases) {
    char typed[40];
    const auto end = std::to_chars(typed, typed + sizeof typed, c.typed).ptr;
    long double expected = 0;
    std::from_chars(typed, end, expected);
    EXPECT_EQ(fw::eng::wideDecimalValue(c.single), expected) << c.typed;
  }
  EXPECT_EQ(fw::eng::wideDecimalValue(0.1f), 0.1L);
  EXPECT_NE(static_cast<long double>(fw::eng::decimalValue(0.1f)), 0.1L);  // double holds less
  EXPECT_TRUE(std::isinf(decimalValue(std::numeric_limits<float>::infinity())));
  EXPECT_TRUE(std::isnan(decimalValue(std::numeric_limits<float>::quiet_NaN())));
}

// Neighbouring singles stay apart: the widening never merges two values.
TEST(ExactData, NeighbouringSinglesKeepDistinctDecimals) {
  for (float v : {0.0015f, 1.0f, 1e-30f, 3e37f, 0.3333333f}) {
    const float up = std::nextafter(v, std::numeric_limits<float>::infinity());
    EXPECT_LT(decimalValue(v), decimalValue(up)) << v;
  }
}

TEST(ExactData, RoundingBoundIsGammaOfTheCount) {
  EXPECT_EQ(roundingBound(0), 0.0);
  EXPECT_DOUBLE_EQ(roundingBound(1), 0x1p-53 / (1 - 0x1p-53));
  EXPECT_NEAR(roundingBound(1000) / (1000 * 0x1p-53), 1.0, 1e-12);
  // Long double's roundings, where it is wider than double (x86-64's 64-bit mantissa).
  EXPECT_EQ(fw::eng::kRoundoff<double>, 0x1p-53);
  if (std::numeric_limits<long double>::digits == 64) {
    EXPECT_EQ(fw::eng::kRoundoff<long double>, 0x1p-64);
    EXPECT_DOUBLE_EQ(roundingBound(3, fw::eng::kRoundoff<long double>),
                     3 * 0x1p-64 / (1 - 3 * 0x1p-64));
  }
}

// A tie is a difference within the bound, on both sides of it.
TEST(ExactData, ATieIsADifferenceWithinTheBound) {
  EXPECT_EQ(versusWithin(10.0, 10.0, 0.0), Versus::Tie);
  EXPECT_EQ(versusWithin(10.0 + 1e-14, 10.0, 2e-14), Versus::Tie);
  EXPECT_EQ(versusWithin(10.0 + 3e-14, 10.0, 2e-14), Versus::Above);
  EXPECT_EQ(versusWithin(10.0 - 3e-14, 10.0, 2e-14), Versus::Below);
  EXPECT_EQ(versusWithin(std::nan(""), 10.0, 1.0), Versus::Tie);  // counted as reaching it
}

}  // namespace
