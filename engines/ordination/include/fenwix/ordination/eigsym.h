// PCA's eigenanalysis: the symmetric eigen routine of the engine common library in
// its scaled form, in double precision, with the eigenvalues handed back largest
// first in single precision.
#pragma once

#include <cstddef>
#include <span>

#include "fenwix/engine/eigen.h"
#include "fenwix/engine/progress.h"

namespace fw::ord {

using fw::eng::EigResult;
using fw::eng::EigStatus;
using fw::eng::kEigCaption;
using fw::eng::kEigMaxIterations;

// a: n*n doubles by columns; on entry its lower triangle (row >= column) holds
// the matrix, the upper triangle is ignored; on return column i is the
// eigenvector of the i-th smallest eigenvalue (ascending order), each with the
// sign the rotations leave it with. values: n floats, largest first.
// progress: null works silently; otherwise the caption is shown and the gauge
// moved through 4n steps, and a cancel reply ends the call (a and values are
// then partly computed and must not be used, as after NoConvergence).
// n < 1 is refused (NoMatrix). `exact`, when given (n doubles), receives the
// eigenvalues largest first as computed, before their rounding to single.
EigResult eigsym(std::size_t n, std::span<double> a, std::span<float> values,
                 fw::eng::ProgressSink* progress, std::span<double> exact = {});

}  // namespace fw::ord
