// Principal components kernel against NumPy's eigen decomposition of the same
// fixture (tests/reference/pca_reference.py), identities between the outputs,
// and hand-worked cases of the column statistics, the Sorensen matrix, the
// variance table, pseudo-F ratios and the biplot factor.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fenwix/ordination/eigsym.h"
#include "fenwix/ordination/pca.h"
#include "fw_test.h"

namespace {

#include "reference/pca_reference.inc"

using namespace fw::ord;

// Eigenvalues come back in single precision.
constexpr double kFloatRel = 2e-6;
// Scores and vectors are stored single; absolute, as components can be near 0.
constexpr double kFloatAbs = 2e-5;

// One run of the kernel. x is changed in place by the column preparation, and c holds the
// cross-products only until eigsym replaces them with eigenvectors in ascending order, while
// values descend.
struct Analysis {
  std::vector<float> x;
  ColumnStats stats;
  std::vector<double> c;
  std::vector<float> values;
  CrossProductsOutcome outcome;
};

// Runs the steps in the order they depend on each other: the statistics feed the cross-products,
// which feed the eigen routine. x is taken by value because preparation alters it. EXPECT is used
// since ASSERT cannot appear in a function that returns a value.
Analysis analyse(CrossProducts option, std::vector<float> x, std::size_t n, std::size_t p) {
  Analysis r;
  r.x = std::move(x);
  r.stats = prepareColumns(option, r.x, n, p);
  r.c.assign(p * p, 0.0);
  r.outcome = crossProducts(option, r.x, n, p, r.stats, r.c);
  r.values.assign(p, 0.0f);
  EXPECT_TRUE(eigsym(p, r.c, r.values, nullptr).ok());
  return r;
}

// Gives each caller its own single-precision copy, so preparing the columns in place never touches
// the reference data.
std::vector<float> fixture() {
  return std::vector<float>(std::begin(kRefData), std::end(kRefData));
}

// The vectors are laid out axis by axis, component j of axis k at k * p + j, and the scores
// likewise at k * n + i.
struct Reference {
  CrossProducts option;
  const double* eigenvalues;
  const double* eigenvectors;
  const double* scores;
  const double* brokenStick;
};

class AgainstNumpy : public ::testing::TestWithParam<Reference> {};

TEST_P(AgainstNumpy, EigenvaluesVectorsScoresAndBrokenStick) {
  const Reference& ref = GetParam();
  const std::size_t n = kRefRows, p = kRefCols;
  Analysis r = analyse(ref.option, fixture(), n, p);
  for (std::size_t k = 0; k < p; ++k)
    EXPECT_TRUE(fwtest::nearRel(r.values[k], ref.eigenvalues[k], kFloatRel, 1e-6))
        << "axis " << k + 1;

  // There are no more axes than columns, so q is capped at p.
  const std::size_t q = std::min(p, kScoreAxes);
  std::vector<float> scores(n * q);
  // By now r.c holds eigenvectors and not cross-products.
  rowScores(ref.option, r.x, n, p, r.stats.sd, r.c, q, scores);
  const Loadings l = loadings(r.c, p, r.values, q);
  for (std::size_t k = 0; k < q; ++k) {
    // Fix each axis's sign by its largest reference component.
    std::size_t big = 0;
    for (std::size_t j = 1; j < p; ++j)
      if (std::fabs(ref.eigenvectors[k * p + j]) > std::fabs(ref.eigenvectors[k * p + big]))
        big = j;
    // An eigenvector is defined only up to its sign. The largest component decides it, because a
    // component near 0 could change sign through rounding alone.
    const double sign =
        (l.unit[k * p + big] < 0) == (ref.eigenvectors[k * p + big] < 0) ? 1.0 : -1.0;
    for (std::size_t j = 0; j < p; ++j)
      EXPECT_NEAR(sign * l.unit[k * p + j], ref.eigenvectors[k * p + j], kFloatAbs)
          << k << "," << j;
    // The scores take the sign found from the vector, so an axis whose scores and vector were
    // reversed separately would fail.
    for (std::size_t i = 0; i < n; ++i)
      EXPECT_NEAR(sign * scores[k * n + i], ref.scores[k * n + i], kFloatAbs * 10) << k << "," << i;
  }

  // The loop below reads p entries, so the fixture may not have more than kTableAxes columns. The
  // cumulative percentage also ends at 100 only when the table covers all axes.
  const VarianceTable t = varianceTable(r.values, std::min(p, kTableAxes));
  for (std::size_t k = 0; k < p; ++k)
    EXPECT_TRUE(fwtest::nearRel(t.brokenStick[k], ref.brokenStick[k], kFloatRel)) << k;
  EXPECT_NEAR(t.cumulative.back(), 100.0, 1e-4);
}

// The number of the option names each case, so an option can appear only once in this list.
INSTANTIATE_TEST_SUITE_P(
    Options, AgainstNumpy,
    ::testing::Values(Reference{CrossProducts::Correlation, kRefEigenvalues1, kRefEigenvectors1,
                                kRefScores1, kRefBrokenStick1},
                      Reference{CrossProducts::VarianceCovariance, kRefEigenvalues2,
                                kRefEigenvectors2, kRefScores2, kRefBrokenStick2},
                      Reference{CrossProducts::Noncentered, kRefEigenvalues3, kRefEigenvectors3,
                                kRefScores3, kRefBrokenStick3},
                      Reference{CrossProducts::Sorensen, kRefEigenvalues4, kRefEigenvectors4,
                                kRefScores4, kRefBrokenStick4}),
    [](const auto& param) { return std::to_string(static_cast<int>(param.param.option)); });

TEST(PcaKernel, CorrelationMatrixHasAUnitDiagonalAndTraceP) {
  Analysis r = analyse(CrossProducts::Correlation, fixture(), kRefRows, kRefCols);
  const VarianceTable t = varianceTable(r.values, kRefCols);
  // The eigenvalues sum to the trace, which for five columns with a unit diagonal is 5.
  EXPECT_NEAR(t.total, 5.0f, 1e-5);
  // The matrix in r was overwritten by the eigenvectors, so the cross-products are computed afresh
  // to look at their diagonal.
  Analysis again;
  again.x = fixture();
  again.stats = prepareColumns(CrossProducts::Correlation, again.x, kRefRows, kRefCols);
  again.c.assign(kRefCols * kRefCols, 0.0);
  crossProducts(CrossProducts::Correlation, again.x, kRefRows, kRefCols, again.stats, again.c);
  for (std::size_t j = 0; j < kRefCols; ++j) EXPECT_EQ(again.c[j * kRefCols + j], 1.0);
}

TEST(PcaKernel, ScaledEigenvectorsOfCorrelationsAreCorrelationsWithTheScores) {
  const std::size_t n = kRefRows, p = kRefCols, q = 5;
  Analysis r = analyse(CrossProducts::Correlation, fixture(), n, p);
  std::vector<float> scores(n * q);
  rowScores(CrossProducts::Correlation, r.x, n, p, r.stats.sd, r.c, q, scores);
  const Loadings l = loadings(r.c, p, r.values, q);
  // Pearson correlation of a score column with a data column. The common divisor n cancels in the
  // quotient, so plain sums are enough.
  auto corr = [&](const float* a, const double* b) {
    double ma = 0, mb = 0;
    for (std::size_t i = 0; i < n; ++i) ma += a[i], mb += b[i];
    ma /= n, mb /= n;
    double sab = 0, saa = 0, sbb = 0;
    for (std::size_t i = 0; i < n; ++i) {
      sab += (a[i] - ma) * (b[i] - mb);
      saa += (a[i] - ma) * (a[i] - ma);
      sbb += (b[i] - mb) * (b[i] - mb);
    }
    return sab / std::sqrt(saa * sbb);
  };
  // The raw data serve as well as the standardized, since centering and positive scaling leave a
  // correlation unchanged. No sign needs fixing: reversing an axis flips the loading and the
  // correlation together.
  for (std::size_t k = 0; k < q; ++k)
    for (std::size_t j = 0; j < p; ++j)
      EXPECT_NEAR(l.scaled[k * p + j], corr(scores.data() + k * n, kRefData + j * n), 1e-5);
}

TEST(PcaKernel, ConstantColumnStopsTheCorrelationOptionOnly) {
  // Column 3 is constant: its sum of squares is 0.
  std::vector<float> x = {1, 2, 3, 4, 5, 1, 0, 2, 7, 7, 7, 7};
  // A copy, because preparation alters its input and the second analysis needs the raw values.
  auto corr = x;
  const ColumnStats s = prepareColumns(CrossProducts::Correlation, corr, 4, 3);
  // Column numbers count from 1 here, and 0 means that no such column was found.
  EXPECT_EQ(s.zeroVarianceColumn, 3u);
  Analysis r = analyse(CrossProducts::VarianceCovariance, x, 4, 3);
  EXPECT_EQ(r.stats.zeroVarianceColumn, 0u);
  // Centering turns the constant column into zeros, so its row and column of the matrix are 0 and
  // one eigenvalue is 0. As covariances give no negative eigenvalues, it comes last.
  EXPECT_EQ(r.values[2], 0.0f);
  // Centered in place: every column now sums to 0.
  for (std::size_t j = 0; j < 3; ++j) {
    double sum = 0;
    for (std::size_t i = 0; i < 4; ++i) sum += r.x[j * 4 + i];
    EXPECT_NEAR(sum, 0.0, 1e-6);
  }
}

TEST(PcaKernel, SorensenEntriesByHandAndEmptyColumns) {
  // Columns (1,0,3), (2,2,0), (0,0,0), (0,0,0): totals 4, 4, 0, 0.
  std::vector<float> x = {1, 0, 3, 2, 2, 0, 0, 0, 0, 0, 0, 0};
  auto stats = prepareColumns(CrossProducts::Sorensen, x, 3, 4);
  // Filling with -1 shows that the zeros expected below were really written.
  std::vector<double> c(16, -1.0);
  const auto out = crossProducts(CrossProducts::Sorensen, x, 3, 4, stats, c);
  EXPECT_TRUE(out.emptyPairs);
  // The divisor is n (m_j + m_k) with the means in double precision.
  constexpr double kSingleMean = 1e-15;
  EXPECT_NEAR(c[0], 1.0, kSingleMean);                  // C11
  // The smaller entries of columns 1 and 2 are 1, 0 and 0, which sum to 1, so the element is 2 / 8
  // = 0.25.
  EXPECT_NEAR(c[1], 2.0 * 1 / (4.0 + 4), kSingleMean);  // C21 = 2 min-sum / (total1 + total2)
  EXPECT_NEAR(c[5], 1.0, kSingleMean);                  // C22
  EXPECT_DOUBLE_EQ(c[2], 0.0);                          // C31: column 3 empty, total 4 -> 0 min-sum
  EXPECT_DOUBLE_EQ(c[10], 0.0);                         // C33: empty item, divisor 0
  EXPECT_DOUBLE_EQ(c[11], 0.0);                         // C43: two empty items
  // Two non-empty columns only: no warning.
  std::vector<float> y = {1, 0, 3, 2, 2, 0};
  stats = prepareColumns(CrossProducts::Sorensen, y, 3, 2);
  std::vector<double> c2(4);
  EXPECT_FALSE(crossProducts(CrossProducts::Sorensen, y, 3, 2, stats, c2).emptyPairs);
}

TEST(PcaKernel, CrossProductsAskBeforeEachColumnAndMayBeCancelled) {
  auto x = fixture();
  auto stats = prepareColumns(CrossProducts::Noncentered, x, kRefRows, kRefCols);
  std::vector<double> c(kRefCols * kRefCols);
  std::vector<std::size_t> asked;
  // The callback gets column numbers counted from 1, and returning true stops the work. The
  // fixture has five columns, so the list ending at 3 shows that nothing was asked after the
  // cancel.
  auto out = crossProducts(CrossProducts::Noncentered, x, kRefRows, kRefCols, stats, c,
                           [&](std::size_t j) {
                             asked.push_back(j);
                             return j == 3;
                           });
  EXPECT_TRUE(out.cancelled);
  EXPECT_EQ(asked, (std::vector<std::size_t>{1, 2, 3}));
}

TEST(PcaKernel, BrokenStickFollowsThePublishedFormula) {
  for (std::size_t p : {1u, 2u, 7u, 10u, 25u}) {
    const float total = 37.5f;
    const std::size_t q = std::min(p, kTableAxes);
    const auto bs = brokenStick(total, p, q);
    for (std::size_t k = 1; k <= q; ++k) {
      // With p = 2 and total 37.5, axis 1 expects 18.75 * (1 + 1/2) = 28.125 and axis 2 expects
      // 18.75 * 1/2 = 9.375, which add up to the total again.
      double h = 0;
      for (std::size_t j = k; j <= p; ++j) h += 1.0 / static_cast<double>(j);
      EXPECT_TRUE(fwtest::nearRel(bs[k - 1], total / static_cast<double>(p) * h, 2e-6))
          << p << "," << k;
    }
    // A single axis takes the whole total, with no rounding allowed.
    if (p == 1) {
      EXPECT_EQ(bs[0], total);
    }
  }
}

TEST(PcaKernel, VarianceTableAndPseudoFByHand) {
  const std::vector<float> eig = {6, 3, 1, 0};
  const VarianceTable t = varianceTable(eig, 4);
  EXPECT_EQ(t.total, 10.0f);
  EXPECT_EQ(t.percent, (std::vector<float>{60, 30, 10, 0}));
  EXPECT_EQ(t.cumulative, (std::vector<float>{60, 90, 100, 100}));
  // Each ratio divides an eigenvalue by the sum of those after it: 6 / (3 + 1 + 0) = 1.5, then 3 /
  // (1 + 0) = 3. The third divides 1 by 0 and must come out infinite.
  const auto f = pseudoF(eig, 3);
  EXPECT_FLOAT_EQ(f[0], 6.0f / 4.0f);
  EXPECT_FLOAT_EQ(f[1], 3.0f / 1.0f);
  EXPECT_TRUE(std::isinf(f[2]));  // nothing left after axis 3
}

TEST(PcaKernel, BiplotFactorUsesTrueRangesWhateverTheSigns) {
  // Two items, two axes. Scores on axis 1 all negative: range 4 - 1 = 3.
  const std::vector<float> scores = {-1, -4, 2, -2};             // n = 2, axes 1 and 2
  const std::vector<float> vectors = {0.6f, 0.8f, 0.8f, -0.6f};  // p = 2
  BiplotInflation b = biplotInflation(scores, 2, vectors, 2, 2);
  EXPECT_EQ(b.emptyAxis, 0u);
  // Each axis offers its score range over its loading range, 3 / 0.2 = 15 and 4 / 1.4 = about
  // 2.86, and the smallest wins. The expected value is worked out in float as well, since the
  // comparison is exact.
  EXPECT_EQ(b.factor, std::min(3.0f / (0.8f - 0.6f), 4.0f / (0.8f + 0.6f)));
  // Reversing an axis (scores and vector together) leaves the factor alone.
  const std::vector<float> scoresFlipped = {1, 4, 2, -2};
  const std::vector<float> vectorsFlipped = {-0.6f, -0.8f, 0.8f, -0.6f};
  // Negating an axis swaps its minimum and maximum but keeps the distance between them.
  EXPECT_EQ(biplotInflation(scoresFlipped, 2, vectorsFlipped, 2, 2).factor, b.factor);
  // An eigenvector with equal loadings (two-variable correlation PCA) is passed
  // over whatever its sign.
  const std::vector<float> flat = {0.6f, 0.8f, 0.7071f, 0.7071f};
  const BiplotInflation withFlat = biplotInflation(scores, 2, flat, 2, 2);
  EXPECT_EQ(withFlat.emptyAxis, 0u);
  // Axis 2 has a loading range of 0 and offers no quotient, so axis 1 alone sets the factor at
  // about 15.
  EXPECT_EQ(withFlat.factor, 3.0f / (0.8f - 0.6f));
  const std::vector<float> flatNegative = {0.6f, 0.8f, -0.7071f, -0.7071f};
  EXPECT_EQ(biplotInflation(scores, 2, flatNegative, 2, 2).factor, withFlat.factor);
  // When every axis is like that, each arrow reaches from the origin to its
  // loading: score ranges 3 and 4 over 0.7071.
  const std::vector<float> allFlat = {0.7071f, 0.7071f, -0.7071f, -0.7071f};
  const BiplotInflation fromOrigin = biplotInflation(scores, 2, allFlat, 2, 2);
  EXPECT_EQ(fromOrigin.emptyAxis, 0u);
  // The smaller of 3 / 0.7071, about 4.24, and 4 / 0.7071, about 5.66.
  EXPECT_EQ(fromOrigin.factor, 3.0f / 0.7071f);
  // Only eigenvectors of zeros leave nothing to scale by.
  const std::vector<float> zeros = {0, 0, 0, 0};
  // Axes are counted from 1 in emptyAxis, so 1 names the first axis, while 0 in the cases above
  // means none.
  EXPECT_EQ(biplotInflation(scores, 2, zeros, 2, 2).emptyAxis, 1u);
}

}  // namespace
