// Mantel (1967) moments of the cross-product statistic over all relabellings,
// in the sums A1..A11 of each matrix.
#include "mantel.h"

#include <cmath>
#include <vector>

#include "fenwix/engine/exact_data.h"
#include "fenwix/engine/parallel.h"
#include "fenwix/engine/tprob.h"
#include "pearson3.h"

namespace fw::grouptests {

namespace {
constexpr double kAsymptoticDf = 1000.0;
}  // namespace

MantelSums mantelSums(std::span<const float> m, int n) {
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

namespace {

template <typename T>
double crossProductOf(std::span<const T> d1, std::span<const T> d2, int n,
                      std::span<const std::int32_t> perm) {
  double z = 0;
  for (int i = 0; i < n; ++i) {
    const T* r1 = d1.data() + static_cast<std::size_t>(i) * n;
    if (perm.empty()) {
      const T* r2 = d2.data() + static_cast<std::size_t>(i) * n;
      for (int j = 0; j < n; ++j) z += static_cast<double>(r1[j]) * r2[j];
    } else {
      const T* r2 = d2.data() + static_cast<std::size_t>(perm[i]) * n;
      for (int j = 0; j < n; ++j) z += static_cast<double>(r1[j]) * r2[perm[j]];
    }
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
  const double n1 = std::sqrt(s1), n2 = std::sqrt(s2), f1 = std::sqrt(b1), f2 = std::sqrt(b2);
  // The norms are sums of their own: n^2 + 2 roundings more on the same magnitudes.
  const double roundings = 2.0 * static_cast<double>(cells) + 4.0;
  return (f1 * n2 + n1 * f2 + f1 * f2) * (1.0 + fw::eng::roundingBound(roundings)) +
         fw::eng::roundingBound(roundings) * (n1 + f1) * (n2 + f2);
}

fw::eng::EngineError mantelR(std::span<const float> d1, std::span<const float> d2, int n,
                             float& r) {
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
  const float mean1 = static_cast<float>(s1 / cells), mean2 = static_cast<float>(s2 / cells);
  double sab = 0, saa = 0, sbb = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (i != j) {
        const double a = d1[static_cast<std::size_t>(i) * n + j] - static_cast<double>(mean1);
        const double b = d2[static_cast<std::size_t>(i) * n + j] - static_cast<double>(mean2);
        sab += a * b;
        saa += a * a;
        sbb += b * b;
      }
  const double prod = saa * sbb;
  if (prod == 0.0) return err.set(kErrZeroVariance), err;
  if (prod < 0.0) return err.set(kErrNegativeRoot), err;
  r = static_cast<float>(sab / std::sqrt(prod));
  return err;
}

MantelMoments mantelMoments(const MantelSums& a, const MantelSums& b, double z, int n) {
  MantelMoments m;
  const double nn = n, pairs = nn * (nn - 1);
  m.mean = a[1] * b[1] / pairs;
  if (n < 4) return m;
  m.variance =
      (a[2] * b[2] + a[3] * b[3] + (a[8] * b[8] + a[9] * b[9] + 2 * a[10] * b[10]) / (nn - 2) +
       a[11] * b[11] / ((nn - 2) * (nn - 3)) - a[7] * b[7] / pairs) /
      pairs;
  if (!(m.variance > 0.0) || !std::isfinite(m.variance)) return m;
  m.se = std::sqrt(m.variance);
  m.t = (z - m.mean) / m.se;
  m.p = fw::eng::studentTwoSided(m.t, kAsymptoticDf);
  m.defined = true;
  return m;
}

}  // namespace fw::grouptests
