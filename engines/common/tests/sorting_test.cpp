// Heapsorts against std::sort, the index sort's permutation, and the ranking's
// fixed order among equal values worked out by hand.
#include "fenwix/engine/sorting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace fw::eng {
namespace {

// Equal numbers cannot be told apart, so the results must match std::sort exactly even if a
// heapsort moves ties about. Lengths 0 and 1 cover input with nothing to compare.
TEST(HeapSort, SortsLikeTheStandardSort) {
  const unsigned seed = 20261212;
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> small(-5, 5);
  for (int n : {0, 1, 2, 3, 7, 64, 1001}) {
    std::vector<float> f(static_cast<std::size_t>(n));
    std::vector<std::int32_t> k(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      f[i] = static_cast<float>(small(gen)) * 0.5f;  // many ties
      // Keys reach 500,000 either way, beyond the range of 16 bits.
      k[i] = small(gen) * 100000;
    }
    std::vector<float> fs = f;
    std::vector<std::int32_t> ks = k;
    std::sort(fs.begin(), fs.end());
    std::sort(ks.begin(), ks.end());
    heapSort(std::span<float>(f));
    heapSort(std::span<std::int32_t>(k));
    EXPECT_EQ(f, fs) << "n=" << n << " seed=" << seed;
    EXPECT_EQ(k, ks) << "n=" << n << " seed=" << seed;
  }
  std::vector<float> two = {2.0f, 1.0f};
  heapSort(std::span<float>(two));
  EXPECT_EQ(two, (std::vector<float>{1.0f, 2.0f}));
}

// The keys are read through the index and stay put. Two pairs of equal keys may come out in either
// order, since neighbours are only tested with "not greater".
TEST(IndexSort, OrdersThePositionsAndLeavesTheKeys) {
  const std::vector<float> keys = {0.3f, -1.0f, 0.3f, 7.0f, 0.0f, -1.0f, 2.5f};
  const std::vector<float> copy = keys;
  std::vector<std::int32_t> index(keys.size(), -1);
  indexSort(keys, index);
  EXPECT_EQ(keys, copy);
  std::vector<std::int32_t> seen = index;
  std::sort(seen.begin(), seen.end());
  // Sorted, the index must read 0 to 6: each position is there once, and no starting -1 is left.
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], static_cast<std::int32_t>(i));
  for (std::size_t q = 1; q < index.size(); ++q) EXPECT_LE(keys[index[q - 1]], keys[index[q]]);
}

// idx[q] is the place in the original a of the value ranked q. b receives the sorted values,
// negated for a descending order: 0.3, 0.2, 0.1 become -0.3, -0.2, -0.1.
struct RankCase {
  const char* name;
  std::vector<float> a;
  RankOrder order;
  std::vector<std::int32_t> idx;  // 0-based
  std::vector<float> sortedA;
  std::vector<float> b;
};

class RankIndexCases : public ::testing::TestWithParam<RankCase> {};

TEST_P(RankIndexCases, GivesTheOrderOfTheProcedure) {
  // A copy, because rankIndex sorts a in place and the parameter itself is const.
  RankCase c = GetParam();
  std::vector<std::int32_t> idx(c.a.size(), -1);
  std::vector<float> b(c.a.size(), 99.0f);
  rankIndex(c.a, idx, b, c.order);
  EXPECT_EQ(idx, c.idx);
  EXPECT_EQ(c.a, c.sortedA);
  EXPECT_EQ(b, c.b);
}

// For 2, 1, 1, 0, gap 2 swaps positions 0 with 2 and 1 with 3, giving 1, 0, 2, 1 from places 2, 3,
// 0, 1; gap 1 then orders these as places 3, 2, 1, 0. Three values have only gap 1, so their ties
// keep the input order.
INSTANTIATE_TEST_SUITE_P(
    Ranking, RankIndexCases,
    ::testing::Values(
        RankCase{"ascending",
                 {0.3f, 0.1f, 0.2f},
                 RankOrder::Ascending,
                 {1, 2, 0},
                 {0.1f, 0.2f, 0.3f},
                 {0.1f, 0.2f, 0.3f}},
        RankCase{"descending",
                 {0.3f, 0.1f, 0.2f},
                 RankOrder::Descending,
                 {0, 2, 1},
                 {0.3f, 0.2f, 0.1f},
                 {-0.3f, -0.2f, -0.1f}},
        RankCase{"single", {4.0f}, RankOrder::Ascending, {0}, {4.0f}, {4.0f}},
        // Gap 2 moves the second 1 ahead of the first; gap 1 never swaps equal values.
        RankCase{"tiesAcrossGaps",
                 {2.0f, 1.0f, 1.0f, 0.0f},
                 RankOrder::Ascending,
                 {3, 2, 1, 0},
                 {0.0f, 1.0f, 1.0f, 2.0f},
                 {0.0f, 1.0f, 1.0f, 2.0f}},
        RankCase{"tiesKeptAtOneGap",
                 {1.0f, 1.0f, 0.0f},
                 RankOrder::Ascending,
                 {2, 0, 1},
                 {0.0f, 1.0f, 1.0f},
                 {0.0f, 1.0f, 1.0f}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(RankIndex, EmptyInputOnlyNegatesForDescending) {
  std::vector<float> a;
  std::vector<std::int32_t> idx;
  std::vector<float> b;
  rankIndex(a, idx, b, RankOrder::Descending);
  EXPECT_TRUE(a.empty());
}

TEST(Upcase, ChangesOnlyLowerCaseLetters) {
  EXPECT_EQ(upcase('a'), 'A');
  EXPECT_EQ(upcase('z'), 'Z');
  // The backquote and the brace are the ASCII neighbours of a and z, so they catch a range that is
  // off by one. The byte E9 is negative where char is signed and must come back unchanged.
  for (char c : {'A', 'Z', '0', ' ', '`', '{', '\xe9'}) EXPECT_EQ(upcase(c), c);
}

}  // namespace
}  // namespace fw::eng
