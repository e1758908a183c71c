// All eigenvalues and eigenvectors of a real symmetric matrix: Householder
// reduction to tridiagonal form with the transformations accumulated, then the
// QL method with origin shifts (the published TRED2 and early TQL2 procedures),
// in double precision, in place, O(n^3) with three work vectors of n doubles.
// On return column i of the matrix is the unit eigenvector of the i-th smallest
// eigenvalue and `values` holds the eigenvalues largest first.
#pragma once

#include <cstddef>
#include <span>

#include "fenwix/engine/progress.h"

namespace fw::ord {

// How a call of eigsym ended.
enum class EigStatus : int {
  Ok = 0,
  Cancelled = 1,      // the user asked to stop at a gauge step (the engine reports 50)
  NoConvergence = 2,  // one eigenvalue took more than kEigMaxIterations (the engine reports 30)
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

// a: n*n doubles by columns; on entry its lower triangle (row >= column) holds
// the matrix, the upper triangle is ignored; on return column i is the
// eigenvector of the i-th smallest eigenvalue (ascending order), each with the
// sign the rotations leave it with. values: n floats, largest first.
// progress: null works silently; otherwise the caption is shown and the gauge
// moved through 4n steps, and a cancel reply ends the call (a and values are
// then partly computed and must not be used, as after NoConvergence).
EigResult eigsym(std::size_t n, std::span<double> a, std::span<float> values,
                 fw::eng::ProgressSink* progress);

}  // namespace fw::ord
