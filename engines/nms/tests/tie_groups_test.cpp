// Which dissimilarities tie: the data's decimals decide, at any unit. The reference is
// exact integer arithmetic on dune's cover classes (whole numbers 0-9): each measure's
// order of two pairs decided by cross-multiplied integers, never by the code under test.
#include "fenwix/nms/tie_groups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine_run.h"
#include "fenwix/engine/distance.h"

namespace {

using fw::eng::DistanceMeasure;
using Int = std::int64_t;
using Wide = __int128;

// The items' values column by column, as the engine holds them.
std::vector<float> itemColumns(const fw::eng::Matrix& m) {
  std::vector<float> x(static_cast<std::size_t>(m.nrows) * m.ncols);
  for (int k = 0; k < m.ncols; ++k)
    for (int i = 0; i < m.nrows; ++i) x[static_cast<std::size_t>(k) * m.nrows + i] = m.x(i, k);
  return x;
}

std::vector<std::uint32_t> groupsOf(DistanceMeasure measure, const fw::eng::Matrix& m) {
  std::vector<fw::nms::TieKey> keys;
  fw::nms::dissimilarityKeys(measure, itemColumns(m), m.nrows, m.ncols, keys);
  std::vector<std::uint32_t> groups;
  fw::nms::tieGroups(keys, groups);
  return groups;
}

int sign(Wide v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// A dissimilarity of integer data as an exact fraction num / den (den > 0), or for the
// measures with a root, a value c / sqrt(d) (d > 0) whose order is that of the
// dissimilarity reversed.
struct Exact {
  Wide num, den;
  bool rooted = false;
};

// -1, 0 or 1 as dissimilarity a lies below, on or above b.
int compareExact(const Exact& a, const Exact& b) {
  if (!a.rooted) return sign(a.num * b.den - b.num * a.den);
  // The dissimilarity descends with c / sqrt(d): compare the signs, then the squares.
  const int sa = sign(a.num), sb = sign(b.num);
  if (sa != sb) return sa > sb ? -1 : 1;
  const Wide lhs = a.num * a.num * b.den, rhs = b.num * b.num * a.den;
  return sa >= 0 ? sign(rhs - lhs) : sign(lhs - rhs);
}

// The exact dissimilarity of items i and j of integer rows v (p columns).
Exact exactOf(DistanceMeasure measure, const std::vector<std::vector<Int>>& v, int i, int j) {
  const std::vector<Int>&a = v[i], &b = v[j];
  const auto p = static_cast<Int>(a.size());
  Int ta = 0, tb = 0, qa = 0, qb = 0, ab = 0;
  for (Int k = 0; k < p; ++k)
    ta += a[k], tb += b[k], qa += a[k] * a[k], qb += b[k] * b[k], ab += a[k] * b[k];
  switch (measure) {
    case DistanceMeasure::Sorensen: {
      Int s = 0;
      for (Int k = 0; k < p; ++k) s += std::abs(a[k] - b[k]);
      return {s, ta + tb};
    }
    case DistanceMeasure::RelativeSorensen: {
      // Half the sum of |a/ta - b/tb| = sum |a tb - b ta| / (2 ta tb).
      Int s = 0;
      for (Int k = 0; k < p; ++k) s += std::abs(a[k] * tb - b[k] * ta);
      return {s, Wide{2} * ta * tb};
    }
    case DistanceMeasure::Jaccard: {
      // 1 - sum min / sum max = (sum max - sum min) / sum max.
      Int lo = 0, hi = 0;
      for (Int k = 0; k < p; ++k) lo += std::min(a[k], b[k]), hi += std::max(a[k], b[k]);
      return {hi - lo, hi};
    }
    case DistanceMeasure::Euclidean:
    case DistanceMeasure::SquaredEuclidean: {
      Int s = 0;
      for (Int k = 0; k < p; ++k) s += (a[k] - b[k]) * (a[k] - b[k]);
      return {s, 1};
    }
    case DistanceMeasure::RelativeEuclidean:
      // Rows of unit length: the distance descends with ab / sqrt(qa qb).
      return {ab, Wide{qa} * qb, true};
    case DistanceMeasure::Correlation:
      // r = (p ab - ta tb) / sqrt((p qa - ta^2)(p qb - tb^2)).
      return {p * ab - ta * tb, Wide{p * qa - ta * ta} * (p * qb - tb * tb), true};
    default:
      break;
  }
  return {0, 1};
}

// Every measure whose order integer arithmetic decides exactly (chi-squared's common
// denominator, the product of every column total, outgrows it).
constexpr DistanceMeasure kExactMeasures[] = {
    DistanceMeasure::Sorensen,          DistanceMeasure::RelativeSorensen,
    DistanceMeasure::Jaccard,           DistanceMeasure::Euclidean,
    DistanceMeasure::RelativeEuclidean, DistanceMeasure::Correlation,
    DistanceMeasure::SquaredEuclidean};

// The pairs of `groups` against the exact dissimilarities: every pair of pairs ordered
// (or tied) as the exact values are.
void expectOrderOf(const std::vector<Exact>& exact, const std::vector<std::uint32_t>& groups) {
  ASSERT_EQ(groups.size(), exact.size());
  int wrong = 0;
  for (std::size_t a = 0; a < groups.size(); ++a)
    for (std::size_t b = a + 1; b < groups.size(); ++b) {
      const int expected = compareExact(exact[a], exact[b]);
      const int got = groups[a] < groups[b] ? -1 : (groups[a] > groups[b] ? 1 : 0);
      if (got != expected && ++wrong <= 3)
        ADD_FAILURE() << "pairs " << a << " and " << b << ": " << got << " for " << expected;
    }
  EXPECT_EQ(wrong, 0);
}

// The exact dissimilarities of every pair of the integer rows v, in pair order.
std::vector<Exact> exactPairs(DistanceMeasure measure, const std::vector<std::vector<Int>>& v) {
  std::vector<Exact> exact;
  for (int i = 1; i < static_cast<int>(v.size()); ++i)
    for (int j = 0; j < i; ++j) exact.push_back(exactOf(measure, v, i, j));
  return exact;
}

// dune's pairs tie, and their groups ascend, exactly as the integers say, in the data's
// unit and in four others: every pair against every other, for every measure.
TEST(TieGroups, DuneTiesAndOrdersAsItsIntegersAtEveryUnit) {
  const fw::eng::Matrix dune = fwtest::duneMatrix();
  std::vector<std::vector<Int>> v(dune.nrows, std::vector<Int>(dune.ncols));
  for (int i = 0; i < dune.nrows; ++i)
    for (int k = 0; k < dune.ncols; ++k) v[i][k] = static_cast<Int>(dune.x(i, k));
  for (const DistanceMeasure measure : kExactMeasures) {
    const std::vector<Exact> exact = exactPairs(measure, v);
    for (const double scale : {1.0, 0.01, 0.0005, 1e-30, 1e30}) {
      SCOPED_TRACE(testing::Message() << fw::eng::distanceName(measure) << " x " << scale);
      expectOrderOf(exact, groupsOf(measure, fwtest::duneMatrix(scale)));
    }
  }
}

// dune with 1e6 added to every value: the terms are a million times the differences
// that order the pairs, and no rounding of theirs may tie two pairs or part them.
TEST(TieGroups, DuneOffsetByAMillionTiesAsItsIntegers) {
  constexpr Int kOffset = 1000000;
  fw::eng::Matrix dune = fwtest::duneMatrix();
  std::vector<std::vector<Int>> v(dune.nrows, std::vector<Int>(dune.ncols));
  for (int i = 0; i < dune.nrows; ++i)
    for (int k = 0; k < dune.ncols; ++k) {
      v[i][k] = static_cast<Int>(dune.x(i, k)) + kOffset;
      dune.x(i, k) = static_cast<float>(v[i][k]);
    }
  // The measures whose exact values the integers hold at this size.
  for (const DistanceMeasure measure :
       {DistanceMeasure::Sorensen, DistanceMeasure::RelativeSorensen, DistanceMeasure::Jaccard,
        DistanceMeasure::Euclidean, DistanceMeasure::SquaredEuclidean}) {
    SCOPED_TRACE(fw::eng::distanceName(measure));
    expectOrderOf(exactPairs(measure, v), groupsOf(measure, dune));
  }
  // r does not change with the offset: the integers without it decide.
  std::vector<std::vector<Int>> plain(v);
  for (auto& row : plain)
    for (Int& x : row) x -= kOffset;
  SCOPED_TRACE("Correlation");
  expectOrderOf(exactPairs(DistanceMeasure::Correlation, plain),
                groupsOf(DistanceMeasure::Correlation, dune));
}

// The Euclidean ties of dune that a unit changed: 46 groups of 108 pairs in the
// integers' own count, the same at x 0.01 and x 0.0005.
TEST(TieGroups, DuneEuclideanHasFortySixTieGroupsAtEveryUnit) {
  for (const double scale : {1.0, 0.01, 0.0005}) {
    SCOPED_TRACE(scale);
    const std::vector<std::uint32_t> g =
        groupsOf(DistanceMeasure::Euclidean, fwtest::duneMatrix(scale));
    std::vector<int> size(g.size(), 0);
    for (std::uint32_t x : g) ++size[x];
    int groups = 0, pairs = 0;
    for (int s : size)
      if (s >= 2) ++groups, pairs += s;
    EXPECT_EQ(groups, 46);
    EXPECT_EQ(pairs, 108);
  }
}

// Units at 0, 1 and 2 on one variable: the two distances of 1 tie wherever the decimals
// are equal, and never where the third unit lies a few units in the last place or 1e-6
// of its value away, at any unit.
TEST(TieGroups, EqualDecimalsTieAndNearValuesNever) {
  struct Case {
    const char* what;
    std::function<float(float)> third;  // the third unit's value from the exact one
    bool tie;
  };
  const Case cases[] = {
      {"equal decimals", [](float v) { return v; }, true},
      {"two units in the last place away",
       [](float v) { return std::nextafter(std::nextafter(v, 1e38f), 1e38f); }, false},
      {"one in a million away", [](float v) { return static_cast<float>(v * (1.0 + 1e-6)); },
       false},
  };
  for (const double scale : {1.0, 0.0005, 1e6, 1e-30, 1e30})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << " x " << scale);
      const float third = c.third(static_cast<float>(2 * scale));
      fw::eng::Matrix m = fwtest::matrixByRows(3, 1, {0.0, 1 * scale, 2 * scale});
      m.x(2, 0) = third;
      const std::vector<std::uint32_t> g = groupsOf(DistanceMeasure::Euclidean, m);
      // Pairs (1,0) (2,0) (2,1): 1, 2, 1.
      EXPECT_EQ(g[0] == g[2], c.tie);
      EXPECT_LT(g[0], g[1]);
    }
}

}  // namespace
