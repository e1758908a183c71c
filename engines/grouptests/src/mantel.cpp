// Mantel (1967) moments of the cross-product statistic over all relabellings,
// in the sums A1..A11 of each matrix.
#include "mantel.h"

#include <cmath>
#include <vector>

#include "fenwix/engine/exact_data.h"
#include "fenwix/engine/parallel.h"
#include "fenwix/engine/randomization_tests.h"
#include "fenwix/engine/tprob.h"
#include "fenwix/formats/moments.h"
#include "pearson3.h"

namespace fw::grouptests {

namespace {
constexpr double kAsymptoticDf = 1000.0;
constexpr const fw::eng::RandomizationTest& kMantelTest = fw::eng::randomizationTest("MATCORR");
}  // namespace

namespace {

template <typename T>
MantelSums mantelSumsOf(std::span<const T> m, int n) {
  MantelSums a{};
  std::vector<double> row(n, 0.0), col(n, 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const double x = m[static_cast<std::size_t>(i) * n + j];
      a[1] += x;
      a[2] += x * x;
      a[3] += x * m[static_cast<std::size_t>(j) * n + i];
      row[i] += x;
      col[j] += x;
    }
  for (int i = 0; i < n; ++i) {
    a[4] += row[i] * row[i];
    a[5] += col[i] * col[i];
    a[6] += row[i] * col[i];
  }
  a[7] = a[1] * a[1];
  a[8] = a[4] - a[2];
  a[9] = a[5] - a[2];
  a[10] = a[6] - a[3];
  a[11] = a[7] + a[2] + a[3] - a[4] - a[5] - 2 * a[6];
  return a;
}

// The matrix with the mean of its off-diagonal values taken from each of them (the diagonal
// as it stands), in double.
template <typename T>
std::vector<double> offDiagonalCentred(std::span<const T> m, int n) {
  const std::size_t nn = static_cast<std::size_t>(n);
  std::vector<double> c(m.begin(), m.begin() + static_cast<std::ptrdiff_t>(nn * nn));
  std::vector<double> values;
  values.reserve(nn * (nn - 1));
  for (std::size_t i = 0; i < nn; ++i)
    for (std::size_t j = 0; j < nn; ++j)
      if (i != j) values.push_back(c[i * nn + j]);
  const double mean = fw::stats::deviations(std::span<const double>(values), 2).mean;
  for (std::size_t i = 0; i < nn; ++i)
    for (std::size_t j = 0; j < nn; ++j)
      if (i != j) c[i * nn + j] -= mean;
  return c;
}

}  // namespace

MantelSums mantelSums(std::span<const float> m, int n) { return mantelSumsOf(m, n); }

namespace {

// Each row's products are summed on their own, then the rows' sums: a bound of 2n
// roundings on the products' magnitudes, where one running sum would carry n^2.
template <typename T>
double crossProductOf(std::span<const T> d1, std::span<const T> d2, int n,
                      std::span<const std::int32_t> perm) {
  double z = 0;
  for (int i = 0; i < n; ++i) {
    const T* r1 = d1.data() + static_cast<std::size_t>(i) * n;
    double row = 0;
    if (perm.empty()) {
      const T* r2 = d2.data() + static_cast<std::size_t>(i) * n;
      for (int j = 0; j < n; ++j) row += static_cast<double>(r1[j]) * r2[j];
    } else {
      const T* r2 = d2.data() + static_cast<std::size_t>(perm[i]) * n;
      for (int j = 0; j < n; ++j) row += static_cast<double>(r1[j]) * r2[perm[j]];
    }
    z += row;
  }
  return z;
}

template <typename T>
void crossProductsOf(std::span<const T> d1, std::span<const T> d2, int n,
                     std::span<const std::int32_t> perms, int count, std::span<double> z) {
  fw::eng::parallelFor(0, count, [&](int k) {
    z[k] = crossProductOf(d1, d2, n, perms.subspan(static_cast<std::size_t>(k) * n, n));
  });
}

}  // namespace

double crossProduct(std::span<const float> d1, std::span<const float> d2, int n,
                    std::span<const std::int32_t> perm) {
  return crossProductOf(d1, d2, n, perm);
}
double crossProduct(std::span<const double> d1, std::span<const double> d2, int n,
                    std::span<const std::int32_t> perm) {
  return crossProductOf(d1, d2, n, perm);
}

void crossProducts(std::span<const float> d1, std::span<const float> d2, int n,
                   std::span<const std::int32_t> perms, int count, std::span<double> z) {
  crossProductsOf(d1, d2, n, perms, count, z);
}
void crossProducts(std::span<const double> d1, std::span<const double> d2, int n,
                   std::span<const std::int32_t> perms, int count, std::span<double> z) {
  crossProductsOf(d1, d2, n, perms, count, z);
}

double crossProductBound(std::span<const double> d1, std::span<const double> d2,
                         std::span<const double> e1, std::span<const double> e2, int n) {
  const std::size_t cells = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
  double s1 = 0, s2 = 0, b1 = 0, b2 = 0;
  for (std::size_t c = 0; c < cells; ++c) {
    s1 += d1[c] * d1[c];
    s2 += d2[c] * d2[c];
    b1 += e1[c] * e1[c];
    b2 += e2[c] * e2[c];
  }
  // The norms are sums of their own, of n^2 squares and a root: their rounding widens
  // each by gamma(n^2 + 2) at most, taken on the whole bound.
  const double n1 = std::sqrt(s1), n2 = std::sqrt(s2), f1 = std::sqrt(b1), f2 = std::sqrt(b2);
  const double norms = 1.0 + fw::eng::roundingBound(static_cast<double>(cells) + 2.0);
  const double sum = fw::eng::roundingBound(2.0 * n);
  return ((f1 * n2 + n1 * f2 + f1 * f2) + sum * (n1 + f1) * (n2 + f2)) * norms * norms;
}

namespace {

// The off-diagonal cells of `d` less their mean, the diagonal ones less theirs; `e` grows
// by each subtraction's rounding.
void centre(std::span<const double> d, std::span<const double> e, int n, std::vector<double>& c,
            std::vector<double>& bound) {
  const std::size_t cells = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
  double off = 0, diag = 0;
  for (int i = 0; i < n; ++i) {
    double row = 0;
    for (int j = 0; j < n; ++j)
      if (i != j) row += d[static_cast<std::size_t>(i) * n + j];
    off += row;
    diag += d[static_cast<std::size_t>(i) * n + i];
  }
  off /= static_cast<double>(n) * (n - 1);
  diag /= n;
  c.resize(cells);
  bound.resize(cells);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const std::size_t at = static_cast<std::size_t>(i) * n + j;
      c[at] = d[at] - (i == j ? diag : off);
      bound[at] = e[at] + fw::eng::kDoubleRoundoff * std::fabs(c[at]);
    }
}

}  // namespace

CentredCross::CentredCross(std::span<const double> d1, std::span<const double> d2,
                           std::span<const double> e1, std::span<const double> e2, int n)
    : n_(n) {
  std::vector<double> b1, b2;
  centre(d1, e1, n, c1_, b1);
  centre(d2, e2, n, c2_, b2);
  bound_ = crossProductBound(c1_, c2_, b1, b2, n);
}

double CentredCross::z(std::span<const std::int32_t> perm) const {
  return crossProduct(std::span<const double>(c1_), std::span<const double>(c2_), n_, perm);
}

void CentredCross::z(std::span<const std::int32_t> perms, int count, std::span<double> out) const {
  crossProducts(std::span<const double>(c1_), std::span<const double>(c2_), n_, perms, count, out);
}

fw::eng::Versus CentredCross::versus(double run, double observed) const {
  return fw::eng::versusObserved(kMantelTest, run, observed, 2.0 * bound_);
}

namespace {

// r of distances held as T: in single precision the means are singles, as the result prints
// them; in double (the distances of the data as typed) they are doubles.
template <typename T>
fw::eng::EngineError mantelROf(std::span<const T> d1, std::span<const T> d2, int n, float& r) {
  fw::eng::EngineError err;
  if (n <= 1) return err.set(kErrEmptyVariable), err;
  double s1 = 0, s2 = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (i != j) {
        s1 += d1[static_cast<std::size_t>(i) * n + j];
        s2 += d2[static_cast<std::size_t>(i) * n + j];
      }
  const double cells = static_cast<double>(n) * (n - 1);
  const T mean1 = static_cast<T>(s1 / cells), mean2 = static_cast<T>(s2 / cells);
  double sab = 0, saa = 0, sbb = 0, ra = 0, rb = 0;
  bool spread1 = false, spread2 = false;
  const T first1 = d1[1], first2 = d2[1];
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (i != j) {
        const T x1 = d1[static_cast<std::size_t>(i) * n + j];
        const T x2 = d2[static_cast<std::size_t>(i) * n + j];
        spread1 = spread1 || x1 != first1;
        spread2 = spread2 || x2 != first2;
        const double a = x1 - static_cast<double>(mean1);
        const double b = x2 - static_cast<double>(mean2);
        sab += a * b;
        saa += a * a;
        sbb += b * b;
        ra += a;
        rb += b;
      }
  // A mean that rounded away from the values' own (at distances of millions, by a whole unit)
  // would add its error to every deviation, and the sums of the deviations take that back out.
  sab -= ra * rb / cells;
  saa = spread1 ? saa - ra * ra / cells : 0.0;
  sbb = spread2 ? sbb - rb * rb / cells : 0.0;
  const double prod = saa * sbb;
  if (prod == 0.0) return err.set(kErrZeroVariance), err;
  if (prod < 0.0) return err.set(kErrNegativeRoot), err;
  r = static_cast<float>(sab / std::sqrt(prod));
  return err;
}

}  // namespace

fw::eng::EngineError mantelR(std::span<const float> d1, std::span<const float> d2, int n,
                             float& r) {
  return mantelROf(d1, d2, n, r);
}
fw::eng::EngineError mantelR(std::span<const double> d1, std::span<const double> d2, int n,
                             float& r) {
  return mantelROf(d1, d2, n, r);
}

namespace {

// The t test of `z` against the moments' mean and variance, where the variance is one.
MantelMoments withTest(MantelMoments m, double z) {
  if (!(m.variance > 0.0) || !std::isfinite(m.variance)) return m;
  m.se = std::sqrt(m.variance);
  m.t = (z - m.mean) / m.se;
  m.p = fw::eng::studentTwoSided(m.t, kAsymptoticDf);
  m.defined = true;
  return m;
}

}  // namespace

MantelMoments mantelMoments(const MantelSums& a, const MantelSums& b, double z, int n) {
  MantelMoments m;
  const double nn = n, pairs = nn * (nn - 1);
  m.mean = a[1] * b[1] / pairs;
  if (n < 4) return m;
  m.variance =
      (a[2] * b[2] + a[3] * b[3] + (a[8] * b[8] + a[9] * b[9] + 2 * a[10] * b[10]) / (nn - 2) +
       a[11] * b[11] / ((nn - 2) * (nn - 3)) - a[7] * b[7] / pairs) /
      pairs;
  return withTest(m, z);
}

namespace {

template <typename T>
MantelMoments mantelMomentsOf(std::span<const T> d1, std::span<const T> d2, double z, int n) {
  const MantelSums a = mantelSumsOf(d1, n), b = mantelSumsOf(d2, n);
  MantelMoments m = mantelMoments(a, b, z, n);
  if (n < 4) return m;
  // The variance from the centred matrices: moving every off-diagonal value of a matrix by
  // one constant moves Z by the same amount under every relabelling (the other matrix's
  // off-diagonal sum times it), so Var(Z) is theirs; and their sums no longer carry the
  // common part, whose squares cancel in the formula with all the digits of the spread.
  const std::vector<double> c1 = offDiagonalCentred(d1, n), c2 = offDiagonalCentred(d2, n);
  const MantelMoments centred = mantelMoments(mantelSumsOf(std::span<const double>(c1), n),
                                              mantelSumsOf(std::span<const double>(c2), n), 0.0, n);
  m.variance = centred.variance;
  m.se = m.t = m.p = 0;
  m.defined = false;
  return withTest(m, z);
}

}  // namespace

MantelMoments mantelMoments(std::span<const float> d1, std::span<const float> d2, double z, int n) {
  return mantelMomentsOf(d1, d2, z, n);
}
MantelMoments mantelMoments(std::span<const double> d1, std::span<const double> d2, double z,
                            int n) {
  return mantelMomentsOf(d1, d2, z, n);
}

}  // namespace fw::grouptests
