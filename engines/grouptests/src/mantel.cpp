// Mantel (1967) moments of the cross-product statistic over all relabellings,
// in the sums A1..A11 of each matrix.
#include "mantel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>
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

DistanceTable::DistanceTable(int n, bool symmetric)
    : n_(n),
      lower_(bytesFor(n, true) / sizeof(double) - static_cast<std::size_t>(n), 0.0),
      upper_(symmetric ? 0 : lower_.size(), 0.0),
      diagonal_(static_cast<std::size_t>(n), 0.0) {}

DistanceTable DistanceTable::fromLower(int n, std::vector<double> lower, double diagonal) {
  DistanceTable t;
  t.n_ = n;
  t.lower_ = std::move(lower);
  t.lower_.resize(bytesFor(n, true) / sizeof(double) - static_cast<std::size_t>(n), 0.0);
  t.diagonal_.assign(static_cast<std::size_t>(n), diagonal);
  return t;
}

DistanceTable DistanceTable::fromSquare(std::span<const double> square, int n) {
  const auto at = [&](int i, int j) {
    return square[static_cast<std::size_t>(i) * static_cast<std::size_t>(n) +
                  static_cast<std::size_t>(j)];
  };
  bool mirrored = true;
  for (int i = 1; i < n && mirrored; ++i)
    for (int j = 0; j < i && mirrored; ++j)
      mirrored = std::bit_cast<std::uint64_t>(at(i, j)) == std::bit_cast<std::uint64_t>(at(j, i));
  DistanceTable t(n, mirrored);
  for (int i = 0; i < n; ++i) {
    t.diagonal_[static_cast<std::size_t>(i)] = at(i, i);
    for (int j = 0; j < i; ++j) {
      t.lower_[index(i, j)] = at(i, j);
      if (!mirrored) t.upper_[index(i, j)] = at(j, i);
    }
  }
  return t;
}

void DistanceTable::subtract(double off, double diagonal) {
  for (double& x : lower_) x -= off;
  for (double& x : upper_) x -= off;
  for (double& x : diagonal_) x -= diagonal;
}

std::size_t DistanceTable::bytes() const {
  return (lower_.capacity() + upper_.capacity() + diagonal_.capacity()) * sizeof(double);
}

std::size_t DistanceTable::bytesFor(int n, bool symmetric) {
  const std::size_t units = n > 0 ? static_cast<std::size_t>(n) : 0;
  const std::size_t below = units * (units > 0 ? units - 1 : 0) / 2;
  return ((symmetric ? 1 : 2) * below + units) * sizeof(double);
}

namespace {

// A square by rows, read as a table is: m(i, j).
template <typename T>
struct Square {
  std::span<const T> cells;
  int n;
  int size() const { return n; }
  T operator()(int i, int j) const {
    return cells[static_cast<std::size_t>(i) * static_cast<std::size_t>(n) +
                 static_cast<std::size_t>(j)];
  }
};

template <class M>
MantelSums mantelSumsOf(const M& m) {
  const int n = m.size();
  MantelSums a{};
  std::vector<double> row(n, 0.0), col(n, 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const double x = m(i, j);
      a[1] += x;
      a[2] += x * x;
      a[3] += x * m(j, i);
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

MantelSums mantelSums(std::span<const float> m, int n) { return mantelSumsOf(Square<float>{m, n}); }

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

namespace {

// Z of two tables as crossProductOf sums it from their squares, to the last bit. Row i's sum
// takes its products in the order of their columns: those left of the diagonal when row i is
// reached, then the diagonal's, then those right of it, each as the later row of its mirror is
// reached. So each cell below the diagonal is read once, and both matrices' triangles are read
// where the square took both halves of each row.
double tableCrossProduct(const DistanceTable& d1, const DistanceTable& d2,
                         std::span<const std::int32_t> perm, std::vector<double>& rows) {
  const int n = d1.size();
  rows.assign(static_cast<std::size_t>(n), 0.0);
  const double* const below1 = d1.lower().data();
  const double* const above1 = d1.symmetric() ? below1 : d1.upper().data();
  const double* const below2 = d2.lower().data();
  const double* const above2 = d2.symmetric() ? below2 : d2.upper().data();
  const std::span<const double> diagonal1 = d1.diagonal(), diagonal2 = d2.diagonal();
  const bool mirrored = d1.symmetric() && d2.symmetric();
  const bool identity = perm.empty();
  for (int i = 0; i < n; ++i) {
    const int a = identity ? i : perm[static_cast<std::size_t>(i)];
    const std::size_t start = DistanceTable::index(i, 0);
    const double* const left = below1 + start;   // (i, j), j < i
    const double* const right = above1 + start;  // (j, i), j < i
    double row = 0;
    if (mirrored) {
      for (int j = 0; j < i; ++j) {
        const int b = identity ? j : perm[static_cast<std::size_t>(j)];
        const double x = left[j] * below2[DistanceTable::index(std::max(a, b), std::min(a, b))];
        row += x;
        rows[static_cast<std::size_t>(j)] += x;
      }
    } else {
      for (int j = 0; j < i; ++j) {
        const int b = identity ? j : perm[static_cast<std::size_t>(j)];
        const std::size_t k = DistanceTable::index(std::max(a, b), std::min(a, b));
        const double ab = a > b ? below2[k] : above2[k], ba = a > b ? above2[k] : below2[k];
        row += left[j] * ab;
        rows[static_cast<std::size_t>(j)] += right[j] * ba;
      }
    }
    row += diagonal1[static_cast<std::size_t>(i)] * diagonal2[static_cast<std::size_t>(a)];
    rows[static_cast<std::size_t>(i)] = row;
  }
  double z = 0;
  for (const double row : rows) z += row;
  return z;
}

}  // namespace

double crossProduct(const DistanceTable& d1, const DistanceTable& d2,
                    std::span<const std::int32_t> perm) {
  std::vector<double> rows;
  return tableCrossProduct(d1, d2, perm, rows);
}

void crossProducts(const DistanceTable& d1, const DistanceTable& d2,
                   std::span<const std::int32_t> perms, int count, std::span<double> z) {
  const std::size_t n = static_cast<std::size_t>(d1.size());
  fw::eng::parallelFor(0, count, [&](int k) {
    std::vector<double> rows;
    z[k] = tableCrossProduct(d1, d2, perms.subspan(static_cast<std::size_t>(k) * n, n), rows);
  });
}

namespace {

// The bound of crossProductBound from the sums of the squares of the distances (s1, s2) and of
// their bounds (b1, b2), each over the n^2 cells.
double boundOfSquares(double s1, double s2, double b1, double b2, int n) {
  const double cells = static_cast<double>(n) * static_cast<double>(n);
  // The norms are sums of their own, of n^2 squares and a root: their rounding widens
  // each by gamma(n^2 + 2) at most, taken on the whole bound.
  const double n1 = std::sqrt(s1), n2 = std::sqrt(s2), f1 = std::sqrt(b1), f2 = std::sqrt(b2);
  const double norms = 1.0 + fw::eng::roundingBound(cells + 2.0);
  const double sum = fw::eng::roundingBound(2.0 * n);
  return ((f1 * n2 + n1 * f2 + f1 * f2) + sum * (n1 + f1) * (n2 + f2)) * norms * norms;
}

}  // namespace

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
  return boundOfSquares(s1, s2, b1, b2, n);
}

Centring centringOf(const DistanceTable& d) {
  const int n = d.size();
  Centring c;
  for (int i = 0; i < n; ++i) {
    double row = 0;
    for (int j = 0; j < n; ++j)
      if (i != j) row += d(i, j);
    c.off += row;
    c.diagonal += d(i, i);
  }
  c.off /= static_cast<double>(n) * (n - 1);
  c.diagonal /= n;
  return c;
}

namespace {

// The sum of the squares of a table's cells, over the square by rows.
double squares(const DistanceTable& d) {
  const int n = d.size();
  double s = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) s += d(i, j) * d(i, j);
  return s;
}

}  // namespace

namespace {

// centredBoundSquares of a square `d` whose cells are within `e` (n by n, by rows).
double centredSquaresOf(std::span<const double> d, std::span<const double> e, int n) {
  const DistanceTable t = DistanceTable::fromSquare(d, n);
  return centredBoundSquares(t, centringOf(t), [&](int i, int j) {
    return e[static_cast<std::size_t>(i) * static_cast<std::size_t>(n) +
             static_cast<std::size_t>(j)];
  });
}

}  // namespace

CentredCross::CentredCross(std::span<const double> d1, std::span<const double> d2,
                           std::span<const double> e1, std::span<const double> e2, int n)
    : CentredCross(DistanceTable::fromSquare(d1, n), DistanceTable::fromSquare(d2, n),
                   centredSquaresOf(d1, e1, n), centredSquaresOf(d2, e2, n)) {}

CentredCross::CentredCross(DistanceTable d1, DistanceTable d2, double b1, double b2)
    : c1_(std::move(d1)), symmetric2_(d2.symmetric()) {
  // The off-diagonal cells less their mean, the diagonal ones less theirs.
  const Centring m1 = centringOf(c1_), m2 = centringOf(d2);
  c1_.subtract(m1.off, m1.diagonal);
  d2.subtract(m2.off, m2.diagonal);
  const int n = c1_.size();
  bound_ = boundOfSquares(squares(c1_), squares(d2), b1, b2, n);
  const std::size_t units = static_cast<std::size_t>(n);
  c2_.resize(units * units);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) c2_[static_cast<std::size_t>(i) * units + j] = d2(i, j);
}

namespace {

// Z of a table d1 and a square d2 under the relabelling `perm`, as crossProductOf sums it from
// two squares, to the last bit: tableCrossProduct's order, with the relabelled rows of d2
// read whole from the square.
double relabelledCrossProduct(const DistanceTable& d1, std::span<const double> d2, bool symmetric2,
                              std::span<const std::int32_t> perm, std::vector<double>& rows) {
  const int n = d1.size();
  const std::size_t units = static_cast<std::size_t>(n);
  rows.assign(units, 0.0);
  const double* const below1 = d1.lower().data();
  const double* const above1 = d1.symmetric() ? below1 : d1.upper().data();
  const std::span<const double> diagonal1 = d1.diagonal();
  const bool mirrored = d1.symmetric() && symmetric2;
  const bool identity = perm.empty();
  for (int i = 0; i < n; ++i) {
    const std::size_t a =
        static_cast<std::size_t>(identity ? i : perm[static_cast<std::size_t>(i)]);
    const std::size_t start = DistanceTable::index(i, 0);
    const double* const left = below1 + start;   // (i, j), j < i
    const double* const right = above1 + start;  // (j, i), j < i
    const double* const row2 = d2.data() + a * units;
    double row = 0;
    if (mirrored) {
      for (int j = 0; j < i; ++j) {
        const double x = left[j] * row2[identity ? j : perm[static_cast<std::size_t>(j)]];
        row += x;
        rows[static_cast<std::size_t>(j)] += x;
      }
    } else {
      for (int j = 0; j < i; ++j) {
        const std::size_t b =
            static_cast<std::size_t>(identity ? j : perm[static_cast<std::size_t>(j)]);
        row += left[j] * row2[b];
        rows[static_cast<std::size_t>(j)] += right[j] * d2[b * units + a];
      }
    }
    row += diagonal1[static_cast<std::size_t>(i)] * row2[a];
    rows[static_cast<std::size_t>(i)] = row;
  }
  double z = 0;
  for (const double row : rows) z += row;
  return z;
}

}  // namespace

double CentredCross::z(std::span<const std::int32_t> perm) const {
  std::vector<double> rows;
  return relabelledCrossProduct(c1_, c2_, symmetric2_, perm, rows);
}

void CentredCross::z(std::span<const std::int32_t> perms, int count, std::span<double> out) const {
  const std::size_t n = static_cast<std::size_t>(c1_.size());
  fw::eng::parallelFor(0, count, [&](int k) {
    std::vector<double> rows;
    out[k] = relabelledCrossProduct(c1_, c2_, symmetric2_,
                                    perms.subspan(static_cast<std::size_t>(k) * n, n), rows);
  });
}

fw::eng::Versus CentredCross::versus(double run, double observed) const {
  return fw::eng::versusObserved(kMantelTest, run, observed, 2.0 * bound_);
}

namespace {

// r of distances held as T: in single precision the means are singles, as the result prints
// them; in double (the distances of the data as typed) they are doubles.
template <class M>
fw::eng::EngineError mantelROf(const M& d1, const M& d2, float& r) {
  using T = std::remove_cvref_t<decltype(d1(0, 0))>;
  const int n = d1.size();
  fw::eng::EngineError err;
  if (n <= 1) return err.set(kErrEmptyVariable), err;
  double s1 = 0, s2 = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (i != j) {
        s1 += d1(i, j);
        s2 += d2(i, j);
      }
  const double cells = static_cast<double>(n) * (n - 1);
  const T mean1 = static_cast<T>(s1 / cells), mean2 = static_cast<T>(s2 / cells);
  double sab = 0, saa = 0, sbb = 0, ra = 0, rb = 0;
  bool spread1 = false, spread2 = false;
  const T first1 = d1(0, 1), first2 = d2(0, 1);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (i != j) {
        const T x1 = d1(i, j);
        const T x2 = d2(i, j);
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
  return mantelROf(Square<float>{d1, n}, Square<float>{d2, n}, r);
}
fw::eng::EngineError mantelR(std::span<const double> d1, std::span<const double> d2, int n,
                             float& r) {
  return mantelROf(Square<double>{d1, n}, Square<double>{d2, n}, r);
}
fw::eng::EngineError mantelR(const DistanceTable& d1, const DistanceTable& d2, float& r) {
  return mantelROf(d1, d2, r);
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
  const MantelSums a = mantelSumsOf(Square<T>{d1, n}), b = mantelSumsOf(Square<T>{d2, n});
  MantelMoments m = mantelMoments(a, b, z, n);
  if (n < 4) return m;
  // The variance from the centred matrices: moving every off-diagonal value of a matrix by
  // one constant moves Z by the same amount under every relabelling (the other matrix's
  // off-diagonal sum times it), so Var(Z) is theirs; and their sums no longer carry the
  // common part, whose squares cancel in the formula with all the digits of the spread.
  const std::vector<double> c1 = offDiagonalCentred(d1, n), c2 = offDiagonalCentred(d2, n);
  const MantelMoments centred = mantelMoments(mantelSumsOf(Square<double>{c1, n}),
                                              mantelSumsOf(Square<double>{c2, n}), 0.0, n);
  m.variance = centred.variance;
  m.se = m.t = m.p = 0;
  m.defined = false;
  return withTest(m, z);
}

// The mean of a table's off-diagonal cells as fw::stats::deviations takes it of them in the
// order of the square's rows: their sum over their count, corrected by the mean of their
// deviations from it.
double offDiagonalMean(const DistanceTable& d) {
  const int n = d.size();
  const double count = static_cast<double>(static_cast<std::size_t>(n) * (n - 1));
  double sum = 0, residual = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (i != j) sum += d(i, j);
  const double mean = sum / count;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (i != j) residual += d(i, j) - mean;
  return mean + residual / count;
}

}  // namespace

MantelMoments mantelMoments(std::span<const float> d1, std::span<const float> d2, double z, int n) {
  return mantelMomentsOf(d1, d2, z, n);
}
MantelMoments mantelMoments(std::span<const double> d1, std::span<const double> d2, double z,
                            int n) {
  return mantelMomentsOf(d1, d2, z, n);
}

MantelMoments mantelMoments(DistanceTable d1, DistanceTable d2, double z) {
  const int n = d1.size();
  MantelMoments m = mantelMoments(mantelSumsOf(d1), mantelSumsOf(d2), z, n);
  if (n < 4) return m;
  // As from the squares, each table centred in place of a copy.
  d1.subtract(offDiagonalMean(d1), 0.0);
  d2.subtract(offDiagonalMean(d2), 0.0);
  m.variance = mantelMoments(mantelSumsOf(d1), mantelSumsOf(d2), 0.0, n).variance;
  m.se = m.t = m.p = 0;
  m.defined = false;
  return withTest(m, z);
}

}  // namespace fw::grouptests
