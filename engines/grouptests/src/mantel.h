// The Mantel test's kernels: the cross-product statistic Z of two N x N distance
// matrices (both triangles and the diagonal), Z under a relabelling of the second
// matrix's items, the standardized statistic r over the off-diagonal cells, and
// Mantel's exact mean and variance of Z over all relabellings (asymptotic test).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "fenwix/engine/error.h"
#include "fenwix/engine/ties.h"

namespace fw::grouptests {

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

// Z of `count` relabellings, relabelling k at perms[k * n ..], into z[k];
// evaluated on all cores, each into its own slot.
void crossProducts(std::span<const float> d1, std::span<const float> d2, int n,
                   std::span<const std::int32_t> perms, int count, std::span<double> z);
void crossProducts(std::span<const double> d1, std::span<const double> d2, int n,
                   std::span<const std::int32_t> perms, int count, std::span<double> z);

// The absolute rounding bound of Z computed by crossProduct from distances d1, d2 each
// within e1, e2 (cell by cell) of its exact value, under every relabelling: the
// products carry the distances' bounds; each row's products are summed on their own
// (n roundings with the products') and the rows' sums after them (n - 1 more), and
// Cauchy-Schwarz bounds every sum of products by the norms, which no relabelling changes.
double crossProductBound(std::span<const double> d1, std::span<const double> d2,
                         std::span<const double> e1, std::span<const double> e2, int n);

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
  // The centred Z under the relabelling `perm` (empty: the identity). A relabelling's Z
  // is its centred Z plus the difference of the observed Z and the observed centred Z.
  double z(std::span<const std::int32_t> perm = {}) const;
  // Of `count` relabellings, relabelling k at perms[k * n ..], into out[k], on all cores.
  void z(std::span<const std::int32_t> perms, int count, std::span<double> out) const;
  // The absolute rounding bound of one centred Z, under every relabelling.
  double bound() const { return bound_; }
  // Where a relabelling's centred Z stands against the observed one: a tie within the
  // two values' bounds.
  fw::eng::Versus versus(double run, double observed) const;

 private:
  int n_;
  std::vector<double> c1_, c2_;
  double bound_ = 0;
};

// r = Pearson correlation of the off-diagonal cells (means stored in single
// precision as the result prints them). Errors: 63 for n <= 1, 26 for a matrix
// without variance, 37 for a negative product of the sums of squares.
fw::eng::EngineError mantelR(std::span<const float> d1, std::span<const float> d2, int n, float& r);
// The same from distances in double (those of the data as typed), with the means in double.
fw::eng::EngineError mantelR(std::span<const double> d1, std::span<const double> d2, int n,
                             float& r);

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

}  // namespace fw::grouptests
