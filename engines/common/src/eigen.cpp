// Symmetric eigenanalysis (see eigen.h). The reduction runs on the transposed
// storage so that its row sweeps are contiguous, and the QL phase on the columns;
// the arithmetic is that of the published procedures in the chosen form.
#include "fenwix/engine/eigen.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "fenwix/engine/gaugepos.h"

namespace fw::eng {

namespace {

// Copies the lower triangle of a column-major matrix into its upper triangle,
// so that the same triangle reads alike whether the storage is viewed by
// columns or by rows.
template <typename T>
void mirrorLowerTriangle(std::size_t n, T* s) {
  for (std::size_t j = 0; j < n; ++j)
    for (std::size_t i = j + 1; i < n; ++i) s[i * n + j] = s[j * n + i];
}

template <typename T>
void transposeInPlace(std::size_t n, T* s) {
  for (std::size_t j = 0; j < n; ++j)
    for (std::size_t i = j + 1; i < n; ++i) std::swap(s[i * n + j], s[j * n + i]);
}

// The gauge of one eigenanalysis, 4n steps from 1: the reduction moves it through
// the first 2n, the QL iterations the third n and the ordering the last n. Without
// a sink it never reports a cancel.
class Gauge {
 public:
  Gauge(ProgressSink* progress, long total) : progress_(progress), total_(total) {}
  bool cancelledAt(long position) {
    return progress_ != nullptr && GAUGEPOS(1, total_, position, lastPos_, *progress_);
  }

 private:
  ProgressSink* progress_;
  long total_;
  int lastPos_ = 0;
};

// Householder reduction of the n*n matrix s (its lower triangle by columns) to
// tridiagonal form, with the transformations accumulated (TRED2). On return s
// holds the orthogonal Q by columns, d the diagonal and e[i] the element (i, i-1)
// of the tridiagonal matrix (e[0] = 0). False when the gauge was cancelled.
template <EigForm Form, typename T>
bool reduceToTridiagonal(std::size_t n, T* s, T* d, T* e, T tol, Gauge& gauge) {
  constexpr bool kScaled = Form == EigForm::Scaled;
  const long nl = static_cast<long>(n);
  std::vector<T> w(n, T(0));  // a row of partial sums

  // Householder reduction. Here a(i,k) is s[i*n + k]: the transposed view, in
  // which the lower triangle of the caller's matrix is the same triangle once it
  // has been mirrored.
  mirrorLowerTriangle(n, s);
  for (std::size_t i = n - 1; i >= 1; --i) {
    if (gauge.cancelledAt(nl + 1 - static_cast<long>(i))) return false;
    const std::size_t l = i - 1;
    T* ri = s + i * n;
    T h = T(0);
    T scale = T(0);
    bool skip;
    if constexpr (kScaled) {
      if (l >= 1)
        for (std::size_t k = 0; k <= l; ++k) scale += std::fabs(ri[k]);
      skip = scale == T(0);
    } else {
      T sum = T(0);
      for (std::size_t k = 0; k < l; ++k) sum += ri[k] * ri[k];
      h = sum + ri[l] * ri[l];
      skip = sum <= tol;
    }
    if (skip) {
      e[i] = ri[l];
      h = T(0);
    } else {
      T f;
      T g;
      if constexpr (kScaled) {
        for (std::size_t k = 0; k <= l; ++k) {
          ri[k] /= scale;
          h += ri[k] * ri[k];
        }
        f = ri[l];
        g = f < T(0) ? std::sqrt(h) : -std::sqrt(h);
        e[i] = scale * g;
      } else {
        f = ri[l];
        g = f >= T(0) ? -std::sqrt(h) : std::sqrt(h);
        e[i] = g;
      }
      h -= f * g;
      ri[l] = f - g;
      f = T(0);
      // g(j) = sum_{k<=j} a(j,k) a(i,k) + sum_{j<k<=l} a(k,j) a(i,k), each sum in
      // ascending k; the second part is gathered row by row into e(j).
      for (std::size_t j = 0; j <= l; ++j) {
        const T* rj = s + j * n;
        T acc = T(0);
        for (std::size_t k = 0; k <= j; ++k) acc += rj[k] * ri[k];
        e[j] = acc;
      }
      for (std::size_t k = 1; k <= l; ++k) {
        const T* rk = s + k * n;
        const T aik = ri[k];
        for (std::size_t j = 0; j < k; ++j) e[j] += rk[j] * aik;
      }
      for (std::size_t j = 0; j <= l; ++j) {
        s[j * n + i] = ri[j] / h;
        if constexpr (kScaled) {
          e[j] = e[j] / h;
          f += e[j] * ri[j];
        } else {
          const T gj = e[j];
          e[j] = gj / h;
          f += gj * s[j * n + i];
        }
      }
      const T hh = f / (h + h);
      for (std::size_t j = 0; j <= l; ++j) {
        f = ri[j];
        g = e[j] - hh * f;
        e[j] = g;
        T* rj = s + j * n;
        if constexpr (kScaled) {
          for (std::size_t k = 0; k <= j; ++k) rj[k] = rj[k] - (f * e[k] + g * ri[k]);
        } else {
          for (std::size_t k = 0; k <= j; ++k) rj[k] = rj[k] - f * e[k] - g * ri[k];
        }
      }
    }
    d[i] = h;
  }

  // Accumulation of the transformations, still in the transposed view.
  d[0] = T(0);
  e[0] = T(0);
  for (std::size_t i = 0; i < n; ++i) {
    if (gauge.cancelledAt(nl + static_cast<long>(i) + 1)) return false;
    T* ri = s + i * n;
    if (d[i] != T(0)) {
      // g(j) = sum_{k<i} a(i,k) a(k,j) for every j < i, then a(k,j) -= g(j) a(k,i).
      for (std::size_t j = 0; j < i; ++j) w[j] = T(0);
      for (std::size_t k = 0; k < i; ++k) {
        const T* rk = s + k * n;
        const T aik = ri[k];
        for (std::size_t j = 0; j < i; ++j) w[j] += aik * rk[j];
      }
      for (std::size_t k = 0; k < i; ++k) {
        T* rk = s + k * n;
        const T aki = rk[i];
        for (std::size_t j = 0; j < i; ++j) rk[j] -= w[j] * aki;
      }
    }
    d[i] = ri[i];
    ri[i] = T(1);
    for (std::size_t j = 0; j < i; ++j) {
      ri[j] = T(0);
      s[j * n + i] = T(0);
    }
  }

  // From here a(k,j) is s[j*n + k]: eigenvector columns are contiguous.
  transposeInPlace(n, s);
  return true;
}

// The QL method with implicit origin shifts on the tridiagonal matrix (d, e) from
// reduceToTridiagonal (TQL2): d becomes the eigenvalues, unordered, and the columns
// of s the eigenvectors. e is used up.
template <EigForm Form, typename T>
EigStatus qlImplicitShifts(std::size_t n, T* s, T* d, T* e, T eps, Gauge& gauge, int& failedIndex) {
  constexpr bool kScaled = Form == EigForm::Scaled;
  const long nl = static_cast<long>(n);
  for (std::size_t i = 1; i < n; ++i) e[i - 1] = e[i];
  e[n - 1] = T(0);
  T f = T(0);
  T b = T(0);
  for (std::size_t l = 0; l < n; ++l) {
    if (gauge.cancelledAt(2 * nl + static_cast<long>(l) + 1)) return EigStatus::Cancelled;
    int iterations = 0;
    T h = eps * (std::fabs(d[l]) + std::fabs(e[l]));
    if (b < h) b = h;
    std::size_t m = l;
    while (m < n - 1 && !(std::fabs(e[m]) <= b)) ++m;
    if (m != l) {
      do {
        if (iterations == kEigMaxIterations) {
          failedIndex = static_cast<int>(l) + 1;
          return EigStatus::NoConvergence;
        }
        ++iterations;
        // Form the shift.
        T g = d[l];
        T p = (d[l + 1] - d[l]) / (T(2) * e[l]);
        T r = std::sqrt(p * p + T(1));
        d[l] = e[l] / (p >= T(0) ? p + r : p - r);
        h = g - d[l];
        for (std::size_t i = l + 1; i < n; ++i) d[i] -= h;
        f += h;
        // QL sweep from m - 1 up to l.
        p = d[m];
        T c = T(1);
        T sn = T(0);
        for (std::size_t i = m; i-- > l;) {
          g = c * e[i];
          h = c * p;
          if (std::fabs(p) >= std::fabs(e[i])) {
            c = e[i] / p;
            r = std::sqrt(c * c + T(1));
            e[i + 1] = sn * p * r;
            sn = c / r;
            c = T(1) / r;
          } else {
            c = p / e[i];
            r = std::sqrt(c * c + T(1));
            e[i + 1] = sn * e[i] * r;
            sn = T(1) / r;
            if constexpr (kScaled)
              c = c * sn;
            else
              c = c / r;
          }
          p = c * d[i] - sn * g;
          d[i + 1] = h + sn * (c * g + sn * d[i]);
          T* ci = s + i * n;
          T* cj = s + (i + 1) * n;
          for (std::size_t k = 0; k < n; ++k) {
            const T t = cj[k];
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
  return EigStatus::Ok;
}

// Orders the values with their vectors: ascending with the first of equal values
// first (Scaled), or descending with the later of equal values first (Tolerance).
template <EigForm Form, typename T>
bool orderValues(std::size_t n, T* s, T* d, Gauge& gauge) {
  constexpr bool kScaled = Form == EigForm::Scaled;
  const long nl = static_cast<long>(n);
  for (std::size_t ii = 1; ii < n; ++ii) {
    if (gauge.cancelledAt(3 * nl + static_cast<long>(ii) + 1)) return false;
    const std::size_t i = ii - 1;
    std::size_t k = i;
    T p = d[i];
    for (std::size_t j = ii; j < n; ++j)
      if (kScaled ? d[j] < p : d[j] >= p) {
        k = j;
        p = d[j];
      }
    if (k != i) {
      d[k] = d[i];
      d[i] = p;
      std::swap_ranges(s + i * n, s + (i + 1) * n, s + k * n);
    }
  }
  return true;
}

}  // namespace

template <EigForm Form, typename T>
EigResult symmetricEigen(std::ptrdiff_t size, std::span<T> a, std::span<T> values,
                         const EigControl<T>& control) {
  EigResult result;
  const auto n = static_cast<std::size_t>(size < 0 ? 0 : size);
  if (n < 1 || a.size() < n * n || values.size() < n) {
    result.status = EigStatus::NoMatrix;
    return result;
  }
  ProgressSink* progress = control.progress;

  // Caption and gauge (start 1, total 4n).
  if (progress != nullptr && progress->update(kEigCaption)) {
    result.status = EigStatus::Cancelled;
    return result;
  }
  Gauge gauge(progress, 4 * static_cast<long>(n));

  // The diagonal d and the subdiagonal e.
  std::vector<T> d(n, T(0)), e(n, T(0));
  T* s = a.data();
  if (!reduceToTridiagonal<Form>(n, s, d.data(), e.data(), control.tol, gauge)) {
    result.status = EigStatus::Cancelled;
    return result;
  }
  result.status =
      qlImplicitShifts<Form>(n, s, d.data(), e.data(), control.eps, gauge, result.failedIndex);
  if (!result.ok()) return result;
  if (!orderValues<Form>(n, s, d.data(), gauge)) {
    result.status = EigStatus::Cancelled;
    return result;
  }
  std::copy(d.begin(), d.end(), values.begin());
  return result;
}

template <EigForm Form, typename T>
bool householderTridiagonal(std::ptrdiff_t size, std::span<T> a, std::span<T> diagonal,
                            std::span<T> offDiagonal, T tol) {
  const auto n = static_cast<std::size_t>(size < 0 ? 0 : size);
  if (n < 1 || a.size() < n * n || diagonal.size() < n || offDiagonal.size() < n) return false;
  Gauge silent(nullptr, 0);
  return reduceToTridiagonal<Form>(n, a.data(), diagonal.data(), offDiagonal.data(), tol, silent);
}

template EigResult symmetricEigen<EigForm::Scaled, double>(std::ptrdiff_t, std::span<double>,
                                                           std::span<double>,
                                                           const EigControl<double>&);
template EigResult symmetricEigen<EigForm::Tolerance, float>(std::ptrdiff_t, std::span<float>,
                                                             std::span<float>,
                                                             const EigControl<float>&);
template EigResult symmetricEigen<EigForm::Scaled, float>(std::ptrdiff_t, std::span<float>,
                                                          std::span<float>,
                                                          const EigControl<float>&);
template EigResult symmetricEigen<EigForm::Tolerance, double>(std::ptrdiff_t, std::span<double>,
                                                              std::span<double>,
                                                              const EigControl<double>&);
template EigResult symmetricEigen<EigForm::Scaled, long double>(std::ptrdiff_t,
                                                                std::span<long double>,
                                                                std::span<long double>,
                                                                const EigControl<long double>&);

template bool householderTridiagonal<EigForm::Scaled, double>(std::ptrdiff_t, std::span<double>,
                                                              std::span<double>, std::span<double>,
                                                              double);
template bool householderTridiagonal<EigForm::Tolerance, float>(std::ptrdiff_t, std::span<float>,
                                                                std::span<float>, std::span<float>,
                                                                float);

}  // namespace fw::eng
