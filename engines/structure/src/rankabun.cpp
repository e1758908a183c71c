// Dominance-curve statistics (see rankabun.h). Single precision throughout
// except the sum of squared deviations, which is added in double.
#include "fenwix/structure/rankabun.h"

#include <cmath>

#include "fenwix/engine/sorting.h"

namespace fw::structure::rankabun {

int columnStats(const fw::eng::DataView& x, int k, std::span<float> table) {
  const int n = x.items;
  float sum = 0.0f;
  for (int i = 0; i < n; ++i) {
    sum += x.at(i, k);
    if (x.at(i, k) < 0.0f) return kErrNegative;
  }
  if (sum == 0.0f) return kErrEmptyColumn;
  const float mean = sum / static_cast<float>(n);
  int freq = 0;
  double ss = 0.0;
  for (int i = 0; i < n; ++i) {
    const float v = x.at(i, k);
    if (v != 0.0f) ++freq;
    const double dev = static_cast<double>(v) - mean;
    ss += dev * dev;
  }
  if (n < kMinRows) return kErrFewRows;
  const float var = static_cast<float>(ss / (n - 1));
  const float sd = std::sqrt(var);
  float* row = table.data() + static_cast<std::size_t>(k) * kStatCount;
  row[Sum] = sum;
  row[Freq] = static_cast<float>(freq);
  row[Mean] = mean;
  row[SDev] = sd;
  row[LogSum] = std::log10(sum);
  row[CV] = 100.0f * sd / mean;
  row[VM] = var / mean;
  return 0;
}

void rankColumns(std::span<float> table, int columns, Stat key, Stat rank) {
  const std::size_t p = static_cast<std::size_t>(columns);
  std::vector<float> keys(p);
  for (std::size_t j = 0; j < p; ++j) keys[j] = table[j * kStatCount + key];
  std::vector<std::int32_t> index(p);
  fw::eng::indexSort(keys, index);
  // index[q] is the column at ascending position q + 1.
  for (std::size_t q = 0; q < p; ++q)
    table[static_cast<std::size_t>(index[q]) * kStatCount + rank] =
        static_cast<float>(columns - static_cast<int>(q));
}

}  // namespace fw::structure::rankabun
