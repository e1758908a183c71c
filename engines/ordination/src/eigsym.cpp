// Symmetric eigenanalysis: Householder tridiagonalisation (TRED2) and the QL
// method with implicit origin shifts (early TQL2), then TQL2's ordering step.
// The arithmetic is that of the published procedures, operation for operation;
// only the memory layout differs: the reduction runs on the transposed storage
// so that its row sweeps are contiguous, and the QL phase on the columns, so
// that every O(n^3) inner loop walks memory with unit stride.
#include "fenwix/ordination/eigsym.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "fenwix/engine/gaugepos.h"

namespace fw::ord {

namespace {

// The machine precision: the smallest power of two x with 1 + x != 1 when x is
// halved no further (2^-52 for IEEE doubles); it scales the QL tolerance.
constexpr double kMachineEpsilon = std::numeric_limits<double>::epsilon();

// Copies the lower triangle of a column-major matrix into its upper triangle,
// so that the same triangle reads alike whether the storage is viewed by
// columns or by rows.
void mirrorLowerTriangle(std::size_t n, double* s) {
  for (std::size_t j = 0; j < n; ++j)
    for (std::size_t i = j + 1; i < n; ++i) s[i * n + j] = s[j * n + i];
}

void transposeInPlace(std::size_t n, double* s) {
  for (std::size_t j = 0; j < n; ++j)
    for (std::size_t i = j + 1; i < n; ++i) std::swap(s[i * n + j], s[j * n + i]);
}

}  // namespace

EigResult eigsym(std::size_t n, std::span<double> a, std::span<float> values,
                 fw::eng::ProgressSink* progress) {
  EigResult result;
  if (n == 0) return result;

  // 1. Caption and gauge (start 1, total 4n).
  if (progress != nullptr && progress->update(kEigCaption)) {
    result.status = EigStatus::Cancelled;
    return result;
  }
  const long total = 4 * static_cast<long>(n);
  int lastPos = 0;
  auto cancelledAt = [&](long position) {
    if (progress != nullptr && fw::eng::GAUGEPOS(1, total, position, lastPos, *progress)) {
      result.status = EigStatus::Cancelled;
      return true;
    }
    return false;
  };

  // 2. The diagonal d, the subdiagonal e, and a row of partial sums w.
  std::vector<double> d(n, 0.0), e(n, 0.0), w(n, 0.0);
  double* s = a.data();
  const long nl = static_cast<long>(n);

  // 4. Householder reduction. Here a(i,k) is s[i*n + k]: the transposed view,
  // in which the lower triangle of the caller's matrix is the same triangle
  // once it has been mirrored.
  mirrorLowerTriangle(n, s);
  for (std::size_t i = n - 1; i >= 1; --i) {
    if (cancelledAt(nl + 1 - static_cast<long>(i))) return result;
    const std::size_t l = i - 1;
    double* ri = s + i * n;
    double h = 0.0;
    double scale = 0.0;
    if (l >= 1)
      for (std::size_t k = 0; k <= l; ++k) scale += std::fabs(ri[k]);
    if (scale == 0.0) {
      e[i] = ri[l];
    } else {
      for (std::size_t k = 0; k <= l; ++k) {
        ri[k] /= scale;
        h += ri[k] * ri[k];
      }
      double f = ri[l];
      double g = f < 0.0 ? std::sqrt(h) : -std::sqrt(h);
      e[i] = scale * g;
      h -= f * g;
      ri[l] = f - g;
      f = 0.0;
      // g(j) = sum_{k<=j} a(j,k) a(i,k) + sum_{j<k<=l} a(k,j) a(i,k), each sum in
      // ascending k; the second part is gathered row by row into e(j).
      for (std::size_t j = 0; j <= l; ++j) {
        const double* rj = s + j * n;
        double acc = 0.0;
        for (std::size_t k = 0; k <= j; ++k) acc += rj[k] * ri[k];
        e[j] = acc;
      }
      for (std::size_t k = 1; k <= l; ++k) {
        const double* rk = s + k * n;
        const double aik = ri[k];
        for (std::size_t j = 0; j < k; ++j) e[j] += rk[j] * aik;
      }
      for (std::size_t j = 0; j <= l; ++j) {
        s[j * n + i] = ri[j] / h;
        e[j] = e[j] / h;
        f += e[j] * ri[j];
      }
      const double hh = f / (h + h);
      for (std::size_t j = 0; j <= l; ++j) {
        f = ri[j];
        g = e[j] - hh * f;
        e[j] = g;
        double* rj = s + j * n;
        for (std::size_t k = 0; k <= j; ++k) rj[k] = rj[k] - (f * e[k] + g * ri[k]);
      }
    }
    // 4.3
    d[i] = h;
  }

  // 5. Accumulation of the transformations, still in the transposed view.
  d[0] = 0.0;
  e[0] = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    if (cancelledAt(nl + static_cast<long>(i) + 1)) return result;
    double* ri = s + i * n;
    if (d[i] != 0.0) {
      // g(j) = sum_{k<i} a(i,k) a(k,j) for every j < i, then a(k,j) -= g(j) a(k,i).
      for (std::size_t j = 0; j < i; ++j) w[j] = 0.0;
      for (std::size_t k = 0; k < i; ++k) {
        const double* rk = s + k * n;
        const double aik = ri[k];
        for (std::size_t j = 0; j < i; ++j) w[j] += aik * rk[j];
      }
      for (std::size_t k = 0; k < i; ++k) {
        double* rk = s + k * n;
        const double aki = rk[i];
        for (std::size_t j = 0; j < i; ++j) rk[j] -= w[j] * aki;
      }
    }
    d[i] = ri[i];
    ri[i] = 1.0;
    for (std::size_t j = 0; j < i; ++j) {
      ri[j] = 0.0;
      s[j * n + i] = 0.0;
    }
  }

  // From here a(k,j) is s[j*n + k]: eigenvector columns are contiguous.
  transposeInPlace(n, s);

  // 6. QL iterations.
  for (std::size_t i = 1; i < n; ++i) e[i - 1] = e[i];
  e[n - 1] = 0.0;
  double f = 0.0;
  double b = 0.0;
  for (std::size_t l = 0; l < n; ++l) {
    if (cancelledAt(2 * nl + static_cast<long>(l) + 1)) return result;
    int iterations = 0;
    double h = kMachineEpsilon * (std::fabs(d[l]) + std::fabs(e[l]));
    if (b < h) b = h;
    std::size_t m = l;
    while (m < n - 1 && !(std::fabs(e[m]) <= b)) ++m;
    if (m != l) {
      do {
        if (iterations == kEigMaxIterations) {
          result.status = EigStatus::NoConvergence;
          result.failedIndex = static_cast<int>(l) + 1;
          return result;
        }
        ++iterations;
        // Form the shift.
        double g = d[l];
        double p = (d[l + 1] - d[l]) / (2.0 * e[l]);
        double r = std::sqrt(p * p + 1.0);
        d[l] = e[l] / (p >= 0.0 ? p + r : p - r);
        h = g - d[l];
        for (std::size_t i = l + 1; i < n; ++i) d[i] -= h;
        f += h;
        // QL sweep from m - 1 up to l.
        p = d[m];
        double c = 1.0;
        double sn = 0.0;
        for (std::size_t i = m; i-- > l;) {
          g = c * e[i];
          h = c * p;
          if (std::fabs(p) >= std::fabs(e[i])) {
            c = e[i] / p;
            r = std::sqrt(c * c + 1.0);
            e[i + 1] = sn * p * r;
            sn = c / r;
            c = 1.0 / r;
          } else {
            c = p / e[i];
            r = std::sqrt(c * c + 1.0);
            e[i + 1] = sn * e[i] * r;
            sn = 1.0 / r;
            c = c * sn;
          }
          p = c * d[i] - sn * g;
          d[i + 1] = h + sn * (c * g + sn * d[i]);
          double* ci = s + i * n;
          double* cj = s + (i + 1) * n;
          for (std::size_t k = 0; k < n; ++k) {
            const double t = cj[k];
            cj[k] = sn * ci[k] + c * t;
            ci[k] = c * ci[k] - sn * t;
          }
        }
        e[l] = sn * p;
        d[l] = c * p;
      } while (std::fabs(e[l]) > b);
    }
    d[l] = d[l] + f;
  }

  // 7. Ascending order; the first of equal values stays first.
  for (std::size_t ii = 1; ii < n; ++ii) {
    if (cancelledAt(3 * nl + static_cast<long>(ii) + 1)) return result;
    const std::size_t i = ii - 1;
    std::size_t k = i;
    double p = d[i];
    for (std::size_t j = ii; j < n; ++j)
      if (d[j] < p) {
        k = j;
        p = d[j];
      }
    if (k != i) {
      d[k] = d[i];
      d[i] = p;
      std::swap_ranges(s + i * n, s + (i + 1) * n, s + k * n);
    }
  }

  // 8. Largest first, in single precision.
  for (std::size_t i = 0; i < n; ++i) values[n - 1 - i] = static_cast<float>(d[i]);
  return result;
}

}  // namespace fw::ord
