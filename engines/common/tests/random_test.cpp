// The generator's sequences bit for bit, and the multisets and draw order of the
// permutation and the shuffle within columns.
#include "fenwix/engine/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <numeric>
#include <vector>

namespace fw::eng {
namespace {

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

std::vector<std::uint32_t> firstDraws(std::int32_t seed, int count) {
  RandomState state;
  std::vector<std::uint32_t> out;
  for (int i = 0; i < count; ++i) out.push_back(bits(urand(seed, state)));
  return out;
}

TEST(Urand, ReproducesKnownSequences) {
  const std::vector<std::uint32_t> minusOne = {0x3EC7B3A6, 0x3E2F4187, 0x3F247345, 0x3F5E6D1A,
                                               0x3E2EA920};
  EXPECT_EQ(firstDraws(-1, 5), minusOne);
  RandomState state;
  std::int32_t seed = -1;
  EXPECT_FLOAT_EQ(urand(seed, state), 0.390042484f);
  EXPECT_EQ(seed, 1) << "a restart sets the seed to 1";
  const std::vector<std::uint32_t> minus5678 = {0x3EDED338, 0x3EC3E8E3, 0x3F7A1CE4};
  EXPECT_EQ(firstDraws(-5678, 3), minus5678);
}

TEST(Urand, NegativeSeedRestartsAndFreshStateRestartsWhateverTheSeed) {
  RandomState state;
  std::int32_t seed = -1;
  for (int i = 0; i < 10; ++i) urand(seed, state);
  seed = -1;
  EXPECT_EQ(bits(urand(seed, state)), 0x3EC7B3A6u);
  // A fresh state restarts even for a non-negative seed: seed 1 restarts like
  // seed -1 does, from 54773 - seed.
  const std::vector<std::uint32_t> fromOne = firstDraws(1, 3);
  const std::vector<std::uint32_t> fromZero = firstDraws(0, 3);
  EXPECT_NE(fromOne, fromZero);
  RandomState fresh;
  std::int32_t zero = 0;
  urand(zero, fresh);
  EXPECT_TRUE(fresh.initialized);
  EXPECT_EQ(zero, 1);
}

TEST(Urand, StaysWithinZeroOneForAnySeed) {
  for (std::int32_t start :
       {-1, -5678, -259199, -2147483647 - 1, 0, 54773, 54774, 100000, 2147483647}) {
    RandomState state;
    std::int32_t seed = start;
    for (int i = 0; i < 2000; ++i) {
      const float u = urand(seed, state);
      ASSERT_GE(u, 0.0f) << "seed " << start;
      ASSERT_LT(u, 1.0f) << "seed " << start;
    }
  }
}

// The draw order: element g of the result is v(k) with k = 1 + trunc(i u), i the
// count still undrawn, and v(i) then fills the hole at k.
std::vector<std::int32_t> permuteByHand(std::vector<std::int32_t> v, RandomState state) {
  const int n = static_cast<int>(v.size());
  std::vector<std::int32_t> w;
  for (int i = n; i >= 1; --i) {
    int k;
    do {
      std::int32_t one = 1;
      k = 1 + static_cast<int>(static_cast<float>(i) * urand(one, state));
    } while (k > i);
    w.push_back(v[k - 1]);
    v[k - 1] = v[i - 1];
  }
  return w;
}

// Deviates drawn a block at a time are urand's, in its order, and leave its state, for
// counts below, at and across the block length.
TEST(Urand, FilledDeviatesAreTheDrawnOnes) {
  for (const std::size_t count : {0u, 1u, 255u, 256u, 257u, 1000u, 4096u}) {
    SCOPED_TRACE(count);
    RandomState drawn, filled;
    std::int32_t seed = -2718;
    urand(seed, drawn);
    seed = -2718;
    urand(seed, filled);
    std::vector<float> out(count);
    urandFill(filled, out);
    for (std::size_t t = 0; t < count; ++t) ASSERT_EQ(out[t], urand(seed, drawn)) << t;
    EXPECT_EQ(filled.ix1, drawn.ix1);
    EXPECT_EQ(filled.ix2, drawn.ix2);
    EXPECT_EQ(filled.ix3, drawn.ix3);
    EXPECT_EQ(filled.table, drawn.table);
  }
}

// A state moved on without drawing is the state the draws leave, stored deviates
// included, and the numbers after it are the same; from the seed's first draw on and
// from further along, across a whole period of the slot-picking generator.
TEST(Urand, AdvancedStateIsTheStateAfterTheDraws) {
  for (const std::int32_t first : {-1, -4711}) {
    RandomState start;
    std::int32_t seed = first;
    urand(seed, start);
    for (const std::uint64_t skip : {0ull, 1ull, 2ull, 96ull, 97ull, 98ull, 1000ull, 243001ull}) {
      SCOPED_TRACE(skip);
      RandomState drawn = start;
      for (std::uint64_t t = 0; t < skip; ++t) urand(seed, drawn);
      RandomState jumped = advanced(start, skip);
      EXPECT_EQ(jumped.ix1, drawn.ix1);
      EXPECT_EQ(jumped.ix2, drawn.ix2);
      EXPECT_EQ(jumped.ix3, drawn.ix3);
      for (std::size_t j = 0; j < drawn.table.size(); ++j)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(jumped.table[j]),
                  std::bit_cast<std::uint32_t>(drawn.table[j]))
            << j;
      for (int t = 0; t < 300; ++t) ASSERT_EQ(urand(seed, jumped), urand(seed, drawn)) << t;
    }
  }
}

TEST(Permute, KeepsTheMultisetAndFollowsTheDrawOrder) {
  RandomState state;
  std::int32_t seed = -42;
  urand(seed, state);
  for (int n : {2, 3, 10, 101}) {
    std::vector<std::int32_t> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[i] = (i * 7) % 5;  // repeated values
    const std::vector<std::int32_t> expected = permuteByHand(v, state);
    std::vector<std::int32_t> work(v.size() + 3, -99);
    std::vector<std::int32_t> sortedBefore = v;
    permute(v, work, state);
    EXPECT_EQ(v, expected) << "n=" << n;
    std::vector<std::int32_t> sortedAfter = v;
    std::sort(sortedBefore.begin(), sortedBefore.end());
    std::sort(sortedAfter.begin(), sortedAfter.end());
    EXPECT_EQ(sortedBefore, sortedAfter);
  }
}

TEST(Permute, OneElementIsLeftAloneAndDrawsNothing) {
  RandomState state;
  std::int32_t seed = -7;
  urand(seed, state);
  const RandomState before = state;
  std::vector<std::int32_t> v = {5};
  std::vector<std::int32_t> work(1);
  permute(v, work, state);
  EXPECT_EQ(v[0], 5);
  EXPECT_EQ(state.ix1, before.ix1);
}

class CountingProgress : public ProgressSink {
 public:
  int cancelAtUpdate = 0;
  int cancelAtPosition = -1;
  int updates = 0;
  bool update(std::string_view caption) override {
    last = std::string(caption);
    return ++updates == cancelAtUpdate;
  }
  bool gauge(int permille) override {
    positions.push_back(permille);
    return permille == cancelAtPosition;
  }
  std::string last;
  std::vector<int> positions;
};

TEST(ShuffleColumns, SwapsWithAnotherRowInDrawOrderAndKeepsColumns) {
  const int n = 6, p = 3;
  std::vector<float> x(n * p);
  for (int i = 0; i < n * p; ++i) x[i] = static_cast<float>(i % 4) + 0.25f * (i / 4);
  RandomState state;
  std::int32_t seed = -99;
  urand(seed, state);

  // Expected by the rule: for each column, row by row, swap with k != i drawn as 1 + trunc(u n).
  std::vector<float> expected = x;
  RandomState replay = state;
  for (int j = 0; j < p; ++j) {
    for (int i = 1; i <= n; ++i) {
      int k;
      do {
        std::int32_t one = 1;
        k = 1 + static_cast<int>(urand(one, replay) * static_cast<float>(n));
      } while (k == i);
      std::swap(expected[j * n + i - 1], expected[j * n + k - 1]);
    }
  }
  CountingProgress progress;
  const EngineError err = shuffleColumns(x, n, p, state, &progress);
  EXPECT_EQ(err.code, 0);
  EXPECT_EQ(x, expected);
  EXPECT_EQ(progress.last, "Shuffling within columns...");
  EXPECT_EQ(progress.positions, (std::vector<int>{500, 1000})) << "column 1 is position 0";
  for (int j = 0; j < p; ++j) {
    std::vector<float> before(n), after(n);
    for (int i = 0; i < n; ++i) {
      before[i] = static_cast<float>((j * n + i) % 4) + 0.25f * ((j * n + i) / 4);
      after[i] = x[j * n + i];
    }
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(before, after) << "column " << j;
  }
}

TEST(ShuffleColumns, CancelAtTheCaptionMovesNothing) {
  std::vector<float> x = {1, 2, 3, 4};
  RandomState state;
  CountingProgress progress;
  progress.cancelAtUpdate = 1;
  EXPECT_EQ(shuffleColumns(x, 2, 2, state, &progress).code, 50);
  EXPECT_EQ(x, (std::vector<float>{1, 2, 3, 4}));
  // A cancel from the gauge before column 2 leaves that column untouched.
  CountingProgress quietCaption;
  quietCaption.cancelAtPosition = 1000;
  const EngineError err = shuffleColumns(x, 2, 2, state, &quietCaption);
  EXPECT_EQ(err.code, 50);
  EXPECT_EQ(x[2], 3.0f);
  EXPECT_EQ(x[3], 4.0f);
  // The caller's own loop tick, when given, takes the place of the gauge position.
  std::vector<int> ticks;
  EXPECT_EQ(shuffleColumns(x, 2, 2, state, &quietCaption,
                           [&](int first, int last, int current) {
                             ticks.insert(ticks.end(), {first, last, current});
                             return false;
                           })
                .code,
            0);
  EXPECT_EQ(ticks, (std::vector<int>{1, 2, 1, 1, 2, 2}));
}

// The index (0..5) of the order of a three-value column holding 1, 2 and 3.
int orderOfThree(const float* c) {
  return 2 * (static_cast<int>(c[0]) - 1) + (c[1] < c[2] ? 0 : 1);
}

TEST(PermuteColumns, EveryOrderOfAColumnIsEquallyLikely) {
  // 6000 three-row columns, each from 1, 2, 3, on one seeded stream: every one of the
  // six orders turns up about 1000 times (sd 28.9; 5 sd allowed).
  constexpr int p = 6000;
  std::vector<float> x;
  for (int j = 0; j < p; ++j) x.insert(x.end(), {1, 2, 3});
  RandomState state;
  std::int32_t seed = -4321;
  urand(seed, state);
  ASSERT_EQ(permuteColumns(x, 3, p, state).code, 0);
  std::vector<int> count(6, 0);
  for (int j = 0; j < p; ++j) ++count[orderOfThree(&x[3 * j])];
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(count[k], 1000, 145) << "order " << k;

  // The same odds across the clock seeds JUMBLE uses, one column per seed; a value
  // stays in its row of five one time in five (here 0.2 * 3000, sd 21.9).
  std::vector<int> bySeed(6, 0);
  int stayed = 0;
  for (std::int32_t s = 0; s < 3000; ++s) {
    RandomState st;
    std::int32_t sd = -s;
    urand(sd, st);
    std::vector<float> three = {1, 2, 3}, five = {1, 2, 3, 4, 5};
    permuteColumns(three, 3, 1, st);
    permuteColumns(five, 5, 1, st);
    ++bySeed[orderOfThree(three.data())];
    stayed += five[s % 5] == static_cast<float>(s % 5 + 1);
  }
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(bySeed[k], 500, 100) << "order " << k;
  EXPECT_NEAR(stayed, 600, 110);
}

TEST(PermuteColumns, DrawsOncePerRowFromTheRowsNotYetPlaced) {
  // Two columns of four rows; the deviates are drawn here and the partners
  // worked out by hand from them: row i takes row i + trunc(u (5 - i)).
  RandomState state;
  std::int32_t seed = -77;
  urand(seed, state);
  RandomState replay = state;
  std::vector<float> u(8);
  urandFill(replay, u);
  std::vector<float> x = {10, 20, 30, 40, 50, 60, 70, 80};
  std::vector<float> expected = x;
  for (int j = 0; j < 2; ++j)
    for (int i = 1; i <= 4; ++i) {
      const int k = i + static_cast<int>(u[4 * j + i - 1] * static_cast<float>(5 - i));
      std::swap(expected[4 * j + i - 1], expected[4 * j + k - 1]);
    }
  CountingProgress progress;
  ASSERT_EQ(permuteColumns(x, 4, 2, state, &progress).code, 0);
  EXPECT_EQ(x, expected);
  EXPECT_EQ(progress.last, "Shuffling within columns...");
  // The stream goes on after exactly one draw per row.
  std::int32_t one = 1;
  EXPECT_EQ(urand(one, state), urand(one, replay));
}

}  // namespace
}  // namespace fw::eng
