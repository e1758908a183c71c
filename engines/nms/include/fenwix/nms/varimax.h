// Simultaneous varimax rotation of an NMS configuration (all axes at once), with
// the symmetric eigenanalysis it runs in every iteration: Householder reduction
// to tridiagonal form and the shifted QL algorithm (the Handbook tred2 / tql2
// procedures), all in single precision. Pure computation: the report lines that
// go with a rotation are written by varimaxReport.
#pragma once

#include <span>

#include "fenwix/formats/format.h"

namespace fw::nms {

inline constexpr int kVarimaxIterations = 200;       // the scaling engine's iteration limit
inline constexpr float kVarimaxTolerance = 0.0001f;  // least rise of the criterion that counts
inline constexpr int kEigenFailed = 1;               // an eigenvalue needed a 31st iteration
inline constexpr int kVarimaxSingular = 2;  // G'G has an eigenvalue of 0 or less (an empty axis)

// HTDQL: eigenvalues (descending, among equal values the later one first) and unit
// eigenvectors of the symmetric n-by-n matrix s (column by column, leading dimension
// n; the lower triangle is read). vectors: n*n, column i the vector of values[i].
// eps is the split tolerance of the QL iterations, tol2 the scale below which a
// Householder step is skipped. Returns 0, or kEigenFailed (also for n < 1).
int htdql(int n, std::span<const float> s, std::span<float> values, std::span<float> vectors,
          float eps, float tol2);

// The machine precision as the rotation finds it: halving 1 until adding it to 1
// no longer changes 1 in double precision (2^-52), and the smallest positive
// single-precision number divided by it (2^-97).
double varimaxEps();
float varimaxTol2();

struct VarimaxResult {
  int code = 0;        // 0, kEigenFailed or kVarimaxSingular (b is then not a rotation)
  int iterations = 0;  // the count at the stop; limit + 1 when the limit was reached
};

// VARIMAX: b := a rotated (n points by k axes, column by column, leading dimension
// n). With normalize, the rows of a are scaled to unit length first (a is changed)
// and b scaled back. The criterion of an iteration is the sum of the square roots of
// the eigenvalues of G'G (the singular values of G); the iteration stops once it has
// failed to rise by more than `tolerance` four times running.
VarimaxResult varimax(std::span<float> a, std::span<float> b, int n, int k, bool normalize,
                      int limit = kVarimaxIterations, float tolerance = kVarimaxTolerance);

// The lines a rotation writes into the result file: the heading, and the warning
// of an eigenanalysis that failed to stabilize.
void varimaxReport(eng::TextOut& out, int k, const VarimaxResult& r);

}  // namespace fw::nms
