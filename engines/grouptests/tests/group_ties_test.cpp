// The tie rules of the Mantel test, indicator values and PERMANOVA held from above and
// from below: arrangements that tie in exact arithmetic tie; arrangements a few times the
// rule's rounding bound apart, or 1e-9 of the statistic apart, do not; and each rule's
// bound stays within what an independent count of its roundings allows, on small data
// and at the field's sizes (mite, BCI and some thousands of units), at units from 1e-30
// to 1e30 and with large offsets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "fenwix/engine/dataview.h"
#include "fenwix/engine/distance.h"
#include "fenwix/engine/exact_data.h"
#include "field_data.h"
#include "indicator.h"
#include "mantel.h"
#include "permanova_kernel.h"

namespace {

using fw::eng::roundingBound;
using fw::eng::Versus;

// Arrangements this far apart, relative to the statistic, are different values.
constexpr double kDistinctRelative = 1e-9;
// Near misses stand this many times the rule's tie width from the observed value.
constexpr double kNearMiss = 4.0;

// A reproducible stream of whole numbers lo..hi.
class Draws {
 public:
  explicit Draws(std::uint64_t seed) : state_(seed) {}
  int next(int lo, int hi) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return lo + static_cast<int>((state_ >> 33) % static_cast<std::uint64_t>(hi - lo + 1));
  }

 private:
  std::uint64_t state_;
};

// ---- Mantel ------------------------------------------------------------------------

// Two symmetric n x n matrices with zero diagonals, whole numbers 1..9 times `scale`, the
// second with `offset` added off its diagonal. Items 0 and 1 are twins in both but towards
// item 2: a(0,2) = a(1,2) + eps and b(0,2) = b(1,2) + scale, so exchanging items 0 and 1
// lowers Z by exactly 2 (a(0,2) - a(1,2)) (b(0,2) - b(1,2)), the two differences as the
// doubles hold them.
struct MantelPair {
  int n;
  std::vector<double> a, b;
  double drop;  // Z(observed) - Z(items 0 and 1 exchanged), exactly
};

MantelPair twins(int n, double scale, double offset, double eps) {
  MantelPair m{n, std::vector<double>(static_cast<std::size_t>(n) * n, 0.0),
               std::vector<double>(static_cast<std::size_t>(n) * n, 0.0), 0.0};
  Draws draw(static_cast<std::uint64_t>(n) * 7919);
  auto set = [n](std::vector<double>& v, int i, int j, double x) {
    v[static_cast<std::size_t>(i) * n + j] = x;
    v[static_cast<std::size_t>(j) * n + i] = x;
  };
  for (int i = 1; i < n; ++i)
    for (int j = 0; j < i; ++j) {
      set(m.a, i, j, draw.next(1, 9) * scale);
      set(m.b, i, j, draw.next(1, 9) * scale + offset);
    }
  for (int k = 2; k < n; ++k) {
    set(m.a, 1, k, m.a[static_cast<std::size_t>(k)]);
    set(m.b, 1, k, m.b[static_cast<std::size_t>(k)]);
  }
  set(m.a, 0, 2, m.a[static_cast<std::size_t>(n) + 2] + eps);
  set(m.b, 0, 2, m.b[static_cast<std::size_t>(n) + 2] + scale);
  const double ea = m.a[2] - m.a[static_cast<std::size_t>(n) + 2];
  const double eb = m.b[2] - m.b[static_cast<std::size_t>(n) + 2];
  m.drop = 2.0 * ea * eb;
  return m;
}

// The norm of a matrix whose off-diagonal cells are taken less their mean, and the
// diagonal ones less theirs.
double centredNorm(const std::vector<double>& d, int n) {
  double off = 0, diag = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) (i == j ? diag : off) += d[static_cast<std::size_t>(i) * n + j];
  off /= static_cast<double>(n) * (n - 1);
  diag /= n;
  double s = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const double c = d[static_cast<std::size_t>(i) * n + j] - (i == j ? diag : off);
      s += c * c;
    }
  return std::sqrt(s);
}

std::vector<std::int32_t> exchanged01(int n) {
  std::vector<std::int32_t> p(static_cast<std::size_t>(n));
  std::iota(p.begin(), p.end(), 0);
  std::swap(p[0], p[1]);
  return p;
}

struct MantelCase {
  int n;
  double scale, offset;
};
// The exact-data sizes, mite's 70 units, and larger, at units from 1e-30 to 1e30 and with
// offsets as geographic distances in metres carry.
const MantelCase kMantelCases[] = {{6, 1, 0},     {70, 1, 0},     {70, 1e-30, 0},
                                   {70, 1e30, 0}, {70, 1, 1.6e7}, {300, 1, 4e6}};

TEST(MantelTies, ExactTiesTieAndNearMissesDoNot) {
  for (const MantelCase& c : kMantelCases) {
    SCOPED_TRACE("n " + std::to_string(c.n) + " scale " + std::to_string(c.scale) + " offset " +
                 std::to_string(c.offset));
    const std::vector<double> exact(static_cast<std::size_t>(c.n) * c.n, 0.0);
    const std::vector<std::int32_t> swap = exchanged01(c.n);
    // Exact: the twins exchanged give the same Z.
    const MantelPair tied = twins(c.n, c.scale, c.offset, 0.0);
    ASSERT_EQ(tied.drop, 0.0);
    const fw::grouptests::CentredCross t(tied.a, tied.b, exact, exact, c.n);
    EXPECT_EQ(t.versus(t.z(swap), t.z()), Versus::Tie);
    EXPECT_EQ(t.versus(t.z(), t.z(swap)), Versus::Tie);
    // Its bound: 2n roundings of the products on the centred magnitudes, counted twice
    // over for the centring and the norms.
    const double limit =
        roundingBound(4.0 * c.n + 8.0) * centredNorm(tied.a, c.n) * centredNorm(tied.b, c.n);
    EXPECT_LE(t.bound(), limit);
    EXPECT_GT(t.bound(), 0.0);
    const double z = fw::grouptests::crossProduct(std::span<const double>(tied.a),
                                                  std::span<const double>(tied.b), c.n);
    EXPECT_LT(2.0 * t.bound(), kDistinctRelative * 1e-3 * std::fabs(z));
    // Near misses: a few times the tie width, and 1e-9 of Z.
    const double b = c.offset + c.scale;  // b(1,2)'s size, within a factor of 9
    for (const double drop : {kNearMiss * 2.0 * t.bound(), kDistinctRelative * std::fabs(z)}) {
      SCOPED_TRACE(drop);
      const MantelPair m = twins(c.n, c.scale, c.offset, drop / (2.0 * c.scale));
      ASSERT_GT(m.drop, 0.75 * drop) << b;
      const fw::grouptests::CentredCross x(m.a, m.b, exact, exact, c.n);
      EXPECT_EQ(x.versus(x.z(swap), x.z()), Versus::Below);
      EXPECT_EQ(x.versus(x.z(), x.z(swap)), Versus::Above);
    }
  }
}

// The distances' own rounding enters the bound, the centred ones' too: distances from
// the field's tables (the worksheet's singles at their decimals) at mite's and BCI's size
// and at 1,000 units keep it far below 1e-9 of Z, so that no real difference ties.
TEST(MantelTies, TheBoundOfTheFieldsDistancesStaysFarBelowTheStatistic) {
  struct Data {
    std::string name;
    fieldtest::Table table;
  };
  std::vector<Data> data = {{"mite", fieldtest::species("mite")},
                            {"BCI", fieldtest::species("BCI")}};
  {
    fieldtest::Table big;
    big.rows = 1000;
    big.cols = 12;
    Draws draw(4242);
    for (int k = 0; k < big.rows * big.cols; ++k) big.cells.push_back(draw.next(0, 9999) / 100.0);
    data.push_back({"1000 units", big});
  }
  for (const Data& d : data) {
    SCOPED_TRACE(d.name);
    const int n = d.table.rows, p = d.table.cols;
    std::vector<float> x;
    for (double v : d.table.cells) x.push_back(static_cast<float>(v));
    const auto view = fw::eng::DataView::rowMajor(x, n, p);
    const std::size_t cells = static_cast<std::size_t>(n) * n;
    std::vector<double> v[2], e[2];
    const fw::eng::DistanceMeasure measures[2] = {fw::eng::DistanceMeasure::Sorensen,
                                                  fw::eng::DistanceMeasure::Euclidean};
    for (int k = 0; k < 2; ++k) {
      fw::eng::WideDistances w;
      ASSERT_FALSE(fw::eng::computeWideDistances(measures[k], view, {}, w));
      v[k].resize(cells);
      e[k].resize(cells);
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
          v[k][static_cast<std::size_t>(i) * n + j] = w.value(i, j);
          e[k][static_cast<std::size_t>(i) * n + j] = w.bound(i, j);
        }
    }
    const fw::grouptests::CentredCross cross(v[0], v[1], e[0], e[1], n);
    const double z = fw::grouptests::crossProduct(std::span<const double>(v[0]),
                                                  std::span<const double>(v[1]), n);
    EXPECT_LT(2.0 * cross.bound(), kDistinctRelative * 1e-2 * z);
  }
}

// ---- Indicator values -------------------------------------------------------------

// One species in four units, two groups of two: values 3, 1 + d, 1, 1 (times `scale`).
// Grouped {0, 1} {2, 3} its largest indicator value is 100 (4 + d) / (6 + d); grouped
// {0, 2} {1, 3}, 100 * 4 / (6 + d): d apart in exact arithmetic by 100 d / (6 + d).
struct IndicatorPair {
  double observed, other, apart;
};
IndicatorPair indicatorPair(double scale, double d) {
  fw::grouptests::SpeciesColumns s;
  s.n = 4;
  s.p = 1;
  s.rows = {{0, 1, 2, 3}};
  s.exact = {{3 * scale, (1 + d) * scale, scale, scale}};
  s.values = {{3.0f, 1.0f, 1.0f, 1.0f}};
  const std::vector<int> sizes = {2, 2}, observed = {0, 0, 1, 1}, other = {0, 1, 0, 1};
  std::vector<double> sums;
  std::vector<int> counts;
  const std::vector<double>& v = s.exact[0];
  return {fw::grouptests::exactIndicator(s, 0, observed, sizes, sums, counts),
          fw::grouptests::exactIndicator(s, 0, other, sizes, sums, counts),
          100.0 * (v[1] - v[2]) / (v[0] + v[1] + v[2] + v[3])};
}

TEST(IndicatorTies, ExactTiesTieAndNearMissesDoNot) {
  // The bound counts 2n + 2G + 8 roundings; an independent count of the computation's
  // steps (the sums, the means, the total, the share, the frequency and the products) at
  // most 3n + 3G + 10, at every size up to thousands of units.
  for (const auto& [n, g] : {std::pair{4, 2}, {20, 4}, {70, 3}, {3000, 10}}) {
    SCOPED_TRACE(n);
    EXPECT_LE(fw::grouptests::exactRelativeBound(n, g), roundingBound(3.0 * n + 3.0 * g + 10.0));
    EXPECT_LT(2.0 * fw::grouptests::exactRelativeBound(n, g), kDistinctRelative * 1e-2);
  }
  const double relative = fw::grouptests::exactRelativeBound(4, 2);
  for (const double scale : {1.0, 1e-30, 1e30, 0.0005}) {
    SCOPED_TRACE(scale);
    const IndicatorPair tied = indicatorPair(scale, 0.0);
    EXPECT_TRUE(fw::grouptests::indicatorReaches(tied.other, tied.observed, relative));
    EXPECT_TRUE(fw::grouptests::indicatorReaches(tied.observed, tied.other, relative));
    const double width = relative * 2.0 * tied.observed;
    for (const double apart : {kNearMiss * width, kDistinctRelative * tied.observed}) {
      SCOPED_TRACE(apart);
      const IndicatorPair near = indicatorPair(scale, apart * 6.0 / 100.0);
      ASSERT_GT(near.apart, 0.75 * apart);
      EXPECT_FALSE(fw::grouptests::indicatorReaches(near.other, near.observed, relative));
      EXPECT_TRUE(fw::grouptests::indicatorReaches(near.observed, near.other, relative));
    }
  }
}

// ---- PERMANOVA ----------------------------------------------------------------------

namespace pm = fw::grp::permanova;

// Four units, two groups of two, squared distances d(1,0) = d(3,2) = d(3,1) = 1,
// d(2,0) = 1 + e, d(2,1) = d(3,0) = 5 (times `scale`): grouped {0, 1} {2, 3} the pseudo-F
// is (10 + e) / 2, grouped {0, 2} {1, 3} it is (10 - e) / (2 + e).
struct RatioPair {
  pm::Evaluation observed, other;
  long double apart;  // in exact arithmetic of the squares as held
};
RatioPair ratioPair(double scale, double e) {
  fw::eng::PackedSquares d(4);
  auto set = [&d](int i, int j, double v) { d.values()[fw::eng::PackedSquares::index(i, j)] = v; };
  set(1, 0, scale);
  set(3, 2, scale);
  set(3, 1, scale);
  set(2, 0, (1 + e) * scale);
  set(2, 1, 5 * scale);
  set(3, 0, 5 * scale);
  d.setRounding(0.0, 0.0);
  const pm::Layout l = pm::layoutOf(pm::Design::OneWay, 4, 2, 1);
  const double sst = pm::pairTotal(d) / 4;
  pm::PairSums sums(4, 2);
  const std::vector<std::int32_t> a = {1, 1, 2, 2}, b = {1, 2, 1, 2};
  RatioPair r{pm::evaluate(l, sst, d, a, {}, sums), pm::evaluate(l, sst, d, b, {}, sums), 0};
  const long double x = (static_cast<long double>(d(2, 0)) - d(1, 0)) / scale;
  r.apart = (10 + x) / 2 - (10 - x) / (2 + x);
  return r;
}

TEST(PermanovaTieWidth, ExactTiesTieAndNearMissesDoNot) {
  for (const double scale : {1.0, 1e-30, 1e30, 0.0005}) {
    SCOPED_TRACE(scale);
    const RatioPair tied = ratioPair(scale, 0.0);
    EXPECT_TRUE(pm::reachesObserved(tied.other, tied.observed, 0));
    EXPECT_TRUE(pm::reachesObserved(tied.observed, tied.other, 0));
    const double f = tied.observed.f[0];
    ASSERT_NEAR(f, 5.0, 1e-12);
    // An independent first-order count: SST (3.5) carries some 2 roundings, SSR (1) 3,
    // SS(A) = SST - SSR (2.5) their errors and one more, some 5 of its own; the mean squares
    // and the ratio one each: some 11 on the ratio. The bound may hold twice that.
    const double limit = roundingBound(24) * f;
    EXPECT_LE(tied.observed.fBound[0], limit);
    EXPECT_GT(tied.observed.fBound[0], 0.0);
    const double width = tied.observed.fBound[0] + tied.other.fBound[0];
    for (const double apart : {kNearMiss * width, kDistinctRelative * f}) {
      SCOPED_TRACE(apart);
      // (10 + e) / 2 - (10 - e) / (2 + e) is 3.5 e to first order.
      const RatioPair near = ratioPair(scale, apart / 3.5);
      ASSERT_GT(static_cast<double>(near.apart), 0.75 * apart);
      EXPECT_FALSE(pm::reachesObserved(near.other, near.observed, 0));
      EXPECT_TRUE(pm::reachesObserved(near.observed, near.other, 0));
    }
  }
}

// Groups of units at the field's sizes, each unit's group its number modulo the groups:
// the observed ratio's bound and those of regroupings drawn at random (where the groups'
// sum of squares is a small part of the total, and the bound largest against the ratio)
// stay below 1e-9 of the ratio.
TEST(PermanovaTieWidth, TheBoundAtTheFieldsSizesStaysBelowTheDistinctDifference) {
  struct Data {
    std::string name;
    fieldtest::Table table;
    int groups;
  };
  fieldtest::Table big;
  big.rows = 3000;
  big.cols = 40;
  Draws draw(99);
  for (int k = 0; k < big.rows * big.cols; ++k)
    big.cells.push_back(draw.next(0, 3) == 0 ? draw.next(1, 500) / 10.0 : 0.0);
  const std::vector<Data> data = {{"mite", fieldtest::species("mite"), 2},
                                  {"mite", fieldtest::species("mite"), 7},
                                  {"BCI", fieldtest::species("BCI"), 5},
                                  {"3000 units", big, 2},
                                  {"3000 units", big, 10}};
  for (const Data& c : data) {
    for (const auto measure :
         {fw::eng::DistanceMeasure::Sorensen, fw::eng::DistanceMeasure::Euclidean}) {
      SCOPED_TRACE(c.name + " groups " + std::to_string(c.groups) + " measure " +
                   std::to_string(static_cast<int>(measure)));
      const int n = c.table.rows - c.table.rows % c.groups;
      std::vector<float> x(c.table.cells.begin(),
                           c.table.cells.begin() + static_cast<std::ptrdiff_t>(n) * c.table.cols);
      fw::eng::PackedSquares d;
      std::string name;
      ASSERT_FALSE(fw::eng::computeSquares(measure, fw::eng::DataView::rowMajor(x, n, c.table.cols),
                                           {}, d, name));
      const pm::Layout l = pm::layoutOf(pm::Design::OneWay, n, c.groups, 1);
      const double sst = pm::pairTotal(d) / n;
      pm::PairSums sums(n, c.groups);
      std::vector<std::int32_t> labels(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) labels[static_cast<std::size_t>(i)] = 1 + i % c.groups;
      fw::eng::RandomState random;
      std::int32_t seed = -77;
      fw::eng::urand(seed, random);
      std::vector<std::int32_t> work(labels.size());
      for (int run = 0; run < 3; ++run) {
        const pm::Evaluation e = pm::evaluate(l, sst, d, labels, {}, sums);
        EXPECT_LT(2.0 * e.fBound[0], kDistinctRelative * e.f[0]) << "run " << run;
        fw::eng::permute(labels, work, random);
      }
    }
  }
}

}  // namespace
