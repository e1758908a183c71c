// The Mantel test's kernels: the cross-product statistic Z of two N x N distance
// matrices (both triangles and the diagonal), Z under a relabelling of the second
// matrix's items, the standardized statistic r over the off-diagonal cells, and
// Mantel's exact mean and variance of Z over all relabellings (asymptotic test).
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fenwix/engine/error.h"
#include "fenwix/engine/exact_data.h"
#include "fenwix/engine/ties.h"

namespace fw::grouptests {

// An n x n matrix of distances held once: the cells below the diagonal packed by rows (cell
// (i, j), i > j, at i (i - 1) / 2 + j, as fw::eng::PackedDistances has them), the diagonal on
// its own, and, only for a matrix that is not symmetric (a square typed as distances can be
// one), the cells above the diagonal packed in the same places as their mirrors below it.
// A symmetric matrix of 3,000 units takes 36 MB where its square took 72.
class DistanceTable {
 public:
  DistanceTable() = default;
  // n units, every cell zero; `symmetric` false holds the cells above the diagonal as well.
  DistanceTable(int n, bool symmetric);
  // The cells below the diagonal as `lower` has them (PackedDistances' order), each mirrored
  // above it, and every diagonal cell `diagonal`.
  static DistanceTable fromLower(int n, std::vector<double> lower, double diagonal);
  // The n x n square by rows; the cells above the diagonal are kept where any of them is not
  // its mirror below, bit for bit.
  static DistanceTable fromSquare(std::span<const double> square, int n);

  int size() const { return n_; }
  bool symmetric() const { return upper_.empty(); }
  double operator()(int i, int j) const {
    if (i == j) return diagonal_[static_cast<std::size_t>(i)];
    if (i > j) return lower_[index(i, j)];
    return upper_.empty() ? lower_[index(j, i)] : upper_[index(j, i)];
  }
  // Cell (i, j) to be set; in a symmetric table (i, j) and (j, i) are one cell.
  double& cell(int i, int j) {
    if (i == j) return diagonal_[static_cast<std::size_t>(i)];
    if (i > j) return lower_[index(i, j)];
    return upper_.empty() ? lower_[index(j, i)] : upper_[index(j, i)];
  }
  // The cells below the diagonal, those above it (empty when symmetric), the diagonal.
  std::span<const double> lower() const { return lower_; }
  std::span<const double> upper() const { return upper_; }
  std::span<const double> diagonal() const { return diagonal_; }
  // Every off-diagonal cell less `off`, every diagonal one less `diagonal`.
  void subtract(double off, double diagonal);

  // The bytes that hold the cells, and those a table of n units takes.
  std::size_t bytes() const;
  static std::size_t bytesFor(int n, bool symmetric);

  static std::size_t index(int i, int j) {
    return static_cast<std::size_t>(i) * static_cast<std::size_t>(i - 1) / 2 +
           static_cast<std::size_t>(j);
  }

 private:
  int n_ = 0;
  std::vector<double> lower_, upper_, diagonal_;
};

// A1..A11 of one matrix M (index 1..11; index 0 unused), with r_i the row sums
// and c_j the column sums: A1 = sum M, A2 = sum M^2, A3 = sum M(i,j) M(j,i),
// A4 = sum r^2, A5 = sum c^2, A6 = sum r_i c_i, A7 = A1^2, A8 = A4 - A2,
// A9 = A5 - A2, A10 = A6 - A3, A11 = A7 + A2 + A3 - A4 - A5 - 2 A6.
using MantelSums = std::array<double, 12>;
MantelSums mantelSums(std::span<const float> m, int n);

// Z = sum over i, j of D1(i, j) D2(perm(i), perm(j)) in double precision; an
// empty `perm` is the identity. The randomization test gives the distances'
// decimal values (fw::eng::decimalValues).
double crossProduct(std::span<const float> d1, std::span<const float> d2, int n,
                    std::span<const std::int32_t> perm = {});
double crossProduct(std::span<const double> d1, std::span<const double> d2, int n,
                    std::span<const std::int32_t> perm = {});
// The same of two tables, to the last bit: each row's products summed in the order of their
// columns, the rows' sums in the order of the rows. Each product of a cell below the diagonal
// is formed once and, where both matrices are symmetric, also taken for its mirror.
double crossProduct(const DistanceTable& d1, const DistanceTable& d2,
                    std::span<const std::int32_t> perm = {});

// Z of `count` relabellings, relabelling k at perms[k * n ..], into z[k];
// evaluated on all cores, each into its own slot.
void crossProducts(std::span<const float> d1, std::span<const float> d2, int n,
                   std::span<const std::int32_t> perms, int count, std::span<double> z);
void crossProducts(std::span<const double> d1, std::span<const double> d2, int n,
                   std::span<const std::int32_t> perms, int count, std::span<double> z);
void crossProducts(const DistanceTable& d1, const DistanceTable& d2,
                   std::span<const std::int32_t> perms, int count, std::span<double> z);

// The absolute rounding bound of Z computed by crossProduct from distances d1, d2 each
// within e1, e2 (cell by cell) of its exact value, under every relabelling: the
// products carry the distances' bounds; each row's products are summed on their own
// (n roundings with the products') and the rows' sums after them (n - 1 more), and
// Cauchy-Schwarz bounds every sum of products by the norms, which no relabelling changes.
double crossProductBound(std::span<const double> d1, std::span<const double> d2,
                         std::span<const double> e1, std::span<const double> e2, int n);

// The constants the randomization test takes from a matrix: the mean of its off-diagonal
// cells and that of its diagonal ones.
struct Centring {
  double off = 0, diagonal = 0;
};
Centring centringOf(const DistanceTable& d);
// The sum of the squares of the bounds of the centred cells, taken over the square by rows:
// each cell's own bound `bound(i, j)` with the rounding of its centring.
template <class Bound>
double centredBoundSquares(const DistanceTable& d, const Centring& c, Bound bound);

// Z as the randomization test compares it. Subtracting one constant from every
// off-diagonal cell of a matrix (and another from every diagonal one) moves Z by the same
// amount under every relabelling, since a relabelling only exchanges off-diagonal cells
// among themselves and diagonal ones among themselves. So the test compares the cross
// products of the two matrices centred so, whose rounding is relative to the distances'
// spread rather than to their size: distances with a large common part (geographic
// distances in metres) keep the digits in which relabellings differ. Whatever constants
// rounding makes of the means, they are the same for every relabelling, so the
// comparison stays exact where the decimals tie.
class CentredCross {
 public:
  // d1, d2: the distances' decimal values; e1, e2: the bound of each (n by n, by rows).
  CentredCross(std::span<const double> d1, std::span<const double> d2, std::span<const double> e1,
               std::span<const double> e2, int n);
  // The same of two tables, centred in place: b1, b2 are centredBoundSquares of each. The
  // relabelled matrix (d2) is then held as a square, whose rows a relabelling reads whole in
  // its own order (a triangle would give half of each row from as many distant places); the
  // other stays a triangle, read in its order.
  CentredCross(DistanceTable d1, DistanceTable d2, double b1, double b2);
  // The centred Z under the relabelling `perm` (empty: the identity). A relabelling's Z
  // is its centred Z plus the difference of the observed Z and the observed centred Z.
  double z(std::span<const std::int32_t> perm = {}) const;
  // Of `count` relabellings, relabelling k at perms[k * n ..], into out[k], on all cores.
  void z(std::span<const std::int32_t> perms, int count, std::span<double> out) const;
  // The absolute rounding bound of one centred Z, under every relabelling.
  double bound() const { return bound_; }
  // The bytes that hold the centred matrices.
  std::size_t bytes() const { return c1_.bytes() + c2_.capacity() * sizeof(double); }
  // Where a relabelling's centred Z stands against the observed one: a tie within the
  // two values' bounds.
  fw::eng::Versus versus(double run, double observed) const;

 private:
  DistanceTable c1_;
  std::vector<double> c2_;  // n x n, by rows
  bool symmetric2_ = true;
  double bound_ = 0;
};

// r = Pearson correlation of the off-diagonal cells (means stored in single
// precision as the result prints them). Errors: 63 for n <= 1, 26 for a matrix
// without variance, 37 for a negative product of the sums of squares.
fw::eng::EngineError mantelR(std::span<const float> d1, std::span<const float> d2, int n, float& r);
// The same from distances in double (those of the data as typed), with the means in double.
fw::eng::EngineError mantelR(std::span<const double> d1, std::span<const double> d2, int n,
                             float& r);
fw::eng::EngineError mantelR(const DistanceTable& d1, const DistanceTable& d2, float& r);

struct MantelMoments {
  double mean = 0;      // E(Z)
  double variance = 0;  // Var(Z)
  double se = 0;
  double t = 0;
  double p = 0;          // two-sided, Student's t with 1000 degrees of freedom
  bool defined = false;  // n >= 4 and a variance above zero
};

// The exact mean and variance of Z over the n! relabellings, and t and p.
MantelMoments mantelMoments(const MantelSums& a, const MantelSums& b, double z, int n);
// The same from the matrices themselves (n x n, zero diagonals): the mean from their sums, the
// variance from the sums of the matrices less the means of their off-diagonal values, which
// give the same variance without the digits a common part takes (distances with a large
// offset).
MantelMoments mantelMoments(std::span<const float> d1, std::span<const float> d2, double z, int n);
MantelMoments mantelMoments(std::span<const double> d1, std::span<const double> d2, double z,
                            int n);
// The same of two tables, centred in place for the variance.
MantelMoments mantelMoments(DistanceTable d1, DistanceTable d2, double z);

template <class Bound>
double centredBoundSquares(const DistanceTable& d, const Centring& c, Bound bound) {
  const int n = d.size();
  double sum = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const double centred = d(i, j) - (i == j ? c.diagonal : c.off);
      const double b = bound(i, j) + fw::eng::kDoubleRoundoff * std::fabs(centred);
      sum += b * b;
    }
  return sum;
}

}  // namespace fw::grouptests
