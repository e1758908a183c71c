// Canonical correspondence analysis kernels (see cca.h). The axes follow the
// reciprocal-averaging algorithm with a weighted multiple regression of the site
// scores on the environmental variables in every iteration, as published for
// canonical correspondence analysis (Ecology 67: 1167-1179, 1986).
#include "fenwix/ordination/cca.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>
#include <optional>
#include <vector>

#include "fenwix/formats/moments.h"

namespace fw::ord::cca {

Totals totals(std::span<const float> x, std::size_t n, std::size_t p) {
  Totals t;
  t.row.assign(n, 0.0f);
  t.col.assign(p, 0.0f);
  t.w.assign(n, 0.0f);
  std::vector<double> col(p, 0.0);
  double grand = 0;
  for (std::size_t i = 0; i < n; ++i) {
    double r = 0;
    for (std::size_t j = 0; j < p; ++j) {
      r += x[i * p + j];
      col[j] += x[i * p + j];
    }
    t.row[i] = static_cast<float>(r);
    grand += t.row[i];
  }
  for (std::size_t j = 0; j < p; ++j) t.col[j] = static_cast<float>(col[j]);
  t.grand = static_cast<float>(grand);
  if (t.grand != 0.0f)
    for (std::size_t i = 0; i < n; ++i) t.w[i] = t.row[i] / t.grand;
  return t;
}

float totalInertia(std::span<const float> x, std::size_t n, std::size_t p, const Totals& t) {
  const double g = t.grand;
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < p; ++j) {
      const double e = static_cast<double>(t.row[i]) * t.col[j] / g;
      const double d = x[i * p + j] - e;
      sum += d * d / e;
    }
  return static_cast<float>(sum / g);
}

namespace {

// A vector whose values are all equal has no variance, whatever the rounding of the
// weighted mean would leave.
bool constant(std::span<const float> x) {
  return std::all_of(x.begin(), x.end(), [&](float v) { return v == x.front(); });
}

}  // namespace

int wstand(std::span<float> x, std::span<const float> w, float& sd) {
  if (constant(x)) return kErrZeroVariance;
  // The weights sum to 1 only within their rounding in single precision: the mean divides
  // by their sum, or it would be off by that rounding times the values' common part (a
  // variable in the millions would keep units of it in every standardized value).
  const fw::stats::WeightedDeviations d =
      fw::stats::weightedDeviations(std::span<const float>(x.data(), x.size()), w);
  const double a = d.mean, ss = d.m2;
  const float s = static_cast<float>(std::sqrt(ss));
  if (s == 0.0f) return kErrZeroVariance;
  sd = s;
  for (float& v : x) v = static_cast<float>((v - a) / s);
  return 0;
}

int wstand(std::span<const long double> x, std::span<const float> w, std::span<float> out,
           float& sd) {
  if (std::all_of(x.begin(), x.end(), [&](long double v) { return v == x.front(); }))
    return kErrZeroVariance;
  // Taken from the first value in long double, the values' differences keep the digits of
  // their spread in double (values of 1,000,000 that differ in their millionths).
  std::vector<double> d(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) d[i] = static_cast<double>(x[i] - x.front());
  const fw::stats::WeightedDeviations dev =
      fw::stats::weightedDeviations(std::span<const double>(d), w);
  // Divided by the deviation as reported, as the singles' standardization divides: the
  // coefficients in the variables' units are the standardized ones over it.
  const float s = static_cast<float>(std::sqrt(dev.m2));
  if (s == 0.0f) return kErrZeroVariance;
  sd = s;
  for (std::size_t i = 0; i < x.size(); ++i) out[i] = static_cast<float>((d[i] - dev.mean) / s);
  return 0;
}

int ludecomp(std::span<double> a, std::size_t k, std::span<std::size_t> index, int& parity) {
  auto A = [&](std::size_t i, std::size_t j) -> double& { return a[i * k + j]; };
  std::vector<double> scale(k);
  for (std::size_t i = 0; i < k; ++i) {
    double big = 0;
    for (std::size_t j = 0; j < k; ++j) big = std::max(big, std::fabs(A(i, j)));
    if (big == 0) return kErrSingular;
    scale[i] = 1.0 / big;
  }
  parity = 1;
  for (std::size_t j = 0; j < k; ++j) {
    for (std::size_t i = 0; i < j; ++i) {
      double sum = A(i, j);
      for (std::size_t l = 0; l < i; ++l) sum -= A(i, l) * A(l, j);
      A(i, j) = sum;
    }
    double big = 0;
    std::size_t pivot = j;
    for (std::size_t i = j; i < k; ++i) {
      double sum = A(i, j);
      for (std::size_t l = 0; l < j; ++l) sum -= A(i, l) * A(l, j);
      A(i, j) = sum;
      const double merit = scale[i] * std::fabs(sum);
      if (merit >= big) {  // the last row on ties
        big = merit;
        pivot = i;
      }
    }
    if (pivot != j) {
      for (std::size_t l = 0; l < k; ++l) std::swap(A(pivot, l), A(j, l));
      parity = -parity;
      scale[pivot] = scale[j];
    }
    index[j] = pivot;
    if (A(j, j) == 0) A(j, j) = kTinyPivot;
    if (j + 1 < k)
      for (std::size_t i = j + 1; i < k; ++i) A(i, j) /= A(j, j);
  }
  return 0;
}

void lusolve(std::span<const double> a, std::size_t k, std::span<const std::size_t> index,
             std::span<double> v) {
  auto A = [&](std::size_t i, std::size_t j) { return a[i * k + j]; };
  bool started = false;
  std::size_t first = 0;
  for (std::size_t i = 0; i < k; ++i) {
    const std::size_t ip = index[i];
    double sum = v[ip];
    v[ip] = v[i];
    if (started) {
      for (std::size_t j = first; j < i; ++j) sum -= A(i, j) * v[j];
    } else if (sum != 0) {
      started = true;
      first = i;
    }
    v[i] = sum;
  }
  for (std::size_t i = k; i-- > 0;) {
    double sum = v[i];
    for (std::size_t j = i + 1; j < k; ++j) sum -= A(i, j) * v[j];
    v[i] = sum / A(i, i);
  }
}

int matinv(std::span<double> a, std::size_t k) {
  std::vector<std::size_t> index(k);
  int parity = 1;
  if (int e = ludecomp(a, k, index, parity)) return e;
  std::vector<double> inv(k * k), col(k);
  for (std::size_t j = 0; j < k; ++j) {
    std::fill(col.begin(), col.end(), 0.0);
    col[j] = 1.0;
    lusolve(a, k, index, col);
    for (std::size_t i = 0; i < k; ++i) inv[i * k + j] = col[i];
  }
  std::copy(inv.begin(), inv.end(), a.begin());
  return 0;
}

namespace {

std::vector<double> crossProducts(std::span<const float> z, std::size_t n, std::size_t k,
                                  std::span<const float> wt) {
  std::vector<double> c(k * k, 0.0);
  for (std::size_t a = 0; a < k; ++a)
    for (std::size_t bb = 0; bb < k; ++bb) {
      double s = 0;
      for (std::size_t i = 0; i < n; ++i)
        s += static_cast<double>(wt[i]) * z[a * n + i] * z[bb * n + i];
      c[a * k + bb] = s;
    }
  return c;
}

}  // namespace

int aliasedVariable(std::span<const double> c, std::size_t k) {
  // l (k by k, lower) with l l' = c over the variables checked so far; l_jj^2 is the
  // sum of squares of variable j left after regressing it on the variables before it.
  std::vector<double> l(k * k, 0.0);
  for (std::size_t j = 0; j < k; ++j) {
    double d = c[j * k + j];
    for (std::size_t m = 0; m < j; ++m) d -= l[j * k + m] * l[j * k + m];
    if (!(d > kAliasTolerance * c[j * k + j])) return static_cast<int>(j);
    const double root = std::sqrt(d);
    l[j * k + j] = root;
    for (std::size_t i = j + 1; i < k; ++i) {
      double s = c[i * k + j];
      for (std::size_t m = 0; m < j; ++m) s -= l[i * k + m] * l[j * k + m];
      l[i * k + j] = s / root;
    }
  }
  return -1;
}

int aliasedColumn(std::span<const float> z, std::size_t n, std::size_t k,
                  std::span<const float> wt) {
  return aliasedVariable(crossProducts(z, n, k, wt), k);
}

int WlsFit::prepare(std::span<const float> z, std::size_t n, std::size_t k,
                    std::span<const float> wt) {
  n_ = n;
  k_ = k;
  inverse_ = crossProducts(z, n, k, wt);
  if (aliasedVariable(inverse_, k) >= 0) return kErrSingular;
  if (int e = matinv(inverse_, k)) return e;
  // The weights of y in each coefficient, w_i (Z (Z'WZ)^-1)_ia, fixed with Z and W.
  v_.resize(k * n);
  for (std::size_t a = 0; a < k; ++a)
    for (std::size_t i = 0; i < n; ++i) {
      double s = 0;
      for (std::size_t l = 0; l < k; ++l) s += z[l * n + i] * inverse_[l * k + a];
      v_[a * n + i] = wt[i] * s;
    }
  return 0;
}

void WlsFit::apply(std::span<const float> y, std::span<float> b) const {
  for (std::size_t a = 0; a < k_; ++a) {
    const double* v = v_.data() + a * n_;
    double s = 0;
    for (std::size_t i = 0; i < n_; ++i) s += y[i] * v[i];
    b[a] = static_cast<float>(s);
  }
}

int wlsreg(std::span<const float> y, std::span<const float> z, std::size_t n, std::size_t k,
           std::span<const float> wt, std::span<float> b) {
  WlsFit fit;
  if (int e = fit.prepare(z, n, k, wt)) return e;
  fit.apply(y, b);
  return 0;
}

int wpearson(std::span<const float> x, std::span<const float> y, std::span<const float> w,
             bool weighted, float& r, Notes& notes) {
  const std::size_t n = x.size();
  if (n < 2) {
    notes.push_back({NoteKind::SmallSample, static_cast<int>(n)});
    r = 0;
    return 0;
  }
  if (constant(x) || constant(y)) return kErrZeroVariance;
  auto wt = [&](std::size_t i) { return weighted ? static_cast<double>(w[i]) : 1.0; };
  // The means divide by the sum of the weights (see wstand).
  const fw::stats::WeightedCoDeviations c = fw::stats::weightedCoDeviationsOf(
      n, [&](std::size_t i) { return static_cast<double>(x[i]); },
      [&](std::size_t i) { return static_cast<double>(y[i]); }, wt);
  if (!(c.sxx * c.syy > 0)) return kErrZeroVariance;
  r = static_cast<float>(c.sxy / std::sqrt(c.sxx * c.syy));
  return 0;
}

namespace {

// Sum of t(t - 1) over the groups of t equal values.
double tiePairs(std::vector<float> v) {
  std::sort(v.begin(), v.end());
  double sum = 0;
  for (std::size_t i = 0; i < v.size();) {
    std::size_t j = i + 1;
    while (j < v.size() && v[j] == v[i]) ++j;
    const double t = static_cast<double>(j - i);
    sum += t * (t - 1);
    i = j;
  }
  return sum;
}

}  // namespace

namespace {

// The divisor of tau from the pair count and the tied pairs of x and y; 0 (with its
// note) where tau cannot be taken.
double kendallDivisor(std::size_t n, double tx, double ty, Notes& notes) {
  const double n0 = static_cast<double>(n) * static_cast<double>(n - (n > 0 ? 1 : 0));
  const double d = (n0 - tx) * (n0 - ty);
  if (d == 0) {
    notes.push_back({NoteKind::KendallZeroDivisor});
    return 0;
  }
  if (d < 0) {
    notes.push_back({NoteKind::KendallNegativeRoot});
    return 0;
  }
  return d;
}

}  // namespace

void kendallNotes(std::span<const float> xs, std::span<const float> ys, Notes& notes) {
  // The tied pairs of a vector reach n(n - 1) exactly when all its values are equal
  // (one group of n) and stay below otherwise, so only that case changes the divisor's
  // notes: no count of the ties is needed.
  const std::size_t n = xs.size();
  const double n0 = static_cast<double>(n) * static_cast<double>(n - (n > 0 ? 1 : 0));
  kendallDivisor(n, constant(xs) ? n0 : 0.0, constant(ys) ? n0 : 0.0, notes);
}

float kendtau(std::span<const float> xs, std::span<const float> ys, Notes& notes) {
  const std::size_t n = xs.size();
  std::vector<float> x(xs.begin(), xs.end()), y(ys.begin(), ys.end());
  double tx = tiePairs(x), ty = tiePairs(y);
  const double d = kendallDivisor(n, tx, ty, notes);
  if (d == 0) return 0;
  if (ty < tx) {
    std::swap(x, y);
    std::swap(tx, ty);
  }
  // Descending order of x. Without ties every sort gives the same order; with ties
  // the n - 1 passes of neighbour swaps (equal neighbours swapped too) fix which of
  // the tied values comes first, and so the pair count.
  std::vector<std::size_t> index(n);
  std::iota(index.begin(), index.end(), std::size_t{0});
  if (tx == 0) {
    std::sort(index.begin(), index.end(),
              [&](std::size_t a, std::size_t b) { return x[a] > x[b]; });
  } else {
    std::vector<float> xv = x;
    for (std::size_t pass = 0; pass + 1 < n; ++pass)
      for (std::size_t j = 0; j + 1 < n; ++j)
        if (xv[j] <= xv[j + 1]) {
          std::swap(xv[j], xv[j + 1]);
          std::swap(index[j], index[j + 1]);
        }
  }
  long long twiceS = 0;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const float yi = y[index[i]];
    for (std::size_t j = i + 1; j < n; ++j) {
      const float yj = y[index[j]];
      if (yj < yi)
        twiceS += 2;
      else if (yj == yi)
        twiceS += 1;
    }
  }
  const double n0 = static_cast<double>(n) * static_cast<double>(n - (n > 0 ? 1 : 0));
  return static_cast<float>((2.0 * static_cast<double>(twiceS) - n0) / std::sqrt(d));
}

IterCheck iterchk(float diff, int t, int& counter) {
  IterCheck c;
  if (diff <= kTolerance) {
    c.line = IterLine::Reached;
  } else if (t < kIterationLimit) {
    c.more = true;
    if (t <= 10) {
      c.line = IterLine::Residual;
    } else if (++counter >= 10) {
      c.line = IterLine::Residual;
      counter = 0;
    }
  } else {
    c.line = IterLine::NotReached;
  }
  return c;
}

namespace {

// v minus its weighted mean and its weighted regression on the first k columns of
// prev (n values each, Gram-Schmidt in double), into r; returns the share of v's
// weighted standard deviation that is left.
double residualShare(std::span<const double> v, std::span<const float> prev, std::size_t k,
                     std::span<const float> w, std::vector<double>& r) {
  const std::size_t n = v.size();
  double mean = 0;
  for (std::size_t i = 0; i < n; ++i) mean += w[i] * v[i];
  double before = 0;
  r.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    r[i] = v[i] - mean;
    before += w[i] * r[i] * r[i];
  }
  for (std::size_t l = 0; l < k; ++l) {
    double rp = 0, pp = 0;
    for (std::size_t i = 0; i < n; ++i) {
      rp += w[i] * r[i] * prev[l * n + i];
      pp += w[i] * static_cast<double>(prev[l * n + i]) * prev[l * n + i];
    }
    if (pp > 0)
      for (std::size_t i = 0; i < n; ++i) r[i] -= rp / pp * prev[l * n + i];
  }
  double after = 0;
  for (std::size_t i = 0; i < n; ++i) after += w[i] * r[i] * r[i];
  return before > 0 ? std::sqrt(after / before) : 0.0;
}

// The start of axis k + 1 (k >= 1 earlier axes in prev): x itself unless nothing of
// it is left beyond the earlier axes; then the first of the site order, its square
// and the alternating scores that keeps something, with the earlier axes taken out.
void freshStart(std::vector<float>& x, std::span<const float> prev, std::size_t k,
                std::span<const float> w) {
  const std::size_t n = x.size();
  std::vector<double> v(x.begin(), x.end()), r;
  if (residualShare(v, prev, k, w, r) >= kVanishedStart) return;
  for (int candidate = 0; candidate < 3; ++candidate) {
    for (std::size_t i = 0; i < n; ++i) {
      const double order = static_cast<double>(i + 1);
      v[i] = candidate == 0 ? order : candidate == 1 ? order * order : (i % 2 == 0 ? 100.0 : 0.0);
    }
    if (residualShare(v, prev, k, w, r) >= kVanishedStart) {
      for (std::size_t i = 0; i < n; ++i) x[i] = static_cast<float>(r[i]);
      return;
    }
  }
}

}  // namespace

// ---- the weighted sums of reciprocal averaging -------------------------------------

namespace {

// Four doubles, added and multiplied lane by lane; without AVX the compiler uses two
// SSE halves.
typedef double Doubles __attribute__((vector_size(32)));
constexpr std::size_t kLanes = 4;

[[gnu::always_inline]] inline void addProducts(Doubles& acc, const double* p, double w) {
  Doubles v;
  std::memcpy(&v, p, sizeof v);
  acc += v * w;
}

// out[c .. c + 4G) = sum over r of a[r][c ..] * w[r], r ascending, each lane on its
// own: a is `rows` rows of `stride` values, from column c; `count` lanes are kept.
template <std::size_t G>
[[gnu::always_inline]] inline void laneSums(const double* a, std::size_t stride, std::size_t rows,
                                            const float* w, std::size_t c, std::size_t count,
                                            double* out) {
  Doubles acc[G];
  for (std::size_t g = 0; g < G; ++g) acc[g] = Doubles{};
  for (std::size_t r = 0; r < rows; ++r) {
    const double wr = w[r];
    const double* row = a + r * stride + c;
#pragma GCC unroll 8
    for (std::size_t g = 0; g < G; ++g) addProducts(acc[g], row + g * kLanes, wr);
  }
  double all[G * kLanes];
  std::memcpy(all, acc, sizeof all);
  std::copy_n(all, count, out + c);
}

constexpr std::size_t kGroupsAtOnce = 6;

// Every lane's sum, up to kGroupsAtOnce groups of four lanes at a time.
[[gnu::always_inline]] inline void allLaneSums(const double* a, std::size_t stride,
                                               std::size_t lanes, std::size_t rows, const float* w,
                                               double* out) {
  static_assert(kGroupsAtOnce == 6);
  for (std::size_t c = 0; c < lanes; c += kGroupsAtOnce * kLanes) {
    const std::size_t count = std::min(lanes - c, kGroupsAtOnce * kLanes);
    switch ((count + kLanes - 1) / kLanes) {
      case 6:
        laneSums<6>(a, stride, rows, w, c, count, out);
        break;
      case 5:
        laneSums<5>(a, stride, rows, w, c, count, out);
        break;
      case 4:
        laneSums<4>(a, stride, rows, w, c, count, out);
        break;
      case 3:
        laneSums<3>(a, stride, rows, w, c, count, out);
        break;
      case 2:
        laneSums<2>(a, stride, rows, w, c, count, out);
        break;
      default:
        laneSums<1>(a, stride, rows, w, c, count, out);
        break;
    }
  }
}

void laneSumsBaseline(const double* a, std::size_t stride, std::size_t lanes, std::size_t rows,
                      const float* w, double* out) {
  allLaneSums(a, stride, lanes, rows, w, out);
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same products and additions in 256-bit registers, lane by lane those above.
__attribute__((target("avx2"))) void laneSumsWide(const double* a, std::size_t stride,
                                                  std::size_t lanes, std::size_t rows,
                                                  const float* w, double* out) {
  allLaneSums(a, stride, lanes, rows, w, out);
}
const bool kWide = __builtin_cpu_supports("avx2");
#else
constexpr bool kWide = false;
#endif

void laneSumsOf(const double* a, std::size_t stride, std::size_t lanes, std::size_t rows,
                const float* w, double* out) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (kWide) return laneSumsWide(a, stride, lanes, rows, w, out);
#endif
  laneSumsBaseline(a, stride, lanes, rows, w, out);
}

std::size_t padded(std::size_t count) { return (count + kLanes - 1) / kLanes * kLanes; }

}  // namespace

Averages::Averages(std::span<const float> x, std::size_t n, std::size_t p) : n_(n), p_(p) {
  std::size_t cells = 0;
  for (std::size_t q = 0; q < n * p; ++q) cells += x[q] != 0.0f;
  // Every cell four at a time, or the non-zero cells one at a time: whichever is less
  // work (a zero cell adds nothing either way).
  dense_ = cells * (kWide ? 2 : 1) >= n * p / 2;
  if (dense_) {
    const std::size_t pp = padded(p), np = padded(n);
    byRows_.assign(n * pp, 0.0);
    byColumns_.assign(p * np, 0.0);
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < p; ++j) {
        byRows_[i * pp + j] = x[i * p + j];
        byColumns_[j * np + i] = x[i * p + j];
      }
    return;
  }
  rowStart_.resize(n + 1);
  cellColumn_.reserve(cells);
  cellValue_.reserve(cells);
  for (std::size_t i = 0; i < n; ++i) {
    rowStart_[i] = cellColumn_.size();
    for (std::size_t j = 0; j < p; ++j)
      if (const float v = x[i * p + j]; v != 0.0f) {
        cellColumn_.push_back(static_cast<std::uint32_t>(j));
        cellValue_.push_back(v);
      }
  }
  rowStart_[n] = cellColumn_.size();
}

void Averages::species(std::span<const float> s, std::span<double> acc) const {
  if (dense_) return laneSumsOf(byRows_.data(), padded(p_), p_, n_, s.data(), acc.data());
  std::fill(acc.begin(), acc.end(), 0.0);
  for (std::size_t i = 0; i < n_; ++i)
    for (std::size_t cell = rowStart_[i]; cell < rowStart_[i + 1]; ++cell)
      acc[cellColumn_[cell]] += cellValue_[cell] * s[i];
}

void Averages::sites(std::span<const float> u, std::span<double> out) const {
  if (dense_) return laneSumsOf(byColumns_.data(), padded(n_), n_, p_, u.data(), out.data());
  for (std::size_t i = 0; i < n_; ++i) {
    double sum = 0;
    for (std::size_t cell = rowStart_[i]; cell < rowStart_[i + 1]; ++cell)
      sum += cellValue_[cell] * u[cellColumn_[cell]];
    out[i] = sum;
  }
}

int solve(const Problem& pb, const AxisHooks& hooks, Solution& s, Notes& notes) {
  const std::size_t n = pb.n, p = pb.p, q = pb.q;
  const Totals& tot = *pb.totals;
  const std::size_t m = std::min<std::size_t>(q, kAxes);
  if (s.keep) {
    s.lc.assign(n * kAxes, 0.0f);
    s.wa.assign(n * kAxes, 0.0f);
    s.species.assign(p * kAxes, 0.0f);
    s.coef.assign(q * kAxes, 0.0f);
  }
  std::vector<float> x(n), xo(n), y(n), u(p), b(q), c(2), prev(n * 2);
  for (std::size_t i = 0; i < n; ++i) x[i] = (i % 2 == 0) ? 100.0f : 0.0f;
  xo = x;
  std::vector<double> acc(p), sums(n);
  std::vector<float> snaps(4 * n);
  std::optional<Averages> own;
  const Averages& averages = pb.averages ? *pb.averages : own.emplace(pb.x, n, p);
  // Z and the weights are fixed within the run, so (Z'WZ)^-1 is found once, where the
  // regression is first needed; the earlier axes' scores are fixed within an axis.
  WlsFit onEnvironment, onEarlierAxes;
  bool environmentReady = false;

  for (std::size_t k = 0; k < kAxes; ++k) {
    if (hooks.axisStart && hooks.axisStart(static_cast<int>(k + 1))) return kErrCancelled;
    const bool canonical = k < m;
    if (k > 0) freshStart(x, prev, k, tot.w);
    std::fill(b.begin(), b.end(), 0.0f);
    int t = 0, counter = 0, snapshots = 0, nextSnap = 1;
    float lambda = 0;
    for (bool more = true; more;) {
      ++t;
      if (hooks.iteration && hooks.iteration(t)) return kErrCancelled;
      // Species scores: weighted averages of the site scores.
      averages.species(x, acc);
      for (std::size_t j = 0; j < p; ++j) u[j] = static_cast<float>(acc[j] / tot.col[j]);
      // Site scores: weighted averages of the species scores.
      averages.sites(u, sums);
      for (std::size_t i = 0; i < n; ++i) y[i] = static_cast<float>(sums[i] / tot.row[i]);
      x = y;
      if (canonical) {
        if (!environmentReady) {
          if (int e = onEnvironment.prepare(pb.z, n, q, tot.row)) return e;
          environmentReady = true;
        }
        onEnvironment.apply(y, b);
        for (std::size_t i = 0; i < n; ++i) {
          double sum = 0;
          for (std::size_t l = 0; l < q; ++l) sum += static_cast<double>(b[l]) * pb.z[l * n + i];
          x[i] = static_cast<float>(sum);
        }
      }
      if (k > 0) {
        if (t == 1)
          if (int e = onEarlierAxes.prepare(prev, n, k, tot.row)) return e;
        onEarlierAxes.apply(x, c);
        for (std::size_t i = 0; i < n; ++i) {
          double sum = x[i];
          for (std::size_t l = 0; l < k; ++l) sum -= static_cast<double>(c[l]) * prev[l * n + i];
          x[i] = static_cast<float>(sum);
        }
      }
      if (int e = wstand(x, tot.w, lambda)) return e;
      if (hooks.estimate) hooks.estimate(lambda);
      if (t < 9 && t == nextSnap) {
        std::copy(x.begin(), x.end(), snaps.begin() + static_cast<std::ptrdiff_t>(snapshots * n));
        ++snapshots;
        nextSnap *= 2;
      }
      double diff = 0;
      for (std::size_t i = 0; i < n; ++i) {
        const double d = static_cast<double>(xo[i]) - x[i];
        diff += tot.w[i] * d * d;
      }
      xo = x;
      const IterCheck chk = iterchk(static_cast<float>(diff), t, counter);
      if (hooks.report && chk.line != IterLine::None)
        hooks.report(static_cast<float>(diff), t, chk.line);
      more = chk.more;
      s.converged[k] = chk.line == IterLine::Reached;
    }
    s.eigen[k] = lambda;
    s.iterations[k] = t;
    if (k < 2) std::copy(x.begin(), x.end(), prev.begin() + static_cast<std::ptrdiff_t>(k * n));
    if (s.keep) {
      std::copy(x.begin(), x.end(), s.lc.begin() + static_cast<std::ptrdiff_t>(k * n));
      std::copy(y.begin(), y.end(), s.wa.begin() + static_cast<std::ptrdiff_t>(k * n));
      std::copy(u.begin(), u.end(), s.species.begin() + static_cast<std::ptrdiff_t>(k * p));
      if (canonical)
        std::copy(b.begin(), b.end(), s.coef.begin() + static_cast<std::ptrdiff_t>(k * q));
    }
    if (canonical) {
      float r = 0;
      if (int e = wpearson(x, y, tot.w, true, r, notes)) return e;
      s.pearson[k] = r;
      // Only the real data's tau is reported; a randomized run gives its notes alone.
      if (s.keep)
        s.kendall[k] = kendtau(x, y, notes);
      else
        kendallNotes(x, y, notes);
    } else {
      s.pearson[k] = s.kendall[k] = 0;
    }
    if (k + 1 < kAxes) {
      const std::size_t from = static_cast<std::size_t>(snapshots - 1) * n;
      std::copy(snaps.begin() + static_cast<std::ptrdiff_t>(from),
                snaps.begin() + static_cast<std::ptrdiff_t>(from + n), x.begin());
      if (hooks.restart) hooks.restart(snapshots);
    }
  }
  return 0;
}

float scalingExponent(int scalingScores) {
  switch (scalingScores) {
    case 1:
      return 0.0f;
    case 2:
      return 1.0f;
    default:
      return 0.5f;
  }
}

AxisScaling axisScaling(float lambda, float alpha, bool hill) {
  const double l = lambda;
  const double la = std::pow(l, static_cast<double>(alpha));
  AxisScaling f;
  const double a = std::sqrt(la);
  const double h = hill ? std::sqrt(1.0 / (1.0 - l)) : 1.0;
  f.coef = hill ? std::sqrt(la / (1.0 - l)) : a;
  f.lc = a * h;
  f.wa = a * h / l;
  f.species = h / a;
  f.biplot = hill ? std::sqrt(la * (1.0 - l)) : a;
  return f;
}

namespace {

// A 1-based row of n, each equally likely (drawBelow).
std::size_t draw(std::size_t n, fw::eng::RandomState& rs) {
  return static_cast<std::size_t>(fw::eng::drawBelow(static_cast<int>(n), rs)) + 1;
}

}  // namespace

int rowShuffle(std::span<float> z, std::size_t n, std::size_t q, fw::eng::RandomState& rs,
               const std::function<bool(std::size_t)>& tick) {
  if (n < 2) return 0;
  for (std::size_t i = 1; i <= n; ++i) {
    if (tick && tick(i)) return kErrCancelled;
    // Rows i..n are not yet placed; row i takes one of them, itself included.
    const auto k = static_cast<std::size_t>(
                       fw::eng::drawFromRest(static_cast<int>(i - 1), static_cast<int>(n), rs)) +
                   1;
    if (k == i) continue;
    for (std::size_t l = 0; l < q; ++l) std::swap(z[l * n + i - 1], z[l * n + k - 1]);
  }
  return 0;
}

int columnShuffle(std::span<float> x, std::size_t n, std::size_t p, fw::eng::RandomState& rs,
                  const std::function<bool(std::size_t)>& tick) {
  std::vector<float> buffer(n);
  std::vector<char> used(n);
  for (std::size_t j = 1; j <= p; ++j) {
    if (tick && tick(j)) return kErrCancelled;
    std::fill(used.begin(), used.end(), 0);
    for (std::size_t i = 0; i < n; ++i) {
      std::size_t k = 0;
      do k = draw(n, rs);
      while (k > n || used[k - 1]);
      used[k - 1] = 1;
      buffer[i] = x[(k - 1) * p + j - 1];
    }
    for (std::size_t i = 0; i < n; ++i) x[i * p + j - 1] = buffer[i];
  }
  return 0;
}

Collinear mostCollinear(std::span<const float> z, std::size_t n, std::size_t k,
                        std::span<const float> wt) {
  Collinear most;
  if (k < 2) return most;
  const std::vector<double> c = crossProducts(z, n, k, wt);
  std::vector<double> inverse = c;
  if (matinv(inverse, k) != 0) return most;
  // R-squared of variable a on the others: 1 - 1 / (c_aa (C^-1)_aa), the variance
  // inflation factor's form.
  for (std::size_t a = 0; a < k; ++a) {
    const double vif = c[a * k + a] * inverse[a * k + a];
    if (!(vif > 0.0)) continue;
    const double r2 = 1.0 - 1.0 / vif;
    if (most.variable < 0 || r2 > most.rSquared) most = {static_cast<int>(a), r2};
  }
  return most;
}

}  // namespace fw::ord::cca
