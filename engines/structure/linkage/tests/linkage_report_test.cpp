// The cluster engine's report pieces on small hand-worked cases: percent chaining
// against the formula's bounds, the names of the group columns, the columns of
// the fusions and the text dendrogram of three items drawn by hand.
#include "linkage_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fw_test.h"
#include "linkage_groups.h"

namespace {

using fwtest::lines;

using fw::linkage::Fusion;

// Depths of a tree that adds one item per fusion: the first two items n - 1, then
// n - 2, ..., 1.
std::vector<int> chainedDepths(int n) {
  std::vector<int> d = {n - 1};
  for (int k = n - 1; k >= 1; --k) d.push_back(k);
  return d;
}

TEST(PercentChaining, BoundsOfTheChainedAndTheBalancedTree) {
  bool bad = false;
  // n = 5: MIN = 2.4, MAX = 2.8; depths summing to 13 give (2.6 - 2.4) / 0.4 = 50 %.
  EXPECT_NEAR(*fw::linkage::percentChaining({3, 3, 3, 2, 2}, bad), 50.0f, 1e-4);
  EXPECT_FLOAT_EQ(*fw::linkage::percentChaining(chainedDepths(5), bad), 100.0f);
  EXPECT_FLOAT_EQ(*fw::linkage::percentChaining(chainedDepths(40), bad), 100.0f);
  // Balanced trees at powers of two, where the floating logarithm would miss g.
  for (int g : {3, 4, 5, 10}) {
    const std::vector<int> balanced(static_cast<std::size_t>(1) << g, g);
    EXPECT_FLOAT_EQ(*fw::linkage::percentChaining(balanced, bad), 0.0f) << "2^" << g;
  }
  EXPECT_FALSE(fw::linkage::percentChaining({1, 1}, bad).has_value());
  EXPECT_FALSE(fw::linkage::percentChaining({2, 2, 1, 1}, bad).has_value());
  EXPECT_FALSE(bad);
}

TEST(GroupColumnName, LevelDigitsFollowTheNameWithinEightCharacters) {
  struct Case {
    const char* name;
    bool all;
    int k;
    const char* want;
  } cases[] = {
      {"Clust", false, 3, "Clust   "},   {"Clust", true, 4, "Clust4  "},
      {"Clust", true, 12, "Clust12 "},   {"ABCDEFGH", true, 12, "ABCDEF12"},
      {"ABCDEFGH", true, 5, "ABCDEFG5"}, {"", true, 7, "7       "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fw::linkage::groupColumnName(c.name, c.all, c.k), c.want) << c.name;
}

TEST(FusionColumns, FirstInColumnOneLastInTheLastColumn) {
  EXPECT_EQ(fw::linkage::fusionColumns({1.0f, 2.0f, 5.0f}, 1.0f, 5.0f, 64),
            (std::vector<int>{1, 16, 64}));
  // All levels equal: every fusion in the last column.
  EXPECT_EQ(fw::linkage::fusionColumns({3.0f}, 3.0f, 3.0f, 64), (std::vector<int>{64}));
}

// Three items A, B, C: B and C fuse at level 1, then A with them at level 3.
struct Three {
  std::vector<Fusion> fusions{{1, 2, 1, 1, 2.0f, 1.0f}, {0, 1, 1, 2, 4.0f, 3.0f}};
  std::vector<int> order{0, 1, 2};
  std::vector<std::string> names{"A", "B", "C"};
};

TEST(TextDendrogram, NarrowSingleSpacedThreeItems) {
  fwtest::TempDir dir;
  const auto file = dir / "r.txt";
  {
    fw::eng::TextOut out(file);
    const Three t;
    ASSERT_TRUE(
        fw::linkage::writeTextDendrogram(out, dir / "PICT.TMP", t.fusions, t.order, t.names, {}));
    out.close();
  }
  const std::string text = fwtest::readFile(file);
  const auto ls = lines(text);
  // Four empty lines, the distance title and values, the scale, the information
  // title and values, the scale, then one line per leaf.
  ASSERT_EQ(ls.size(), 4u + 6u + 3u);
  EXPECT_EQ(ls[4], std::string(25, ' ') + "Distance (Objective Function)");
  EXPECT_EQ(ls[5],
            "         1.000           1.500           2.000           2.500           3.000");
  const std::string scale = "-------+-------+-------+-------+-------+-------+-------+-------+";
  EXPECT_EQ(ls[6], std::string(10, ' ') + "|" + scale);
  EXPECT_EQ(ls[8], "     100.000          75.000          50.000          25.000           0.000");
  // Fusion 1 at column 1 joins lines 2 and 3; fusion 2 at column 64 joins line 1 and
  // the middle of lines 2-3 (line 2).
  const std::string bar(62, '-');
  EXPECT_EQ(ls[10], "A         " + std::string(63, '-') + "|");
  EXPECT_EQ(ls[11], "B         |" + bar + "|");
  EXPECT_EQ(ls[12], "C         |" + std::string(63, ' '));
  EXPECT_FALSE(std::filesystem::exists(dir / "PICT.TMP"));
}

// The three items at levels L = 2^40 (about 1.1e12) and 3L: the labels lo, 1.5L, 2L,
// 2.5L and 3L are too wide for F14.3 and F16.3 and take the exponent form of the same
// width, each after a blank; the first fusion still lies at column 1 (the smallest
// level is the scale's start, whatever its size).
TEST(TextDendrogram, LargeLevelsKeepTheirScale) {
  fwtest::TempDir dir;
  const auto file = dir / "r.txt";
  {
    fw::eng::TextOut out(file);
    Three t;
    const float l = 1099511627776.0f;
    t.fusions[0].level = l;
    t.fusions[1].level = 3 * l;
    ASSERT_TRUE(
        fw::linkage::writeTextDendrogram(out, dir / "PICT.TMP", t.fusions, t.order, t.names, {}));
    out.close();
  }
  const auto ls = lines(fwtest::readFile(file));
  ASSERT_EQ(ls.size(), 4u + 6u + 3u);
  EXPECT_EQ(ls[5],
            " 0.1099512E+13 0.164926744E+13 0.219902326E+13 0.274877907E+13 0.329853488E+13");
  EXPECT_EQ(ls[11], "B         |" + std::string(62, '-') + "|");
}

TEST(TextDendrogram, WideDoubleSpacedPutsTheRightHalfAfterTheBody) {
  fwtest::TempDir dir;
  const auto file = dir / "r.txt";
  {
    fw::eng::TextOut out(file);
    const Three t;
    fw::linkage::TextDendrogramStyle s;
    s.wide = true;
    s.doubleSpaced = true;
    ASSERT_TRUE(
        fw::linkage::writeTextDendrogram(out, dir / "PICT.TMP", t.fusions, t.order, t.names, s));
    out.close();
  }
  const auto ls = lines(fwtest::readFile(file));
  ASSERT_EQ(ls.size(), 10u + 5u + 8u + 6u + 5u);
  // The left half's axis: lo and the first four eighths.
  EXPECT_EQ(ls[5],
            "         1.000           1.250           1.500           1.750           2.000");
  EXPECT_EQ(ls[8], "     100.000          87.500          75.000          62.500          50.000");
  // Leaves on lines 1, 3, 5; the even lines carry no name; fusion 2 (column 128)
  // meets the middle of lines 3-5 on line 4.
  EXPECT_EQ(ls[10], "A         " + std::string(64, '-'));
  EXPECT_EQ(ls[11], std::string(74, ' '));
  EXPECT_EQ(ls[12], "B         |" + std::string(63, ' '));
  EXPECT_EQ(ls[13], "          |" + std::string(63, '-'));
  EXPECT_EQ(ls[14], "C         |" + std::string(63, ' '));
  // Eight empty lines, then the right half's axis and body.
  EXPECT_EQ(ls[23], std::string(25, ' ') + "Distance (Objective Function)");
  EXPECT_EQ(ls[24], "       2.000           2.250           2.500           2.750           3.000");
  const std::string rightScale =
      "+---------------+---------------+---------------+---------------+";
  EXPECT_EQ(ls[25], std::string(8, ' ') + rightScale);
  EXPECT_EQ(ls[27], "      50.000          37.500          25.000          12.500           0.000");
  EXPECT_EQ(ls[28], std::string(8, ' ') + rightScale);
  EXPECT_EQ(ls[29], std::string(9, ' ') + std::string(63, '-') + "|");
  EXPECT_EQ(ls[30], std::string(9, ' ') + std::string(63, ' ') + "|");
  EXPECT_EQ(ls[32], std::string(9, ' ') + std::string(63, '-') + "|");
  EXPECT_EQ(ls[33], std::string(9, ' ') + std::string(64, ' '));
  EXPECT_FALSE(std::filesystem::exists(dir / "PICT.TMP"));
}

}  // namespace
