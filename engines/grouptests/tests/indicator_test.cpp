// Indicator values of one arrangement against labdsv::indval x 100
// (reference/matcorr_fidelity_reference.R) and the worked cases of perfect
// indication and ties.
#include "indicator.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

#include "reference/matcorr_fidelity_reference.inc"

using namespace fw::grouptests;

// Single-precision sums and quotients of small counts.
constexpr double kSingle = 2e-5;

// Indicator values do not depend on the scale of the abundances: at 5e37 the group sums
// pass the single-precision maximum.
TEST(Indicator, TablesEqualLabdsvAtEveryScale) {
  for (double scale : {1.0, 5e37}) {
    SCOPED_TRACE(scale);
    std::vector<float> x;
    for (const auto& row : kIndvalData)
      for (double v : row) x.push_back(static_cast<float>(v * scale));
    // Groups by first appearance: code 3 is group 0, code 1 group 1, code 2 group 2.
    const int ordinalOfCode[4] = {-1, 1, 2, 0};
    std::vector<int> groupOf, sizes(3, 0);
    for (int code : kIndvalGroups) {
      groupOf.push_back(ordinalOfCode[code]);
      ++sizes[ordinalOfCode[code]];
    }
    const SpeciesColumns s = SpeciesColumns::from(x, 10, 5);
    std::vector<float> sums;
    std::vector<int> counts;
    for (int j = 0; j < 5; ++j) {
      float ra[3], rf[3], iv[3];
      int maxGroup = -1;
      const float best = columnIndicator(s, j, groupOf, sizes, ra, rf, iv, maxGroup, sums, counts);
      double refBest = 0;
      for (int code = 1; code <= 3; ++code) {
        const int g = ordinalOfCode[code];
        EXPECT_NEAR(ra[g], kIndval_relabu[j][code - 1], kSingle * 100) << j << " " << code;
        EXPECT_NEAR(rf[g], kIndval_relfrq[j][code - 1], kSingle * 100) << j << " " << code;
        EXPECT_NEAR(iv[g], kIndval_indval[j][code - 1], kSingle * 100) << j << " " << code;
        refBest = std::max(refBest, kIndval_indval[j][code - 1]);
      }
      EXPECT_NEAR(best, refBest, kSingle * 100);
      EXPECT_EQ(iv[maxGroup], best);
    }
  }
}

TEST(Indicator, PerfectIndicationAndTiesGoToTheFirstGroup) {
  // Column 0 present in every row of group 1 only; column 1 equal in both groups.
  const std::vector<float> x{0, 2, 0, 2, 3, 2, 4, 2};
  const std::vector<int> groupOf{0, 0, 1, 1}, sizes{2, 2};
  const SpeciesColumns s = SpeciesColumns::from(x, 4, 2);
  std::vector<float> sums;
  std::vector<int> counts;
  float ra[2], rf[2], iv[2];
  int g = -1;
  EXPECT_EQ(columnIndicator(s, 0, groupOf, sizes, ra, rf, iv, g, sums, counts), 100.0f);
  EXPECT_EQ(g, 1);
  EXPECT_EQ(ra[0], 0.0f);
  EXPECT_EQ(rf[1], 100.0f);
  EXPECT_EQ(columnIndicator(s, 1, groupOf, sizes, ra, rf, iv, g, sums, counts), 50.0f);
  EXPECT_EQ(g, 0);
}

}  // namespace
