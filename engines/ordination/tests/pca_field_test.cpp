// PCA's randomization comparison on the field's data at their real size: varespec with
// twins of units (reference/near_misses.py), by covariances and by correlations. An
// arrangement that gives the same data in another row order ties the observed eigenvalue
// and pseudo-F ratio of axis 1; arrangements that miss them by a few times the bound the
// kernel computes, or by about 1e-9 of them, never do. And the pseudo-F p of dune and
// varespec against R's (reference/randomization_field.R).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "fenwix/engine/random.h"
#include "fenwix/ordination/pca_random.h"
#include "field_references.h"
#include "fw_test.h"

namespace {

using namespace fieldref;

#include "reference/near_misses.inc"
#include "reference/randomization_field.inc"

using namespace fw::ord;

struct Fixture {
  CrossProducts option;
  std::size_t shuffled;
  std::span<const NearCell> cells;
  std::span<const NearArrangement> near;
  const double* observed;
};

TEST(PcaNearMisses, ExactTiesTieAndNearMissesAFewTimesTheBoundApartDoNot) {
  const Fixture fixtures[] = {{CrossProducts::VarianceCovariance, kPcaCovarianceShuffled,
                               kPcaCovarianceCells, kPcaCovarianceNear, kPcaCovarianceObserved},
                              {CrossProducts::Correlation, kPcaCorrelationShuffled,
                               kPcaCorrelationCells, kPcaCorrelationNear, kPcaCorrelationObserved}};
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(static_cast<int>(f.option));
    auto y = fwtest::fieldTable("varespec");
    const std::size_t n = y.size(), p = y[0].size(), s = f.shuffled;
    for (std::size_t j = 0; j < p; ++j)
      if (j != s) y[1][j] = y[0][j];
    for (const NearCell& c : f.cells) {
      const auto r = static_cast<std::size_t>(c.row);
      for (std::size_t j = 0; j < p; ++j)
        if (j != s) y[r][j] = y[r - 1][j];
      y[r][static_cast<std::size_t>(c.column)] = c.t;
    }
    std::vector<float> x(n * p);
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < p; ++j) x[j * n + i] = static_cast<float>(y[i][j]);
    const WideColumns wide(f.option, x, n, p);
    std::vector<double> observed(p);
    double observedBound = 0;
    bool empty = false;
    ASSERT_TRUE(wide.eigenvalues({}, observed, observedBound, empty));
    EXPECT_NEAR(observed[0], f.observed[0], 1e-12 * f.observed[0]);
    for (const NearArrangement& a : f.near) {
      SCOPED_TRACE(a.what);
      std::vector<float> order(n * p);
      for (std::size_t j = 0; j < p; ++j)
        for (std::size_t i = 0; i < n; ++i) order[j * n + i] = static_cast<float>(i);
      std::swap(order[s * n + static_cast<std::size_t>(a.a)],
                order[s * n + static_cast<std::size_t>(a.b)]);
      std::vector<double> values(p);
      double bound = 0;
      ASSERT_TRUE(wide.eigenvalues(order, values, bound, empty));
      // The randomization of the smaller counted against the larger, both axes' ways.
      const auto reached = [&](bool swappedObserved) {
        RandomizationTally t(1, 1);
        t.add(swappedObserved ? values : observed, swappedObserved ? bound : observedBound);
        t.add(swappedObserved ? observed : values, swappedObserved ? observedBound : bound);
        const RandomizationTally::Axis axis = t.summary()[0];
        return std::array<std::size_t, 2>{axis.atLeastObserved, axis.fAtLeastObserved};
      };
      const std::string what = a.what;
      const std::array<double, 2> changes = {a.eigenvalue, a.second};
      for (std::size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "eigenvalue" : "pseudo-F");
        // Each near miss is made for its own statistic (the 1e-9 ones for both): what
        // it does to the other may lie within that one's bounds.
        if (what == (k == 0 ? "pseudo-F" : "eigenvalue")) continue;
        if (changes[k] == 0.0) {
          EXPECT_EQ(reached(false)[k], 1u);
          EXPECT_EQ(reached(true)[k], 1u);
          continue;
        }
        EXPECT_EQ(reached(changes[k] > 0)[k], 0u);
      }
      const double bounds = bound + observedBound;
      if (what == "eigenvalue") {
        EXPECT_GT(std::fabs(a.eigenvalue), 2.0 * bounds);
        EXPECT_LT(std::fabs(a.eigenvalue), 10.0 * bounds);
      }
      if (what == "1e-9") {
        EXPECT_GT(std::fabs(a.eigenvalue), 3e-10 * observed[0]);
        EXPECT_LT(std::fabs(a.eigenvalue), 3e-9 * observed[0]);
      }
    }
  }
}

// The p of every axis's eigenvalue and pseudo-F ratio (which the report does not print:
// the Rnd-F rule reads it) over randomized runs drawn as the engine draws them, against
// R's permutation p of the same statistics on dune and varespec, by correlations and by
// covariances, within four standard errors of the difference of two binomial shares.
TEST(PcaNearMisses, ThePseudoFPIsRsOnTheFieldsData) {
  constexpr int kRuns = 999;
  for (const FieldPca& c : kFieldPca) {
    SCOPED_TRACE(std::string(c.data) + (c.correlation ? ", correlations" : ", covariances"));
    const auto y = fwtest::fieldTable(std::string(c.data) == "dune" ? "dune_values" : c.data);
    const std::size_t n = y.size(), p = y[0].size();
    std::vector<float> x(n * p);
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < p; ++j) x[j * n + i] = static_cast<float>(y[i][j]);
    const WideColumns wide(
        c.correlation ? CrossProducts::Correlation : CrossProducts::VarianceCovariance, x, n, p);
    RandomizationTally tally(10, kRuns);
    std::vector<double> observed(p);
    double bound = 0;
    bool empty = false;
    ASSERT_TRUE(wide.eigenvalues({}, observed, bound, empty));
    tally.add(observed, bound);
    fw::eng::RandomState random;
    std::int32_t seed = -5;
    fw::eng::urand(seed, random);
    RandomizationHooks hooks;
    hooks.shuffle = [&](std::span<float> order, std::size_t rows, std::size_t columns) {
      return fw::eng::permuteColumns(order, static_cast<int>(rows), static_cast<int>(columns),
                                     random)
          .code;
    };
    ASSERT_FALSE(randomizedRuns(wide, tally, hooks));
    const auto summary = tally.summary();
    for (std::size_t k = 0; k < 10; ++k) {
      SCOPED_TRACE(k + 1);
      const auto se = [&](double reference) {
        const double q = std::max(reference, 1.0 / (kRuns + 1));
        return 4.0 * std::sqrt(q * (1 - q) * (1.0 / kRuns + 1.0 / kFieldReferenceRuns));
      };
      EXPECT_NEAR(summary[k].pValue, c.p[k], se(c.p[k]));
      EXPECT_NEAR(summary[k].fPValue, c.pf[k], se(c.pf[k]));
    }
  }
}

// Data whose third eigenvalue is some 1e-7 of the first (the third column is the sum of
// the other two and a little): double's rounding of the smaller eigenvalues and of the
// pseudo-F ratios then reaches past the widest tie, so that a run that ties the observed
// data cannot be placed in double and is computed again in long double. Every run here
// takes the rows of all columns in one order of its own, which leaves the
// cross-products matrix exactly as it is: every eigenvalue and pseudo-F ratio of every
// run ties the observed one, and each p is 1.
TEST(PcaNearMisses, RunsThatDoubleCannotPlaceAreCountedFromLongDouble) {
  constexpr std::size_t n = 6, p = 3, kRuns = 40;
  const double a[n] = {1200, 3400, 2100, 4300, 800, 2900};
  const double b[n] = {2500, 700, 3600, 1900, 3100, 1400};
  const double e[n] = {0, 1, 0, 0, 1, 1};
  std::vector<float> x(n * p);
  for (std::size_t i = 0; i < n; ++i) {
    x[i] = static_cast<float>(a[i]);
    x[n + i] = static_cast<float>(b[i]);
    x[2 * n + i] = static_cast<float>(a[i] + b[i] + e[i]);
  }
  const WideColumns wide(CrossProducts::VarianceCovariance, x, n, p);
  RandomizationTally tally(p, kRuns);
  std::vector<double> observed(p);
  double bound = 0;
  bool empty = false;
  // The real data as the engine takes them: in long double where double is not decisive.
  ASSERT_TRUE(wide.eigenvalues({}, observed, bound, empty));
  ASSERT_FALSE(tally.decides(observed, bound));
  ASSERT_TRUE(wide.eigenvalues({}, observed, bound, empty, true));
  ASSERT_LT(observed[2], 1e-6 * observed[0]);
  tally.add(observed, bound);
  // Run r takes the rows in the r-th order of the permutations in lexicographic order.
  std::vector<std::uint32_t> rows(n);
  std::iota(rows.begin(), rows.end(), 0u);
  std::size_t undecided = 0;
  RandomizationHooks hooks;
  hooks.shuffle = [&](std::span<float> order, std::size_t count, std::size_t columns) {
    std::next_permutation(rows.begin(), rows.end());
    for (std::size_t j = 0; j < columns; ++j)
      for (std::size_t i = 0; i < count; ++i) order[j * count + i] = static_cast<float>(rows[i]);
    std::vector<double> values(p);
    double runBound = 0;
    bool none = false;
    if (wide.eigenvalues(order, values, runBound, none) && !tally.decides(values, runBound))
      ++undecided;
    return 0;
  };
  ASSERT_FALSE(randomizedRuns(wide, tally, hooks));
  // Double decides few of them.
  EXPECT_GT(undecided, kRuns / 2);
  for (const RandomizationTally::Axis& axis : tally.summary()) {
    EXPECT_TRUE(axis.tested);
    EXPECT_EQ(axis.atLeastObserved, kRuns);
    EXPECT_EQ(axis.fAtLeastObserved, kRuns);
    EXPECT_EQ(axis.pValue, 1.0f);
    EXPECT_EQ(axis.fPValue, 1.0f);
  }
}

}  // namespace
