// The generator's sequences bit for bit, and the multisets and draw order of the
// permutation and the shuffle within columns.
#include "fenwix/engine/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <numeric>
#include <string>
#include <utility>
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

// Values from reference/mrg32k3a_reference.py (the published recurrence in exact
// integers): a float deviate is floor(z 2^24 / (m1 + 1)) / 2^24.
float fromReference(std::uint32_t units) { return static_cast<float>(units) / 16777216.0f; }

RandomState publishedStart() {
  RandomState s;
  s.x1 = {12345, 12345, 12345};
  s.x2 = {12345, 12345, 12345};
  s.initialized = true;
  return s;
}

TEST(Urand, FollowsThePublishedRecurrence) {
  RandomState state = publishedStart();
  std::int32_t seed = 1;
  for (const std::uint32_t units : {2130893u, 5344005u, 5187280u, 13855411u, 3718332u})
    EXPECT_EQ(urand(seed, state), fromReference(units));
  // Far along the stream, by the jump and by the reference's own matrix powers.
  RandomState far = advanced(publishedStart(), 1000000000ull);
  EXPECT_EQ(urand(seed, far), fromReference(14436355u));
  RandomState near = advanced(publishedStart(), 3888000ull);
  EXPECT_EQ(urand(seed, near), fromReference(1320463u));
}

TEST(Urand, ReproducesKnownSequences) {
  const std::vector<std::uint32_t> minusOne = {
      bits(fromReference(939211)), bits(fromReference(8897782)), bits(fromReference(1350827)),
      bits(fromReference(5276600)), bits(fromReference(6608358))};
  EXPECT_EQ(firstDraws(-1, 5), minusOne);
  RandomState state;
  std::int32_t seed = -1;
  urand(seed, state);
  EXPECT_EQ(seed, 1) << "a restart sets the seed to 1";
  const std::vector<std::uint32_t> minus5678 = {
      bits(fromReference(10873622)), bits(fromReference(8264993)), bits(fromReference(2563726))};
  EXPECT_EQ(firstDraws(-5678, 3), minus5678);
}

TEST(Urand, NegativeSeedRestartsAndFreshStateRestartsWhateverTheSeed) {
  RandomState state;
  std::int32_t seed = -1;
  for (int i = 0; i < 10; ++i) urand(seed, state);
  seed = -1;
  EXPECT_EQ(urand(seed, state), fromReference(939211));
  // A fresh state restarts even for a non-negative seed, from that seed.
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
  // The largest value of the recurrence's combination, z = m1, stays below 1.
  RandomState top;
  top.x1 = {0, 0, 0};
  top.x2 = {0, 0, 0};
  top.initialized = true;
  std::int32_t one = 1;
  EXPECT_EQ(urand(one, top), fromReference(16777215));
}

// Clock seeds run to 8,640,000 and options seeds to 2^31 - 1: seeds that agree
// modulo a small number still start different streams.
TEST(Urand, DistinctSeedsStartDistinctStreams) {
  for (const std::int32_t s : {1, 4711, 100000, 6000000}) {
    for (const std::int32_t apart : {259200, 134456, 243000, 3888000}) {
      EXPECT_NE(firstDraws(-s, 4), firstDraws(-(s + apart), 4)) << s << " and " << s + apart;
    }
  }
}

// The order of a 3 x 3 matrix modulo m, tested against m^3 - 1: the matrix to the
// power e, e up to 2^128, in exact integers.
using Wide = unsigned __int128;
using M3 = std::array<std::array<std::uint64_t, 3>, 3>;

M3 times(const M3& a, const M3& b, std::uint64_t m) {
  M3 c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      Wide sum = 0;
      for (int k = 0; k < 3; ++k) sum += static_cast<Wide>(a[i][k]) * b[k][j] % m;
      c[i][j] = static_cast<std::uint64_t>(sum % m);
    }
  return c;
}

M3 raised(M3 a, Wide e, std::uint64_t m) {
  M3 r{};
  for (int i = 0; i < 3; ++i) r[i][i] = 1;
  for (; e > 0; e >>= 1) {
    if (e & 1) r = times(r, a, m);
    a = times(a, a, m);
  }
  return r;
}

bool isIdentity(const M3& a) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (a[i][j] != (i == j ? 1u : 0u)) return false;
  return true;
}

// No run can draw a number twice: each component of the generator, as the library
// steps it (its matrix read off by moving unit states one draw on), has order
// exactly m^3 - 1, so every started state comes back only after m^3 - 1 > 7.9e28
// draws (the prime factors of m^3 - 1 are from reference/mrg32k3a_reference.py).
// And the deviates at the old generator's periods and the null-matrix repeats seen
// with it (3,888,000; 4,320 matrices of 18 x 50 cells) differ from the first ones.
TEST(Urand, NoPeriodBelowABillionDraws) {
  struct Component {
    std::uint64_t m;
    std::vector<std::uint64_t> primes;
    bool first;
  };
  const std::vector<Component> components = {
      {4294967087u, {2u, 2147483543u, 18446742282708232657u}, true},
      {4294944443u, {2u, 2147472221u, 18446547772751524693u}, false}};
  for (const Component& c : components) {
    M3 a{};
    for (int j = 0; j < 3; ++j) {
      RandomState unit = publishedStart();
      auto& v = c.first ? unit.x1 : unit.x2;
      v = {0, 0, 0};
      v[static_cast<std::size_t>(j)] = 1;
      const RandomState moved = advanced(unit, 1);
      const auto& w = c.first ? moved.x1 : moved.x2;
      for (int i = 0; i < 3; ++i) a[i][j] = w[static_cast<std::size_t>(i)];
    }
    const Wide order = static_cast<Wide>(c.m) * c.m * c.m - 1;
    EXPECT_TRUE(isIdentity(raised(a, order, c.m))) << c.m;
    for (const std::uint64_t q : c.primes) {
      ASSERT_EQ(order % q, 0u);
      EXPECT_FALSE(isIdentity(raised(a, order / q, c.m))) << c.m << " / " << q;
    }
  }

  RandomState start;
  std::int32_t seed = -4711;
  urand(seed, start);
  std::vector<float> head(1000);
  RandomState s0 = start;
  urandFill(s0, head);
  for (const std::uint64_t shift : {3888000ull, 4320ull * 900, 6480ull * 600, 1000000000ull}) {
    RandomState later = advanced(start, shift);
    std::vector<float> window(1000);
    urandFill(later, window);
    int same = 0;
    for (std::size_t t = 0; t < window.size(); ++t) same += window[t] == head[t];
    EXPECT_LE(same, 2) << "deviates equal to the first ones " << shift << " draws later";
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
    EXPECT_EQ(filled.x1, drawn.x1);
    EXPECT_EQ(filled.x2, drawn.x2);
  }
}

// A state moved on without drawing is the state the draws leave, and the numbers
// after it are the same; from the seed's first draw on and from further along.
TEST(Urand, AdvancedStateIsTheStateAfterTheDraws) {
  for (const std::int32_t first : {-1, -4711}) {
    RandomState start;
    std::int32_t seed = first;
    urand(seed, start);
    for (const std::uint64_t skip : {0ull, 1ull, 2ull, 3ull, 96ull, 1000ull, 243001ull}) {
      SCOPED_TRACE(skip);
      RandomState drawn = start;
      for (std::uint64_t t = 0; t < skip; ++t) urand(seed, drawn);
      RandomState jumped = advanced(start, skip);
      EXPECT_EQ(jumped.x1, drawn.x1);
      EXPECT_EQ(jumped.x2, drawn.x2);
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

// Over all 2^24 values a deviate can take, every number below n is taken by exactly as many
// of them (the rest are drawn again): no number is favoured. trunc(u n) alone gives some
// numbers one value more than the others (2^24 mod n of them: 1 of 3, 16 of 100, 8,388,607 of
// 8,388,609, which then come twice as often as the other 2), and in single precision a
// product rounded up moves values from one number to the next as well.
TEST(DrawBelow, EveryNumberBelowNIsTakenByEquallyManyDeviates) {
  constexpr std::uint32_t kLevels = 1u << 24;
  for (const int n : {2, 3, 7, 100, 1000, 65537, 8388609, 16777215}) {
    SCOPED_TRACE(n);
    std::vector<std::uint32_t> count(static_cast<std::size_t>(n), 0);
    std::uint32_t redrawn = 0;
    for (std::uint32_t m = 0; m < kLevels; ++m) {
      const int k = numberBelow(m, n);
      if (k < 0) {
        ++redrawn;
        continue;
      }
      ASSERT_LT(k, n);
      // An accepted value gives trunc(u n), u n computed exactly.
      ASSERT_EQ(k, static_cast<int>(static_cast<double>(m) / kLevels * n));
      ++count[static_cast<std::size_t>(k)];
    }
    EXPECT_EQ(redrawn, kLevels % static_cast<std::uint32_t>(n));
    const std::uint32_t each = kLevels / static_cast<std::uint32_t>(n);
    EXPECT_EQ(std::count(count.begin(), count.end(), each), n);
  }
  // The draw itself follows the deviates: numberBelow of each until one is taken.
  RandomState a, b;
  std::int32_t seed = -3;
  urand(seed, a);
  b = a;
  for (const int n : {5, 1000, 16777215, 20000000}) {
    const int k = drawBelow(n, a);
    EXPECT_GE(k, 0);
    EXPECT_LT(k, n);
    if (n > static_cast<int>(kLevels)) continue;
    int expected = -1;
    while (expected < 0) {
      seed = 1;
      expected = numberBelow(static_cast<std::uint32_t>(urand(seed, b) * 16777216.0f), n);
    }
    EXPECT_EQ(k, expected) << n;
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
  EXPECT_EQ(state.x1, before.x1);
  EXPECT_EQ(state.x2, before.x2);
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

TEST(PermuteColumns, CancelAtTheCaptionMovesNothing) {
  std::vector<float> x = {1, 2, 3, 4};
  RandomState state;
  CountingProgress progress;
  progress.cancelAtUpdate = 1;
  EXPECT_EQ(permuteColumns(x, 2, 2, state, &progress).code, 50);
  EXPECT_EQ(x, (std::vector<float>{1, 2, 3, 4}));
  // A cancel from the gauge before column 2 leaves that column untouched.
  CountingProgress quietCaption;
  quietCaption.cancelAtPosition = 1000;
  const EngineError err = permuteColumns(x, 2, 2, state, &quietCaption);
  EXPECT_EQ(err.code, 50);
  EXPECT_EQ(x[2], 3.0f);
  EXPECT_EQ(x[3], 4.0f);
  // The caller's own loop tick, when given, takes the place of the gauge position.
  std::vector<int> ticks;
  EXPECT_EQ(permuteColumns(x, 2, 2, state, &quietCaption,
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

// The index (0..n!-1) of the order of a column holding 1..n (its Lehmer code).
int orderIndex(const std::vector<int>& v) {
  int index = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    int smaller = 0;
    for (std::size_t j = i + 1; j < v.size(); ++j) smaller += v[j] < v[i];
    index = index * static_cast<int>(v.size() - i) + smaller;
  }
  return index;
}

// Pearson's chi-square of counts against equal expectations.
double chiSquare(const std::vector<int>& count) {
  double total = 0;
  for (int c : count) total += c;
  const double expected = total / static_cast<double>(count.size());
  double x2 = 0;
  for (int c : count) x2 += (c - expected) * (c - expected) / expected;
  return x2;
}

// Every order of a 3- and a 4-row column turns up (all 6 and 24 of them), and the
// counts over 600 draws per order stay within chance of equal: chi-square below its
// upper 1e-6 point (37.5 on 5 degrees of freedom, 71.2 on 23). A shuffle that gives
// the orders of one parity only leaves half of them at zero (chi-square 600 n!).
TEST(Shuffles, EveryOrderOfAThreeAndFourRowColumnEquallyLikely) {
  struct Case {
    const char* name;
    std::function<void(std::vector<int>&, RandomState&)> shuffle;
  };
  const std::vector<Case> cases = {
      {"permuteColumns",
       [](std::vector<int>& v, RandomState& st) {
         std::vector<float> col(v.begin(), v.end());
         ASSERT_EQ(permuteColumns(col, static_cast<int>(v.size()), 1, st).code, 0);
         for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int>(col[i]);
       }},
      {"permute",
       [](std::vector<int>& v, RandomState& st) {
         std::vector<std::int32_t> w(v.begin(), v.end()), work(v.size());
         permute(w, work, st);
         for (std::size_t i = 0; i < v.size(); ++i) v[i] = w[i];
       }},
  };
  for (const Case& c : cases) {
    for (const auto& [n, bound] : {std::pair{3, 37.5}, std::pair{4, 71.2}}) {
      SCOPED_TRACE(std::string(c.name) + " n=" + std::to_string(n));
      int orders = 1;
      for (int k = 2; k <= n; ++k) orders *= k;
      RandomState state;
      std::int32_t seed = -2026;
      urand(seed, state);
      std::vector<int> count(static_cast<std::size_t>(orders), 0);
      for (int t = 0; t < 600 * orders; ++t) {
        std::vector<int> v(static_cast<std::size_t>(n));
        std::iota(v.begin(), v.end(), 1);
        c.shuffle(v, state);
        ++count[static_cast<std::size_t>(orderIndex(v))];
      }
      EXPECT_EQ(std::count(count.begin(), count.end(), 0), 0);
      EXPECT_LT(chiSquare(count), bound);
    }
  }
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
