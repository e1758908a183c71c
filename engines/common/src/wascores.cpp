// Weighted averaging of row scores into column scores, summed in single precision
// in row order as the ordination engines have always done it.
#include "fenwix/engine/wascores.h"

#include <stdexcept>

namespace fw::eng {

ColumnScores weightedAverageScores(const DataView& x, std::span<const float> rowScores,
                                   int axes) {
  const int n = x.items;
  const int p = x.variables;
  if (!x.fits() || axes < 0 ||
      rowScores.size() < static_cast<std::size_t>(n) * static_cast<std::size_t>(axes))
    throw std::invalid_argument("weightedAverageScores: data or scores smaller than stated");
  ColumnScores out;
  out.columns = p;
  out.axes = axes;
  std::vector<float> total(static_cast<std::size_t>(p), 0.0f);
  for (int j = 0; j < p; ++j) {
    for (int i = 0; i < n; ++i) {
      const float value = x.at(i, j);
      if (value < 0.0f) {
        out.outcome = WaOutcome::NegativeData;
        return out;
      }
      total[j] += value;
    }
  }
  if (axes > 0) {
    for (int j = 0; j < p; ++j) {
      if (total[j] == 0.0f) {
        out.outcome = WaOutcome::EmptyColumn;
        return out;
      }
    }
  }
  out.scores.assign(static_cast<std::size_t>(p) * static_cast<std::size_t>(axes), 0.0f);
  for (int k = 0; k < axes; ++k) {
    const float* s = rowScores.data() + static_cast<std::size_t>(k) * n;
    for (int j = 0; j < p; ++j) {
      float sum = 0.0f;
      for (int i = 0; i < n; ++i) sum += x.at(i, j) * s[i];
      out.scores[static_cast<std::size_t>(k) * p + j] = sum / total[j];
    }
  }
  return out;
}

}  // namespace fw::eng
