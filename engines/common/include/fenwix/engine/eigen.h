// All eigenvalues and eigenvectors of a real symmetric matrix: Householder
// reduction to tridiagonal form with the transformations accumulated, then the QL
// method with origin shifts (the published TRED2 and TQL2 procedures), in the
// precision of T, in place, O(n^3) with three work vectors of n values. Every
// O(n^3) inner loop walks memory with unit stride.
//
// Two arithmetic forms of the procedures are kept, each operation for operation,
// because results are reproduced to the last bit:
//   EigForm::Scaled     each Householder row is scaled by its absolute sum first and
//                       skipped only when that sum is 0; values in ascending order,
//                       the first of equal values first (PCA, in double);
//   EigForm::Tolerance  unscaled Householder rows, one skipped when the sum of squares
//                       before its last element is at most `tol`; values in
//                       descending order, the later of equal values first (the
//                       varimax rotation, in single precision).
#pragma once

#include <cstddef>
#include <span>

#include "fenwix/engine/progress.h"

namespace fw::eng {

enum class EigForm { Scaled, Tolerance };

// How a call ended.
enum class EigStatus : int {
  Ok = 0,
  Cancelled = 1,      // the user asked to stop at a gauge step (the engine reports 50)
  NoConvergence = 2,  // one eigenvalue took more than kEigMaxIterations
  NoMatrix = 3,       // n < 1, or spans too short for n: nothing was computed
};

struct EigResult {
  EigStatus status = EigStatus::Ok;
  int failedIndex = 0;  // NoConvergence: the 1-based index of the eigenvalue that did not converge
  bool ok() const { return status == EigStatus::Ok; }
};

// QL iterations allowed per eigenvalue before giving up.
inline constexpr int kEigMaxIterations = 30;

// The caption shown when the eigenanalysis reports progress.
inline constexpr const char* kEigCaption = "Performing eigenanalysis...";

template <typename T>
struct EigControl {
  T eps;                             // scales the QL split tolerance
  T tol = T(0);                      // EigForm::Tolerance: the Householder skip bound
  ProgressSink* progress = nullptr;  // null works silently
};

// a: n*n values by columns; on entry its lower triangle (row >= column) holds the
// matrix, the upper triangle is ignored; on return column i is the unit
// eigenvector of values[i], with the sign the rotations leave it with.
// values: n values in the form's order. With a progress sink the caption is shown
// and the gauge moved through 4n steps, and a cancel reply ends the call; after a
// cancel or NoConvergence, a and values are partly computed and must not be used.
template <EigForm Form, typename T>
EigResult symmetricEigen(std::ptrdiff_t n, std::span<T> a, std::span<T> values,
                         const EigControl<T>& control);

extern template EigResult symmetricEigen<EigForm::Scaled, double>(std::ptrdiff_t, std::span<double>,
                                                                  std::span<double>,
                                                                  const EigControl<double>&);
extern template EigResult symmetricEigen<EigForm::Tolerance, float>(std::ptrdiff_t,
                                                                    std::span<float>,
                                                                    std::span<float>,
                                                                    const EigControl<float>&);
extern template EigResult symmetricEigen<EigForm::Scaled, float>(std::ptrdiff_t, std::span<float>,
                                                                 std::span<float>,
                                                                 const EigControl<float>&);
extern template EigResult symmetricEigen<EigForm::Tolerance, double>(std::ptrdiff_t,
                                                                     std::span<double>,
                                                                     std::span<double>,
                                                                     const EigControl<double>&);
// Long double, where a randomization test computes a statistic again more accurately.
extern template EigResult symmetricEigen<EigForm::Scaled, long double>(
    std::ptrdiff_t, std::span<long double>, std::span<long double>, const EigControl<long double>&);

// The first of the two steps alone, silently: Householder reduction to tridiagonal
// form with the transformations accumulated, in the form's arithmetic (tol as in
// EigControl). a as for symmetricEigen on entry; on return a holds the orthogonal Q
// by columns and the matrix is Q T Q', T having diagonal[i] on its diagonal and
// offDiagonal[i] at (i, i - 1) for i >= 1 (offDiagonal[0] = 0). False (nothing
// computed) when n < 1 or a span is too short for n.
template <EigForm Form, typename T>
bool householderTridiagonal(std::ptrdiff_t n, std::span<T> a, std::span<T> diagonal,
                            std::span<T> offDiagonal, T tol = T(0));

extern template bool householderTridiagonal<EigForm::Scaled, double>(std::ptrdiff_t,
                                                                     std::span<double>,
                                                                     std::span<double>,
                                                                     std::span<double>, double);
extern template bool householderTridiagonal<EigForm::Tolerance, float>(std::ptrdiff_t,
                                                                       std::span<float>,
                                                                       std::span<float>,
                                                                       std::span<float>, float);

}  // namespace fw::eng
