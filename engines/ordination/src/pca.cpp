// Principal components kernel: column statistics, cross-products matrices,
// variance table, scores, loadings and the biplot factor (see pca.h).
#include "fenwix/ordination/pca.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "fenwix/engine/typed_values.h"
#include "fenwix/formats/moments.h"

namespace fw::ord {

bool isCrossProductsCode(int code) { return code >= 1 && code <= 4; }

ColumnStats prepareColumns(CrossProducts option, std::span<float> x, std::size_t n, std::size_t p,
                           const fw::eng::CellValues* kept) {
  ColumnStats st;
  const bool correlation = option == CrossProducts::Correlation;
  const bool center = correlation || option == CrossProducts::VarianceCovariance;
  st.mean.assign(p, 0.0);
  if (correlation) {
    st.sumSquares.assign(p, 0.0);
    st.sd.assign(p, 0.0f);
  }
  std::vector<double> typed(n);
  for (std::size_t j = 0; j < p; ++j) {
    float* col = x.data() + j * n;
    // The values as typed (the worksheet's beside their singles, else the singles'
    // decimals, as the randomization test takes them) on their mean in double: values of
    // millions centred on a mean stored in single precision would each keep its rounding
    // (up to half a unit), and the sums of squares and products its squares. Centred
    // singles would keep their own rounding, which centring magnifies by the values' size
    // over their spread: a 470th of the spread of latitudes of 60.0027 to 60.0036, all of
    // it at 16000000 + pH / 10, whose singles are whole numbers.
    bool asStored = true;
    for (std::size_t i = 0; i < n; ++i) {
      typed[i] = fw::eng::typedValue(col[i], kept, j * n + i);
      asStored = asStored && typed[i] == static_cast<double>(col[i]);
    }
    const double m = fw::stats::mean(std::span<const double>(typed));
    st.mean[j] = m;
    const auto centred = [&](std::size_t i) { return static_cast<float>(typed[i] - m); };
    if (!center) {
      // The raw values' products and minima take each column as typed: stored less its
      // mean where its singles do not hold it, the offset added back in double.
      if (asStored) continue;
      if (st.offset.empty()) st.offset.assign(p, 0.0);
      st.offset[j] = m;
      for (std::size_t i = 0; i < n; ++i) col[i] = centred(i);
      continue;
    }
    if (correlation) {
      // The sum of squares of the centered values as they will be stored, so
      // that the diagonal of the correlation matrix comes out exactly 1.
      double ss = 0.0;
      for (std::size_t i = 0; i < n; ++i) {
        const double c = centred(i);
        ss += c * c;
      }
      st.sumSquares[j] = ss;
      if (!(ss > 0.0)) {
        st.zeroVarianceColumn = j + 1;
        return st;
      }
      st.sd[j] = static_cast<float>(std::sqrt(ss / static_cast<double>(n)));
    }
    for (std::size_t i = 0; i < n; ++i) col[i] = centred(i);
  }
  return st;
}

namespace {

// C(j,k) for k in [k0, k0 + 4) at once: the column j is read once for four
// sums; each sum still runs over i in ascending order.
template <typename Op>
void fourProducts(const float* xj, const float* x, std::size_t n, std::size_t k0, Op op,
                  double* out) {
  const float* x0 = x + k0 * n;
  const float* x1 = x0 + n;
  const float* x2 = x1 + n;
  const float* x3 = x2 + n;
  double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const float v = xj[i];
    s0 += op(v, x0[i]);
    s1 += op(v, x1[i]);
    s2 += op(v, x2[i]);
    s3 += op(v, x3[i]);
  }
  out[0] = s0;
  out[1] = s1;
  out[2] = s2;
  out[3] = s3;
}

// Row j of the lower triangle: sums[k] = sum_i op(x_ij, x_ik), k = 0..j.
template <typename Op>
void productRow(const float* x, std::size_t n, std::size_t j, Op op, double* sums) {
  const float* xj = x + j * n;
  std::size_t k = 0;
  for (; k + 4 <= j + 1; k += 4) fourProducts(xj, x, n, k, op, sums + k);
  for (; k <= j; ++k) {
    const float* xk = x + k * n;
    double s = 0.0;
    for (std::size_t i = 0; i < n; ++i) s += op(xj[i], xk[i]);
    sums[k] = s;
  }
}

struct Product {
  double operator()(float a, float b) const {
    return static_cast<double>(a) * static_cast<double>(b);
  }
};
struct Minimum {
  double operator()(float a, float b) const { return std::min(a, b); }
};

}  // namespace

CrossProductsOutcome crossProducts(CrossProducts option, std::span<const float> x, std::size_t n,
                                   std::size_t p, const ColumnStats& stats, std::span<double> c,
                                   const std::function<bool(std::size_t)>& beforeColumn) {
  CrossProductsOutcome out;
  std::vector<double> sums(p);
  const float* xs = x.data();
  const bool offsets = !stats.offset.empty();
  // Under option 3 the products of values stored less their offsets a: sum (a_j + d_j)
  // (a_k + d_k) = sum d_j d_k + a_j sum d_k + a_k sum d_j + n a_j a_k.
  std::vector<double> stored(offsets ? p : 0);
  for (std::size_t j = 0; j < stored.size(); ++j)
    for (std::size_t i = 0; i < n; ++i) stored[j] += xs[j * n + i];
  const double nd = static_cast<double>(n);
  for (std::size_t j = 0; j < p; ++j) {
    double* cj = c.data();  // C(j,k) is c[k*p + j]
    if (option == CrossProducts::Sorensen) {
      if (!offsets) {
        productRow(xs, n, j, Minimum{}, sums.data());
      } else {
        const double aj = stats.offset[j];
        for (std::size_t k = 0; k <= j; ++k) {
          const double ak = stats.offset[k];
          double s = 0.0;
          for (std::size_t i = 0; i < n; ++i) s += std::min(aj + xs[j * n + i], ak + xs[k * n + i]);
          sums[k] = s;
        }
      }
      for (std::size_t k = 0; k <= j; ++k) {
        const double divisor = nd * (stats.mean[j] + stats.mean[k]);
        if (divisor == 0.0) {
          cj[k * p + j] = 0.0;
          out.emptyPairs = true;
        } else {
          cj[k * p + j] = 2.0 * sums[k] / divisor;
        }
      }
      continue;
    }
    if (beforeColumn && beforeColumn(j + 1)) {
      out.cancelled = true;
      return out;
    }
    productRow(xs, n, j, Product{}, sums.data());
    if (option == CrossProducts::Correlation) {
      for (std::size_t k = 0; k <= j; ++k)
        cj[k * p + j] = sums[k] / std::sqrt(stats.sumSquares[j] * stats.sumSquares[k]);
    } else if (offsets) {
      const double aj = stats.offset[j];
      for (std::size_t k = 0; k <= j; ++k) {
        const double ak = stats.offset[k];
        cj[k * p + j] = sums[k] + aj * stored[k] + ak * stored[j] + nd * aj * ak;
      }
    } else {
      for (std::size_t k = 0; k <= j; ++k) cj[k * p + j] = sums[k];
    }
  }
  return out;
}

double totalVariance(std::span<const double> c, std::size_t p) {
  double t = 0.0;
  for (std::size_t j = 0; j < p; ++j) t += c[j * p + j];
  return t;
}

std::vector<float> brokenStick(float total, std::size_t p, std::size_t q) {
  std::vector<float> bs(q, 0.0f);
  const float share = total / static_cast<float>(p);
  float harmonic = 0.0f;
  for (std::size_t j = p; j >= 1; --j) {
    harmonic += 1.0f / static_cast<float>(j);
    if (j <= q) bs[j - 1] = share * harmonic;
  }
  return bs;
}

VarianceTable varianceTable(std::span<const float> eigenvalues, std::size_t q) {
  VarianceTable t;
  const std::size_t p = eigenvalues.size();
  for (float l : eigenvalues) t.total += l;
  t.eigenvalue.assign(eigenvalues.begin(), eigenvalues.begin() + q);
  t.percent.resize(q);
  t.cumulative.resize(q);
  float running = 0.0f;
  for (std::size_t k = 0; k < q; ++k) {
    t.percent[k] = 100.0f * eigenvalues[k] / t.total;
    running += t.percent[k];
    t.cumulative[k] = running;
  }
  t.brokenStick = brokenStick(t.total, p, q);
  return t;
}

std::vector<float> pseudoF(std::span<const float> eigenvalues, std::size_t q) {
  float remainder = 0.0f;
  for (float l : eigenvalues) remainder += l;
  std::vector<float> f(q);
  for (std::size_t k = 0; k < q; ++k) {
    remainder -= eigenvalues[k];
    f[k] = eigenvalues[k] / remainder;
  }
  return f;
}

void rowScores(CrossProducts option, std::span<const float> x, std::size_t n, std::size_t p,
               std::span<const float> sd, std::span<const double> eigenvectors, std::size_t q,
               std::span<float> scores, std::span<const double> offset) {
  std::vector<double> acc(n);
  const bool standardize = option == CrossProducts::Correlation;
  for (std::size_t k = 0; k < q; ++k) {
    const double* v = eigenvectors.data() + (p - 1 - k) * p;
    std::fill(acc.begin(), acc.end(), 0.0);
    double shift = 0.0;  // sum a_j v_j, the offsets' share of every row's score
    for (std::size_t j = 0; j < p; ++j) {
      const float* col = x.data() + j * n;
      const double vj = v[j];
      if (!offset.empty()) shift += offset[j] * vj;
      if (standardize) {
        const float s = sd[j];
        for (std::size_t i = 0; i < n; ++i) acc[i] += static_cast<double>(col[i] / s) * vj;
      } else {
        for (std::size_t i = 0; i < n; ++i) acc[i] += static_cast<double>(col[i]) * vj;
      }
    }
    float* out = scores.data() + k * n;
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<float>(acc[i] + shift);
  }
}

Loadings loadings(std::span<const double> eigenvectors, std::size_t p,
                  std::span<const float> eigenvalues, std::size_t q) {
  Loadings l;
  l.unit.resize(p * q);
  l.scaled.resize(p * q);
  // The cross-products matrices are positive semidefinite: an eigenvalue a few
  // rounding units below zero (the last axes of a matrix with fewer rows than
  // columns) is a zero, and its root is 0, not undefined.
  const float largest = eigenvalues.empty() ? 0.0f : std::fabs(eigenvalues[0]);
  const float roundingFloor = -kZeroEigenvalueTolerance * largest;
  for (std::size_t k = 0; k < q; ++k) {
    const double* v = eigenvectors.data() + (p - 1 - k) * p;
    const float lambda =
        eigenvalues[k] < 0.0f && eigenvalues[k] >= roundingFloor ? 0.0f : eigenvalues[k];
    const float root = std::sqrt(lambda);
    for (std::size_t j = 0; j < p; ++j) {
      const float u = static_cast<float>(v[j]);
      l.unit[k * p + j] = u;
      l.scaled[k * p + j] = root * u;
    }
  }
  return l;
}

namespace {

// max - min of the values, both starting from the first value.
float range(const float* v, std::size_t count) {
  if (count == 0) return 0.0f;
  float lo = v[0], hi = v[0];
  for (std::size_t i = 1; i < count; ++i) {
    lo = std::min(lo, v[i]);
    hi = std::max(hi, v[i]);
  }
  return hi - lo;
}

float largestMagnitude(const float* v, std::size_t count) {
  float m = 0.0f;
  for (std::size_t i = 0; i < count; ++i) m = std::max(m, std::fabs(v[i]));
  return m;
}

}  // namespace

BiplotInflation biplotInflation(std::span<const float> scores, std::size_t n,
                                std::span<const float> unitVectors, std::size_t p, std::size_t q) {
  // An eigenvector whose loadings are all equal (every two-variable correlation
  // PCA has one) says nothing about the scale: it is passed over. When every axis
  // is like that (a single variable, whose one loading is +-1), each vector's
  // extent is its arrow from the origin, the largest absolute loading; only when
  // that is 0 too is there nothing to scale by.
  BiplotInflation b;
  const std::size_t checked = std::min<std::size_t>(q, 3);
  bool any = false;
  for (bool fromOrigin : {false, true}) {
    for (std::size_t k = 0; k < checked; ++k) {
      const float* v = unitVectors.data() + k * p;
      const float vectorExtent = fromOrigin ? largestMagnitude(v, p) : range(v, p);
      if (!(vectorExtent > 0.0f)) continue;
      const float ratio = range(scores.data() + k * n, n) / vectorExtent;
      if (!any || ratio < b.factor) b.factor = ratio;
      any = true;
    }
    if (any) return b;
  }
  b.emptyAxis = 1;
  return b;
}

}  // namespace fw::ord
