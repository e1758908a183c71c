// Which dissimilarities tie: the data's decimals decide, at any unit. The reference is
// exact integer arithmetic on dune's cover classes (whole numbers 0-9): each measure's
// order of two pairs decided by cross-multiplied integers, never by the code under test.
#include "fenwix/nms/tie_groups.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "engine_run.h"
#include "fenwix/engine/distance.h"
#include "fenwix/engine/exact_data.h"
#include "fenwix/nms/decimal_scale.h"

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

// A whole number typed at a unit: the decimal `digits` e `exponent` read into single
// precision, as a user types it, and whether the single holds that decimal (its own
// shortest decimal is the one typed).
struct Typed {
  float value;
  bool held;
};
Typed typedAt(Int digits, int exponent) {
  const std::string text = std::to_string(digits) + "e" + std::to_string(exponent);
  float v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  char buf[32];
  const char* end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  double typed = 0, held = 0;
  std::from_chars(text.data(), text.data() + text.size(), typed);
  std::from_chars(buf, end, held);
  return {v, std::isfinite(v) && typed == held};
}

// Integer rows typed at 10^exponent into a matrix of the same shape as dune; false when
// single precision does not hold one of them there.
bool typedMatrix(const std::vector<std::vector<Int>>& v, int exponent, fw::eng::Matrix& m) {
  m = fwtest::duneMatrix();
  for (int i = 0; i < m.nrows; ++i)
    for (int k = 0; k < m.ncols; ++k) {
      const Typed t = typedAt(v[i][k], exponent);
      if (!t.held) return false;
      m.x(i, k) = t.value;
    }
  return true;
}

std::vector<std::vector<Int>> duneIntegers() {
  const fw::eng::Matrix dune = fwtest::duneMatrix();
  std::vector<std::vector<Int>> v(dune.nrows, std::vector<Int>(dune.ncols));
  for (int i = 0; i < dune.nrows; ++i)
    for (int k = 0; k < dune.ncols; ++k) v[i][k] = static_cast<Int>(dune.x(i, k));
  return v;
}

// dune as whole numbers far from its cover classes: an offset added to every value (the
// terms then millions of times the differences that order the pairs), and one absent
// species present at a millionth of a cover class (dune in millionths, values up to
// 9,000,000 and one of 1).
struct WholeData {
  const char* what;
  std::vector<std::vector<Int>> v;
  Int offset;  // the correlation does not change with it: the plain integers decide
};
std::vector<WholeData> wholeData() {
  std::vector<WholeData> out;
  for (const Int offset : {Int{1000000}, Int{4000000}, Int{10000000}}) {
    std::vector<std::vector<Int>> v = duneIntegers();
    for (auto& row : v)
      for (Int& x : row) x += offset;
    out.push_back({offset == 1000000   ? "dune + 1e6"
                   : offset == 4000000 ? "dune + 4e6"
                                       : "dune + 1e7",
                   v, offset});
  }
  std::vector<std::vector<Int>> v = duneIntegers();
  for (auto& row : v)
    for (Int& x : row) x *= 1000000;
  for (std::size_t k = 0; k < v[0].size(); ++k)
    if (v[0][k] == 0) {
      v[0][k] = 1;
      break;
    }
  out.push_back({"dune in millionths, one cell of 1", v, 0});
  return out;
}

// The units at which each is typed (10 to these powers), as far as single precision
// holds the data there.
constexpr int kExponents[] = {0, -30, -20, -17, -15, -6, 6, 20, 30};

// Whole numbers with an offset or a value a million times smaller than the rest tie and
// order exactly as their integers do, at every unit that single precision holds them at:
// no two pairs whose exact values differ share a group, however close the values.
TEST(TieGroups, WholeNumbersFarFromTheirDifferencesTieAsTheirIntegersAtEveryUnit) {
  int held = 0;
  for (const WholeData& data : wholeData()) {
    std::vector<std::vector<Int>> plain = data.v;
    for (auto& row : plain)
      for (Int& x : row) x -= data.offset;
    for (const int exponent : kExponents) {
      fw::eng::Matrix m;
      if (!typedMatrix(data.v, exponent, m)) continue;
      ++held;
      for (const DistanceMeasure measure : kExactMeasures) {
        // The integers of the rooted measures outgrow 128 bits, but for r with an offset,
        // which the plain integers decide.
        if (measure == DistanceMeasure::RelativeEuclidean ||
            (measure == DistanceMeasure::Correlation && data.offset == 0))
          continue;
        SCOPED_TRACE(testing::Message()
                     << data.what << " x 1e" << exponent << " " << fw::eng::distanceName(measure));
        const bool shifted = measure == DistanceMeasure::Correlation;
        expectOrderOf(exactPairs(measure, shifted ? plain : data.v), groupsOf(measure, m));
      }
    }
  }
  // Each data set at its own unit and at least one other besides.
  EXPECT_GE(held, 8);
}

// Every key of whole numbers is the same number, with the same bound, at every power of
// ten the data are typed at, for every measure: the scale they are computed on is the
// data's own decimals.
TEST(TieGroups, KeysAreTheSameNumbersAtEveryPowerOfTen) {
  for (const WholeData& data : wholeData()) {
    fw::eng::Matrix base;
    ASSERT_TRUE(typedMatrix(data.v, 0, base));
    for (int code = 1; fw::eng::isKnownMeasure(static_cast<DistanceMeasure>(code)); ++code) {
      const auto measure = static_cast<DistanceMeasure>(code);
      std::vector<fw::nms::TieKey> want, got;
      fw::nms::dissimilarityKeys(measure, itemColumns(base), base.nrows, base.ncols, want);
      for (const int exponent : kExponents) {
        fw::eng::Matrix m;
        if (!typedMatrix(data.v, exponent, m)) continue;
        SCOPED_TRACE(testing::Message()
                     << data.what << " x 1e" << exponent << " " << fw::eng::distanceName(measure));
        fw::nms::dissimilarityKeys(measure, itemColumns(m), m.nrows, m.ncols, got);
        ASSERT_EQ(got.size(), want.size());
        int differ = 0;
        for (std::size_t q = 0; q < got.size(); ++q)
          differ += got[q].value != want[q].value || got[q].bound != want[q].bound;
        EXPECT_EQ(differ, 0);
      }
    }
  }
}

// The bounds charge what the computation can change, never the data's size: on whole
// numbers Relative Sorensen rounds in its last product and division, and minus r in its
// root and division, a few units in the last place of the value whatever the offset; a
// quotient of whole numbers (Sorensen, Jaccard) and a sum of whole squares below 2^52 are
// exact. (A bound ten times too wide breaks this.)
TEST(TieGroups, BoundsOnWholeNumbersAreAFewUnitsInTheLastPlaceOfTheirValue) {
  constexpr double kMostUnits = 5.0;  // the ratios' and r's own roundings, with room
  for (const WholeData& data : wholeData()) {
    fw::eng::Matrix m;
    ASSERT_TRUE(typedMatrix(data.v, 0, m));
    for (const DistanceMeasure measure :
         {DistanceMeasure::Sorensen, DistanceMeasure::RelativeSorensen, DistanceMeasure::Jaccard,
          DistanceMeasure::Euclidean, DistanceMeasure::SquaredEuclidean,
          DistanceMeasure::Correlation}) {
      // r of the millionths sums cross products beyond whole numbers: its rounding is that
      // of the products' magnitudes, not of r.
      if (measure == DistanceMeasure::Correlation && data.offset == 0) continue;
      SCOPED_TRACE(testing::Message() << data.what << " " << fw::eng::distanceName(measure));
      std::vector<fw::nms::TieKey> keys;
      fw::nms::dissimilarityKeys(measure, itemColumns(m), m.nrows, m.ncols, keys);
      // Quotients of whole numbers and sums of whole squares below 2^52 are exact.
      const bool exact =
          measure == DistanceMeasure::Euclidean || measure == DistanceMeasure::SquaredEuclidean ||
          measure == DistanceMeasure::Sorensen || measure == DistanceMeasure::Jaccard;
      double worst = 0;
      for (const fw::nms::TieKey& k : keys) {
        if (exact && k.value < 0x1p52) {
          EXPECT_EQ(k.bound, 0.0);
          continue;
        }
        worst = std::max(worst, k.bound / (fw::eng::kDoubleRoundoff * std::fabs(k.value)));
      }
      EXPECT_LE(worst, kMostUnits);
    }
  }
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

// A thousand units of counts (0 to 20, many zeros, 30 species, a fixed seed): the tie
// groups partition and order the 499,500 pairs exactly as the integers' fractions do, sorted
// either way, at the data's unit, at x 1e-30 and at x 0.0005 typed (Sorensen's quotients: sums of
// whole squares are exact, as dune shows).
TEST(TieGroups, AThousandUnitsTieAsTheirIntegersAtEveryUnit) {
  constexpr int kUnits = 1000, kSpecies = 30;
  std::mt19937 rng(11);
  std::vector<std::vector<Int>> v(kUnits, std::vector<Int>(kSpecies));
  for (auto& row : v)
    for (Int& x : row) x = rng() % 3 == 0 ? static_cast<Int>(rng() % 21) : 0;
  for (auto& row : v) row[0] += 1;  // no empty unit
  {
    const DistanceMeasure measure = DistanceMeasure::Sorensen;
    const std::vector<Exact> exact = exactPairs(measure, v);
    std::vector<std::size_t> order(exact.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return compareExact(exact[a], exact[b]) < 0; });
    for (const double unit : {1.0, 1e-30, 0.0005}) {
      SCOPED_TRACE(testing::Message() << fw::eng::distanceName(measure) << " x " << unit);
      std::vector<float> columns(static_cast<std::size_t>(kUnits) * kSpecies);
      for (int i = 0; i < kUnits; ++i)
        for (int k = 0; k < kSpecies; ++k) {
          char buf[40];
          const char* end =
              std::to_chars(buf, buf + sizeof buf, static_cast<double>(v[i][k]) * unit).ptr;
          float x = 0;
          std::from_chars(buf, end, x);
          columns[static_cast<std::size_t>(k) * kUnits + i] = x;
        }
      std::vector<fw::nms::TieKey> keys;
      fw::nms::dissimilarityKeys(measure, columns, kUnits, kSpecies, keys);
      // Sorted in one piece (no poll, a new unit's placing) and in pieces merged with a poll
      // after each (a ranking that answers the gauge).
      int polls = 0;
      for (const fw::nms::RankPoll& poll :
           {fw::nms::RankPoll{}, fw::nms::RankPoll{[&polls] { return ++polls, false; }}}) {
        SCOPED_TRACE(poll ? "in pieces" : "in one sort");
        std::vector<std::uint32_t> groups;
        fw::nms::tieGroups(keys, groups, poll);
        int wrong = 0;
        for (std::size_t q = 1; q < order.size(); ++q) {
          const int want = compareExact(exact[order[q - 1]], exact[order[q]]);
          const std::uint32_t a = groups[order[q - 1]], b = groups[order[q]];
          wrong += want == 0 ? a != b : !(a < b);
        }
        EXPECT_EQ(wrong, 0);
      }
      EXPECT_GT(polls, 1);
    }
  }
}

// Two Sorensen quotients of whole numbers that differ by 2 / (D1 D2), some 2e-17, less
// than half a unit in the last place of either (83333335 / 250000001 and
// 125000003 / 375000003 round to one double), never tie; the first and a quotient equal to
// it over twice its denominator always do. Each pair is a unit and one below it in every
// species, over 24 species of whole numbers below 2^24.
TEST(TieGroups, QuotientsOfWholeNumbersTieExactlyBelowTheLastPlace) {
  const Int totals[] = {166666668, 83333333, 250000003, 125000000, 333333336, 166666666};
  constexpr int kSpecies = 24;
  ASSERT_EQ(83333335.0 / 250000001.0, 125000003.0 / 375000003.0);  // the fixture's point
  std::vector<float> columns(6 * kSpecies);
  for (int i = 0; i < 6; ++i)
    for (int k = 0; k < kSpecies; ++k)
      columns[static_cast<std::size_t>(k) * 6 + i] =
          static_cast<float>(totals[i] / kSpecies + (k < totals[i] % kSpecies ? 1 : 0));
  std::vector<fw::nms::TieKey> keys;
  fw::nms::dissimilarityKeys(DistanceMeasure::Sorensen, columns, 6, kSpecies, keys);
  std::vector<std::uint32_t> groups;
  fw::nms::tieGroups(keys, groups);
  const auto group = [&](int hi, int lo) {
    return groups[fw::eng::PackedDistances::index(hi, lo)];
  };
  EXPECT_NE(group(1, 0), group(3, 2));  // 83333335 / 250000001 against 125000003 / 375000003
  EXPECT_EQ(group(1, 0), group(5, 4));  // against 166666670 / 500000002
}

namespace {

// Rows [from, to) and columns [c0, c1) of m, column by column as the tie data take them.
std::vector<float> block(const fw::eng::Matrix& m, int from, int to, int c0, int c1) {
  std::vector<float> x;
  for (int k = c0; k < c1; ++k)
    for (int i = from; i < to; ++i) x.push_back(m.x(i, k));
  return x;
}

std::vector<float> rowOf(const fw::eng::Matrix& m, int i, int c0, int c1) {
  std::vector<float> x;
  for (int k = c0; k < c1; ++k) x.push_back(m.x(i, k));
  return x;
}

}  // namespace

// A new unit scored against the items ties as the pair it would make among them: with no
// variables of its own its keys are those of the pair, bit for bit, at the data's unit and
// in hundredths; with variables the items lack, those count as variables in which every
// item has 0 (Sorensen, Relative Sorensen, Jaccard, Euclidean), or as the scoring's
// published formulas have them: the relative Euclidean distance adds their squares as they
// are, the correlation counts them in the new unit's total alone.
TEST(TieGroups, ANewUnitTiesAsThePairItWouldMake) {
  constexpr int kShared = 25;  // dune's last 5 species are the new unit's own
  for (const int exponent : {0, -2}) {
    fw::eng::Matrix dune;
    ASSERT_TRUE(typedMatrix(duneIntegers(), exponent, dune));
    const int n = dune.nrows - 1, p = dune.ncols;
    std::vector<float> all = itemColumns(dune);
    const int place = fw::nms::finestPlace(all);
    for (int code = 1; fw::eng::isKnownMeasure(static_cast<DistanceMeasure>(code)); ++code) {
      const auto measure = static_cast<DistanceMeasure>(code);
      if (measure == DistanceMeasure::ChiSquared) continue;  // no form for a new unit
      SCOPED_TRACE(testing::Message()
                   << "x 1e" << exponent << " " << fw::eng::distanceName(measure));
      std::vector<fw::nms::TieKey> pairs, item;
      fw::nms::dissimilarityKeys(measure, all, dune.nrows, p, pairs);
      fw::nms::TieData(measure, block(dune, 0, n, 0, p), n, p, place)
          .newItemKeys(rowOf(dune, n, 0, p), {}, item);
      ASSERT_EQ(item.size(), static_cast<std::size_t>(n));
      for (int j = 0; j < n; ++j) {
        const fw::nms::TieKey want = pairs[fw::eng::PackedDistances::index(n, j)];
        EXPECT_EQ(item[j].value, want.value) << j;
        EXPECT_EQ(item[j].bound, want.bound) << j;
      }
      // The new unit's own species.
      fw::nms::TieData(measure, block(dune, 0, n, 0, kShared), n, kShared, place)
          .newItemKeys(rowOf(dune, n, 0, kShared), rowOf(dune, n, kShared, p), item);
      if (measure == DistanceMeasure::Correlation ||
          measure == DistanceMeasure::RelativeEuclidean) {
        // The decimals as typed (not their singles), in long double.
        const std::vector<std::vector<Int>> v = duneIntegers();
        const long double unit = std::pow(10.0L, exponent);
        const auto at = [&](int i, int k) { return static_cast<long double>(v[i][k]) * unit; };
        for (int j = 0; j < n; ++j) {
          long double tc = 0, sc = 0, xi = 0, yi = 0, tx = 0, others = 0, osq = 0, rel = 0;
          for (int k = 0; k < kShared; ++k) {
            const long double t = at(n, k), x = at(j, k);
            tc += t, sc += t * t, xi += x, yi += x * x, tx += t * x;
          }
          for (int k = kShared; k < p; ++k) others += at(n, k), osq += at(n, k) * at(n, k);
          for (int k = 0; k < kShared; ++k) {
            const long double e = at(n, k) / std::sqrt(sc) - at(j, k) / std::sqrt(yi);
            rel += e * e;
          }
          const long double t = tc + others, pp = kShared;
          const long double r =
              (tx - t * xi / pp) / std::sqrt((sc - t * t / pp) * (yi - xi * xi / pp));
          const long double want = measure == DistanceMeasure::Correlation ? -r : rel + osq;
          // Within the key's bound, and the long double's own rounding besides.
          EXPECT_LE(std::fabs(static_cast<long double>(item[j].value) - want),
                    item[j].bound + 1e-17L * std::fabs(want))
              << j;
        }
        continue;
      }
      // The items with 0 in the new unit's species.
      fw::eng::Matrix zeroed = dune;
      for (int i = 0; i < n; ++i)
        for (int k = kShared; k < p; ++k) zeroed.x(i, k) = 0.0f;
      fw::nms::dissimilarityKeys(measure, itemColumns(zeroed), dune.nrows, p, pairs);
      for (int j = 0; j < n; ++j) {
        const fw::nms::TieKey want = pairs[fw::eng::PackedDistances::index(n, j)];
        EXPECT_EQ(item[j].value, want.value) << j;
        EXPECT_EQ(item[j].bound, want.bound) << j;
      }
    }
  }
}
