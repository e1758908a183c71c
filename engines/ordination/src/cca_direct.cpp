// The axes of a run of the Monte Carlo test found directly (DirectAxes, cca.h), with the
// bound of what rounding can do to each statistic against exact arithmetic of the
// data's decimals.
//
// The statistics depend on the environmental variables only through the space they
// span, so the basis is judged by that space, never column by column (a Gram-Schmidt
// basis of nearly dependent variables moves far where its space does not). The basis
// is built in long double, from the variables' and the weights' decimals in long
// double, and its bound found after it is built, from what it is: how far Q'Q is from
// the identity (g), and the sine s of the largest angle between its space and the space
// of the variables in exact arithmetic, from the part of the variables that Q leaves and
// the smallest singular value of the variables (Wedin). Q lies within g + sqrt(2) s of
// an orthonormal basis of the exact space, and rounded to double within u |Q|_F more;
// the eigenvalues follow by Weyl's theorem, the eigenvectors by Davis and Kahan's. The
// centring of a variable cancels (the error of each value is relative to the value, not
// to its distance from the mean), which is why the basis is worth long double: in
// double the bound of the correlation would decide few ties. Where the bound of axis 1
// in double still decides no tie (ties.h), the canonical axes are computed again wholly
// in long double. A randomized run is tried first with the same basis in double,
// orthogonalized twice (its bound follows from the same analysis in double's rounding,
// at a quarter of long double's cost); it stands only where that bound puts axis 1
// certainly above or below the observed one, so that every run within reach of a tie
// is judged by the long double basis as before.
#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "fenwix/engine/eigen.h"
#include "fenwix/engine/exact_data.h"
#include "fenwix/engine/randomization_tests.h"
#include "fenwix/engine/ties.h"
#include "fenwix/ordination/cca.h"

namespace fw::ord::cca {

namespace {

using Wide = long double;
constexpr double kWideRoundoff = fw::eng::kRoundoff<Wide>;

// Eigenvalues (descending) and unit eigenvectors (column c of `vectors`, k values,
// belonging to values[c]) of the symmetric k by k matrix a (row by row).
template <typename T>
bool eigenDescending(std::vector<T> a, std::size_t k, std::vector<T>& values,
                     std::vector<T>& vectors) {
  std::vector<T> ascending(k);
  fw::eng::EigControl<T> control{std::numeric_limits<T>::epsilon()};
  if (!fw::eng::symmetricEigen<fw::eng::EigForm::Scaled, T>(static_cast<std::ptrdiff_t>(k), a,
                                                            ascending, control)
           .ok())
    return false;
  values.resize(k);
  vectors.resize(k * k);
  for (std::size_t c = 0; c < k; ++c) {
    values[c] = ascending[k - 1 - c];
    for (std::size_t i = 0; i < k; ++i) vectors[i * k + c] = a[(k - 1 - c) * k + i];
  }
  return true;
}

template <typename T>
T dot(std::span<const T> a, std::span<const T> b) {
  T s = 0;
  for (std::size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
  return s;
}

// y_i = F_i . t for each of the n rows of f (p values each), every sum in the order of
// its terms as dot() takes it; four rows at a time, whose sums do not wait on one another.
template <typename T>
void rowsTimes(const T* f, std::size_t n, std::size_t p, const T* t, T* y) {
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const T* a = f + i * p;
    const T *b = a + p, *c = b + p, *d = c + p;
    T s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    for (std::size_t j = 0; j < p; ++j) {
      s0 += a[j] * t[j];
      s1 += b[j] * t[j];
      s2 += c[j] * t[j];
      s3 += d[j] * t[j];
    }
    y[i] = s0;
    y[i + 1] = s1;
    y[i + 2] = s2;
    y[i + 3] = s3;
  }
  for (; i < n; ++i) y[i] = dot(std::span<const T>(f + i * p, p), std::span<const T>(t, p));
}

// The sum of a[i] b[i] in four running sums (a basis in double: its bound holds for any
// order of the sums).
inline double dotFour(std::span<const double> a, std::span<const double> b) {
  double s[4] = {0, 0, 0, 0};
  const std::size_t n = a.size();
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4)
    for (std::size_t k = 0; k < 4; ++k) s[k] += a[i + k] * b[i + k];
  for (; i < n; ++i) s[0] += a[i] * b[i];
  return (s[0] + s[1]) + (s[2] + s[3]);
}

// Takes out of v its part in the span of the k orthonormal columns of q (n values
// each), twice, so that what is left is orthogonal to working precision.
template <typename T>
void projectOut(std::span<const T> q, std::size_t k, std::span<T> v) {
  const std::size_t n = v.size();
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t l = 0; l < k; ++l) {
      const std::span<const T> ql = q.subspan(l * n, n);
      const T c = dot(ql, std::span<const T>(v));
      for (std::size_t i = 0; i < n; ++i) v[i] -= c * ql[i];
    }
}

// Lanczos steps stop when the bound of every eigenvalue wanted is below this share of
// the largest: the eigenvalues are then right far beyond single precision.
constexpr double kLanczosTolerance = 1.0e-10;

// Roundings that each of F's entries carries in the arithmetic it is computed in: the
// decimal and the grand total rounded to it, the share, the two roots, their product,
// its square, the difference and the division, with room.
constexpr double kEntryRoundings = 20.0;

// F of the decimals w (n by p, row by row) in the arithmetic of T, its totals summed in
// long double: each row's total within p roundings of its value, each column's within n,
// and the grand total, a factor common to all, within n p + n + p.
template <typename T>
Contributions<T> contributionsOf(std::span<const Wide> w, std::size_t n, std::size_t p,
                                 std::vector<Wide>* wideRoots = nullptr) {
  Contributions<T> c;
  std::vector<Wide> row(n, 0), col(p, 0);
  Wide grand = 0;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < p; ++j) {
      row[i] += w[i * p + j];
      col[j] += w[i * p + j];
    }
    grand += row[i];
  }
  const double nd = static_cast<double>(n), pd = static_cast<double>(p);
  c.rootRow.resize(n);
  c.rootCol.resize(p);
  if (wideRoots) wideRoots->resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Wide root = std::sqrt(row[i] / grand);
    c.rootRow[i] = static_cast<T>(root);
    if (wideRoots) (*wideRoots)[i] = root;
  }
  for (std::size_t j = 0; j < p; ++j) c.rootCol[j] = static_cast<T>(std::sqrt(col[j] / grand));
  c.f.resize(n * p);
  const T g = static_cast<T>(grand);
  // F = (x / g - e^2) / e cancels: its error is relative to x / g + e^2, not to F.
  const double entryBound = fw::eng::roundingBound(kEntryRoundings, fw::eng::kRoundoff<T>) +
                            fw::eng::roundingBound(2.0 * (nd + pd) + 8.0, kWideRoundoff);
  c.common = fw::eng::roundingBound(nd * pd + nd + pd + 2.0, kWideRoundoff) +
             fw::eng::roundingBound(2.0, fw::eng::kRoundoff<T>);
  double squares = 0, errors = 0;
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < p; ++j) {
      const T e = c.rootRow[i] * c.rootCol[j];
      const T share = static_cast<T>(w[i * p + j]) / g;
      const T v = (share - e * e) / e;
      c.f[i * p + j] = v;
      squares += static_cast<double>(v * v);
      const double b = entryBound * static_cast<double>((share + e * e) / e);
      errors += b * b;
    }
  c.norm = std::sqrt(squares);
  c.error = std::sqrt(errors);
  return c;
}

// The canonical axes of one run and their bounds.
struct Axes {
  std::array<double, kAxes> eigen{}, pearson{};
  DirectAxes::Bounds bounds;
  double basisError = 0;  // ||Q - U||_2, U an orthonormal basis of the exact space
};

// The variables of z in the run's order of the rows (`rows`, empty: as read) centred
// and scaled with the weights sqrt(r_i) (`roots`), their orthonormal basis Q (q columns
// of n values, into `basis`, orthogonalized `passes` times) and the bound of Q against
// the exact space (`basisError`), all in the arithmetic of T (whose rounding bounds
// that of the long double decimals and roots too); 0, 26 or 102.
// The products of a basis: in long double term after term, in double in four sums.
template <typename T>
T basisDot(std::span<const T> a, std::span<const T> b) {
  if constexpr (std::is_same_v<T, double>)
    return dotFour(a, b);
  else
    return dot(a, b);
}

template <typename T>
int basisOf(std::span<const T> roots, std::size_t p, const Variables& z,
            std::span<const std::uint32_t> rows, int passes, std::vector<T>& basis,
            double& basisError) {
  const double unit = fw::eng::kRoundoff<T>;
  const auto gamma = [unit](double k) { return fw::eng::roundingBound(k, unit); };
  const std::size_t n = z.rows(), q = z.count();
  const double nd = static_cast<double>(n), qd = static_cast<double>(q);
  const double inf = std::numeric_limits<double>::infinity();
  // Each column's decimals centred with the weights, times sqrt(r_i), scaled to length 1
  // (the columns `given`), then orthogonalized against those before it (modified
  // Gram-Schmidt: the checks below find how far from orthogonal it left Q). A column is
  // first taken relative to its first value as read, c (which the centring removes in
  // exact arithmetic), so that the rounding of the centring is that of differences from
  // c, as large as the spread of the values, however far the values lie from zero; only
  // the decimals' own rounding, u (|z_i| + |c|), is relative to the values. The weights
  // r_i as computed are the exact ones times a factor common to all (the grand total's
  // rounding) and each its own rounding, within gamma(p + 3) (its row's total, the root,
  // the square). The mean is taken over the weights' own sum, so that the common factor
  // cancels there as it does in the scaling to length 1: entry i of a column of `given`
  // is then within sqrt(r_i) (u (|z_i| + |c|) + gamma(p + 2n + 10) (|d_i| + sum r |d|))
  // twice over, d = z - c, relative to the column's length, and one rounding of the
  // scaling, of the exact column.
  const double rowRoundings = static_cast<double>(p) + 2.0 * nd + 10.0;
  basis.assign(q * n, T(0));
  std::vector<T> given(q * n), d(n), t(q * q, T(0));
  double givenError = 0;  // ||given - exact||_F squared
  for (std::size_t l = 0; l < q; ++l) {
    const std::span<const Wide> values = z.decimals(l);
    if (z.constant(l)) return kErrZeroVariance;
    const Wide c = values[0];
    T sum = 0, weights = 0, absolute = 0;
    for (std::size_t i = 0; i < n; ++i) {
      d[i] = static_cast<T>(values[rows.empty() ? i : rows[i]] - c);
      const T r = roots[i] * roots[i];
      sum += r * d[i];
      absolute += r * std::fabs(d[i]);
      weights += r;
    }
    const T mean = sum / weights;
    const double magnitude = static_cast<double>(absolute / weights);
    const std::span<T> b(basis.data() + l * n, n);
    double spread = 0;
    for (std::size_t i = 0; i < n; ++i) {
      b[i] = roots[i] * (d[i] - mean);
      const double represented = unit * static_cast<double>(std::fabs(d[i] + c) + std::fabs(c));
      const double m =
          static_cast<double>(roots[i]) *
          (represented + gamma(rowRoundings) * (static_cast<double>(std::fabs(d[i])) + magnitude));
      spread += m * m;
    }
    const T length = std::sqrt(basisDot<T>(b, b));
    if (!(length > 0)) return kErrZeroVariance;
    for (T& v : b) v /= length;
    std::copy(b.begin(), b.end(), given.begin() + static_cast<std::ptrdiff_t>(l * n));
    const double centred = 2.0 * std::sqrt(spread) / static_cast<double>(length) + gamma(nd + 4.0);
    givenError += centred * centred;
    // Modified Gram-Schmidt, `passes` times over, its coefficients kept: given = Q t +
    // what Q leaves.
    for (int pass = 0; pass < passes; ++pass)
      for (std::size_t m = 0; m < l; ++m) {
        const std::span<const T> qm(basis.data() + m * n, n);
        const T along = basisDot(qm, std::span<const T>(b));
        for (std::size_t i = 0; i < n; ++i) b[i] -= along * qm[i];
        t[m * q + l] += along;
      }
    // A basis in double leaves a column near the tolerance to long double's judgement.
    const T left = basisDot<T>(b, b);
    if (!(left > kAliasTolerance * (std::is_same_v<T, Wide> ? 1.0 : 1.01))) return kErrSingular;
    const T root = std::sqrt(left);
    for (T& v : b) v /= root;
    t[l * q + l] = root;
  }
  givenError = std::sqrt(givenError);
  const auto column = [n](const std::vector<T>& m, std::size_t l) {
    return std::span<const T>(m.data() + l * n, n);
  };
  // g >= ||Q'Q - I||_2: the computed entries, each within gamma(n) |q_a| |q_b| of its
  // value, and the subtraction of 1.
  double gram = 0, qNorm = 0, givenNorm = 0;
  for (std::size_t a = 0; a < q; ++a) {
    qNorm += static_cast<double>(basisDot(column(basis, a), column(basis, a)));
    givenNorm += static_cast<double>(basisDot(column(given, a), column(given, a)));
    for (std::size_t b = 0; b <= a; ++b) {
      const double v =
          static_cast<double>(basisDot(column(basis, a), column(basis, b)) - (a == b ? 1 : 0));
      gram += (a == b ? 1.0 : 2.0) * v * v;
    }
  }
  const double g = std::sqrt(gram) * (1.0 + gamma(2.0)) + gamma(nd + 1.0) * qNorm;
  qNorm = std::sqrt(qNorm) * (1.0 + gamma(nd));
  givenNorm = std::sqrt(givenNorm) * (1.0 + gamma(nd));
  // What Q leaves of `given`: e = given - Q t, t the coefficients of the Gram-Schmidt
  // steps (upper triangular, q by q).
  std::vector<T> e(n);
  double tNorm = 0, left = 0;
  for (T v : t) tNorm += static_cast<double>(v * v);
  tNorm = std::sqrt(tNorm) * (1.0 + gamma(qd * qd));
  for (std::size_t m = 0; m < q; ++m) {
    const std::span<const T> gm = column(given, m);
    for (std::size_t i = 0; i < n; ++i) {
      T s = gm[i];
      for (std::size_t a = 0; a <= m; ++a) s -= basis[a * n + i] * t[a * q + m];
      e[i] = s;
    }
    left += static_cast<double>(basisDot<T>(e, e));
  }
  // ||(I - P)given||_2, P the projector on Q's space: P Q = Q, so it is at most
  // ||given - Q t||_F of the computed t, the residual computed and its rounding.
  const double residual =
      std::sqrt(left) * (1.0 + gamma(nd + 1.0)) + gamma(qd + 1.0) * (givenNorm + qNorm * tNorm);
  // The smallest singular value of `given` = Q t + (given - Q t): at least
  // sqrt(1 - g) sigma_min(t) less the residual. In long double sigma_min(t)^2 from t't in
  // double (a few digits of it are all the bound needs) and the rounding of its entries
  // and of its eigenanalysis; in double, at a fraction of the cost and looser by at most
  // sqrt(q), 1 / ||t^-1||_F, the triangular inverse's rounding within 2 q u |t^-1| |t|
  // |t^-1| (Higham, Accuracy and Stability, 8.3) taken with a factor 2.
  double lowest = 0;
  if constexpr (std::is_same_v<T, Wide>) {
    std::vector<double> tt(q * q), values, vectors;
    for (std::size_t a = 0; a < q; ++a)
      for (std::size_t b = 0; b < q; ++b) {
        T sum = 0;
        for (std::size_t m = 0; m < q; ++m) sum += t[m * q + a] * t[m * q + b];
        tt[a * q + b] = static_cast<double>(sum);
      }
    if (!eigenDescending(tt, q, values, vectors)) return kErrNoConvergence;
    const double u = fw::eng::kDoubleRoundoff;
    lowest = values[q - 1] - (fw::eng::roundingBound(qd + 1.0) + 16.0 * qd * u) * tNorm * tNorm;
  } else {
    std::vector<T> inverse(q * q, T(0));  // upper triangular, row by row as t
    for (std::size_t l = 0; l < q; ++l) {
      inverse[l * q + l] = T(1) / t[l * q + l];
      for (std::size_t m = l; m-- > 0;) {
        T sum = 0;
        for (std::size_t k = m + 1; k <= l; ++k) sum += t[m * q + k] * inverse[k * q + l];
        inverse[m * q + l] = -sum / t[m * q + m];
      }
    }
    double squares = 0;
    for (T v : inverse) squares += static_cast<double>(v * v);
    const double computed = std::sqrt(squares) * (1.0 + gamma(qd * qd));
    const double error = 4.0 * qd * unit * computed * computed * tNorm;
    const double norm = computed + error;
    lowest = error < computed && std::isfinite(norm) ? 1.0 / (norm * norm) : 0.0;
  }
  const double sigma = g < 1.0 && lowest > 0.0
                           ? std::sqrt(1.0 - g) * std::sqrt(lowest) - residual - givenError
                           : 0.0;
  // sin of the largest angle between Q's space and the exact space (at most 1).
  const double sine = sigma > 0.0 ? std::min((residual + givenError) / sigma, 1.0) : 1.0;
  basisError = g < 1.0 ? g + std::sqrt(2.0) * sine : inf;
  return 0;
}

// The canonical axes in the arithmetic of T from F (c) and the basis Q in long double
// (rounded to T, which adds its rounding to the basis's bound).
template <typename T, typename B>
int canonicalAxes(const Contributions<T>& c, std::span<const B> wideBasis, std::size_t n,
                  std::size_t p, std::size_t q, double wideBasisError, Axes& out,
                  std::vector<T>& basis, std::vector<T>* crossOut = nullptr) {
  const double u = fw::eng::kRoundoff<T>;
  const auto gamma = [u](double k) { return fw::eng::roundingBound(k, u); };
  const double nd = static_cast<double>(n), inf = std::numeric_limits<double>::infinity();
  out = Axes{};
  basis.assign(wideBasis.begin(), wideBasis.end());
  double wideNorm = 0;
  for (B v : wideBasis) wideNorm += static_cast<double>(v * v);
  out.basisError = wideBasisError + (u > fw::eng::kRoundoff<B> ? u * std::sqrt(wideNorm) : 0.0);
  const double basisError = out.basisError;
  // B = Q'F (q by p) and its cross products BB'.
  std::vector<T> cross(q * p, T(0));
  for (std::size_t i = 0; i < n; ++i) {
    const T* __restrict fi = c.f.data() + i * p;
    for (std::size_t l = 0; l < q; ++l) {
      const T b = basis[l * n + i];
      T* __restrict bl = cross.data() + l * p;
      for (std::size_t j = 0; j < p; ++j) bl[j] += b * fi[j];
    }
  }
  std::vector<T> m(q * q);
  for (std::size_t a = 0; a < q; ++a)
    for (std::size_t b = 0; b <= a; ++b)
      m[a * q + b] = m[b * q + a] = dot(std::span<const T>(cross.data() + a * p, p),
                                        std::span<const T>(cross.data() + b * p, p));
  // ||B computed - B exact||_F, B exact = U'F of the exact F and an orthonormal basis U of
  // the exact space: the basis's error on F, F's error on the basis (whose columns have
  // length 1 within g), and the n roundings of each product's sum.
  const double qd = static_cast<double>(q), rootQ = std::sqrt(qd * (1.0 + basisError));
  // The grand total's common factor moves F by at most c.common sqrt(r) sqrt(c)', which
  // Q takes to c.common |Q'sqrt(r)|: each column of Q is centred with the weights, so
  // that this is rounding, bounded from its value as computed and the roots' own
  // rounding (within p + 4 long double and 2 of T's roundings of the exact roots, up to
  // the common factor).
  double along = 0;
  for (std::size_t l = 0; l < q; ++l) {
    T s = 0;
    for (std::size_t i = 0; i < n; ++i) s += basis[l * n + i] * c.rootRow[i];
    along += static_cast<double>(s * s);
  }
  const double roots =
      fw::eng::roundingBound(static_cast<double>(p) + 4.0, kWideRoundoff) + gamma(2.0);
  const double rankOne = c.common * (std::sqrt(along) * (1.0 + gamma(nd + 1.0)) +
                                     gamma(nd + 1.0) * rootQ + rootQ * roots);
  const double fn = c.norm + c.error + c.common;
  const double crossError = basisError * fn + rootQ * c.error + rankOne +
                            gamma(nd + 1.0) * rootQ * fn * (1.0 + basisError);
  double crossSquares = 0, mNorm = 0;
  for (T v : cross) crossSquares += static_cast<double>(v * v);
  for (T v : m) mNorm += static_cast<double>(v * v);
  mNorm = std::sqrt(mNorm);
  const double crossNorm = std::sqrt(crossSquares);
  // BB' adds p roundings on ||B||_F^2; its eigenanalysis (Householder and QL, each
  // backward stable within a modest multiple of q u ||M||_F: Golub and Van Loan, 8.3)
  // 16 q u ||M||_F with a wide margin.
  const double productBound =
      gamma(static_cast<double>(p) + 1.0) * crossSquares + 16.0 * qd * u * mNorm;
  if (crossOut) *crossOut = cross;
  std::vector<T> values, vectors;
  if (!eigenDescending(m, q, values, vectors)) return kErrNoConvergence;
  const std::size_t canonical = std::min<std::size_t>(q, kAxes);
  // The whole error of M against exact arithmetic, for the eigenvectors' bounds.
  const double matrixError = (2.0 * crossNorm + crossError) * crossError + productBound;
  std::vector<T> t(p), g(n);
  for (std::size_t k = 0; k < canonical; ++k) {
    const double lambda = std::max(static_cast<double>(values[k]), 0.0);
    out.eigen[k] = lambda;
    // Weyl for the singular values of B, then the square and M's own rounding.
    const double eigenBound =
        crossError * (2.0 * std::sqrt(lambda + productBound) + crossError) + productBound;
    out.bounds.eigen[k] = eigenBound;
    if (!(lambda > 0)) continue;
    // The LC scores are the weighted-centred Q u_k, the WA scores F t with t = B'u_k;
    // their weighted covariance is lambda and Q u_k has unit length.
    std::fill(t.begin(), t.end(), T(0));
    for (std::size_t a = 0; a < q; ++a) {
      const T v = vectors[a * q + k];
      for (std::size_t j = 0; j < p; ++j) t[j] += v * cross[a * p + j];
    }
    rowsTimes(c.f.data(), n, p, t.data(), g.data());
    const double length = static_cast<double>(std::sqrt(dot<T>(g, g)));
    if (length > 0) out.pearson[k] = std::min(lambda / length, 1.0);
    // The eigenvector's error: M's error over the gap to the nearest other eigenvalue
    // (Davis and Kahan); none beyond the basis's for one variable.
    double vectorError = 0;
    if (q > 1) {
      double gap = inf;
      for (std::size_t o = 0; o < q; ++o)
        if (o != k) gap = std::min(gap, static_cast<double>(std::fabs(values[o] - values[k])));
      const double solverVector = 16.0 * qd * u * mNorm;
      vectorError = gap > 2.0 * matrixError
                        ? 2.0 * (matrixError + solverVector) / (gap - 2.0 * matrixError)
                        : inf;
    }
    const double tNorm = static_cast<double>(std::sqrt(dot<T>(t, t)));
    const double tError =
        crossError + crossNorm * vectorError + gamma(qd) * crossNorm * (1.0 + vectorError);
    const double gError = fn * tError + (c.error + c.common) * (tNorm + tError) +
                          gamma(static_cast<double>(p) + 1.0) * fn * (tNorm + tError);
    const double lengthError = gError + gamma(nd + 2.0) * length;
    const double e1 = lambda > eigenBound ? eigenBound / lambda : inf;
    const double e2 = length > lengthError ? lengthError / (length - lengthError) : inf;
    const double ratio = lambda / length;
    const double bound = ratio * (e1 + e2) / (1.0 - std::min(e2, 0.5)) + gamma(2.0) * ratio;
    out.bounds.pearson[k] = std::isfinite(bound) ? bound : inf;
  }
  return 0;
}

}  // namespace

bool reachesObserved(double value, double bound, double observed, double observedBound) {
  static constexpr const fw::eng::RandomizationTest& kTest = fw::eng::randomizationTest("DIRGRAD");
  return fw::eng::atLeastObserved(kTest, value, observed, bound + observedBound);
}

Variables::Variables(std::span<const float> z, std::size_t n, std::size_t q)
    : n_(n), q_(q), wide_(n * q), constant_(q) {
  fw::eng::decimalValues(z.first(n * q), wide_);
  for (std::size_t l = 0; l < q; ++l) {
    const std::span<const float> column = z.subspan(l * n, n);
    constant_[l] =
        std::all_of(column.begin(), column.end(), [&](float v) { return v == column.front(); });
  }
}

Variables::Variables(std::vector<long double>&& values, std::size_t n, std::size_t q)
    : n_(n), q_(q), wide_(std::move(values)), constant_(q) {
  for (std::size_t l = 0; l < q; ++l) {
    const std::span<const long double> column = decimals(l);
    constant_[l] = std::all_of(column.begin(), column.end(),
                               [&](long double v) { return v == column.front(); });
  }
}

void DirectAxes::prepare(std::span<const float> x, std::size_t n, std::size_t p) {
  std::vector<Wide> decimals(n * p);
  fw::eng::decimalValues(x.first(n * p), decimals);
  prepare(std::move(decimals), n, p);
}

void DirectAxes::prepare(std::vector<long double>&& decimals, std::size_t n, std::size_t p) {
  n_ = n;
  p_ = p;
  wide_ = std::move(decimals);
  f_ = contributionsOf<double>(wide_, n, p, &rootRowWide_);
  spectrum_.reset();
}

int DirectAxes::solve(std::span<const float> z, std::size_t q, std::array<double, kAxes>& eigen,
                      std::array<double, kAxes>& pearson, Bounds* bounds) const {
  return solve(Variables(z, n_, q), {}, eigen, pearson, bounds);
}

void DirectAxes::residualAxes(std::span<const double> basis, std::size_t q,
                              std::span<const double> cross, double basisError,
                              std::array<double, kAxes>& eigen, Bounds& bounds) const {
  const std::size_t canonical = std::min<std::size_t>(q, kAxes);
  if (canonical >= kAxes) return;
  const std::size_t n = n_, p = p_;
  const double nd = static_cast<double>(n), pd = static_cast<double>(p);
  const std::span<double> out = std::span<double>(eigen).subspan(canonical);
  const double fn = f_.norm + f_.error + f_.common;
  // The Lanczos steps stop within kLanczosTolerance of the largest eigenvalue, and the
  // bisection of the spectrum shared by the runs far within it (the eigenanalysis of
  // F'F or FF' within 16 r u of its norm, r its order, and the rounding of the
  // bisection's sums); the operator F'(I - QQ')F carries F's error twice and the
  // projector's.
  double solver = 0.0;
  if (spectrum_) {
    residualFromSpectrum(basis, q, cross, out);
    const double order = static_cast<double>(spectrum_->values.size());
    solver = (16.0 * order + 8.0 * (order + 4.0)) * fw::eng::kDoubleRoundoff * fn * fn;
  } else {
    residualEigen(basis, q, kAxes - canonical, out);
  }
  for (std::size_t k = canonical; k < kAxes; ++k)
    bounds.eigen[k] = 2.0 * kLanczosTolerance * eigen[canonical] + solver +
                      (2.0 * fn + f_.error) * f_.error + 2.0 * fn * fn * basisError +
                      fw::eng::roundingBound(2.0 * nd + 2.0 * pd + 8.0) * fn * fn;
}

bool DirectAxes::solveInDouble(const Variables& z, std::span<const std::uint32_t> rows,
                               std::array<double, kAxes>& eigen, std::array<double, kAxes>& pearson,
                               Bounds& bounds, const Reference& against) const {
  const std::size_t n = n_, p = p_, q = z.count();
  std::vector<double> basis, cross;
  double basisError = 0;
  if (basisOf<double>(f_.rootRow, p, z, rows, 2, basis, basisError) != 0) return false;
  Axes axes;
  std::vector<double> rounded;
  if (canonicalAxes<double, double>(f_, basis, n, p, q, basisError, axes, rounded, &cross) != 0)
    return false;
  // Only a run certainly on one side of the observed statistics is taken from here: one
  // that its bounds leave within reach of them is found as before, its basis in long
  // double, so that every tie is judged as that computation judges it.
  const auto apart = [](double value, double bound, double other, double otherBound) {
    return std::isfinite(value) && std::isfinite(bound) && std::isfinite(other) &&
           std::isfinite(otherBound) && std::fabs(value - other) > bound + otherBound;
  };
  if (!apart(axes.eigen[0], axes.bounds.eigen[0], against.eigen, against.eigenBound) ||
      !apart(axes.pearson[0], axes.bounds.pearson[0], against.pearson, against.pearsonBound))
    return false;
  eigen = axes.eigen;
  pearson = axes.pearson;
  residualAxes(rounded, q, cross, axes.basisError, eigen, axes.bounds);
  bounds = axes.bounds;
  return true;
}

int DirectAxes::solve(const Variables& z, std::span<const std::uint32_t> rows,
                      std::array<double, kAxes>& eigen, std::array<double, kAxes>& pearson,
                      Bounds* bounds, const Reference* against) const {
  const std::size_t n = n_, p = p_, q = z.count();
  eigen.fill(0.0);
  pearson.fill(0.0);
  if (bounds) *bounds = Bounds{};
  // A randomized run first with its basis in double (a quarter of the cost of long
  // double's), orthogonalized twice so that its bound is nearly as narrow.
  if (bounds && against && solveInDouble(z, rows, eigen, pearson, *bounds, *against)) return 0;
  eigen.fill(0.0);
  pearson.fill(0.0);
  if (bounds) *bounds = Bounds{};
  std::vector<Wide> wideBasis;
  double wideBasisError = 0;
  if (int code = basisOf<Wide>(rootRowWide_, p, z, rows, 1, wideBasis, wideBasisError)) return code;
  Axes axes;
  std::vector<double> basis, cross;
  if (int code =
          canonicalAxes<double, Wide>(f_, wideBasis, n, p, q, wideBasisError, axes, basis, &cross))
    return code;
  const std::size_t canonical = std::min<std::size_t>(q, kAxes);
  eigen = axes.eigen;
  pearson = axes.pearson;
  residualAxes(basis, q, cross, axes.basisError, eigen, axes.bounds);
  if (!bounds) return 0;
  *bounds = axes.bounds;
  // Axis 1 is the one tested: where double cannot place it, long double.
  const bool placed =
      against ? fw::eng::decides(eigen[0], bounds->eigen[0], against->eigen, against->eigenBound) &&
                    fw::eng::decides(pearson[0], bounds->pearson[0], against->pearson,
                                     against->pearsonBound)
              : fw::eng::decisive(eigen[0], bounds->eigen[0]) &&
                    fw::eng::decisive(pearson[0], bounds->pearson[0]);
  if (eigen[0] > 0 && !placed) {
    Axes wide;
    std::vector<Wide> unused;
    if (canonicalAxes<Wide, Wide>(contributionsOf<Wide>(wide_, n, p), wideBasis, n, p, q,
                                  wideBasisError, wide, unused) == 0)
      for (std::size_t k = 0; k < canonical; ++k) {
        eigen[k] = wide.eigen[k];
        pearson[k] = wide.pearson[k];
        bounds->eigen[k] = wide.bounds.eigen[k];
        bounds->pearson[k] = wide.bounds.pearson[k];
      }
  }
  return 0;
}

void DirectAxes::residualEigen(std::span<const double> q, std::size_t k, std::size_t count,
                               std::span<double> out) const {
  const std::size_t n = n_, p = p_;
  const std::vector<double>& f = f_.f;
  std::fill(out.begin(), out.end(), 0.0);
  // The operator on species vectors: v -> F'(I - QQ')F v.
  std::vector<double> site(n);
  auto apply = [&](std::span<const double> v, std::span<double> y) {
    rowsTimes(f.data(), n, p, v.data(), site.data());
    projectOut<double>(q, k, site);
    std::fill(y.begin(), y.end(), 0.0);
    for (std::size_t i = 0; i < n; ++i) {
      const double* fi = f.data() + i * p;
      for (std::size_t j = 0; j < p; ++j) y[j] += site[i] * fi[j];
    }
  };
  // A fixed start spread over every species, without the trivial direction sqrt(c_j)
  // (which F takes to 0).
  const std::span<const double> trivial(f_.rootCol);
  std::vector<double> v(p);
  for (std::size_t j = 0; j < p; ++j) {
    const double golden = static_cast<double>(j + 1) * 0.6180339887498949;
    v[j] = 0.5 + (golden - std::floor(golden));
  }
  std::vector<double> lanczos;  // the Lanczos vectors, p values each
  std::vector<double> alpha, beta;
  auto orthonormal = [&](std::vector<double>& y) {
    for (int pass = 0; pass < 2; ++pass) {
      const double c = dot<double>(trivial, y);
      for (std::size_t j = 0; j < p; ++j) y[j] -= c * trivial[j];
      for (std::size_t l = 0; l < lanczos.size() / p; ++l) {
        const std::span<const double> bl(lanczos.data() + l * p, p);
        const double d = dot<double>(bl, y);
        for (std::size_t j = 0; j < p; ++j) y[j] -= d * bl[j];
      }
    }
    return std::sqrt(dot<double>(y, y));
  };
  const double start = orthonormal(v);
  if (!(start > 0)) return;
  for (double& e : v) e /= start;
  const std::size_t limit = std::min(n, p);
  std::vector<double> y(p), values, vectors;
  double scale = 0;
  for (std::size_t step = 0; step < limit; ++step) {
    lanczos.insert(lanczos.end(), v.begin(), v.end());
    apply(v, y);
    alpha.push_back(dot<double>(v, y));
    const double b = orthonormal(y);
    scale = std::max({scale, std::fabs(alpha.back()), b});
    const std::size_t size = alpha.size();
    // Ritz values of the tridiagonal matrix so far, every fourth step and at the end.
    const bool exhausted = !(b > 1.0e-14 * scale);
    if (exhausted || size == limit || (size >= count && size % 4 == 0)) {
      std::vector<double> tri(size * size, 0.0);
      for (std::size_t i = 0; i < size; ++i) {
        tri[i * size + i] = alpha[i];
        if (i + 1 < size) tri[i * size + i + 1] = tri[(i + 1) * size + i] = beta[i];
      }
      if (!eigenDescending(tri, size, values, vectors)) return;
      bool settled = true;
      for (std::size_t c = 0; c < std::min(count, size); ++c)
        settled = settled && std::fabs(b * vectors[(size - 1) * size + c]) <=
                                 kLanczosTolerance * std::max(values[0], 0.0);
      if (exhausted || (settled && size >= count) || size == limit) {
        for (std::size_t c = 0; c < std::min(count, size); ++c) out[c] = std::max(values[c], 0.0);
        return;
      }
    }
    beta.push_back(b);
    for (std::size_t j = 0; j < p; ++j) v[j] = y[j] / b;
  }
}

// The order of the spectrum beyond which a run's Lanczos steps are left as they are: its
// eigenanalysis, some 4 r^3 products, would then cost seconds.
constexpr std::size_t kLargestSpectrum = 1000;

void DirectAxes::shareSpectrum() {
  spectrum_.reset();
  const std::size_t n = n_, p = p_;
  if (std::min(n, p) > kLargestSpectrum) return;
  const std::vector<double>& f = f_.f;
  // F'F (p by p) where there are no more species than rows, else FF' (n by n): their
  // non-zero eigenvalues are F's squared singular values.
  const bool species = p <= n;
  const std::size_t r = species ? p : n;
  std::vector<double> g(r * r, 0.0);
  if (species) {
    for (std::size_t i = 0; i < n; ++i) {
      const double* fi = f.data() + i * p;
      for (std::size_t a = 0; a < p; ++a) {
        const double v = fi[a];
        if (v == 0.0) continue;
        double* ga = g.data() + a * p;
        for (std::size_t b = 0; b < p; ++b) ga[b] += v * fi[b];
      }
    }
  } else {
    for (std::size_t a = 0; a < n; ++a)
      for (std::size_t b = 0; b <= a; ++b)
        g[a * n + b] = g[b * n + a] = dot<double>({f.data() + a * p, p}, {f.data() + b * p, p});
  }
  auto s = std::make_shared<Spectrum>();
  if (!eigenDescending(std::move(g), r, s->values, s->vectors)) return;
  s->species = species;
  spectrum_ = std::move(s);
}

void DirectAxes::residualFromSpectrum(std::span<const double> basis, std::size_t q,
                                      std::span<const double> cross, std::span<double> out) const {
  const Spectrum& s = *spectrum_;
  const std::size_t n = n_, p = p_, r = s.values.size();
  std::fill(out.begin(), out.end(), 0.0);
  // F'(I - QQ')F = F'F - B'B with B = Q'F: in the eigenvectors V of F'F it is D - C'C,
  // D = diag(values) and C = BV (q by r); from FF' = U D U' the same with C = Q'U D^1/2.
  // Column j of C is c[j * q ...].
  std::vector<double> c(r * q, 0.0);
  for (std::size_t l = 0; l < q; ++l) {
    if (s.species) {
      const double* bl = cross.data() + l * p;
      for (std::size_t a = 0; a < p; ++a) {
        const double v = bl[a];
        const double* va = s.vectors.data() + a * r;
        for (std::size_t j = 0; j < r; ++j) c[j * q + l] += v * va[j];
      }
    } else {
      const double* ql = basis.data() + l * n;
      for (std::size_t i = 0; i < n; ++i) {
        const double v = ql[i];
        const double* ui = s.vectors.data() + i * r;
        for (std::size_t j = 0; j < r; ++j) c[j * q + l] += v * ui[j];
      }
      for (std::size_t j = 0; j < r; ++j) c[j * q + l] *= std::sqrt(std::max(s.values[j], 0.0));
    }
  }
  // The number of eigenvalues of D - C'C above mu, by the inertia of the two Schur
  // complements of [[D - mu I, C'], [C, I]] (Haynsworth): those of D above mu, less q,
  // plus the positive eigenvalues of S = I + sum_j c_j c_j' / (mu - d_j) (q of 1 or 2).
  const auto above = [&](double mu) {
    int count = 0;
    double s11 = 1, s12 = 0, s22 = 1;
    for (std::size_t j = 0; j < r; ++j) {
      // mu on an eigenvalue of D: taken as just above it.
      double d = mu - s.values[j];
      if (d < 0) ++count;
      if (d == 0) d = std::numeric_limits<double>::min();
      const double* cj = c.data() + j * q;
      s11 += cj[0] * cj[0] / d;
      if (q > 1) {
        s12 += cj[0] * cj[1] / d;
        s22 += cj[1] * cj[1] / d;
      }
    }
    int positive = 0;
    if (q == 1) {
      positive = s11 > 0 ? 1 : 0;
    } else {
      const double det = s11 * s22 - s12 * s12, trace = s11 + s22;
      positive = det > 0 ? (trace > 0 ? 2 : 0) : det < 0 ? 1 : (trace > 0 ? 1 : 0);
    }
    return count + positive - static_cast<int>(q);
  };
  // Each eigenvalue wanted by bisection, from [0, d_1] (the update takes from F'F, never
  // adds), until the interval is within a few roundings of d_1.
  const double top = std::max(s.values.empty() ? 0.0 : s.values[0], 0.0);
  const double width = 4.0 * fw::eng::kDoubleRoundoff * top;
  for (std::size_t k = 0; k < out.size() && k < r; ++k) {
    const int wanted = static_cast<int>(k + 1);
    double lo = 0.0, hi = top;
    if (!(top > 0.0) || above(lo) < wanted) continue;
    while (hi - lo > width) {
      const double mid = lo + 0.5 * (hi - lo);
      if (mid <= lo || mid >= hi) break;
      (above(mid) >= wanted ? lo : hi) = mid;
    }
    out[k] = lo + 0.5 * (hi - lo);
  }
}

}  // namespace fw::ord::cca
