// The PERMANOVA kernel: sums of squares of every design against textbook analyses of
// variance worked by hand on one variable (squared Euclidean distances give the
// univariate sums of squares), the shuffles against their definitions, and the
// permutation test against a naive one-thread re-implementation and across thread
// counts.
#include "permanova_kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fenwix/engine/distance.h"
#include "fenwix/engine/random.h"
#include "fw_test.h"
#include "permanova_permtest.h"
#include "permanova_report.h"

namespace {

using namespace fw::grp::permanova;
using fw::eng::PackedSquares;
using fw::eng::RandomState;
using Labels = std::vector<std::int32_t>;

// Squared differences of the values of one variable.
PackedSquares squaredLine(const std::vector<double>& x) {
  const int n = static_cast<int>(x.size());
  PackedSquares d(n);
  for (int i = 1; i < n; ++i)
    for (int j = 0; j < i; ++j)
      d.values()[PackedSquares::index(i, j)] = (x[i] - x[j]) * (x[i] - x[j]);
  return d;
}

Evaluation evaluateAll(Design design, const PackedSquares& d, const Labels& a, const Labels& b,
                       int ga, int gb) {
  const Layout l = layoutOf(design, d.items(), ga, gb);
  PairSums sums(d.items(), ga * gb);
  return evaluate(l, pairTotal(d) / d.items(), d, a, b, sums);
}

// Hand-worked analyses of variance of one variable.
//   one-way: groups {0, 2}, {5, 9}: mean 4, SST 46, group means 1 and 7, SSR 10.
//   two-way 2 x 2, n = 2: cells A1B1 {1, 3}, A1B2 {5, 7}, A2B1 {2, 4}, A2B2 {10, 12};
//     mean 5.5, SST 106; A means 4, 7: SS_A 18; B means 2.5, 8.5: SS_B 72; cells
//     2, 6, 3, 11: SSR 8; SS_AB = 106 - 18 - 72 - 8 = 8.
//   the same cells with B nested in A: SS_B(A) = 106 - 18 - 8 = 80 on 2 d.f.
//   blocks 1-3 x groups 1-2: (1,1) 1, (1,2) 4, (2,1) 2, (2,2) 6, (3,1) 6, (3,2) 5; mean 4,
//     SST 22; block means 2.5, 4, 5.5: SS 9; group means 3, 5: SS 6; SSR 7 on 2 d.f.
struct HandCase {
  const char* name;
  Design design;
  std::vector<double> x;
  Labels a, b;
  int ga, gb;
  std::vector<int> df;     // terms, then the residual
  std::vector<double> ss;  // terms, then the residual
  std::vector<double> f;   // terms
};

const std::vector<HandCase>& handCases() {
  static const std::vector<HandCase> cases = {
      {"OneWay", Design::OneWay, {0, 2, 5, 9}, {1, 1, 2, 2}, {}, 2, 1, {1, 2}, {36, 10}, {7.2}},
      {"Factorial",
       Design::Factorial,
       {1, 3, 5, 7, 2, 4, 10, 12},
       {1, 1, 1, 1, 2, 2, 2, 2},
       {1, 1, 2, 2, 1, 1, 2, 2},
       2,
       2,
       {1, 1, 1, 4},
       {18, 72, 8, 8},
       {9, 36, 4}},
      {"Nested",
       Design::MixedNested,
       {1, 3, 5, 7, 2, 4, 10, 12},
       {1, 1, 1, 1, 2, 2, 2, 2},
       {1, 1, 2, 2, 1, 1, 2, 2},
       2,
       2,
       {1, 2, 4},
       {18, 80, 8},
       {18.0 / 40.0, 20}},
      {"Blocks",
       Design::Blocks,
       {1, 4, 2, 6, 6, 5},
       {1, 1, 2, 2, 3, 3},
       {1, 2, 1, 2, 1, 2},
       3,
       2,
       {2, 1, 2},
       {9, 6, 7},
       {4.5 / 3.5, 6.0 / 3.5}},
  };
  return cases;
}

TEST(PermanovaKernel, DesignsMatchHandWorkedAnalyses) {
  for (const HandCase& c : handCases()) {
    SCOPED_TRACE(c.name);
    const PackedSquares d = squaredLine(c.x);
    const Layout l = layoutOf(c.design, d.items(), c.ga, c.gb);
    const Evaluation e = evaluateAll(c.design, d, c.a, c.b, c.ga, c.gb);
    ASSERT_EQ(l.terms + 1, static_cast<int>(c.df.size()));
    for (int k = 0; k < l.terms; ++k) {
      EXPECT_EQ(l.df[k], c.df[k]) << "term " << k;
      EXPECT_TRUE(fwtest::nearRel(e.ss[k], c.ss[k], 1e-12, 1e-9)) << e.ss[k] << " term " << k;
      EXPECT_TRUE(fwtest::nearRel(e.f[k], c.f[k], 1e-12)) << e.f[k] << " term " << k;
    }
    EXPECT_EQ(l.dfResidual, c.df.back());
    EXPECT_TRUE(fwtest::nearRel(e.ssr, c.ss.back(), 1e-12)) << e.ssr;
  }
}

TEST(PermanovaKernel, TotalAndWithinSumsAgreeWithADirectDoubleLoop) {
  const std::vector<double> x = {0.5, 3, 1.25, 7, 2, 9.5, 4, 6};
  const Labels labels = {2, 1, 3, 2, 1, 3, 3, 2};
  const PackedSquares d = squaredLine(x);
  double within = 0, total = 0;
  for (int j = 1; j < 8; ++j)
    for (int i = 0; i < j; ++i) {
      total += d(i, j);
      if (labels[i] == labels[j]) within += d(i, j);
    }
  PairSums sums(8, 3);
  EXPECT_EQ(sums.within(d, labels).value, within);
  EXPECT_EQ(pairTotal(d), total);
  // A new numbering of the same partition gives the same bits.
  const Labels renamed = {3, 2, 1, 3, 2, 1, 1, 3};
  EXPECT_EQ(sums.within(d, renamed).value, within);
}

TEST(PermanovaKernel, ShuffleWithinPermutesEachLevelAsPermuteDoes) {
  const Labels y = {2, 1, 2, 3, 1, 2, 3, 1, 3};
  const Labels x0 = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  Labels x = x0;
  RandomState r1, r2;
  std::int32_t seed = -77;
  fw::eng::urand(seed, r1);
  seed = -77;
  fw::eng::urand(seed, r2);
  ShuffleWork w(9, 9);
  shuffleWithin(x, y, 3, w, r1);
  // Expected: level by level, the values of its rows permuted by PERMUTE, put back in row order.
  Labels expect = x0, work(9);
  for (int level = 1; level <= 3; ++level) {
    Labels list;
    for (int i = 0; i < 9; ++i)
      if (y[i] == level) list.push_back(expect[i]);
    fw::eng::permute(list, work, r2);
    for (int i = 0, k = 0; i < 9; ++i)
      if (y[i] == level) expect[i] = list[k++];
  }
  EXPECT_EQ(x, expect);
  EXPECT_NE(x, x0);
}

// Pearson's chi-square of counts against equal expectations.
double ChiSquareOfEqualCounts(const std::map<Labels, int>& counts, double expected) {
  double x2 = 0;
  for (const auto& [arrangement, c] : counts) x2 += (c - expected) * (c - expected) / expected;
  return x2;
}

// The restricted shuffles draw every arrangement they allow equally often and no other: within
// blocks of 2 and 3 rows, the 2! 3! = 12 arrangements that keep each label in its block; whole
// cells, the 6! / (2! 2! 2!) = 90 ways of giving three levels of A two one-row cells each. Over
// 600 draws an arrangement on one seeded stream, Pearson's chi-square stays below its upper
// 1e-6 point (48.87 on 11 degrees of freedom, 167.3 on 89, computed with mpmath).
TEST(PermanovaKernel, RestrictedShufflesDrawEveryAllowedArrangementEquallyOften) {
  RandomState r;
  std::int32_t seed = -2027;
  fw::eng::urand(seed, r);
  {
    const Labels y = {1, 2, 1, 2, 2}, x0 = {1, 2, 3, 4, 5};
    ShuffleWork w(5, 5);
    std::map<Labels, int> counts;
    for (int t = 0; t < 12 * 600; ++t) {
      Labels x = x0;
      shuffleWithin(x, y, 2, w, r);
      for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_EQ(y[static_cast<std::size_t>(x[i] - 1)], y[i]) << "a label left its block";
      ++counts[x];
    }
    EXPECT_EQ(counts.size(), 12u);
    EXPECT_LT(ChiSquareOfEqualCounts(counts, 600.0), 48.87);
  }
  {
    ShuffleWork w(6, 6);
    std::map<Labels, int> counts;
    for (int t = 0; t < 90 * 600; ++t) {
      Labels a = {1, 1, 2, 2, 3, 3}, b = {1, 2, 1, 2, 1, 2};
      shuffleCells(a, b, 3, 2, w, r);
      ++counts[a];
    }
    EXPECT_EQ(counts.size(), 90u);
    EXPECT_LT(ChiSquareOfEqualCounts(counts, 600.0), 167.3);
  }
}

TEST(PermanovaKernel, ShufflePairsMovesRowsWithBothLabels) {
  Labels a = {1, 1, 1, 2, 2, 2, 3, 3, 3}, b = {1, 2, 3, 1, 2, 3, 1, 2, 3};
  const Labels a0 = a, b0 = b;
  RandomState r;
  std::int32_t seed = -5;
  fw::eng::urand(seed, r);
  ShuffleWork w(9, 9);
  shufflePairs(a, b, w, r);
  std::multiset<std::pair<int, int>> before, after;
  for (int i = 0; i < 9; ++i) {
    before.insert({a0[i], b0[i]});
    after.insert({a[i], b[i]});
  }
  EXPECT_EQ(before, after);
  EXPECT_NE(a, a0);
}

// Nested layout with the rows of each cell together: A 1..3, B 1..2 within A, 2 rows a cell.
TEST(PermanovaKernel, WholeCellShuffleKeepsCellsTogetherAndRenumbersB) {
  Labels a = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
  Labels b = {1, 1, 2, 2, 1, 1, 2, 2, 1, 1, 2, 2};
  const std::vector<double> x = {0, 1, 5, 6, 20, 22, 9, 8, 40, 41, 30, 33};
  const PackedSquares d = squaredLine(x);
  const double ssr = evaluateAll(Design::MixedNested, d, a, b, 3, 2).ssr;
  RandomState r;
  std::int32_t seed = -12;
  fw::eng::urand(seed, r);
  ShuffleWork w(12, 6);
  bool moved = false;
  for (int run = 0; run < 20; ++run) {
    const Labels before = a;
    shuffleCells(a, b, 3, 2, w, r);
    moved = moved || a != before;
    for (int cell = 0; cell < 6; ++cell) EXPECT_EQ(a[2 * cell], a[2 * cell + 1]) << "cell " << cell;
    for (int level = 1; level <= 3; ++level) {
      Labels seen;
      for (int i = 0; i < 12; ++i)
        if (a[i] == level) seen.push_back(b[i]);
      EXPECT_EQ(seen, (Labels{1, 1, 2, 2})) << "level " << level;
    }
    EXPECT_EQ(evaluateAll(Design::MixedNested, d, a, b, 3, 2).ssr, ssr);
  }
  EXPECT_TRUE(moved);
}

// The same with each cell's rows spread out: A 1..2, B 1..3 coded 1, 2, 3, 1, 2, 3 within
// each level of A. Cells stay whole, and within each new level of A the cells are
// numbered 1, 2, 3 in the order of their first rows.
TEST(PermanovaKernel, WholeCellShuffleKeepsSpreadOutCellsWhole) {
  Labels a = {1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2};
  Labels b = {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3};
  const std::vector<double> x = {0, 10, 20, 1, 12, 23, 5, 30, 60, 7, 33, 62};
  const PackedSquares d = squaredLine(x);
  const double ssr = evaluateAll(Design::MixedNested, d, a, b, 2, 3).ssr;
  RandomState r;
  std::int32_t seed = -31;
  fw::eng::urand(seed, r);
  ShuffleWork w(12, 6);
  bool moved = false;
  for (int run = 0; run < 20; ++run) {
    const Labels before = a;
    shuffleCells(a, b, 2, 3, w, r);
    moved = moved || a != before;
    for (int row = 0; row < 12; ++row) {
      const int mate = row % 6 < 3 ? row + 3 : row - 3;  // the other row of its cell
      EXPECT_EQ(a[row], a[mate]) << "row " << row;
      EXPECT_EQ(b[row], b[mate]) << "row " << row;
    }
    for (int level = 1; level <= 2; ++level) {
      Labels firstSeen;
      for (int i = 0; i < 12; ++i)
        if (a[i] == level && std::find(firstSeen.begin(), firstSeen.end(), b[i]) == firstSeen.end())
          firstSeen.push_back(b[i]);
      EXPECT_EQ(firstSeen, (Labels{1, 2, 3})) << "level " << level;
    }
    EXPECT_EQ(evaluateAll(Design::MixedNested, d, a, b, 2, 3).ssr, ssr);
  }
  EXPECT_TRUE(moved);
}

// A file for the diagnostic lines, read back.
struct Sink {
  fwtest::TempDir dir;
  fw::eng::TextOut out;
  fw::eng::NullProgress progress;
  RandomState random;
  explicit Sink(std::int32_t seed) {
    out.open(dir / "out.txt");
    std::int32_t s = -seed;
    fw::eng::urand(s, random);
  }
  PermServices services(int threads) {
    PermServices s;
    s.random = &random;
    s.progress = &progress;
    s.result = &out;
    s.threads = threads;
    return s;
  }
  std::string text() {
    out.close();
    return fwtest::readFile(dir / "out.txt");
  }
};

struct TestRun {
  fw::eng::EngineError err;
  PermOutcome o;
};

TestRun runTest(Design design, const PackedSquares& d, Labels a, Labels b, int ga, int gb, int runs,
                int threads, Sink& sink) {
  PermInput in;
  in.design = design;
  in.d = &d;
  in.labelsA = a;
  in.labelsB = b;
  in.a = ga;
  in.b = gb;
  in.runs = runs;
  TestRun r;
  r.err = permtest(in, sink.services(threads), r.o);
  return r;
}

// The first loop of the one-way design, one run after another on one thread, each
// permuting the labels the previous one left, with the sums of squares from a double loop.
TEST(PermanovaPermtest, OneWayFollowsTheDrawOrderOfASerialRun) {
  const std::vector<double> x = {0, 1, 2, 3, 6, 7, 8, 9, 15, 16, 17, 19};
  const Labels a = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
  const PackedSquares d = squaredLine(x);
  const int runs = 199;
  Sink sink(4321);
  const TestRun got = runTest(Design::OneWay, d, a, {}, 3, 1, runs, 4, sink);
  ASSERT_FALSE(got.err) << got.err.code;

  RandomState r;
  std::int32_t seed = -4321;
  fw::eng::urand(seed, r);
  Labels labels = a, work(12);
  const auto ratio = [&](const Labels& l) {
    double sst = 0, ssw = 0;
    for (int i = 0; i < 12; ++i)
      for (int j = i + 1; j < 12; ++j) {
        sst += d(i, j);
        if (l[i] == l[j]) ssw += d(i, j);
      }
    sst /= 12;
    ssw /= 4;
    return ((sst - ssw) / 2) / (ssw / 9);
  };
  const double observed = ratio(labels);
  EXPECT_TRUE(fwtest::nearRel(got.o.f(0, 0), observed, 1e-12));
  std::int64_t atLeast = 1;
  for (int run = 1; run <= runs; ++run) {
    fw::eng::permute(labels, work, r);
    const double f = ratio(labels);
    ASSERT_TRUE(fwtest::nearRel(got.o.f(run, 0), f, 1e-12)) << "run " << run;
    if (f >= observed * (1 - 1e-12)) ++atLeast;
  }
  EXPECT_EQ(got.o.nge[0], atLeast);
}

// Every design gives the same ratios and counts on one thread and on four; the
// random stream ends in the same state.
TEST(PermanovaPermtest, ThreadCountChangesNothing) {
  const std::vector<double> x = {0, 1, 5, 6, 20, 22, 9,  8, 40, 41, 30, 33,
                                 2, 4, 7, 1, 21, 25, 12, 9, 38, 45, 31, 30};
  const PackedSquares d = squaredLine(x);
  // 24 rows: A 1..3 in blocks of 8, B 1..2 (cells of 4 rows, stored together), blocks 1..8
  // with one row of each of 3 groups.
  Labels a(24), b(24), blocks(24), groups(24);
  for (int i = 0; i < 24; ++i) {
    a[i] = i / 8 + 1;
    b[i] = (i / 4) % 2 + 1;
    blocks[i] = i / 3 + 1;
    groups[i] = i % 3 + 1;
  }
  struct Case {
    Design design;
    const Labels& a;
    const Labels& b;
    int ga, gb;
  };
  const std::vector<Case> cases = {{Design::OneWay, a, b, 3, 1},
                                   {Design::Factorial, a, b, 3, 2},
                                   {Design::MixedNested, a, b, 3, 2},
                                   {Design::RandomNested, a, b, 3, 2},
                                   {Design::Blocks, blocks, groups, 8, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.design));
    Sink one(99), four(99);
    const TestRun r1 = runTest(c.design, d, c.a, c.b, c.ga, c.gb, 300, 1, one);
    const TestRun r4 = runTest(c.design, d, c.a, c.b, c.ga, c.gb, 300, 4, four);
    ASSERT_FALSE(r1.err);
    ASSERT_FALSE(r4.err);
    EXPECT_EQ(r1.o.frun, r4.o.frun);
    EXPECT_EQ(r1.o.nge, r4.o.nge);
    std::int32_t s1 = 1, s4 = 1;
    EXPECT_EQ(fw::eng::urand(s1, one.random), fw::eng::urand(s4, four.random));
    EXPECT_EQ(one.text(), four.text());
  }
}

// The blocked evaluation of many groupings at once gives every grouping's values and
// bounds bit for bit as its own evaluation does, in every design, over more groupings
// than one set and more rows than one block.
TEST(PermanovaKernel, BatchSumsEqualOneEvaluationAtATime) {
  const int n = 600;
  std::vector<double> x(n);
  for (int i = 0; i < n; ++i) x[i] = std::fmod(i * 0.7071, 13.0) + (i % 7) * 0.25;
  const PackedSquares d = squaredLine(x);
  Labels a(n), b(n), blocks(n), groups(n);
  for (int i = 0; i < n; ++i) {
    a[i] = i / 200 + 1;
    b[i] = (i / 100) % 2 + 1;
    blocks[i] = i / 3 + 1;
    groups[i] = i % 3 + 1;
  }
  struct Case {
    Design design;
    const Labels& a;
    const Labels& b;
    int ga, gb;
  };
  const std::vector<Case> cases = {{Design::OneWay, a, b, 3, 1},
                                   {Design::Factorial, a, b, 3, 2},
                                   {Design::RandomNested, a, b, 3, 2},
                                   {Design::Blocks, blocks, groups, 200, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.design));
    const Layout l = layoutOf(c.design, n, c.ga, c.gb);
    const double sst = pairTotal(d) / n;
    const int count = BatchSums::kSetSize + 5;
    RandomState random;
    std::int32_t seed = -5;
    fw::eng::urand(seed, random);
    ShuffleWork w(n, c.ga * c.gb);
    Labels la = c.a, lb = c.b, allA, allB;
    for (int s = 0; s < count; ++s) {
      shufflePairs(la, lb, w, random);
      allA.insert(allA.end(), la.begin(), la.end());
      allB.insert(allB.end(), lb.begin(), lb.end());
    }
    std::vector<Evaluation> batch(count);
    BatchSums sums(n, std::max(c.ga * c.gb, std::max(c.ga, c.gb)));
    sums.evaluate(l, sst, d, allA.data(), allB.data(), count, batch.data());
    PairSums one(n, std::max(c.ga * c.gb, std::max(c.ga, c.gb)));
    for (int s = 0; s < count; ++s) {
      const std::span<const std::int32_t> sa(allA.data() + s * n, n), sb(allB.data() + s * n, n);
      const Evaluation e = evaluate(l, sst, d, sa, sb, one);
      EXPECT_EQ(batch[s].f, e.f) << s;
      EXPECT_EQ(batch[s].fBound, e.fBound) << s;
      EXPECT_EQ(batch[s].ssr, e.ssr) << s;
    }
  }
}

// Rows at the corners of a simplex: every distance is the same, so every grouping has
// the observed ratio and p = 1.
TEST(PermanovaPermtest, EqualRatiosAllReachTheObservedOne) {
  const int n = 6;
  PackedSquares d(n);
  std::fill(d.values().begin(), d.values().end(), 2.0f);
  Sink sink(7);
  const TestRun r = runTest(Design::OneWay, d, {1, 1, 1, 2, 2, 2}, {}, 2, 1, 9, 2, sink);
  ASSERT_FALSE(r.err);
  EXPECT_EQ(r.o.nge[0], 10);
  EXPECT_EQ(r.o.p(0, 9), 1.0);
}

TEST(PermanovaPermtest, NoVarianceWithinGroupsStops) {
  // Three groups of 4 identical rows.
  const PackedSquares d = squaredLine({1, 1, 1, 1, 5, 5, 5, 5, 9, 9, 9, 9});
  Sink sink(3);
  const TestRun r =
      runTest(Design::OneWay, d, {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}, {}, 3, 1, 9, 1, sink);
  EXPECT_EQ(r.err.code, 245);
}

// Blocks design with distances that fit no Euclidean space: rows (block, group) (1,1),
// (1,2), (2,1), (2,2); SSR = (d01 + d23 + d02 + d13 - d03 - d12) / 4.
PackedSquares blocksFixture(float across) {
  PackedSquares d(4);
  const auto set = [&](int i, int j, float v) { d.values()[PackedSquares::index(i, j)] = v; };
  set(1, 0, 1);
  set(3, 2, 1);
  set(2, 0, 1);
  set(3, 1, 1);
  set(3, 0, across);
  set(2, 1, across);
  return d;
}

TEST(PermanovaPermtest, BlocksWarnOnceALoopForANegativeResidual) {
  const PackedSquares d = blocksFixture(10);  // SSR = (4 - 20) / 4 = -4
  Sink sink(11);
  const TestRun r = runTest(Design::Blocks, d, {1, 1, 2, 2}, {1, 2, 1, 2}, 2, 2, 5, 1, sink);
  ASSERT_FALSE(r.err) << r.err.code;
  EXPECT_DOUBLE_EQ(r.o.observed.ssr, -4.0);
  const std::string text = sink.text();
  const auto count = [&](const std::string& what) {
    int k = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++k;
    return k;
  };
  EXPECT_EQ(count("= MSR, is less than zero"), 1) << text;
  EXPECT_EQ(count("= MSR, is less than or equal to zero"), 1) << text;
  EXPECT_EQ(count("= SSR   Note: SST = SS1 + SS2 + SSR"), 2) << text;
}

TEST(PermanovaPermtest, BlocksStopOnAZeroResidual) {
  const PackedSquares d = blocksFixture(2);  // SSR = (4 - 4) / 4 = 0
  Sink sink(11);
  const TestRun r = runTest(Design::Blocks, d, {1, 1, 2, 2}, {1, 2, 1, 2}, 2, 2, 5, 1, sink);
  EXPECT_EQ(r.err.code, 245);
  EXPECT_NE(sink.text().find("Error: MSR = 0 for run 0"), std::string::npos);
}

TEST(PermanovaReport, DistinctRatiosCountValuesThatTieAsOne) {
  PermOutcome o;
  o.layout.terms = 1;
  o.frun = {9.0, 1.5, 2.0, 1.5, 3.0, 2.0};
  o.fbound.assign(o.frun.size(), 0.0);
  EXPECT_EQ(distinctRatios(o, 0, 5), 3);
  // Values within their two bounds together are one value; a hair beyond, two.
  o.frun = {9.0, 1.0, 1.0 + 0x1p-38, 2.0};
  o.fbound.assign(o.frun.size(), 0x1p-39);
  EXPECT_EQ(distinctRatios(o, 0, 3), 2);
  o.fbound.assign(o.frun.size(), 0x1.fp-40);
  EXPECT_EQ(distinctRatios(o, 0, 3), 3);
}

}  // namespace
