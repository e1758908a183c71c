// The symmetric eigen routine: hand-solved matrices, the degenerate cases
// (order 1, diagonal, zero, repeated eigenvalues), the eigen equations on a
// larger random matrix, bit-for-bit agreement with a plain transcription of the
// published procedures, and the progress and cancel protocol.
#include "fenwix/ordination/eigsym.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "fw_test.h"

namespace {

using fw::ord::EigStatus;
using fw::ord::eigsym;

// Column-major n by n with the full symmetric matrix written in.
std::vector<double> symmetric(std::size_t n, std::initializer_list<double> rowMajor) {
  std::vector<double> a(rowMajor);
  std::vector<double> cm(n * n);
  // The list must hold n * n entries, since each is read by index without a check.
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) cm[j * n + i] = a[i * n + j];
  return cm;
}

// Draws one number for each cell on or below the diagonal and writes it to both mirrored cells, so
// the matrix is exactly symmetric. The seed fixes the draws, which lets a test repeat the same
// input.
std::vector<double> randomSymmetric(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> a(n * n);
  for (std::size_t j = 0; j < n; ++j)
    for (std::size_t i = j; i < n; ++i) a[j * n + i] = a[i * n + j] = u(gen);
  return a;
}

// max |A v - lambda v| over all eigenpairs, and max |V'V - I|.
struct Residuals {
  double eigen = 0.0;
  double orthogonality = 0.0;
};
// The matrix passed as original must be a copy made before eigsym ran, because eigsym overwrites
// its input with the vectors. Both maxima are absolute, so callers widen the limit for large
// eigenvalues.
Residuals residuals(std::size_t n, const std::vector<double>& original,
                    const std::vector<double>& vectors, const std::vector<float>& values) {
  Residuals r;
  for (std::size_t c = 0; c < n; ++c) {
    // Values descend while the columns ascend: with n = 3, column 0 belongs to values[2].
    const double lambda = values[n - 1 - c];  // column c holds the c-th smallest
    for (std::size_t i = 0; i < n; ++i) {
      double av = 0.0;
      for (std::size_t k = 0; k < n; ++k) av += original[k * n + i] * vectors[c * n + k];
      r.eigen = std::max(r.eigen, std::fabs(av - lambda * vectors[c * n + i]));
    }
    for (std::size_t d = 0; d < n; ++d) {
      double dot = 0.0;
      for (std::size_t k = 0; k < n; ++k) dot += vectors[c * n + k] * vectors[d * n + k];
      r.orthogonality = std::max(r.orthogonality, std::fabs(dot - (c == d ? 1.0 : 0.0)));
    }
  }
  return r;
}

// Eigenvalues are single precision on return: the eigen equations hold to
// about the float rounding of the largest eigenvalue.
constexpr double kFloatResidual = 1e-6;
constexpr double kOrthogonality = 1e-12;  // rotations keep V orthonormal to double rounding

TEST(Eigsym, OrderOneIsItsOwnEigenpair) {
  std::vector<double> a{-2.5};
  std::vector<float> values(1);
  ASSERT_TRUE(eigsym(1, a, values, nullptr).ok());
  // Exact comparison works because -2.5 has an exact float representation.
  EXPECT_EQ(values[0], -2.5f);
  EXPECT_EQ(a[0], 1.0);
}

TEST(Eigsym, DiagonalGivesSortedDiagonalAndPermutedUnitVectors) {
  auto a = symmetric(4, {3, 0, 0, 0,   //
                         0, -1, 0, 0,  //
                         0, 0, 7, 0,   //
                         0, 0, 0, 0});
  std::vector<float> values(4);
  ASSERT_TRUE(eigsym(4, a, values, nullptr).ok());
  EXPECT_EQ(values, (std::vector<float>{7, 3, 0, -1}));
  // Ascending columns: -1 -> e2, 0 -> e4, 3 -> e1, 7 -> e3.
  const std::size_t unitRow[] = {1, 3, 0, 2};
  // unitRow is 0-based, so e2 is row 1. The absolute value leaves the sign of each unit vector
  // open.
  for (std::size_t c = 0; c < 4; ++c)
    for (std::size_t i = 0; i < 4; ++i)
      EXPECT_EQ(std::fabs(a[c * 4 + i]), i == unitRow[c] ? 1.0 : 0.0) << c << "," << i;
}

TEST(Eigsym, ZeroMatrixHasZeroEigenvaluesAndAnOrthonormalBasis) {
  std::vector<double> a(5 * 5, 0.0);
  // Starting from 9 makes an entry that eigsym leaves unwritten fail the comparison with 0.
  std::vector<float> values(5, 9.0f);
  ASSERT_TRUE(eigsym(5, a, values, nullptr).ok());
  for (float v : values) EXPECT_EQ(v, 0.0f);
  const auto r = residuals(5, std::vector<double>(25, 0.0), a, values);
  // Only orthogonality is checked, since with a zero matrix and zero eigenvalues the eigen
  // residual is 0 for any finite vectors.
  EXPECT_LT(r.orthogonality, kOrthogonality);
}

TEST(Eigsym, TridiagonalByHand) {
  // [2 -1 0; -1 2 -1; 0 -1 2]: eigenvalues 2 + sqrt2, 2, 2 - sqrt2 with
  // eigenvectors (1, -sqrt2, 1)/2, (1, 0, -1)/sqrt2, (1, sqrt2, 1)/2.
  const auto original = symmetric(3, {2, -1, 0, -1, 2, -1, 0, -1, 2});
  auto a = original;
  std::vector<float> values(3);
  ASSERT_TRUE(eigsym(3, a, values, nullptr).ok());
  const double r2 = std::sqrt(2.0);
  EXPECT_FLOAT_EQ(values[0], static_cast<float>(2 + r2));
  EXPECT_FLOAT_EQ(values[1], 2.0f);
  EXPECT_FLOAT_EQ(values[2], static_cast<float>(2 - r2));
  // Rows follow the ascending columns of a, so the first is the vector of 2 - sqrt2, the reverse
  // of the order in values.
  const double expected[3][3] = {{0.5, r2 / 2, 0.5}, {1 / r2, 0, -1 / r2}, {0.5, -r2 / 2, 0.5}};
  for (std::size_t c = 0; c < 3; ++c) {
    // Every expected vector starts with a positive component, so the first entry settles the sign.
    const double sign = a[c * 3] < 0 ? -1.0 : 1.0;  // up to the sign of each vector
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(sign * a[c * 3 + i], expected[c][i], 1e-14);
  }
}

TEST(Eigsym, RepeatedEigenvalues) {
  // J + 2I (4 by 4, J all ones): eigenvalue 6 once and 2 three times.
  const auto original = symmetric(4, {3, 1, 1, 1, 1, 3, 1, 1, 1, 1, 3, 1, 1, 1, 1, 3});
  auto a = original;
  std::vector<float> values(4);
  ASSERT_TRUE(eigsym(4, a, values, nullptr).ok());
  EXPECT_FLOAT_EQ(values[0], 6.0f);
  // The three vectors for 2 may be any orthonormal basis of their space, so they are checked
  // through the residuals and not one by one.
  for (int k = 1; k < 4; ++k) EXPECT_FLOAT_EQ(values[k], 2.0f);
  const auto r = residuals(4, original, a, values);
  EXPECT_LT(r.eigen, kFloatResidual * 6);
  EXPECT_LT(r.orthogonality, kOrthogonality);
  // The top eigenvector is (1,1,1,1)/2 up to sign.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(std::fabs(a[3 * 4 + i]), 0.5, 1e-14);
}

TEST(Eigsym, UpperTriangleIsIgnored) {
  auto clean = randomSymmetric(9, 11);
  // Overwrites only cells with row < column, from 1e6 up to 1.5e7, so any read of them would
  // visibly change the result.
  auto dirty = clean;
  for (std::size_t j = 1; j < 9; ++j)
    for (std::size_t i = 0; i < j; ++i) dirty[j * 9 + i] = 1e6 * static_cast<double>(i + j);
  std::vector<float> v1(9), v2(9);
  ASSERT_TRUE(eigsym(9, clean, v1, nullptr).ok());
  ASSERT_TRUE(eigsym(9, dirty, v2, nullptr).ok());
  EXPECT_EQ(v1, v2);
  // Compares whole matrices, so the vectors must also have replaced every altered cell.
  EXPECT_EQ(clean, dirty);
}

TEST(Eigsym, EigenEquationsHoldOnALargerMatrix) {
  const std::size_t n = 60;
  const auto original = randomSymmetric(n, 2026);
  auto a = original;
  std::vector<float> values(n);
  ASSERT_TRUE(eigsym(n, a, values, nullptr).ok());
  for (std::size_t k = 1; k < n; ++k) EXPECT_GE(values[k - 1], values[k]);
  double trace = 0.0, sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) trace += original[i * n + i];
  for (float v : values) sum += v;
  // The eigenvalues of a matrix sum to its trace, which catches a lost or doubled value that the
  // ordering check would miss.
  EXPECT_NEAR(sum, trace, 1e-5);
  const auto r = residuals(n, original, a, values);
  EXPECT_LT(r.eigen, 1e-5);
  EXPECT_LT(r.orthogonality, 1e-12);
}

// ---------------------------------------------------------------------------
// A plain transcription of the procedures on the column-major matrix, with the
// index arithmetic of the published text (1-based, rows strided). The routine
// under test reorders memory access only, so the two must agree to the bit.
void plainEigen(int n, std::vector<double>& A, std::vector<double>& dOut) {
  // Maps 1-based row i and column j to column-major storage: with n = 3, a(2, 1) is A[1] and a(1,
  // 2) is A[3].
  auto a = [&](int i, int j) -> double& { return A[(j - 1) * n + (i - 1)]; };
  std::vector<double> d(n + 1), e(n + 1);
  const double eps = std::numeric_limits<double>::epsilon();
  // Householder reduction to tridiagonal form, from the last row up. It reads only the lower
  // triangle of the matrix and uses the upper one to keep data for the accumulation below.
  for (int i = n; i >= 2; --i) {
    int l = i - 1;
    double h = 0, scale = 0;
    if (l >= 2)
      for (int k = 1; k <= l; ++k) scale += std::fabs(a(i, k));
    // Nothing to eliminate: either i is 2, where the single off-diagonal element is already in
    // place, or the row is zero left of the diagonal. h stays 0, which later marks the row as
    // having no reflection.
    if (scale == 0) {
      e[i] = a(i, l);
    } else {
      // Dividing by the sum of magnitudes keeps the squares from overflowing or underflowing.
      for (int k = 1; k <= l; ++k) {
        a(i, k) /= scale;
        h += a(i, k) * a(i, k);
      }
      double f = a(i, l);
      // g takes the sign opposite to f, so f - g adds magnitudes and loses no digits to
      // cancellation.
      double g = f < 0 ? std::sqrt(h) : -std::sqrt(h);
      e[i] = scale * g;
      h -= f * g;
      a(i, l) = f - g;
      f = 0;
      for (int j = 1; j <= l; ++j) {
        // Column i keeps the reflection vector divided by h, while row i keeps the vector itself.
        // The accumulation needs both.
        a(j, i) = a(i, j) / h;
        g = 0;
        // Only the lower triangle is current, so row j of the symmetric matrix is read along the
        // row up to the diagonal and then down column j.
        for (int k = 1; k <= j; ++k) g += a(j, k) * a(i, k);
        for (int k = j + 1; k <= l; ++k) g += a(k, j) * a(i, k);
        e[j] = g / h;
        f += e[j] * a(i, j);
      }
      double hh = f / (h + h);
      for (int j = 1; j <= l; ++j) {
        f = a(i, j);
        g = e[j] - hh * f;
        e[j] = g;
        // Symmetric rank-two update of the lower triangle. The grouping of the two products
        // matters: another order of operations could round differently and break the bit-for-bit
        // comparison.
        for (int k = 1; k <= j; ++k) a(j, k) = a(j, k) - (f * e[k] + g * a(i, k));
      }
    }
    d[i] = h;
  }
  d[1] = 0;
  e[1] = 0;
  // Builds the orthogonal matrix from the stored reflections, growing the finished leading block
  // by one row and column each time.
  for (int i = 1; i <= n; ++i) {
    int l = i - 1;
    // d[i] still holds h here, and 0 means row i had no reflection. It must be tested before d[i]
    // receives the diagonal element below.
    if (d[i] != 0)
      for (int j = 1; j <= l; ++j) {
        double g = 0;
        for (int k = 1; k <= l; ++k) g += a(i, k) * a(k, j);
        for (int k = 1; k <= l; ++k) a(k, j) -= g * a(k, i);
      }
    d[i] = a(i, i);
    a(i, i) = 1;
    for (int j = 1; j <= l; ++j) a(i, j) = a(j, i) = 0;
  }
  // Moves the off-diagonal elements down one place so that e[i] couples i and i + 1. The closing
  // zero ends the last block.
  for (int i = 2; i <= n; ++i) e[i - 1] = e[i];
  e[n] = 0;
  double f = 0, b = 0;
  for (int l = 1; l <= n; ++l) {
    int j = 0;
    double h = eps * (std::fabs(d[l]) + std::fabs(e[l]));
    // The threshold only grows, so an element counts as negligible against the largest size met so
    // far.
    if (b < h) b = h;
    int m = l;
    while (m < n && !(std::fabs(e[m]) <= b)) ++m;
    if (m != l) {
      do {
        // Allows 30 iterations for each eigenvalue. ASSERT macros need a function returning void,
        // which is why the eigenvalues leave through dOut.
        ASSERT_LT(j, 30);
        ++j;
        double g = d[l];
        double p = (d[l + 1] - d[l]) / (2 * e[l]);
        double r = std::sqrt(p * p + 1);
        // Matching the sign of r to p keeps the denominator at least 1 in magnitude. e[l] is not 0
        // here, since it exceeds b.
        d[l] = e[l] / (p >= 0 ? p + r : p - r);
        h = g - d[l];
        for (int i = l + 1; i <= n; ++i) d[i] -= h;
        // f gathers all shifts taken off the diagonal, and d[l] gets them back once its
        // off-diagonal element is negligible.
        f += h;
        p = d[m];
        double c = 1, s = 0;
        for (int i = m - 1; i >= l; --i) {
          g = c * e[i];
          h = c * p;
          // Divides by the larger of the two, so the quotient stays within 1 and its square cannot
          // overflow.
          if (std::fabs(p) >= std::fabs(e[i])) {
            c = e[i] / p;
            r = std::sqrt(c * c + 1);
            e[i + 1] = s * p * r;
            s = c / r;
            c = 1 / r;
          } else {
            c = p / e[i];
            r = std::sqrt(c * c + 1);
            e[i + 1] = s * e[i] * r;
            s = 1 / r;
            c = c * s;
          }
          p = c * d[i] - s * g;
          d[i + 1] = h + s * (c * g + s * d[i]);
          // Applies the same rotation to columns i and i + 1 of the vectors, which keeps them in
          // step with d.
          for (int k = 1; k <= n; ++k) {
            h = a(k, i + 1);
            a(k, i + 1) = s * a(k, i) + c * h;
            a(k, i) = c * a(k, i) - s * h;
          }
        }
        e[l] = s * p;
        d[l] = c * p;
      } while (std::fabs(e[l]) > b);
    }
    d[l] = d[l] + f;
  }
  // Selection sort into ascending order that moves whole columns along with their eigenvalues. The
  // strict comparison leaves the first of equal values in place.
  for (int ii = 2; ii <= n; ++ii) {
    int i = ii - 1, k = i;
    double p = d[i];
    for (int j = ii; j <= n; ++j)
      if (d[j] < p) {
        k = j;
        p = d[j];
      }
    if (k != i) {
      d[k] = d[i];
      d[i] = p;
      for (int r = 1; r <= n; ++r) std::swap(a(r, i), a(r, k));
    }
  }
  dOut.assign(d.begin() + 1, d.end());
}

TEST(Eigsym, AgreesBitForBitWithThePlainProcedure) {
  for (std::size_t n : {2u, 3u, 5u, 8u, 17u, 33u}) {
    auto mine = randomSymmetric(n, static_cast<unsigned>(n) * 7u);
    auto plain = mine;
    std::vector<float> values(n);
    std::vector<double> d;
    ASSERT_TRUE(eigsym(n, mine, values, nullptr).ok());
    plainEigen(static_cast<int>(n), plain, d);
    // Exact equality covers the signs and order of the vectors too, with no tolerance.
    EXPECT_EQ(mine, plain) << "n = " << n;
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(values[n - 1 - i], static_cast<float>(d[i]));
  }
}

// ---------------------------------------------------------------------------
class RecordingProgress final : public fw::eng::ProgressSink {
 public:
  int cancelAtGauge = -1;  // cancel on this gauge call (0-based); -1 never
  bool cancelAtCaption = false;
  std::vector<std::string> captions;
  std::vector<int> positions;
  bool update(std::string_view caption) override {
    captions.emplace_back(caption);
    return cancelAtCaption;
  }
  bool gauge(int permille) override {
    positions.push_back(permille);
    // The position is stored first, so size - 1 is the index of this call. It is at least 0, so -1
    // never matches.
    return static_cast<int>(positions.size()) - 1 == cancelAtGauge;
  }
};

TEST(Eigsym, ShowsItsCaptionAndMovesTheGaugeOnlyWhenThePositionChanges) {
  for (std::size_t n : {1u, 4u, 300u}) {
    auto a = randomSymmetric(n, 5);
    std::vector<float> values(n);
    RecordingProgress rec;
    ASSERT_TRUE(eigsym(n, a, values, &rec).ok());
    ASSERT_EQ(rec.captions, std::vector<std::string>{"Performing eigenanalysis..."});
    ASSERT_FALSE(rec.positions.empty());
    // A strict rise means that no position is reported twice.
    for (std::size_t k = 1; k < rec.positions.size(); ++k)
      EXPECT_GT(rec.positions[k], rec.positions[k - 1]);
    EXPECT_LE(rec.positions.back(), 1000);
    // For small n this is the tighter limit: n = 4 allows 16 calls, far below the 1000 steps of
    // the gauge.
    EXPECT_LE(rec.positions.size(), 4 * n);
  }
}

TEST(Eigsym, CancelEndsTheCall) {
  {
    auto a = randomSymmetric(6, 3);
    std::vector<float> values(6);
    RecordingProgress rec;
    rec.cancelAtCaption = true;
    EXPECT_EQ(eigsym(6, a, values, &rec).status, EigStatus::Cancelled);
    // A cancel at the caption must come before any gauge call.
    EXPECT_TRUE(rec.positions.empty());
  }
  for (int at : {0, 5, 12, 20}) {  // in the reduction, accumulation, QL and ordering phases
    auto a = randomSymmetric(6, 3);
    std::vector<float> values(6, -1.0f);
    RecordingProgress rec;
    rec.cancelAtGauge = at;
    EXPECT_EQ(eigsym(6, a, values, &rec).status, EigStatus::Cancelled) << at;
    // The count shows that the gauge is not called again after it asked to cancel.
    EXPECT_EQ(static_cast<int>(rec.positions.size()), at + 1);
  }
}

}  // namespace
