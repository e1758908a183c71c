// PCA's eigenanalysis (see eigsym.h).
#include "fenwix/ordination/eigsym.h"

#include <limits>
#include <vector>

namespace fw::ord {

// Only the eigenvalues are reversed to descending order; `a` stays as the solver leaves it, so
// rowScores and loadings read the vector of axis k at column p - 1 - k.
EigResult eigsym(std::size_t n, std::span<double> a, std::span<float> values,
                 fw::eng::ProgressSink* progress, std::span<double> exact) {
  if (values.size() < n || (!exact.empty() && exact.size() < n)) return {EigStatus::NoMatrix, 0};
  std::vector<double> ascending(n);
  fw::eng::EigControl<double> control{std::numeric_limits<double>::epsilon()};
  control.progress = progress;
  const EigResult r = fw::eng::symmetricEigen<fw::eng::EigForm::Scaled, double>(
      static_cast<std::ptrdiff_t>(n), a, ascending, control);
  // On failure `values` and `exact` keep their previous contents.
  if (!r.ok()) return r;
  // Largest first, in single precision.
  for (std::size_t i = 0; i < n; ++i) values[n - 1 - i] = static_cast<float>(ascending[i]);
  // The unrounded doubles serve the randomization test, whose bounds are finer than single
  // precision.
  if (!exact.empty())
    for (std::size_t i = 0; i < n; ++i) exact[n - 1 - i] = ascending[i];
  return r;
}

}  // namespace fw::ord
