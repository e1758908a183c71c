// Randomization test of principal components: the tallies over hand-given
// eigenvalue sets, the stopping rules, and the randomized runs driven by an
// injected shuffle (identity, a real permutation, a failing one).
#include "fenwix/ordination/pca_random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "fenwix/ordination/eigsym.h"

namespace {

using namespace fw::ord;
using Axis = RandomizationTally::Axis;

TEST(RandomizationTally, MinimumAverageMaximumAndPValues) {
  RandomizationTally t(2, 3);
  t.add(std::vector<double>{5, 3, 2}, 0);  // real data, total 10
  t.add(std::vector<double>{6, 2, 2}, 0);
  t.add(std::vector<double>{4, 3, 3}, 0);
  t.add(std::vector<double>{5, 4, 1}, 0);
  const auto s = t.summary();
  EXPECT_EQ(s[0].observed, 5.0f);
  EXPECT_EQ(s[0].minimum, 4.0f);
  EXPECT_EQ(s[0].maximum, 6.0f);
  EXPECT_EQ(s[0].average, 5.0f);
  EXPECT_EQ(s[0].atLeastObserved, 2u);  // 6 and 5 are >= 5
  EXPECT_EQ(s[0].pValue, 3.0f / 4.0f);
  EXPECT_EQ(s[1].minimum, 2.0f);
  EXPECT_EQ(s[1].maximum, 4.0f);
  EXPECT_EQ(s[1].atLeastObserved, 2u);  // 3 and 4
  // Pseudo-F, axis 1: observed 5/5 = 1; runs 6/4, 4/6, 5/5 -> two at least 1.
  EXPECT_EQ(s[0].observedF, 1.0f);
  EXPECT_EQ(s[0].fAtLeastObserved, 2u);
  EXPECT_EQ(s[0].fPValue, 3.0f / 4.0f);
  // Axis 2: observed 3/2; runs 2/2, 3/3, 4/1 -> one at least 1.5.
  EXPECT_EQ(s[1].fAtLeastObserved, 1u);
  EXPECT_EQ(t.eigenvalue(3, 1), 4.0f);
}

// A randomized eigenvalue counts as reaching the observed one when the two differ by no
// more than the sum of their bounds, and only then: one a hair beyond is below it. The
// pseudo-F ratio (here lambda_1 / 0.2) carries its eigenvalue's bound and that of the
// sum it divides by (again one bound, times the ratio 3): four bounds of lambda over 0.2
// for each ratio, eight for the two.
TEST(RandomizationTally, TiesWithinTheBoundsAndNotBeyond) {
  const double observed = 0.6, b = 1e-12;
  const struct {
    const char* what;
    double lambda1, bound;
    std::size_t reached, fReached;
  } cases[] = {
      {"equal", observed, b, 1, 1},
      {"below by the sum of the bounds", observed - 2 * b, b, 1, 1},
      {"below by a little more", observed - 2.01 * b, b, 0, 1},
      {"below by more than the ratios' bounds", observed - 10 * b, b, 0, 0},
      {"below by a little less", observed - 7.9 * b, b, 0, 1},
      {"below by 1e-6 of it, both exact", observed * (1 - 1e-6), 0, 0, 0},
      {"above by more than the bounds", observed + 3 * b, b, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RandomizationTally t(1, 1);
    t.add(std::vector<double>{observed, 0.2}, c.bound);
    t.add(std::vector<double>{c.lambda1, 0.2}, c.bound);
    const auto s = t.summary();
    EXPECT_EQ(s[0].atLeastObserved, c.reached);
    EXPECT_EQ(s[0].fAtLeastObserved, c.fReached);
  }
}

TEST(RandomizationTally, ExtremesStartFromTheFirstRandomizedValue) {
  // Eigenvalues above 9999999 and negative ones (Sorensen) keep true extremes.
  RandomizationTally t(2, 2);
  t.add(std::vector<double>{3e7f, -1.0f, -2.0f}, 0);
  t.add(std::vector<double>{2e7f, -3.0f, -4.0f}, 0);
  t.add(std::vector<double>{4e7f, -0.5f, -5.0f}, 0);
  const auto s = t.summary();
  EXPECT_EQ(s[0].minimum, 2e7f);
  EXPECT_EQ(s[0].maximum, 4e7f);
  EXPECT_EQ(s[1].minimum, -3.0f);
  EXPECT_EQ(s[1].maximum, -0.5f);
}

TEST(RandomizationTally, OneRunGivesPValuesOfAHalfOrOne) {
  RandomizationTally t(3, 1);
  t.add(std::vector<double>{4, 2, 1, 1}, 0);
  t.add(std::vector<double>{3, 3, 1, 1}, 0);
  for (const Axis& a : t.summary()) {
    EXPECT_TRUE(a.pValue == 0.5f || a.pValue == 1.0f);
    EXPECT_TRUE(a.fPValue == 0.5f || a.fPValue == 1.0f);
  }
}

TEST(RandomizationTally, TheLastOfAllAxesFailsThePseudoFRule) {
  // p = 2: after axis 2 nothing is left to compare its ratio with.
  RandomizationTally t(2, 19);
  t.add(std::vector<double>{9, 1}, 0);
  for (int r = 0; r < 19; ++r) t.add(std::vector<double>{5, 5}, 0);
  const auto s = t.summary();
  EXPECT_EQ(s[0].fAtLeastObserved, 0u);
  EXPECT_EQ(s[0].fPValue, 1.0f / 20.0f);
  EXPECT_EQ(s[1].fAtLeastObserved, 19u);
  EXPECT_EQ(applyStoppingRules(s, std::vector<float>{7.5f, 2.5f}).rndF.lastUseful, 1u);
}

TEST(StoppingRules, EachRuleStopsAtItsFirstFailingAxis) {
  std::vector<Axis> axes(3);
  // Axis 1 passes everything; axis 2 fails Rnd-Lambda and BS; axis 3 fails all.
  axes[0] = Axis{10, 0, 4, 0, 0, 0.01f, 0, 0, 0.01f};
  axes[1] = Axis{5, 0, 4, 0, 0, 0.06f, 0, 0, 0.05f};
  axes[2] = Axis{1, 0, 2, 0, 0, 0.50f, 0, 0, 0.50f};
  const std::vector<float> bs = {8, 5, 1};
  const StoppingRules r = applyStoppingRules(axes, bs);
  EXPECT_EQ(r.rndLambda.lastUseful, 1u);
  EXPECT_EQ(r.rndF.lastUseful, 2u);  // 0.05 is not above the level
  EXPECT_EQ(r.avgRnd.lastUseful, 2u);
  EXPECT_EQ(r.brokenStick.lastUseful, 1u);  // 5 <= 5 fails
  EXPECT_TRUE(r.rndLambda.anyFailed);

  std::vector<Axis> good(2, Axis{10, 0, 1, 0, 0, 0.01f, 0, 0, 0.01f});
  const StoppingRules g = applyStoppingRules(good, std::vector<float>{1, 1});
  EXPECT_EQ(g.rndLambda.lastUseful, 2u);
  EXPECT_FALSE(g.brokenStick.anyFailed);
  axes[0].observed = 0;  // axis 1 fails Avg-Rnd
  EXPECT_EQ(applyStoppingRules(axes, bs).avgRnd.lastUseful, 0u);
}

// ---------------------------------------------------------------------------
// Data with one strong gradient: columns 1 to 4 rise with the row, column 5 is noise.
std::vector<float> gradientData(std::size_t n) {
  std::vector<float> x(n * 5);
  std::mt19937 gen(42);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < 4; ++j) x[j * n + i] = static_cast<float>(i) * (j + 1) + u(gen);
    x[4 * n + i] = u(gen) * 10;
  }
  return x;
}

struct Prepared {
  std::vector<float> x;  // as read
  WideColumns wide;
  std::vector<double> observed;
  double bound = 0;
};

Prepared prepare(CrossProducts option, std::size_t n) {
  std::vector<float> x = gradientData(n);
  Prepared p{x, WideColumns(option, x, n, 5), std::vector<double>(5), 0};
  bool emptyPairs = false;
  EXPECT_TRUE(p.wide.eigenvalues({}, p.observed, p.bound, emptyPairs));
  return p;
}

// The eigenvalues of the data's decimals in double are those of the single-precision
// kernel (whose cross products agree with R's elsewhere) to its precision, with a bound
// of double rounding, for every cross-products matrix.
TEST(WideColumns, EigenvaluesAreTheKernelsWithABoundOfDoubleRounding) {
  for (CrossProducts option : {CrossProducts::Correlation, CrossProducts::VarianceCovariance,
                               CrossProducts::Noncentered, CrossProducts::Sorensen}) {
    SCOPED_TRACE(static_cast<int>(option));
    const std::size_t n = 20;
    Prepared d = prepare(option, n);
    std::vector<float> x = d.x;
    const ColumnStats stats = prepareColumns(option, x, n, 5);
    std::vector<double> c(25), single(5);
    std::vector<float> values(5);
    crossProducts(option, x, n, 5, stats, c);
    ASSERT_TRUE(eigsym(5, c, values, nullptr, single).ok());
    for (std::size_t k = 0; k < 5; ++k)
      EXPECT_NEAR(d.observed[k], single[k], 1e-5 * single[0]) << k;
    EXPECT_GT(d.bound, 0.0);
    EXPECT_LT(d.bound, 1e-11 * d.observed[0]);
  }
}

TEST(RandomizedRuns, AnUnshuffledCopyMatchesTheRealDataEverywhere) {
  const std::size_t n = 12;
  Prepared d = prepare(CrossProducts::VarianceCovariance, n);
  RandomizationTally t(5, 4);
  t.add(d.observed, d.bound);
  std::vector<std::size_t> runs;
  RandomizationHooks hooks;
  hooks.shuffle = [](std::span<float>, std::size_t, std::size_t) { return 0; };
  hooks.beforeRun = [&](std::size_t r) {
    runs.push_back(r);
    return false;
  };
  ASSERT_FALSE(randomizedRuns(d.wide, t, hooks));
  EXPECT_EQ(runs, (std::vector<std::size_t>{2, 3, 4, 5}));
  const auto s = t.summary();
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(s[k].minimum, s[k].observed);
    EXPECT_EQ(s[k].atLeastObserved, 4u);
    EXPECT_EQ(s[k].pValue, 1.0f);
  }
  std::vector<float> single(d.observed.begin(), d.observed.end());
  const auto rules = applyStoppingRules(s, brokenStick(varianceTable(single, 5).total, 5, 5));
  EXPECT_EQ(rules.rndLambda.lastUseful, 0u);
  EXPECT_EQ(rules.avgRnd.lastUseful, 0u);
}

TEST(RandomizedRuns, AStrongGradientIsSignificantOnAxisOne) {
  const unsigned seed = 7;
  SCOPED_TRACE(::testing::Message() << "shuffle seed " << seed);
  for (CrossProducts option : {CrossProducts::Correlation, CrossProducts::VarianceCovariance,
                               CrossProducts::Noncentered, CrossProducts::Sorensen}) {
    const std::size_t n = 20;
    Prepared d = prepare(option, n);
    RandomizationTally t(5, 99);
    t.add(d.observed, d.bound);
    std::mt19937 gen(seed);
    RandomizationHooks hooks;
    hooks.shuffle = [&](std::span<float> order, std::size_t rows, std::size_t cols) {
      for (std::size_t j = 0; j < cols; ++j) {
        std::shuffle(order.begin() + j * rows, order.begin() + (j + 1) * rows, gen);
        // What is shuffled is each column's row numbers: every row once.
        std::vector<float> sorted(order.begin() + j * rows, order.begin() + (j + 1) * rows);
        std::sort(sorted.begin(), sorted.end());
        for (std::size_t i = 0; i < rows; ++i) EXPECT_EQ(sorted[i], static_cast<float>(i));
      }
      return 0;
    };
    ASSERT_FALSE(randomizedRuns(d.wide, t, hooks));
    const auto s = t.summary();
    EXPECT_EQ(s[0].atLeastObserved, 0u) << static_cast<int>(option);
    EXPECT_EQ(s[0].pValue, 0.01f);
    EXPECT_LT(s[0].average, s[0].observed);
    EXPECT_GE(applyStoppingRules(s, std::vector<float>(5, 0.0f)).rndLambda.lastUseful, 1u);
  }
}

TEST(RandomizedRuns, CancelAndShuffleFailuresEndTheRuns) {
  const std::size_t n = 10;
  Prepared d = prepare(CrossProducts::Noncentered, n);
  RandomizationTally t(5, 10);
  t.add(d.observed, d.bound);
  RandomizationHooks hooks;
  int shuffles = 0;
  hooks.shuffle = [&](std::span<float>, std::size_t, std::size_t) {
    ++shuffles;
    return 0;
  };
  hooks.beforeRun = [](std::size_t r) { return r == 4; };
  EXPECT_EQ(randomizedRuns(d.wide, t, hooks).code, 50);
  EXPECT_EQ(shuffles, 2);
  EXPECT_EQ(t.runsAdded(), 2u);

  RandomizationTally t2(5, 10);
  t2.add(d.observed, d.bound);
  hooks.beforeRun = nullptr;
  hooks.shuffle = [](std::span<float>, std::size_t, std::size_t) { return 50; };
  EXPECT_EQ(randomizedRuns(d.wide, t2, hooks).code, 50);
  EXPECT_EQ(t2.runsAdded(), 0u);
}

TEST(RandomizedRuns, SorensenWarningComesAgainInEveryRandomizedRun) {
  // Column 3 empty: every Sorensen matrix has a zero divisor.
  const std::size_t n = 4, p = 3;
  const std::vector<float> x = {1, 2, 0, 3, 4, 0, 1, 1, 0, 0, 0, 0};
  const WideColumns wide(CrossProducts::Sorensen, x, n, p);
  RandomizationTally t(p, 3);
  t.add(std::vector<double>{2, 1, 0}, 0);
  int warnings = 0;
  RandomizationHooks hooks;
  hooks.shuffle = [](std::span<float>, std::size_t, std::size_t) { return 0; };
  hooks.emptyPairs = [&] { ++warnings; };
  ASSERT_FALSE(randomizedRuns(wide, t, hooks));
  EXPECT_EQ(warnings, 3);
}

}  // namespace
