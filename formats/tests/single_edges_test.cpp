// The edges of single precision: a double judged by the single it rounds to, and the foot
// of the normal range in a field of few digits, worked by hand from 1.17549435e-38, the
// smallest normal single, and its neighbour 1.17549449e-38.
#include "fenwix/formats/single_edges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(NormalInDigits, TheFootOfTheRangeGoesUpOneUnitInTheLastDigit) {
  constexpr float kMin = std::numeric_limits<float>::min(),
                  kMax = std::numeric_limits<float>::max();
  const float minIn = std::nextafter(kMin, 1.0f);
  struct Case {
    double v;
    int digits;
    double given;
  };
  const Case cases[] = {
      // 1.175494e-38 and 1.17549e-38 read back as denormals.
      {kMin, 7, 1.175495e-38},
      {-kMin, 7, -1.175495e-38},
      {minIn, 7, 1.175495e-38},
      {kMin, 6, 1.1755e-38},
      {-minIn, 6, -1.1755e-38},
      {kMin, 4, 1.176e-38},
      // Digits that read back inside the range: as they are.
      {kMin, 9, kMin},
      {kMin, 2, kMin},    // 1.2e-38
      {minIn, 8, minIn},  // 1.1754945e-38
      {1.175495e-38, 7, 1.175495e-38},
      {kMax, 7, kMax},
      {-kMax, 6, -kMax},
      {1.0, 7, 1.0},
      {0.0, 7, 0.0},
      {1e-40, 7, 1e-40},  // below the range already: the import refuses it by name
  };
  for (const Case& c : cases) EXPECT_EQ(fw::eng::normalInDigits(c.v, c.digits), c.given) << c.v;
}

// The single a double rounds to, at the two edges: the midpoints below the smallest normal
// single and above the largest, worked from their bits, and the decimals either side.
TEST(SingleEdges, ADoubleIsJudgedByTheSingleItRoundsTo) {
  using fw::eng::roundsBelowNormalSingle;
  using fw::eng::roundsToFiniteSingle;
  const double floor = 0x1p-126 - 0x1p-150, ceiling = 0x1p128 - 0x1p103;
  EXPECT_FALSE(roundsBelowNormalSingle(floor));  // the tie goes to the even, normal single
  EXPECT_TRUE(roundsBelowNormalSingle(std::nextafter(floor, 0.0)));
  EXPECT_TRUE(roundsBelowNormalSingle(-std::nextafter(floor, 0.0)));
  EXPECT_FALSE(roundsBelowNormalSingle(0.0));
  EXPECT_FALSE(roundsBelowNormalSingle(1.17549435e-38));  // a hair below 2^-126
  EXPECT_FALSE(roundsBelowNormalSingle(-1.1754943e-38));
  EXPECT_TRUE(roundsBelowNormalSingle(1.1754942e-38));
  EXPECT_TRUE(roundsBelowNormalSingle(1.175494e-38));
  EXPECT_TRUE(roundsToFiniteSingle(std::nextafter(ceiling, 0.0)));
  EXPECT_FALSE(roundsToFiniteSingle(ceiling));       // the tie goes to the even, infinity
  EXPECT_TRUE(roundsToFiniteSingle(3.40282347e38));  // a hair above the largest single
  EXPECT_TRUE(roundsToFiniteSingle(-3.4028235e38));
  EXPECT_FALSE(roundsToFiniteSingle(3.4028236e38));
  EXPECT_FALSE(roundsToFiniteSingle(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_FALSE(roundsToFiniteSingle(-std::numeric_limits<double>::infinity()));
}

}  // namespace
