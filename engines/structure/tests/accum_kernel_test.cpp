// Species-area kernels on cases worked by hand: the generator's first numbers,
// the choice between enumerating and sampling, the subsets, composites and the
// statistics of a size, and the jackknife estimates.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "fenwix/structure/accum.h"
#include "fenwix/structure/accum_report.h"
#include "fw_test.h"

namespace fw::structure::accum {
namespace {

TEST(WhRand, FirstNumbersFromTheFixedStates) {
  // x = 171 (1 mod 177) = 171, y = 172 (10000 mod 176) - 35 (10000 div 176) = 22808,
  // z = 170 (3000 mod 178) - 63 (3000 div 178) = 24832; u = frac(171/30269 +
  // 22808/30307 + 24832/30323) = 0.5771311. Kept: 172, 22811, 24839.
  WhRand g;
  EXPECT_FLOAT_EQ(g.next(), 0.5771311f);
  EXPECT_EQ(g.x(), 172);
  EXPECT_EQ(g.y(), 22811);
  EXPECT_EQ(g.z(), 24839);
  // From 172, 22811, 24839: 29412, 13889, 7733, so u = 0.6849851.
  EXPECT_FLOAT_EQ(g.next(), 0.6849851f);
  EXPECT_EQ(g.x(), 29413);
  EXPECT_EQ(g.y(), 13892);
  EXPECT_EQ(g.z(), 7740);
}

std::vector<bool> enumeratedSizes(int n) {
  SubsetCount k;
  std::vector<bool> all;
  for (int m = 1; m <= n; ++m) all.push_back(k.enumerate(m, n));
  return all;
}

TEST(SubsetCount, EnumerateWhileFewerThan2000Subsets) {
  // C(13, 6) = 1716: every size of 13 units is enumerated.
  EXPECT_EQ(enumeratedSizes(13), std::vector<bool>(13, true));
  // C(14, 5) = 2002: from size 5 on every size is sampled, even the small last ones.
  std::vector<bool> fourteen(14, false);
  for (int m = 0; m < 4; ++m) fourteen[m] = true;
  EXPECT_EQ(enumeratedSizes(14), fourteen);
  // 100 units: 100 singles, then C(100, 2) = 4950.
  const auto hundred = enumeratedSizes(100);
  EXPECT_TRUE(hundred[0]);
  EXPECT_EQ(std::count(hundred.begin() + 1, hundred.end(), true), 0);
  // Exactly 2000 subsets of size 1 count as too many: no size of 2000 units is enumerated.
  const auto twoThousand = enumeratedSizes(2000);
  EXPECT_EQ(std::count(twoThousand.begin(), twoThousand.end(), true), 0);
}

TEST(Subsets, LexicographicEnumeration) {
  std::vector<int> rows(3);
  firstSubset(rows);
  std::vector<std::vector<int>> seen = {rows};
  while (nextSubset(rows, 5)) seen.push_back(rows);
  const std::vector<std::vector<int>> expected = {{0, 1, 2}, {0, 1, 3}, {0, 1, 4}, {0, 2, 3},
                                                  {0, 2, 4}, {0, 3, 4}, {1, 2, 3}, {1, 2, 4},
                                                  {1, 3, 4}, {2, 3, 4}};
  EXPECT_EQ(seen, expected);
}

TEST(Subsets, DrawnRowsAndComplement) {
  std::vector<char> marks;
  std::vector<int> rows;
  // u = 0.5771311 and 0.6849851: rows floor(5u) + 1 = 3 and 4.
  WhRand g;
  drawSubset(g, 5, 2, marks, rows);
  EXPECT_EQ(rows, (std::vector<int>{2, 3}));
  // Four of five: one row is drawn (row 3) and the subset is the rest, in order.
  WhRand h;
  drawSubset(h, 5, 4, marks, rows);
  EXPECT_EQ(rows, (std::vector<int>{0, 1, 3, 4}));
  // Every row drawn once: a draw that hits a taken row is repeated.
  WhRand r;
  drawSubset(r, 3, 3, marks, rows);  // 2m > n: nothing drawn, all rows
  EXPECT_EQ(rows, (std::vector<int>{0, 1, 2}));
  drawSubset(r, 6, 3, marks, rows);
  std::vector<int> sorted = rows;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  EXPECT_EQ(rows.size(), 3u);
}

TEST(Composite, PositiveValuesOverTheRowsOfTheSubset) {
  // 3 rows by 4 columns, stored row by row.
  const std::vector<float> x = {2, 0, -1, 0,  //
                                4, 0, 3,  0,  //
                                0, 5, 0,  0};
  const auto data = fw::eng::DataView::rowMajor(x, 3, 4);
  std::vector<float> out(4);
  const std::vector<int> rows = {0, 1};
  EXPECT_EQ(composite(data, rows, out), 2);  // columns 1 and 3
  EXPECT_EQ(out, (std::vector<float>{3, 0, 1.5f, 0}));
  const std::vector<int> one = {0};
  EXPECT_EQ(composite(data, one, out), 1);  // a negative value is no presence
  EXPECT_EQ(out, (std::vector<float>{2, 0, 0, 0}));
}

// The rows a subset draws, or the rest of them, are drawSubset's subsets, and the
// numbers are taken as drawSubset takes them, from the generator or from the stream
// made ahead on helper threads.
TEST(Subsets, PickedRowsAndTheRestAreTheDrawnSubsets) {
  struct Case {
    int n;
    std::vector<int> sizes;
  };
  const std::vector<Case> cases = {{5, {2, 4, 5, 1, 3}},
                                   {6, {3, 3, 6, 2}},
                                   {40, {1, 20, 21, 39, 40, 7, 33}},
                                   {257, {128, 129, 250}}};
  for (const Case& c : cases)
    for (const int helpers : {0, 3}) {
      SCOPED_TRACE(testing::Message() << "n " << c.n << ", helpers " << helpers);
      std::vector<char> marks;
      std::vector<int> expected, picked, rows;
      WhRand inTurn;
      WhStream stream(helpers);
      SubsetDraws draws(c.n), rest(c.n);
      for (int round = 0; round < 30; ++round)
        for (const int m : c.sizes) {
          drawSubset(inTurn, c.n, m, marks, expected);
          picked.clear();
          const int t = draws.pick(stream, m, picked);
          ASSERT_EQ(t, static_cast<int>(picked.size()));
          if (2 * m > c.n) {
            rest.rest(picked, rows);
            EXPECT_EQ(rows, expected);
          } else {
            EXPECT_EQ(picked, expected);
          }
        }
    }
}

// A generator started from its values after some numbers, found by jumping, draws the
// numbers that follow them.
TEST(WhRand, StartedFromAPlaceInTheStream) {
  WhRand inTurn;
  std::vector<float> first(5000);
  for (float& u : first) u = inTurn.next();
  for (const std::uint64_t skip : {0ull, 1ull, 255ull, 256ull, 257ull, 4000ull}) {
    WhRand from(WhRand::at(skip));
    for (std::uint64_t k = skip; k < skip + 600 && k < first.size(); ++k)
      ASSERT_EQ(from.next(), first[k]) << skip << " " << k;
  }
}

// The composites of the padded positive parts are those of the matrix, to the bit, for
// column counts on both sides of the register groups.
TEST(Composite, PositiveRowsGiveTheSameSums) {
  for (const int p : {1, 7, 8, 9, 63, 64, 65, 100, 131}) {
    SCOPED_TRACE(p);
    const int n = 23;
    std::vector<float> x(static_cast<std::size_t>(n) * p);
    unsigned seed = 12345u + static_cast<unsigned>(p);
    for (float& v : x) {
      seed = seed * 1103515245u + 12345u;
      const unsigned r = (seed >> 8) % 1000u;
      v = r < 300 ? 0.0f : r < 400 ? -static_cast<float>(r) / 7.0f : static_cast<float>(r) / 13.0f;
    }
    const auto data = fw::eng::DataView::rowMajor(x, n, p);
    const PositiveRows positive(data);
    for (const std::vector<int>& rows : {std::vector<int>{0}, std::vector<int>{22, 3, 17, 3, 9},
                                         std::vector<int>{5, 4, 3, 2, 1, 0, 6, 7, 8, 9, 10, 11}}) {
      std::vector<float> expected(static_cast<std::size_t>(p)), got(static_cast<std::size_t>(p));
      EXPECT_EQ(positive.composite(rows, got), composite(data, rows, expected));
      for (int k = 0; k < p; ++k)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(got[k]), std::bit_cast<std::uint32_t>(expected[k]))
            << k;
    }
  }
}

TEST(SizeSums, MeansAndSampleDeviations) {
  SizeSums s;
  s.add(2, 0.5f);
  s.add(3, 0.25f);
  s.add(2, 0.75f);
  const auto st = s.stats();
  EXPECT_FLOAT_EQ(st.avgSpecies, 7.0f / 3.0f);
  EXPECT_FLOAT_EQ(st.sdSpecies, std::sqrt(1.0f / 3.0f));  // (17 - 49/3) / 2
  EXPECT_FLOAT_EQ(st.avgDistance, 0.5f);
  EXPECT_FLOAT_EQ(st.sdDistance, 0.25f);  // (0.875 - 0.75) / 2 = 1/16
  SizeSums one;
  one.add(4, 0.0f);
  const auto single = one.stats();
  EXPECT_EQ(single.sdSpecies, 0.0f);
  EXPECT_EQ(single.sdDistance, 0.0f);
}

TEST(Jackknife, FromSpeciesInOneAndTwoRows) {
  // Columns present in 0, 1, 1, 2 and 3 of 3 rows: S = 4, Q1 = 2, Q2 = 1;
  // J1 = 4 + 2 (2/3), J2 = 4 + 2 (3/3) - 1 (1/(3 x 2)).
  const std::vector<float> x = {0, 1, 0, 1, 2,  //
                                0, 0, 0, 3, 2,  //
                                0, 0, 5, 0, 2};
  const Jackknife j = jackknife(fw::eng::DataView::rowMajor(x, 3, 5));
  EXPECT_EQ(j.observed, 4.0f);
  EXPECT_EQ(j.emptyColumns, 1);
  EXPECT_EQ(j.q1, 2.0f);
  EXPECT_EQ(j.q2, 1.0f);
  EXPECT_FLOAT_EQ(j.first, 4.0f + 4.0f / 3.0f);
  ASSERT_TRUE(j.second);
  EXPECT_FLOAT_EQ(*j.second, 6.0f - 1.0f / 6.0f);
  // One row: the first-order estimate is the observed count; no second order.
  const std::vector<float> one = {1, 0, 2};
  const Jackknife k = jackknife(fw::eng::DataView::rowMajor(one, 1, 3));
  EXPECT_EQ(k.first, 2.0f + 2.0f * 0.0f);
  EXPECT_FALSE(k.second);
}

// A single sample unit: the second-order estimate would divide by n(n - 1) = 0.
TEST(Jackknife, SecondOrderOfOneUnitIsPrintedAsUndefined) {
  const std::vector<float> one = {1, 0, 2};
  fwtest::TempDir dir;
  {
    TextOut out(dir / "RESULT.TXT");
    writeEstimates(out, jackknife(fw::eng::DataView::rowMajor(one, 1, 3)), 3);
  }
  const std::string text = fwtest::readFile(dir / "RESULT.TXT");
  EXPECT_NE(text.find("\r\n          2.0 = Number of species observed\r\n"
                      "          2.0 = First-order jackknife estimate\r\n"
                      "    undefined = Second-order jackknife estimate\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("            1 = Number of columns in matrix with no positive values\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace fw::structure::accum
