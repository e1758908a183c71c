// The configuration kernel against hand-worked cases and against plain
// double-precision reference computations (pool-adjacent-violators with ties,
// Kruskal's stress formula 1, finite differences for the gradient).
#include "fenwix/nms/kernel.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "fenwix/engine/distance.h"
#include "fenwix/engine/sorting.h"
#include "fenwix/nms/solve.h"
#include "fenwix/nms/tie_groups.h"
#include "fw_test.h"
#include "nms_reference.h"

using namespace fw::nms;

namespace {

// Runs the regression with a scratch table of one block per pair, the largest number of blocks
// there can be, and returns the disparities in the order of dist. Both inputs must already be in
// rank order, because ties are recognised as neighbours with equal dissimilarity.
std::vector<float> fitted(const std::vector<float>& dist, const std::vector<float>& diss) {
  std::vector<MonotBlock> work(dist.size());
  std::vector<float> dhat(dist.size());
  monot(work, dist, dhat, diss);
  return dhat;
}

// All pairs hi > lo of n points in pair order (2,1), (3,1), (3,2), ...
std::vector<Pair> allPairs(int n) {
  // Gives n(n - 1)/2 pairs with zero-based indices, so n = 4 gives 6. The scipy test below uses a
  // packed distance's position to look up its pair here, so this order must stay that of the
  // packed distances.
  std::vector<Pair> p;
  for (int hi = 1; hi < n; ++hi)
    for (int lo = 0; lo < hi; ++lo) p.push_back({hi, lo});
  return p;
}

}  // namespace

TEST(Monot, HandWorkedCases) {
  struct Case {
    const char* name;
    std::vector<float> dist, diss, expected;
  };
  // Two cases worked through: with 5 before the tie 1, 2, 3, the tie is first pooled to 2, which
  // lies below 5, so all four become (5 + 6) / 4 = 2.75. With 1, 2, 3, 0 the last two pool to 1.5,
  // which is below 2, so the 2 joins them at 5/3; that is above 1 and the pooling stops.
  const Case cases[] = {
      {"already monotone", {1, 2, 4, 7}, {1, 2, 3, 4}, {1, 2, 4, 7}},
      {"strictly decreasing pools to the mean",
       {4, 3, 2, 1},
       {1, 2, 3, 4},
       {2.5f, 2.5f, 2.5f, 2.5f}},
      {"three ties share their mean even where a rise is allowed", {1, 2, 3}, {5, 5, 5}, {2, 2, 2}},
      {"ties inside a rising sequence", {0, 1, 2, 3, 9}, {1, 2, 2, 2, 3}, {0, 2, 2, 2, 9}},
      {"a single value above a tie block merges with it",
       {5, 1, 2, 3},
       {1, 2, 2, 2},
       {2.75f, 2.75f, 2.75f, 2.75f}},
      {"one pair", {3.5f}, {1}, {3.5f}},
      {"a violation at the end pools back twice",
       {1, 2, 3, 0},
       {1, 2, 3, 4},
       {1, 5.0f / 3, 5.0f / 3, 5.0f / 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<float> got = fitted(c.dist, c.diss);
    // Stops the test before the loop could index past the shorter vector.
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t p = 0; p < got.size(); ++p)
      EXPECT_FLOAT_EQ(got[p], c.expected[p]) << "p=" << p;
  }
}

TEST(Monot, MatchesPoolAdjacentViolatorsWithTies) {
  for (unsigned seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    // Seeding from the loop counter makes a failing case repeatable from the seed in the trace.
    std::mt19937 rng(seed);
    const int m = 1 + static_cast<int>(rng() % 60);
    // Few distinct dissimilarities so that ties are common; some seeds none.
    const int levels = seed % 4 == 0 ? 100000 : 1 + static_cast<int>(rng() % 12);
    std::vector<float> diss(m), dist(m);
    // Multiples of 0.125 are exact in float and stay exact as double, so the reference sees the
    // same ties as the kernel.
    for (float& v : diss) v = static_cast<float>(rng() % levels) * 0.125f;
    // Only the dissimilarities are sorted; the distances drawn below belong to ranks, so they need
    // no matching permutation.
    std::sort(diss.begin(), diss.end());
    std::uniform_real_distribution<float> u(0.0f, 4.0f);
    for (int p = 0; p < m; ++p)
      dist[p] = u(rng) + 0.05f * static_cast<float>(p);  // a trend plus noise
    const std::vector<float> got = fitted(dist, diss);
    const std::vector<double> ref = nmsref::pava(std::vector<double>(dist.begin(), dist.end()),
                                                 std::vector<double>(diss.begin(), diss.end()));
    for (int p = 0; p < m; ++p) {
      // The values are compared within a tolerance because the reference works in double. The
      // order and tie checks below are exact, since members of one block must hold the very same
      // float.
      EXPECT_TRUE(fwtest::nearRel(got[p], ref[p], 2e-6, 1e-6)) << "p=" << p;
      if (p > 0) {
        EXPECT_LE(got[p - 1], got[p]) << "not monotone at p=" << p;
        if (diss[p] == diss[p - 1]) {
          EXPECT_EQ(got[p - 1], got[p]) << "tie split at p=" << p;
        }
      }
    }
  }
}

namespace {

// Equal bit for bit, or the first position that differs.
testing::AssertionResult sameBits(const std::vector<float>& a, const std::vector<float>& b) {
  // Comparing bytes is stricter than ==: it tells -0 from +0, and it accepts two NaN of the same
  // bit pattern, which == would reject.
  if (a.size() != b.size())
    return testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size();
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
      return testing::AssertionFailure() << "at " << i << ": " << a[i] << " and " << b[i];
  return testing::AssertionSuccess();
}

// Kruskal's up-and-down blocks as first published, on a block table: nb[i] = 0 for a
// single element; a block of L >= 2 elements from s has nb[s] = L and, at its last
// element, nb[s + L - 1] = s + 1; its mean sits at dh[s] and its sum at dh[s + 1].
std::vector<float> upAndDownBlocks(const std::vector<float>& dist, const std::vector<float>& diss) {
  const int m = static_cast<int>(dist.size());
  // All elements start as single blocks, so dh holds both their means and their sums. Later only
  // the entries at a block's first and last element are read; what earlier merges left in between
  // is stale.
  std::vector<int> nb(m, 0);
  std::vector<float> dh = dist;
  auto length = [&](int s) { return nb[s] == 0 ? 1 : nb[s]; };
  // A single element has no slot of its own for a sum, since dh[s + 1] belongs to the next block;
  // its value is its sum.
  auto sumOf = [&](int s) { return nb[s] == 0 ? dh[s] : dh[s + 1]; };
  // Needs len >= 2. With a length of 1 the second store would overwrite the length just written,
  // and the sum would land in the next block. Callers keep to this by passing a run with q > p or
  // two blocks joined. For s = 4, len = 3 it sets nb[4] = 3 and nb[6] = 5.
  auto makeBlock = [&](int s, int len, float sum) {
    nb[s] = len;
    nb[s + len - 1] = s + 1;
    dh[s + 1] = sum;
    dh[s] = sum / static_cast<float>(len);
  };
  // Ties are pooled before any comparison of means, so tied pairs share one disparity even where
  // their distances rise. No later step splits a block.
  for (int p = 0; p + 1 < m;) {  // runs of tied dissimilarities, summed left to right
    int q = p;
    while (q + 1 < m && diss[q + 1] == diss[p]) ++q;
    if (q > p) {
      float sum = dist[p];
      for (int i = p + 1; i <= q; ++i) sum += dist[i];
      makeBlock(p, q - p + 1, sum);
    }
    p = q + 1;
  }
  // A block is finished when it is strictly above its predecessor and strictly below its
  // successor; up and down record the two tests, and the ends of the ranking pass their missing
  // side at once.
  for (int b = 0; b < m;) {
    bool up = b + length(b) >= m;
    bool down = b == 0;
    if (!up) {  // merge with the next block unless it is strictly higher
      const int next = b + length(b);
      // The strict comparison also merges equal means. That leaves the fitted values alone in
      // exact arithmetic but changes the order of the float additions, and so possibly the last
      // bits.
      if (dh[b] < dh[next]) {
        up = true;
      } else {
        makeBlock(b, length(b) + length(next), sumOf(b) + sumOf(next));
        up = false;
        // Taking in a block that is not higher can lower the mean, so the predecessor has to be
        // tested again unless the block starts the ranking.
        down = b == 0;
      }
    }
    if (!down) {  // merge with the previous block unless it is strictly lower
      // The entry before b is the last element of the previous block: 0 marks a single element,
      // otherwise it is the block's start plus one. An entry of 5 therefore leads back to element
      // 4.
      const int prev = nb[b - 1] == 0 ? b - 1 : nb[b - 1] - 1;
      if (dh[prev] < dh[b]) {
        down = true;
      } else {
        // Joining a predecessor that is not lower can raise the mean above the next block's.
        // Clearing up keeps the loop on the merged block, now starting at prev, until both sides
        // have been tested again.
        makeBlock(prev, length(prev) + length(b), sumOf(prev) + sumOf(b));
        b = prev;
        up = false;
      }
    }
    if (up && down) b += length(b);
  }
  // Spreads each mean over its block, which also overwrites the sum kept at dh[s + 1]. The steps
  // use nb alone, so filling dh does not disturb them.
  for (int s = 0; s < m; s += length(s))
    std::fill(dh.begin() + s, dh.begin() + s + length(s), dh[s]);
  return dh;
}

}  // namespace

// The regression merges in the order of the block-table algorithm, so every block
// sum is the same float: both forms (ties read from diss, ties listed once) give
// the reference's bits, as do the stress sums and the gradient taken from blocks.
TEST(Monot, SameBitsAsTheBlockTableAlgorithm) {
  struct Case {
    const char* name;
    int m;
    int levels;   // distinct dissimilarities (0: all distinct)
    float trend;  // rise of dist per pair on top of noise in [0, 4)
  };
  const Case cases[] = {
      {"untied, noisy rise", 3000, 0, 0.002f},
      {"many ties", 3000, 40, 0.002f},
      {"falling", 500, 0, -0.01f},
      {"all tied", 200, 1, 0.0f},
      {"long, ties", 60000, 5000, 0.0001f},
      {"one pair", 1, 0, 0.0f},
      {"two tied pairs", 2, 1, 0.0f},
  };
  unsigned seed = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 rng(++seed);
    std::vector<float> diss(c.m), dist(c.m);
    for (int p = 0; p < c.m; ++p)
      diss[p] = c.levels == 0 ? static_cast<float>(p) : static_cast<float>(rng() % c.levels);
    std::sort(diss.begin(), diss.end());
    std::uniform_real_distribution<float> u(0.0f, 4.0f);
    // The trend is centred on the middle rank: for 500 pairs at -0.01 it runs from +2.5 down to
    // about -2.5. Clamping at 0 keeps the values possible as distances and adds runs of equal
    // zeros.
    for (int p = 0; p < c.m; ++p)
      dist[p] = std::max(0.0f, u(rng) + c.trend * static_cast<float>(p - c.m / 2));
    const std::vector<float> ref = upAndDownBlocks(dist, diss);
    EXPECT_TRUE(sameBits(fitted(dist, diss), ref));

    // From here the ties are listed once and handed over as runs, the form in which a caller can
    // reuse them while only the distances change.
    std::vector<TieRun> ties;
    findTies(exactTieGroups(diss), ties);
    std::vector<MonotBlock> work(dist.size());
    const std::size_t count = monotBlocks(work, dist, ties);
    // No fitted value can be negative here, since the distances are clamped at 0, so a slot that
    // expandBlocks failed to fill would show up as -1.
    std::vector<float> dhat(dist.size(), -1.0f);
    // Only the first count entries of work are blocks of the fit; the rest of the table must not
    // be read.
    expandBlocks(std::span(work).first(count), dhat);
    EXPECT_TRUE(sameBits(dhat, ref));

    // The same sums taken from one disparity per pair and from the blocks directly. All three
    // results must agree in their bits, not just the final stress.
    const StressSums fromArray = stress1(dist, ref),
                     fromBlocks = stress1(dist, std::span(work).first(count));
    EXPECT_TRUE(sameBits({fromArray.raw, fromArray.total, fromArray.stress},
                         {fromBlocks.raw, fromBlocks.total, fromBlocks.stress}));
  }
}

TEST(Kernel, GradientFromBlocksEqualsGradientFromDisparities) {
  // The kernel path is shared by the whole process. Restoring it in a destructor also covers an
  // early return from the test, so later tests do not inherit the last path set here.
  struct Restore {
    KernelPath was = kernelPath();
    ~Restore() { setKernelPath(was); }
  } restore;
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> u(-2.0f, 2.0f);
  const int n = 50, k = 3;  // 1225 pairs: two and a bit blocks of the staged loops
  std::vector<float> y(static_cast<std::size_t>(n) * k);
  for (float& v : y) v = u(rng);
  std::vector<Pair> pairs = allPairs(n);
  // Shuffling makes the ranking unrelated to the configuration, so the fit has real violations to
  // pool.
  std::shuffle(pairs.begin(), pairs.end(), rng);
  std::vector<float> diss(pairs.size());
  // Integer division gives runs of four ties; with 1225 pairs the last run has a single member.
  for (std::size_t q = 0; q < diss.size(); ++q) diss[q] = static_cast<float>(q / 4);
  const Config cfg{y.data(), n, k, n};
  for (const KernelPath path : {KernelPath::Baseline, KernelPath::Wide}) {
    setKernelPath(path);
    std::vector<float> dist(pairs.size()), dhat(pairs.size()), gA(y.size()), gB(y.size());
    std::vector<MonotBlock> work(pairs.size());
    std::vector<TieRun> ties;
    findTies(exactTieGroups(diss), ties);
    cfgdist(cfg, pairs, dist);
    const std::span<const MonotBlock> fit = std::span(work).first(monotBlocks(work, dist, ties));
    expandBlocks(fit, dhat);
    const StressSums sums = stress1(dist, dhat);
    // Each call gets its own copy because the gradient may write to the distances, replacing
    // zeros. Sharing one vector would let the first call alter the second's input.
    std::vector<float> distA = dist, distB = dist;
    gradient(cfg, pairs, distA, dhat, sums, gA.data());
    gradient(cfg, pairs, distB, fit, sums, gB.data());
    EXPECT_TRUE(sameBits(gA, gB));
    EXPECT_TRUE(sameBits(distA, distB));
  }
}

TEST(Normcfg, CentresAndScalesToUnitMeanSquare) {
  // The mean is 5, the deviations are -2 and 2 and their mean square is 4, so dividing by 2 gives
  // -1 and 1.
  std::vector<float> two{3.0f, 7.0f};
  ASSERT_EQ(normcfg({two.data(), 2, 1, 2}), KernelCode::Ok);
  EXPECT_FLOAT_EQ(two[0], -1.0f);
  EXPECT_FLOAT_EQ(two[1], 1.0f);

  // 3 points on 2 axes with a leading dimension of 4: the spare slot is untouched.
  std::vector<float> y{1, 2, 6, -99, 0, 3, 3, -99};
  ASSERT_EQ(normcfg({y.data(), 3, 2, 4}), KernelCode::Ok);
  // The squares are summed over both axes and divided by the number of points, not of coordinates:
  // one common scale is used, so the proportions between the axes survive.
  double ss = 0.0;
  for (int a = 0; a < 2; ++a) {
    double mean = 0.0;
    for (int i = 0; i < 3; ++i) {
      mean += y[a * 4 + i];
      ss += double(y[a * 4 + i]) * y[a * 4 + i];
    }
    EXPECT_NEAR(mean, 0.0, 1e-6);
    EXPECT_EQ(y[a * 4 + 3], -99.0f);
  }
  EXPECT_NEAR(ss / 3.0, 1.0, 1e-6);
  // Centred: x (-2,-1,3), y (-2,1,1); SS = 14 + 6 = 20; s = sqrt(20/3).
  EXPECT_FLOAT_EQ(y[0], static_cast<float>(-2.0 / std::sqrt(20.0 / 3.0)));

  // All three points coincide at (2, 5), so after centring there is no spread to scale by. The
  // second call passes a point count of 0 on the same storage and must report that instead.
  std::vector<float> same{2, 2, 2, 5, 5, 5};
  EXPECT_EQ(normcfg({same.data(), 3, 2, 3}), KernelCode::ZeroVariance);
  EXPECT_EQ(normcfg({same.data(), 0, 2, 3}), KernelCode::EmptyConfig);
}

TEST(Kernel, DistancesAndStressOfAHandWorkedConfiguration) {
  // Points 0, 1, 3 on one axis; pairs ranked (3,1) < (2,1) < (3,2) by dissimilarity.
  std::vector<float> y{0, 1, 3};
  // The indices are zero-based, so {2, 0} is the pair called (3,1) above.
  const std::vector<Pair> pairs{{2, 0}, {1, 0}, {2, 1}};
  const std::vector<float> diss{0.1f, 0.2f, 0.3f};
  std::vector<float> dist(3), dhat(3);
  std::vector<MonotBlock> nb(3);
  cfgdist({y.data(), 3, 1, 3}, pairs, dist);
  EXPECT_EQ(dist, (std::vector<float>{3, 1, 2}));
  monot(nb, dist, dhat, diss);
  // (3, 1) pool to 2, which equals the next value: every disparity is 2.
  EXPECT_EQ(dhat, (std::vector<float>{2, 2, 2}));
  // The residuals are 1, -1 and 0, so raw is 2; total is the sum of squared distances, 9 + 1 + 4 =
  // 14.
  const StressSums s = stress1(dist, dhat);
  EXPECT_FLOAT_EQ(s.raw, 2.0f);
  EXPECT_FLOAT_EQ(s.total, 14.0f);
  EXPECT_FLOAT_EQ(100.0f * s.stress,
                  static_cast<float>(100.0 * std::sqrt(2.0 / 14.0)));  // 37.79645
}

TEST(Kernel, StressMatchesKruskalFormulaOnRandomConfigurations) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    const int n = 4 + static_cast<int>(rng() % 20), k = 1 + static_cast<int>(rng() % 6);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> y(static_cast<std::size_t>(n) * k);
    for (float& v : y) v = u(rng);
    std::vector<Pair> pairs = allPairs(n);
    // A pair's position after the shuffle is its rank, so diss can be filled in ascending order
    // without sorting.
    std::shuffle(pairs.begin(), pairs.end(), rng);  // ranked order
    std::vector<float> diss(pairs.size());
    for (std::size_t q = 0; q < diss.size(); ++q)
      diss[q] = static_cast<float>(q / 3);  // runs of ties
    std::vector<float> dist(pairs.size()), dhat(pairs.size());
    std::vector<MonotBlock> nb(pairs.size());
    cfgdist({y.data(), n, k, n}, pairs, dist);
    monot(nb, dist, dhat, diss);
    const float got = stress1(dist, dhat).stress;

    // The coordinates are stored axis by axis, point i on axis a at a * n + i, while the reference
    // wants one row per point.
    std::vector<std::vector<double>> pts(n, std::vector<double>(k));
    for (int i = 0; i < n; ++i)
      for (int a = 0; a < k; ++a) pts[i][a] = y[a * n + i];
    std::vector<std::pair<int, int>> pp;
    for (const Pair& p : pairs) pp.emplace_back(p.hi, p.lo);
    const double ref = nmsref::stress(pts, pp, std::vector<double>(diss.begin(), diss.end()));
    EXPECT_TRUE(fwtest::nearRel(got, ref, 1e-5));
  }
}

TEST(Kernel, GradientIsMinusTheDerivativeOfStress) {
  for (unsigned seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    const int n = 7, k = 1 + static_cast<int>(seed % 3);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> y(static_cast<std::size_t>(n) * k);
    for (float& v : y) v = u(rng);
    std::vector<Pair> pairs = allPairs(n);
    std::shuffle(pairs.begin(), pairs.end(), rng);
    std::vector<float> diss(pairs.size());
    // Distinct dissimilarities leave the tie handling out of this test.
    for (std::size_t q = 0; q < diss.size(); ++q) diss[q] = static_cast<float>(q);
    std::vector<float> dist(pairs.size()), dhat(pairs.size()), g(y.size());
    std::vector<MonotBlock> nb(pairs.size());
    const Config cfg{y.data(), n, k, n};
    cfgdist(cfg, pairs, dist);
    monot(nb, dist, dhat, diss);
    gradient(cfg, pairs, dist, dhat, stress1(dist, dhat), g.data());

    std::vector<std::pair<int, int>> pp;
    for (const Pair& p : pairs) pp.emplace_back(p.hi, p.lo);
    const std::vector<double> dissd(diss.begin(), diss.end());
    // Recomputes distances, regression and stress in double for one shifted coordinate.
    // Differences across a step of 1e-5 would be largely lost in single-precision rounding.
    auto stressAt = [&](int i, int a, double h) {
      std::vector<std::vector<double>> pts(n, std::vector<double>(k));
      for (int r = 0; r < n; ++r)
        for (int c = 0; c < k; ++c) pts[r][c] = y[c * n + r];
      pts[i][a] += h;
      return nmsref::stress(pts, pp, dissd);
    };
    constexpr double h = 1e-5;
    double scale = 0.0;
    // The tolerance is relative to the largest component, because a component near zero could not
    // meet a relative bound of its own.
    for (float v : g) scale = std::max(scale, double(std::fabs(v)));
    for (int i = 0; i < n; ++i)
      for (int a = 0; a < k; ++a) {
        // Central difference. The kernel's vector points downhill, hence the minus sign in the
        // comparison below.
        const double fd = (stressAt(i, a, h) - stressAt(i, a, -h)) / (2 * h);
        EXPECT_NEAR(g[a * n + i], -fd, 1e-3 * scale) << "point " << i << " axis " << a;
      }
  }
}

TEST(Kernel, CoincidentPointsGetATinyDistanceBeforeTheGradient) {
  std::vector<float> y{0, 0, 1, 0, 0, 1};                 // points 0 and 1 coincide
  // The distances in this order are sqrt(2), 0 and sqrt(2). The first two violate the ranking and
  // pool to about 0.707, so the stress is above zero.
  const std::vector<Pair> pairs{{2, 0}, {1, 0}, {2, 1}};  // ranked so that the fit is not perfect
  const std::vector<float> diss{1, 2, 3};
  std::vector<float> dist(3), dhat(3), g(6);
  std::vector<MonotBlock> nb(3);
  const Config cfg{y.data(), 3, 2, 3};
  cfgdist(cfg, pairs, dist);
  ASSERT_EQ(dist[1], 0.0f);
  monot(nb, dist, dhat, diss);
  // The stress is computed as an argument, before the call replaces anything, so it still sees the
  // true zero. The replacement is written back into dist, which the next check reads.
  gradient(cfg, pairs, dist, dhat, stress1(dist, dhat), g.data());
  EXPECT_EQ(dist[1], 0.000001f);
  // The derivative of a distance has that distance as its divisor, so a zero left in place would
  // give infinite or NaN components.
  for (float v : g) EXPECT_TRUE(std::isfinite(v));
}

// Every path the machine has gives the bits of the one-pair path: distances (with
// coincident points), the gradient and the zero distances it replaces, and whole
// solutions, for every axis count, a leading dimension above the point count, and
// pair counts that leave a remainder after the blocks and after the vectors.
TEST(Kernel, EveryPathGivesTheBitsOfTheBaseline) {
  struct Restore {
    KernelPath was = kernelPath();
    ~Restore() { setKernelPath(was); }
  } restore;
  std::vector<KernelPath> wider;
  for (const KernelPath path : {KernelPath::Wide})
    if (kernelPathAvailable(path)) wider.push_back(path);
  if (wider.empty()) GTEST_SKIP() << "no wider instructions on this machine";
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(-3.0f, 3.0f);
  for (const int n : {3, 5, 40, 61}) {  // 3, 10, 780 and 1830 pairs
    const std::vector<Pair> pairs = allPairs(n);
    const std::size_t m = pairs.size();
    const int ld = n + 2;
    for (int k = 1; k <= 6; ++k) {
      std::vector<float> y(static_cast<std::size_t>(ld) * k);
      for (float& v : y) v = u(rng);
      // Copies the first point on each axis, which makes exactly that pair's distance zero. The
      // two spare slots after each axis hold random values as well.
      for (int a = 0; a < k; ++a) y[a * ld + n - 1] = y[a * ld];  // the last point on the first
      const Config cfg{y.data(), n, k, ld};
      std::vector<float> diss(m);
      for (float& v : diss) v = std::floor(u(rng) * 4.0f);  // many ties
      std::sort(diss.begin(), diss.end());
      struct Outcome {
        std::vector<float> dist, g, hist, solution;
      };
      auto run = [&](KernelPath path) {
        setKernelPath(path);
        Outcome o;
        o.dist.assign(m, 0.0f);
        o.g.assign(static_cast<std::size_t>(n) * k, 0.0f);
        cfgdist(cfg, pairs, o.dist);
        std::vector<float> dhat(m);
        std::vector<MonotBlock> work(m);
        monot(work, o.dist, dhat, diss);
        gradient(cfg, pairs, o.dist, dhat, stress1(o.dist, dhat), o.g.data());
        std::vector<float> start(static_cast<std::size_t>(n) * k);
        // Packs the points without the spare slots, so the solver gets a leading dimension of n
        // while the direct kernel calls above use ld.
        for (int a = 0; a < k; ++a) std::copy_n(&cfg.at(0, a), n, start.begin() + a * n);
        Workspace ws;
        ws.reset(n, k, m);
        fw::eng::NullProgress progress;
        int lastPos = 0;
        const SolveResult r = solve({start.data(), n, k, n}, pairs, exactTieGroups(diss),
                                    SolveSettings{}, ws, progress, lastPos);
        // Only the first r.iterations entries belong to this run. Comparing the whole history
        // catches paths that differ on the way yet end at the same place.
        o.hist.assign(ws.stressHistory.begin(), ws.stressHistory.begin() + r.iterations);
        // The solver works on start in place, so after the call it holds the final configuration.
        o.solution = start;
        return o;
      };
      const Outcome base = run(KernelPath::Baseline);
      // Confirms that the replacement of a zero distance really took place in the baseline run;
      // without it the comparison below could pass without covering that case.
      EXPECT_NE(std::find(base.dist.begin(), base.dist.end(), 0.000001f), base.dist.end());
      for (const KernelPath path : wider) {
        SCOPED_TRACE(testing::Message()
                     << "n " << n << ", k " << k << ", path " << static_cast<int>(path));
        const Outcome got = run(path);
        EXPECT_TRUE(sameBits(got.dist, base.dist));
        EXPECT_TRUE(sameBits(got.g, base.g));
        EXPECT_TRUE(sameBits(got.hist, base.hist));
        EXPECT_TRUE(sameBits(got.solution, base.solution));
      }
    }
  }
}

TEST(Kernel, PairCodesRoundTrip) {
  const int n = 1000;
  // The strides sample the 499,500 possible pairs, with lo = 0 included for each hi tried.
  for (int hi = 1; hi < n; hi += 37)
    for (int lo = 0; lo < hi; lo += 11) {
      const Pair p = decodePair(pairCode(n, hi, lo), n);
      EXPECT_EQ(p.hi, hi);
      EXPECT_EQ(p.lo, lo);
    }
}

TEST(Kernel, StressMatchesScipyReference) {
  // The matrix and configuration of tests/data/kruskal_reference.py, whose scipy
  // computation gives 100 * stress = 8.4708946192.
  const float x[8][5] = {{10, 0, 5, 0, 1}, {8, 2, 5, 0, 0}, {0, 10, 0, 5, 1}, {0, 8, 2, 5, 0},
                         {5, 5, 5, 5, 5},  {5, 5, 5, 5, 5}, {1, 0, 0, 10, 8}, {0, 1, 0, 8, 10}};
  const float yp[8][2] = {{-1.2f, 0.3f}, {-0.9f, 0.1f}, {0.8f, 0.9f},  {0.6f, 0.4f},
                          {0.0f, 0.0f},  {0.1f, -0.1f}, {0.9f, -0.8f}, {1.1f, -0.6f}};
  constexpr int n = 8, p = 5;
  // Data and configuration are both laid out column by column. The fifth and sixth rows of x are
  // identical, so their dissimilarity is 0 although their points lie apart.
  std::vector<float> cols(n * p), y(n * 2);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < p; ++j) cols[j * n + i] = x[i][j];
    y[i] = yp[i][0];
    y[n + i] = yp[i][1];
  }
  fw::eng::PackedDistances packed;
  std::string name;
  fw::eng::DistanceOptions o;
  o.form = fw::eng::DistanceForm::Pairs;
  ASSERT_FALSE(fw::eng::computeDistances(fw::eng::DistanceMeasure::Sorensen,
                                         fw::eng::DataView::columnMajor(cols, n, p), o, packed,
                                         name));
  std::vector<float> diss(packed.values().begin(), packed.values().end());
  std::vector<std::int32_t> idx(diss.size());
  std::vector<float> sorted(diss.size());
  fw::eng::rankIndex(diss, idx, sorted, fw::eng::RankOrder::Ascending);
  const std::vector<Pair> order = allPairs(n);
  std::vector<Pair> ranked;
  // Turns the ranked positions back into point pairs, which relies on allPairs listing them in the
  // order of the packed distances.
  for (std::int32_t q : idx) ranked.push_back(order[q]);
  std::vector<float> dist(diss.size()), dhat(diss.size());
  std::vector<MonotBlock> work(diss.size());
  cfgdist({y.data(), n, 2, n}, ranked, dist);
  monot(work, dist, dhat, diss);
  // stress1 returns a fraction, while the reference value is on the scale of 0 to 100.
  EXPECT_TRUE(fwtest::nearRel(100.0f * stress1(dist, dhat).stress, 8.4708946192, 2e-6));
}
