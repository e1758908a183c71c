// The MRPP kernel against a full enumeration of the 560 assignments of an 8-item,
// 3-group fixture (reference/mrpp_enumeration.py), a hand computation of delta,
// the rank transform's worked example, and the blocked triangle sum against a
// row-by-row sweep, to the bit.
#include "mrpp_stat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "fw_test.h"
#include "mrpp_common.h"

namespace {

#include "reference/mrpp_enumeration.inc"

using namespace fw::grouptests;

// Sums of many double products; the enumeration and the formulas agree to
// rounding of the sums, far below this.
constexpr double kRel = 1e-10;

struct Fixture {
  std::vector<double> d;
  std::vector<int> groupOf{std::begin(kEnumGroups), std::end(kEnumGroups)};
  std::vector<int> sizes{3, 3, 2};
  Fixture() {
    const int n = kEnumItems;
    d.resize(n * n);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        d[i * n + j] =
            std::hypot(kEnumData[i][0] - kEnumData[j][0], kEnumData[i][1] - kEnumData[j][1]);
  }
  MrppResult run(Weighting w) const {
    MrppInput in{kEnumItems, d, groupOf, sizes, w};
    MrppResult r;
    EXPECT_FALSE(mrppStatistic(in, r));
    return r;
  }
};

TEST(MrppStatistic, MomentsEqualFullEnumerationForEveryWeighting) {
  const Fixture f;
  for (int option = 1; option <= 4; ++option) {
    SCOPED_TRACE(option);
    const MrppResult r = f.run(weightingOf(option));
    const double* ref = kEnumMrpp[option - 1];
    EXPECT_TRUE(fwtest::nearRel(r.delta, ref[0], kRel));
    EXPECT_TRUE(fwtest::nearRel(r.mean, ref[1], kRel));
    EXPECT_TRUE(fwtest::nearRel(r.variance, ref[2], kRel));
    EXPECT_TRUE(fwtest::nearRel(r.skewness, ref[3], kRel));
    EXPECT_TRUE(fwtest::nearRel(r.t, (ref[0] - ref[1]) / std::sqrt(ref[2]), kRel));
    EXPECT_TRUE(fwtest::nearRel(r.a, 1 - ref[0] / ref[1], kRel));
    ASSERT_TRUE(r.hasP);
  }
}

// Two groups of 3 and 4 items on a line x = 0, 1, 2 | 10, 11, 12, 13: group means
// 4/3 and 10/6, delta with weighting 1 = (3/7)(4/3) + (4/7)(10/6).
TEST(MrppStatistic, DeltaByHandAndEqualWeightsOnEqualGroups) {
  const std::vector<double> x{0, 1, 2, 10, 11, 12, 13};
  const int n = 7;
  std::vector<double> d(n * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) d[i * n + j] = std::fabs(x[i] - x[j]);
  const std::vector<int> groupOf{0, 0, 0, 1, 1, 1, 1}, sizes{3, 4};
  MrppResult r;
  ASSERT_FALSE(mrppStatistic({n, d, groupOf, sizes, Weighting::Size}, r));
  EXPECT_DOUBLE_EQ(r.xi[0], 4.0 / 3);
  EXPECT_DOUBLE_EQ(r.xi[1], 10.0 / 6);
  EXPECT_DOUBLE_EQ(r.delta, 3.0 / 7 * 4 / 3 + 4.0 / 7 * 10 / 6);
  double all = 0;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) all += d[i * n + j];
  EXPECT_DOUBLE_EQ(r.mean, all / 21);

  // Equal sizes: weighting by size and equal weights give the same delta.
  const std::vector<int> even{0, 0, 0, 1, 1, 1}, evenSizes{3, 3};
  MrppResult bySize, equal;
  ASSERT_FALSE(mrppStatistic(
      {6, std::vector<double>(d.begin(), d.begin() + 36), even, evenSizes, Weighting::Size},
      bySize));
  ASSERT_FALSE(mrppStatistic(
      {6, std::vector<double>(d.begin(), d.begin() + 36), even, evenSizes, Weighting::Equal},
      equal));
  EXPECT_DOUBLE_EQ(bySize.delta, equal.delta);
}

TEST(MrppStatistic, DegenerateDataLeaveTheStatisticsUndefined) {
  // All distances zero: A = 0, no variance, no T, no p.
  const std::vector<double> zero(36, 0.0);
  const std::vector<int> groupOf{0, 0, 0, 1, 1, 1}, sizes{3, 3};
  MrppResult r;
  ASSERT_FALSE(mrppStatistic({6, zero, groupOf, sizes, Weighting::Size}, r));
  EXPECT_EQ(r.a, 0.0);
  EXPECT_FALSE(r.hasT);
  EXPECT_FALSE(r.hasP);
  // Four items: a variance, but no skewness and so no p-value.
  const std::vector<double> four{0, 1, 5, 6, 1, 0, 4, 5, 5, 4, 0, 1, 6, 5, 1, 0};
  const std::vector<int> g4{0, 0, 1, 1}, s4{2, 2};
  ASSERT_FALSE(mrppStatistic({4, four, g4, s4, Weighting::Size}, r));
  EXPECT_TRUE(r.hasT);
  EXPECT_FALSE(r.hasSkewness);
  EXPECT_FALSE(r.hasP);
}

// The triangle sums as a plain row-by-row sweep: for each row i, the dot product of
// rows i and j over k > j, added in k order, weighted by d(i,j) and added in j order.
std::vector<double> naiveTriangleRows(const std::vector<double>& d, int n) {
  std::vector<double> rows(static_cast<std::size_t>(n), 0.0);
  for (int i = 0; i + 2 < n; ++i) {
    double sum = 0;
    for (int j = i + 1; j < n; ++j) {
      double dot = 0;
      for (int k = j + 1; k < n; ++k) dot += d[i * n + k] * d[j * n + k];
      sum += d[i * n + j] * dot;
    }
    rows[static_cast<std::size_t>(i)] = sum;
  }
  return rows;
}

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// A symmetric matrix with a zero diagonal whose off-diagonal values are drawn by
// `value` from a generator seeded with n.
template <class Draw>
std::vector<double> symmetric(int n, Draw value) {
  std::mt19937_64 gen(20261215 + n);
  std::vector<double> d(static_cast<std::size_t>(n) * n, 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < i; ++j) d[i * n + j] = d[j * n + i] = value(gen);
  return d;
}

// Values of one magnitude, of e^-4 .. e^4, and of 1e-30 .. 1e30 with a sign and some
// exact zeros: with terms that far apart any change in the order of the additions
// shows in the last bits of most rows.
std::vector<double> triangleData(int n, int spread) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  switch (spread) {
    case 0:
      return symmetric(n, [&](std::mt19937_64& g) { return u(g); });
    case 1:
      return symmetric(n, [&](std::mt19937_64& g) { return std::exp(8 * u(g) - 4); });
    default:
      return symmetric(n, [&](std::mt19937_64& g) {
        const double x = std::pow(10.0, 60 * u(g) - 30);
        const double pick = u(g);
        return pick < 0.1 ? 0.0 : pick < 0.4 ? -x : x;
      });
  }
}

// Every row's sum, and S8 (the rows' sums added in row order), equal to the bit to
// the row-by-row sweep: blocks as the statistic takes them, blocks of fewer rows than a
// tile, blocks that start anywhere, and sizes around the tile, block and chunk lengths
// (8 and 3 rows by 3 columns, 32 rows, 256 rows), so that the triangular corners, the
// tiles cut short and the chunk boundary are all met.
TEST(MrppStatistic, BlockedTriangleSumEqualsTheRowByRowSumToTheBit) {
  struct Blocks {
    int start, length;
  };
  const Blocks blockings[] = {{0, kTriangleBlock}, {3, kTriangleBlock}, {0, 5}, {7, 13}};
  for (int n : {0, 1, 2, 3, 4, 5, 8, 9, 11, 15, 17, 31, 32, 33, 35, 63, 65, 71, 130, 203, 300}) {
    for (int spread = 0; spread < 3; ++spread) {
      SCOPED_TRACE(testing::Message() << "n " << n << ", spread " << spread);
      const std::vector<double> d = triangleData(n, spread);
      const std::vector<double> want = naiveTriangleRows(d, n);
      const int rows = std::max(n - 2, 0);
      for (const Blocks& b : blockings) {
        std::vector<double> tri(static_cast<std::size_t>(n), 0.0);
        if (b.start > 0) triangleSums(d, n, 0, std::min(b.start, rows), tri);
        for (int first = b.start; first < rows; first += b.length)
          triangleSums(d, n, first, std::min(first + b.length, rows), tri);
        for (int i = 0; i < n; ++i)
          ASSERT_EQ(bits(tri[i]), bits(want[i]))
              << "row " << i << ", blocks of " << b.length << " from " << b.start << ": " << tri[i]
              << " against " << want[i];
      }
      double s8 = -1, naive = 0;
      for (double r : want) naive += r;
      ASSERT_FALSE(triangleSum(d, n, {}, s8));
      EXPECT_EQ(bits(s8), bits(naive)) << s8 << " against " << naive;
    }
  }
}

TEST(RankDistances, TiesShareTheirMeanRankAndTheDiagonalReturnsToZero) {
  // Distances 1, 2, 2: ranks of 0,0,0,1,2,2 are 2/6,2/6,2/6,4/6,5.5/6,5.5/6.
  std::vector<double> d{0, 1, 2, 1, 0, 2, 2, 2, 0};
  rankDistances(d, 3);
  const std::vector<double> want{0, 2.0 / 6, 3.5 / 6, 2.0 / 6, 0, 3.5 / 6, 3.5 / 6, 3.5 / 6, 0};
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(d[k], want[k], 1e-7) << k;
  // A zero distance between distinct items ties with the diagonal; values equal in
  // single precision tie; any increasing function gives the same ranks.
  std::vector<double> e{0, 0, 1 + 1e-12, 0, 0, 1, 1 + 1e-12, 1, 0};
  rankDistances(e, 3);
  EXPECT_EQ(e[1], 0.0);
  EXPECT_EQ(e[2], e[5]);
  std::vector<double> f{0, 3, 7, 3, 0, 5, 7, 5, 0}, g = f;
  for (double& v : g) v = std::exp(v);
  for (int k = 0; k < 9; k += 4) g[k] = 0;
  rankDistances(f, 3);
  rankDistances(g, 3);
  EXPECT_EQ(f, g);
}

// The tie step shows its caption once after the sort and ticks once per run of tied
// values; a stop at either point ends with code 50 and leaves the distances as they were.
TEST(RankDistances, TieStepReportsItsCaptionAndOneTickPerRunAndStops) {
  const std::vector<double> start{0, 1, 2, 1, 0, 2, 2, 2, 0};
  std::vector<std::string> calls;
  const auto record = [&](int stopAtCall) {
    return RankProgress{[&calls, stopAtCall](std::string_view c) {
                          calls.emplace_back(c);
                          return static_cast<int>(calls.size()) == stopAtCall;
                        },
                        [&calls, stopAtCall](int first, int last, int current) {
                          calls.push_back(std::to_string(first) + " " + std::to_string(last) + " " +
                                          std::to_string(current));
                          return static_cast<int>(calls.size()) == stopAtCall;
                        }};
  };
  // Sorted 0, 0, 0, 1, 2, 2: runs start at positions 1, 4 and 5 of 6.
  std::vector<double> d = start;
  EXPECT_FALSE(rankDistances(d, 3, record(0)));
  EXPECT_EQ(calls, (std::vector<std::string>{"Adjusting for ties...", "1 6 1", "1 6 4", "1 6 5"}));
  EXPECT_NEAR(d[1], 2.0 / 6, 1e-7);
  for (int stopAt : {1, 3}) {
    SCOPED_TRACE(stopAt);
    calls.clear();
    d = start;
    EXPECT_EQ(rankDistances(d, 3, record(stopAt)).code, 50);
    EXPECT_EQ(calls.size(), static_cast<std::size_t>(stopAt));
    EXPECT_EQ(d, start);
  }
}

}  // namespace

namespace {

// The number that a field reads as, whatever the locale (blanks before it skipped).
double readBack(std::string_view field) {
  field.remove_prefix(std::min(field.find_first_not_of(' '), field.size()));
  double v = -1;
  const auto r = std::from_chars(field.data(), field.data() + field.size(), v);
  return r.ptr == field.data() + field.size() ? v : -1;
}

// GRPDIFF's and BLOCKED's p (F14.8) of 3.0E-9 would read 0.00000000: it takes the exponent
// form, and keeps a blank before it after "p =" and after A's field in the pairwise line
// (1.8286485E-10 once printed as "p =0.18286485E-09"); a p the decimals show, and zero
// itself, keep F14.8.
TEST(MrppReport, APBelowTheFieldsLastDecimalIsNotPrintedAsZeroNorRunsIntoTheFieldBefore) {
  const std::string text = "      Probability of a smaller or equal delta, p =";
  struct Case {
    double p;
    const char* want;
  } cases[] = {
      {3.0e-9, " .30000000E-08"},   {4.9e-9, " .49000000E-08"}, {1.8286485e-10, " .18286485E-09"},
      {4.2e-123, " .4200000E-122"}, {6.0e-9, "    0.00000001"}, {0.0, "    0.00000000"},
      {0.25, "    0.25000000"},
  };
  for (const Case& c : cases) {
    std::string s = text;
    fw::grouptests::putPOrUndefined(s, true, c.p, 14, 8);
    EXPECT_EQ(s, text + c.want) << c.p;
    EXPECT_NEAR(readBack(std::string_view(s).substr(text.size())), c.p, std::max(5e-9, 5e-8 * c.p))
        << c.p;  // half the last digit of F14.8, or of the exponent form
  }
  std::string undefined;
  fw::grouptests::putPOrUndefined(undefined, false, 0.0, 14, 8);
  EXPECT_EQ(undefined, "     undefined");
  // The pairwise line: T, A (ending with a digit) and p.
  const PairwiseColumns columns;
  const std::string line = pairwiseLine(columns, 1, 2, -9.5, 0.25, 3.0e-9, true, true);
  EXPECT_EQ(line.substr(line.size() - 28), "    0.25000000 .30000000E-08") << line;
  // A T beyond F14.8 takes the exponent form of its width, and the columns stay put, a p of a
  // three-digit exponent among them.
  const std::string wide = pairwiseLine(columns, 1, 2, -1.5e9, 0.25, 4.2e-123, true, true);
  EXPECT_EQ(wide.size(), line.size()) << wide;
  EXPECT_EQ(wide.find('*'), std::string::npos) << wide;
  EXPECT_NEAR(readBack(std::string_view(wide).substr(22, 14)), -1.5e9, 1e3) << wide;
  EXPECT_EQ(wide.substr(36, 14), "    0.25000000") << wide;
  EXPECT_NEAR(readBack(std::string_view(wide).substr(wide.size() - 14)), 4.2e-123, 1e-129);
}

// Every pairwise line names its two groups by their codes, whatever their length, and
// one table keeps its columns: I8 and I6 where every code fits, else widened once for the
// widest code the table names (a code the user excluded does not widen it).
TEST(MrppStat, PairwiseLinesNameTheirGroupsWholeInColumnsOfTheTable) {
  const struct {
    std::vector<int> codes;
    std::vector<int> excluded;
    int first, second;
  } tables[] = {
      {{3, 1, 2}, {}, 8, 6},
      {{202403, 202401, -99999}, {}, 8, 6},
      {{202401, 1000001, -999999, -2147483647 - 1}, {}, 12, 12},
      {{5, 1000001, -2147483647 - 1}, {-2147483647 - 1}, 8, 8},
  };
  for (const auto& t : tables) {
    fw::eng::GroupAllocation groups;
    groups.id = t.codes;
    const PairwiseColumns columns = pairwiseColumns(groups, t.excluded);
    EXPECT_EQ(columns.first, t.first);
    EXPECT_EQ(columns.second, t.second);
    std::vector<std::string> lines;
    for (std::size_t a = 0; a < t.codes.size(); ++a)
      for (std::size_t b = a + 1; b < t.codes.size(); ++b) {
        if (std::find(t.excluded.begin(), t.excluded.end(), t.codes[a]) != t.excluded.end() ||
            std::find(t.excluded.begin(), t.excluded.end(), t.codes[b]) != t.excluded.end())
          continue;
        lines.push_back(
            pairwiseLine(columns, t.codes[a], t.codes[b], -1.5, 0.25, 0.03, true, true));
        const std::string& line = lines.back();
        SCOPED_TRACE(line);
        EXPECT_EQ(line.find('*'), std::string::npos);
        // Each code whole, and kept apart from what stands beside it.
        EXPECT_EQ(std::stoi(line.substr(0, static_cast<std::size_t>(columns.first))), t.codes[a]);
        EXPECT_EQ(std::stoi(line.substr(static_cast<std::size_t>(columns.first) + 6,
                                        static_cast<std::size_t>(columns.second))),
                  t.codes[b]);
        EXPECT_EQ(line.substr(static_cast<std::size_t>(columns.first), 6), "  vs. ");
      }
    // T, A and p end in the same columns on every line of the table.
    for (const std::string& line : lines) EXPECT_EQ(line.size(), lines.front().size()) << line;
  }
}

}  // namespace
