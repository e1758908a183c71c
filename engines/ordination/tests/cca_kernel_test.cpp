// Canonical correspondence kernels: the statistics against hand calculations and
// the published formulas, the three axes with every scaling against R's vegan
// (tests/reference/cca_reference.R, values committed beside it), and the shuffles.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numeric>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "fenwix/ordination/cca.h"

namespace {

#include "reference/cca_reference.inc"

using namespace fw::ord::cca;
using fw::eng::kErrCancelled;
using fw::eng::kErrSingular;
using fw::eng::kErrZeroVariance;

constexpr double kRef = 1e-5;  // agreement with the double-precision reference

TEST(CcaStatistics, WeightedStandardizationAndItsZeroVariance) {
  std::vector<float> x{1, 2, 3};
  const std::vector<float> w{0.5f, 0.25f, 0.25f};
  float sd = -1;
  ASSERT_EQ(wstand(x, w, sd), 0);
  // mean 1.75, variance 0.5*0.5625 + 0.25*0.0625 + 0.25*1.5625 = 0.6875
  EXPECT_NEAR(sd, std::sqrt(0.6875), 1e-6);
  EXPECT_NEAR(x[0], -0.75 / std::sqrt(0.6875), 1e-6);
  EXPECT_NEAR(x[2], 1.25 / std::sqrt(0.6875), 1e-6);
  std::vector<float> flat{4, 4, 4};
  EXPECT_EQ(wstand(flat, w, sd), kErrZeroVariance);
  EXPECT_EQ(flat, (std::vector<float>{4, 4, 4}));
}

TEST(CcaStatistics, InverseWithPivotingAndSingularRows) {
  std::vector<double> a{0, 1, 2, 1, 0, 3, 4, -3, 8};  // a zero first pivot
  ASSERT_EQ(matinv(a, 3), 0);
  const std::vector<double> inv{-4.5, 7, -1.5, -2, 4, -1, 1.5, -2, 0.5};
  for (std::size_t i = 0; i < 9; ++i) EXPECT_NEAR(a[i], inv[i], 1e-12) << i;
  std::vector<double> singular{1, 2, 0, 0};
  EXPECT_EQ(matinv(singular, 2), kErrSingular);
}

TEST(CcaStatistics, WeightedRegressionRecoversExactCoefficients) {
  const std::size_t n = 5;
  const std::vector<float> z{1, -2, 0.5f, 3, -1, 0, 1, -1, 2, 4};  // two columns
  std::vector<float> y(n);
  for (std::size_t i = 0; i < n; ++i) y[i] = 2 * z[i] - 3 * z[n + i];
  const std::vector<float> wt{1, 5, 2, 7, 3};
  std::vector<float> b(2);
  ASSERT_EQ(wlsreg(y, z, n, 2, wt, b), 0);
  EXPECT_NEAR(b[0], 2, 1e-5);
  EXPECT_NEAR(b[1], -3, 1e-5);
}

// A column that is a combination of the columns before it (exactly, or up to the
// rounding of single precision) is found and refused by the regression; a column
// that differs from a combination by far less than its own spread still is not.
TEST(CcaStatistics, ACombinationOfEarlierColumnsIsFoundAndRefused) {
  const std::size_t n = 6;
  const std::vector<float> wt{1, 5, 2, 7, 3, 4};
  const std::vector<float> a{1, -2, 0.5f, 3, -1, 2}, b{0, 1, -1, 2, 4, 1};
  std::vector<float> z(a);
  z.insert(z.end(), b.begin(), b.end());
  for (std::size_t i = 0; i < n; ++i) z.push_back(0.1f * a[i] - 0.7f * b[i]);  // column 3
  EXPECT_EQ(aliasedColumn(z, n, 2, wt), -1);
  EXPECT_EQ(aliasedColumn(z, n, 3, wt), 2);
  std::vector<float> y(n, 1), coef(3);
  EXPECT_EQ(wlsreg(y, z, n, 3, wt, coef), kErrSingular);
  // A duplicate first column: the second is found.
  std::vector<float> twice(a);
  twice.insert(twice.end(), a.begin(), a.end());
  EXPECT_EQ(aliasedColumn(twice, n, 2, wt), 1);
  // 1e-3 of its spread away from the combination: a variable of its own.
  z[2 * n + 3] += 0.003f;
  EXPECT_EQ(aliasedColumn(z, n, 3, wt), -1);
  // The cross products of an exactly singular matrix, by hand.
  EXPECT_EQ(aliasedVariable(std::vector<double>{4, 2, 2, 1}, 2), 1);
  EXPECT_EQ(aliasedVariable(std::vector<double>{4, 2, 2, 3}, 2), -1);
}

// The variable the others explain best, with its R-squared: for two centred columns
// under equal weights, the squared correlation (by hand: 6^2 / (4 * 10) = 0.9); with a
// third column near a combination of the first two, that one, near 1.
TEST(CcaStatistics, TheMostNearlyCollinearVariableAndItsRSquared) {
  const std::size_t n = 4;
  const std::vector<float> wt(n, 1.0f);
  const std::vector<float> two{1, -1, 1, -1, 2, -2, 1, -1};
  const Collinear c = mostCollinear(two, n, 2, wt);
  EXPECT_EQ(c.variable, 0);
  EXPECT_NEAR(c.rSquared, 0.9, 1e-12);

  const std::size_t m = 6;
  const std::vector<float> w6{1, 5, 2, 7, 3, 4};
  const std::vector<float> a{1, -2, 0.5f, 3, -1, 2}, b{0, 1, -1, 2, 4, 1};
  std::vector<float> z(a);
  z.insert(z.end(), b.begin(), b.end());
  for (std::size_t i = 0; i < m; ++i) z.push_back(0.1f * a[i] - 0.7f * b[i]);
  z[2 * m + 3] += 0.003f;  // a variable of its own, but barely
  const Collinear near = mostCollinear(z, m, 3, w6);
  EXPECT_GE(near.variable, 0);
  EXPECT_GT(near.rSquared, 0.99);
  EXPECT_LT(near.rSquared, 1.0);
  EXPECT_EQ(mostCollinear(a, m, 1, w6).variable, -1);  // one variable: nothing to name
}

TEST(CcaStatistics, PearsonWeightedUnweightedAndDegenerate) {
  const std::vector<float> x{1, 2, 3, 4}, y{2, 4, 5, 9}, w{0.1f, 0.2f, 0.3f, 0.4f};
  Notes notes;
  float r = 0;
  ASSERT_EQ(wpearson(x, y, w, false, r, notes), 0);
  EXPECT_NEAR(r, 0.9647638212377321, 1e-6);  // numpy.corrcoef
  ASSERT_EQ(wpearson(x, y, w, true, r, notes), 0);
  EXPECT_NEAR(r, 0.95694266739468, 1e-6);  // the weighted formula by hand in numpy
  EXPECT_TRUE(notes.empty());
  r = 7;
  const std::vector<float> flat{3, 3, 3, 3};
  EXPECT_EQ(wpearson(x, flat, w, true, r, notes), kErrZeroVariance);
  EXPECT_EQ(r, 7);
  const std::vector<float> one{1};
  EXPECT_EQ(wpearson(one, one, w, true, r, notes), 0);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].kind, NoteKind::SmallSample);
  EXPECT_EQ(notes[0].values, 1);
}

TEST(CcaStatistics, KendallAgreesWithTauBAndHandlesTies) {
  struct Case {
    const char* name;
    std::vector<float> x, y;
    double tau;
  };
  const Case cases[] = {
      {"no ties (scipy tau-b)", {1, 2, 3, 4, 5}, {3, 1, 2, 5, 4}, 0.4},
      {"ties in y (scipy tau-b)", {1, 2, 3, 4, 5, 6}, {3, 1, 1, 5, 4, 4}, 0.35805743701971643},
      {"ties in x only: the variables are exchanged",
       {3, 1, 1, 5, 4, 4},
       {1, 2, 3, 4, 5, 6},
       0.35805743701971643},
      {"identical vectors with ties", {1, 1, 2, 3}, {1, 1, 2, 3}, 1.0},
      {"reversed", {1, 2, 3, 4}, {4, 3, 2, 1}, -1.0},
  };
  for (const Case& c : cases) {
    Notes notes;
    EXPECT_NEAR(kendtau(c.x, c.y, notes), c.tau, 1e-6) << c.name;
    EXPECT_TRUE(notes.empty()) << c.name;
  }
  Notes notes;
  const std::vector<float> flat{2, 2, 2}, y{1, 2, 3};
  EXPECT_EQ(kendtau(flat, y, notes), 0.0f);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].kind, NoteKind::KendallZeroDivisor);
}

TEST(CcaStatistics, InertiaOfPerfectAssociationIsOne) {
  // Two sites, two species, each species in one site only: chi-square 2, over G = 2.
  const std::vector<float> x{1, 0, 0, 1};
  const Totals t = totals(x, 2, 2);
  EXPECT_FLOAT_EQ(totalInertia(x, 2, 2, t), 1.0f);
  EXPECT_FLOAT_EQ(t.w[0], 0.5f);
}

// The weighted sums of the averaging steps are those of a plain loop over every cell
// in index order, to the bit, on sparse and dense data, with sizes on both sides of
// the groups of four.
TEST(CcaIteration, AveragingSumsAddEveryProductInIndexOrder) {
  struct Case {
    std::size_t n, p;
    unsigned zeroPercent;
  };
  bool sawDense = false, sawSparse = false;
  for (const Case c : {Case{7, 3, 30}, Case{25, 26, 10}, Case{41, 9, 90}, Case{64, 100, 35},
                       Case{103, 57, 75}, Case{5, 1, 0}}) {
    SCOPED_TRACE(c.n * 1000 + c.p);
    std::vector<float> x(c.n * c.p), s(c.n), u(c.p);
    unsigned seed = static_cast<unsigned>(c.n * 31 + c.p);
    auto next = [&] {
      seed = seed * 1664525u + 1013904223u;
      return seed >> 9;
    };
    for (float& v : x)
      v = next() % 100 < c.zeroPercent ? 0.0f : static_cast<float>(next() % 9973) / 97.0f;
    for (float& v : s) v = static_cast<float>(static_cast<int>(next() % 20001) - 10000) / 3333.0f;
    for (float& v : u) v = static_cast<float>(static_cast<int>(next() % 20001) - 10000) / 777.0f;
    const Averages a(x, c.n, c.p);
    (a.dense() ? sawDense : sawSparse) = true;
    std::vector<double> acc(c.p, 9.0), out(c.n, 9.0);
    a.species(s, acc);
    a.sites(u, out);
    for (std::size_t j = 0; j < c.p; ++j) {
      double want = 0;
      for (std::size_t i = 0; i < c.n; ++i) want += static_cast<double>(x[i * c.p + j]) * s[i];
      EXPECT_EQ(acc[j], want) << "species " << j;
    }
    for (std::size_t i = 0; i < c.n; ++i) {
      double want = 0;
      for (std::size_t j = 0; j < c.p; ++j) want += static_cast<double>(x[i * c.p + j]) * u[j];
      EXPECT_EQ(out[i], want) << "site " << i;
    }
  }
  EXPECT_TRUE(sawDense);
  EXPECT_TRUE(sawSparse);
}

TEST(CcaIteration, ResidualLinesAndStops) {
  int counter = 0;
  std::vector<int> residuals;
  for (int t = 1; t < 45; ++t)
    if (iterchk(1.0f, t, counter).line == IterLine::Residual) residuals.push_back(t);
  EXPECT_EQ(residuals, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30, 40}));
  counter = 0;
  const IterCheck reached = iterchk(1e-14f, 3, counter);
  EXPECT_FALSE(reached.more);
  EXPECT_EQ(reached.line, IterLine::Reached);
  const IterCheck limit = iterchk(1.0f, kIterationLimit, counter);
  EXPECT_FALSE(limit.more);
  EXPECT_EQ(limit.line, IterLine::NotReached);
}

TEST(CcaScaling, FactorsFollowThePublishedTransitionFormulas) {
  const float l = 0.36f;
  const double ld = l;
  const AxisScaling rows = axisScaling(l, 1.0f, false);
  EXPECT_NEAR(rows.lc, std::sqrt(ld), 1e-12);
  EXPECT_NEAR(rows.wa, 1 / std::sqrt(ld), 1e-12);
  EXPECT_NEAR(rows.species, 1 / std::sqrt(ld), 1e-12);
  EXPECT_NEAR(rows.biplot, std::sqrt(ld), 1e-12);
  const AxisScaling cols = axisScaling(l, 0.0f, false);
  EXPECT_EQ(cols.lc, 1.0);
  EXPECT_EQ(cols.species, 1.0);
  EXPECT_NEAR(cols.wa, 1 / ld, 1e-12);
  const AxisScaling hill = axisScaling(l, 0.5f, true);
  const double h = 1 / std::sqrt(1 - ld), a = std::pow(ld, 0.25);
  EXPECT_NEAR(hill.lc, a * h, 1e-12);
  EXPECT_NEAR(hill.species, h / a, 1e-12);
  EXPECT_NEAR(hill.coef, std::sqrt(std::sqrt(ld) / (1 - ld)), 1e-12);
  EXPECT_NEAR(hill.biplot, std::sqrt(std::sqrt(ld) * (1 - ld)), 1e-12);
}

// ---- the three axes against vegan ------------------------------------------------

struct Fixture {
  std::size_t n = kRefRows, p = kRefCols, q = kRefEnv;
  std::vector<float> x, z;
  std::vector<float> sd;
  Totals t;
  Solution s;

  explicit Fixture(std::size_t vars = kRefEnv) : q(vars) {
    x.assign(std::begin(kRefX), std::end(kRefX));
    t = totals(x, n, p);
    z.resize(q * n);
    sd.resize(q);
    for (std::size_t l = 0; l < q; ++l) {
      for (std::size_t i = 0; i < n; ++i) z[l * n + i] = static_cast<float>(kRefZ[i * kRefEnv + l]);
      EXPECT_EQ(wstand(std::span<float>(z.data() + l * n, n), t.w, sd[l]), 0);
    }
    s.keep = true;
    Notes notes;
    EXPECT_EQ(solve(Problem{x, n, p, z, q, &t}, {}, s, notes), 0);
  }
};

double signOf(double v) { return v < 0 ? -1.0 : 1.0; }

// Column k of `ours` (items by axes) against the reference, up to the axis's sign.
void expectAxis(const std::vector<float>& ours, const double* ref, std::size_t items, std::size_t k,
                double factor, const char* what) {
  std::size_t big = 0;
  for (std::size_t i = 0; i < items; ++i)
    if (std::fabs(ref[k * items + i]) > std::fabs(ref[k * items + big])) big = i;
  const double s = signOf(ours[k * items + big] * factor) * signOf(ref[k * items + big]);
  for (std::size_t i = 0; i < items; ++i)
    EXPECT_NEAR(s * ours[k * items + i] * factor, ref[k * items + i], kRef)
        << what << " axis " << k + 1 << " item " << i + 1;
}

TEST(CcaAxes, EigenvaluesInertiaAndSpeciesEnvironmentCorrelations) {
  Fixture f;
  EXPECT_NEAR(totalInertia(f.x, f.n, f.p, f.t), kRefInertia[0], kRef);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(f.s.eigen[k], kRefEig[k], kRef) << k;
    EXPECT_NEAR(f.s.pearson[k], kRefSpenv[k], kRef) << k;
    EXPECT_NEAR(f.s.kendall[k], kRefKendall[k], kRef) << k;
    EXPECT_LT(f.s.iterations[k], kIterationLimit);
  }
}

TEST(CcaAxes, CoefficientsInStandardAndOriginalUnits) {
  Fixture f;
  for (std::size_t k = 0; k < 3; ++k) {
    std::vector<float> original(f.q);
    for (std::size_t j = 0; j < f.q; ++j) {
      EXPECT_NEAR(f.sd[j], kRefEnvSd[j], kRef * kRefEnvSd[j]);
      original[j] = f.s.coef[k * f.q + j] / f.s.eigen[k] / f.sd[j];
    }
    // The sign of an axis is that of its LC scores.
    const double s = signOf(f.s.lc[k * f.n]) * signOf(kRefLcS2[k * f.n]);
    for (std::size_t j = 0; j < f.q; ++j)
      EXPECT_NEAR(s * original[j], kRefCoef[k * f.q + j],
                  kRef * (1 + std::fabs(kRefCoef[k * f.q + j])))
          << "axis " << k + 1 << " variable " << j + 1;
  }
}

TEST(CcaAxes, EveryScalingAgreesWithVegan) {
  Fixture f;
  struct Case {
    int option;  // CcaScalingScores
    bool hill;
    const double *wa, *lc, *sp, *bp;
  };
  // Optimizing columns is vegan's scaling 2, rows its scaling 1, the compromise 3.
  const Case cases[] = {
      {1, false, kRefWaS2, kRefLcS2, kRefSpS2, kRefBpS2},
      {2, false, kRefWaS1, kRefLcS1, kRefSpS1, kRefBpS1},
      {3, false, kRefWaS3, kRefLcS3, kRefSpS3, kRefBpS3},
      {1, true, kRefWaS2Hill, kRefLcS2Hill, kRefSpS2Hill, kRefBpS2Hill},
      {2, true, kRefWaS1Hill, kRefLcS1Hill, kRefSpS1Hill, kRefBpS1Hill},
      {3, true, kRefWaS3Hill, kRefLcS3Hill, kRefSpS3Hill, kRefBpS3Hill},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "option " << c.option << (c.hill ? " Hill" : ""));
    for (std::size_t k = 0; k < 3; ++k) {
      const AxisScaling a = axisScaling(f.s.eigen[k], scalingExponent(c.option), c.hill);
      expectAxis(f.s.lc, c.lc, f.n, k, a.lc, "LC");
      expectAxis(f.s.wa, c.wa, f.n, k, a.wa, "WA");
      expectAxis(f.s.species, c.sp, f.p, k, a.species, "species");
    }
  }
}

TEST(CcaAxes, IntrasetAndIntersetCorrelations) {
  Fixture f;
  Notes notes;
  for (std::size_t k = 0; k < 3; ++k) {
    std::vector<float> intra(f.q), inter(f.q);
    const std::span<const float> lc(f.s.lc.data() + k * f.n, f.n), wa(f.s.wa.data() + k * f.n, f.n);
    for (std::size_t j = 0; j < f.q; ++j) {
      const std::span<const float> zj(f.z.data() + j * f.n, f.n);
      ASSERT_EQ(wpearson(lc, zj, f.t.w, true, intra[j], notes), 0);
      ASSERT_EQ(wpearson(wa, zj, f.t.w, true, inter[j], notes), 0);
    }
    const double s = signOf(f.s.lc[k * f.n]) * signOf(kRefLcS2[k * f.n]);
    for (std::size_t j = 0; j < f.q; ++j) {
      EXPECT_NEAR(s * intra[j], kRefIntraset[k * f.q + j], kRef) << k << j;
      EXPECT_NEAR(s * inter[j], kRefInterset[k * f.q + j], kRef) << k << j;
    }
    // Biplot scores: vegan's for the plain scalings; under Hill's scaling the
    // intraset correlations times sqrt(lambda^alpha (1 - lambda)).
    const struct {
      int option;
      const double* bp;
    } plain[] = {{1, kRefBpS2}, {2, kRefBpS1}, {3, kRefBpS3}};
    for (const auto& c : plain) {
      const double factor = axisScaling(f.s.eigen[k], scalingExponent(c.option), false).biplot;
      for (std::size_t j = 0; j < f.q; ++j)
        EXPECT_NEAR(s * intra[j] * factor, c.bp[k * f.q + j], kRef) << c.option << k << j;
      const double alpha = scalingExponent(c.option), l = kRefEig[k];
      const double hill = axisScaling(f.s.eigen[k], scalingExponent(c.option), true).biplot;
      for (std::size_t j = 0; j < f.q; ++j)
        EXPECT_NEAR(s * intra[j] * hill,
                    kRefIntraset[k * f.q + j] * std::sqrt(std::pow(l, alpha) * (1 - l)), kRef)
            << c.option << k << j;
    }
  }
}

TEST(CcaAxes, OneVariableLeavesTwoUnconstrainedAxes) {
  Fixture f(1);  // elevation only
  for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(f.s.eigen[k], kRefEigOneVar[k], kRef) << k;
  EXPECT_EQ(f.s.pearson[1], 0.0f);
  EXPECT_EQ(f.s.kendall[2], 0.0f);
  EXPECT_EQ(f.s.coef[1], 0.0f);
  EXPECT_EQ(f.s.coef[2], 0.0f);
}

TEST(CcaAxes, NextAxisStartsFromTheLatestSnapshot) {
  Fixture base;
  std::vector<int> snapshots;
  AxisHooks hooks;
  hooks.restart = [&](int s) { snapshots.push_back(s); };
  Solution s;
  Notes notes;
  ASSERT_EQ(solve(Problem{base.x, base.n, base.p, base.z, base.q, &base.t}, hooks, s, notes), 0);
  ASSERT_EQ(snapshots.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    const int t = s.iterations[k];
    EXPECT_EQ(snapshots[k], t >= 8 ? 4 : t >= 4 ? 3 : t >= 2 ? 2 : 1) << k;
  }
}

// ---- shuffles -------------------------------------------------------------------------

TEST(CcaShuffles, RowsMoveWholeAndColumnsKeepTheirValues) {
  const std::size_t n = 7, q = 2, p = 3;
  std::vector<float> z(n * q);
  for (std::size_t i = 0; i < n; ++i) {
    z[i] = static_cast<float>(i);
    z[n + i] = static_cast<float>(10 * i);
  }
  fw::eng::RandomState rs;
  std::int32_t seed = -42;
  fw::eng::urand(seed, rs);
  std::vector<float> shuffled = z;
  ASSERT_EQ(rowShuffle(shuffled, n, q, rs), 0);
  EXPECT_NE(shuffled, z);
  for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(shuffled[n + i], 10 * shuffled[i]) << i;
  std::vector<float> first(shuffled.begin(), shuffled.begin() + n);
  std::sort(first.begin(), first.end());
  EXPECT_EQ(first, std::vector<float>(z.begin(), z.begin() + n));

  std::vector<float> x(n * p);
  for (std::size_t i = 0; i < n * p; ++i) x[i] = static_cast<float>(i);
  std::vector<float> y = x;
  ASSERT_EQ(columnShuffle(y, n, p, rs), 0);
  EXPECT_NE(y, x);
  for (std::size_t j = 0; j < p; ++j) {
    std::vector<float> a, b;
    for (std::size_t i = 0; i < n; ++i) {
      a.push_back(x[i * p + j]);
      b.push_back(y[i * p + j]);
    }
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b) << j;
  }
  EXPECT_EQ(columnShuffle(y, n, p, rs, [](std::size_t) { return true; }), kErrCancelled);
}

// Both shuffles reach every order of a 3- and a 4-row matrix (all 6 and 24) within
// chance of equally often: over 600 draws per order on one seeded stream, Pearson's
// chi-square stays below its upper 1e-6 point (37.5 on 5 degrees of freedom, 71.2 on
// 23). A swap of each row with another row reaches the orders of one parity only.
TEST(CcaShuffles, EveryOrderOfThreeAndFourRowsEquallyLikely) {
  using Shuffle = int (*)(std::span<float>, std::size_t, std::size_t, fw::eng::RandomState&,
                          const std::function<bool(std::size_t)>&);
  const std::vector<std::pair<const char*, Shuffle>> shuffles = {{"rowShuffle", &rowShuffle},
                                                                 {"columnShuffle", &columnShuffle}};
  for (const auto& [name, shuffle] : shuffles) {
    for (const auto& [n, bound] :
         {std::pair{std::size_t{3}, 37.5}, std::pair{std::size_t{4}, 71.2}}) {
      SCOPED_TRACE(std::string(name) + " n=" + std::to_string(n));
      std::size_t orders = 1;
      for (std::size_t k = 2; k <= n; ++k) orders *= k;
      fw::eng::RandomState rs;
      std::int32_t seed = -90;
      fw::eng::urand(seed, rs);
      std::vector<int> count(orders, 0);
      for (std::size_t t = 0; t < 600 * orders; ++t) {
        std::vector<float> v(n);
        for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<float>(i);
        ASSERT_EQ(shuffle(v, n, 1, rs, {}), 0);
        std::size_t index = 0;  // the order's Lehmer code
        for (std::size_t i = 0; i < n; ++i) {
          std::size_t smaller = 0;
          for (std::size_t j = i + 1; j < n; ++j) smaller += v[j] < v[i];
          index = index * (n - i) + smaller;
        }
        ++count[index];
      }
      const double expected = 600.0;
      double x2 = 0;
      for (int c : count) {
        EXPECT_GT(c, 0);
        x2 += (c - expected) * (c - expected) / expected;
      }
      EXPECT_LT(x2, bound);
    }
  }
}

}  // namespace

// ---- the Monte Carlo test's statistic of every order -----------------------------------

namespace orders {
#include "reference/cca_orders.inc"
}  // namespace orders

// vegan's dune rows 1-6 (the 18 species present there) and dune.env's A1 and Moisture
// of the same rows (tests/reference/cca_orders.R).
constexpr std::size_t kSix = 6, kDuneSpecies = 18;
const std::vector<float> kDuneSix = {1, 0, 0, 0, 0, 0, 0, 4, 7, 0, 4, 2, 0, 0, 0, 0, 0, 0,  //
                                     3, 0, 2, 0, 3, 4, 0, 4, 5, 0, 4, 7, 0, 0, 5, 0, 5, 0,  //
                                     0, 4, 7, 0, 2, 0, 0, 4, 6, 0, 5, 6, 0, 0, 2, 0, 2, 2,  //
                                     0, 8, 2, 0, 2, 3, 2, 4, 5, 0, 4, 5, 0, 5, 2, 0, 1, 2,  //
                                     2, 0, 0, 4, 2, 2, 0, 4, 2, 5, 2, 6, 5, 0, 3, 2, 2, 2,  //
                                     2, 0, 0, 3, 0, 0, 0, 0, 6, 5, 3, 4, 6, 0, 3, 5, 5, 6};
const std::vector<float> kA1Moisture = {2.8f, 3.5f, 4.3f, 4.2f, 6.3f, 4.3f, 1, 1, 2, 2, 1, 1};

// Every order of the second matrix's rows (lexicographic, as the R script takes them)
// through the statistic of the Monte Carlo test, in the two ways the engine meets a
// shuffle: the variables' rows reordered (no relationship), and the main matrix's rows
// reordered under the variables standardized with the real weights (no structure, in
// which every column happens to take the same order). Each order's three eigenvalues
// and correlations are vegan's; the exact p of the first axis is the share of orders at
// or above the real data's eigenvalue (102 of 720 for the two variables, as the
// independent enumeration in randomization_enumeration.py also finds).
TEST(CcaMonteCarlo, EveryOrderOfSixRowsGivesVegansStatistics) {
  struct Case {
    std::size_t q;
    const double (*ref)[6];
    int atLeast;
  };
  for (const Case& c :
       {Case{2, orders::kOrdersTwoVariables, 102}, Case{1, orders::kOrdersOneVariable, -1}}) {
    SCOPED_TRACE(c.q);
    const Totals t = totals(kDuneSix, kSix, kDuneSpecies);
    std::vector<float> z(kA1Moisture.begin(), kA1Moisture.begin() + static_cast<long>(c.q * kSix));
    float sd = 0;
    for (std::size_t l = 0; l < c.q; ++l)
      ASSERT_EQ(wstand(std::span<float>(z.data() + l * kSix, kSix), t.w, sd), 0);
    DirectAxes real;
    real.prepare(kDuneSix, kSix, kDuneSpecies);
    std::vector<std::size_t> perm(kSix);
    std::iota(perm.begin(), perm.end(), std::size_t{0});
    std::array<double, kAxes> observed{}, e{}, r{};
    int atLeast = 0, atLeastInR = 0;
    for (std::size_t o = 0; o < 720; ++o, std::next_permutation(perm.begin(), perm.end())) {
      const double* ref = c.ref[o];
      auto expectVegan = [&](const char* how) {
        for (std::size_t k = 0; k < kAxes; ++k) {
          EXPECT_NEAR(e[k], ref[k], 1e-6 * ref[0]) << how << " order " << o << " axis " << k + 1;
          EXPECT_NEAR(r[k], ref[3 + k], 1e-6) << how << " order " << o << " axis " << k + 1;
        }
      };
      std::vector<float> shuffled(z.size());
      for (std::size_t l = 0; l < c.q; ++l)
        for (std::size_t i = 0; i < kSix; ++i) shuffled[l * kSix + i] = z[l * kSix + perm[i]];
      ASSERT_EQ(real.solve(shuffled, c.q, e, r), 0);
      expectVegan("variables reordered");
      if (o == 0) observed = e;
      atLeast += e[0] >= observed[0];
      atLeastInR += ref[0] >= c.ref[0][0];
      // Main matrix row j is the row that the order puts beside the variables' row j.
      std::vector<float> x(kSix * kDuneSpecies);
      for (std::size_t i = 0; i < kSix; ++i)
        std::copy_n(kDuneSix.begin() + static_cast<long>(i * kDuneSpecies), kDuneSpecies,
                    x.begin() + static_cast<long>(perm[i] * kDuneSpecies));
      DirectAxes reweighted;
      reweighted.prepare(x, kSix, kDuneSpecies);
      ASSERT_EQ(reweighted.solve(z, c.q, e, r), 0);
      expectVegan("main matrix reordered");
    }
    EXPECT_EQ(atLeast, atLeastInR);
    if (c.atLeast >= 0) {
      EXPECT_EQ(atLeast, c.atLeast);
    }
  }
}

TEST(CcaMonteCarlo, ConstantAndAliasedVariablesAreRefused) {
  DirectAxes d;
  d.prepare(kDuneSix, kSix, kDuneSpecies);
  std::array<double, kAxes> e{}, r{};
  const std::vector<float> flat = {2, 2, 2, 2, 2, 2};
  EXPECT_EQ(d.solve(flat, 1, e, r), kErrZeroVariance);
  std::vector<float> twice(kA1Moisture.begin(), kA1Moisture.begin() + 6);
  for (std::size_t i = 0; i < kSix; ++i) twice.push_back(2 * kA1Moisture[i] - 1);
  EXPECT_EQ(d.solve(twice, 2, e, r), kErrSingular);
}

// The statistics do not depend on the unit of either matrix, down to 1e-30 and up to
// 1e30 (the main matrix's totals stay within single precision there).
TEST(CcaMonteCarlo, TheUnitOfEitherMatrixLeavesTheStatisticsUnchanged) {
  const std::vector<double> ref(orders::kOrdersTwoVariables[0], orders::kOrdersTwoVariables[0] + 6);
  for (const float xs : {1e-30f, 1.0f, 1e30f})
    for (const float zs : {1e-30f, 1e30f}) {
      std::vector<float> x = kDuneSix, z = kA1Moisture;
      for (float& v : x) v *= xs;
      for (float& v : z) v *= zs;
      DirectAxes d;
      d.prepare(x, kSix, kDuneSpecies);
      std::array<double, kAxes> e{}, r{};
      ASSERT_EQ(d.solve(z, 2, e, r), 0);
      for (std::size_t k = 0; k < kAxes; ++k) {
        EXPECT_NEAR(e[k], ref[k], 1e-6 * ref[0]) << xs << " " << zs << " axis " << k + 1;
        EXPECT_NEAR(r[k], ref[3 + k], 1e-6) << xs << " " << zs << " axis " << k + 1;
      }
    }
}
