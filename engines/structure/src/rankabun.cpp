// Dominance-curve statistics (see rankabun.h). Single precision throughout except the
// totals and the sum of squared deviations, which are added in double, and the spread
// of abundances whose variance leaves the range of single precision.
#include "fenwix/structure/rankabun.h"

#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "fenwix/engine/exact_data.h"
#include "fenwix/engine/sorting.h"
#include "fenwix/formats/moments.h"

namespace fw::structure::rankabun {

int columnStats(const fw::eng::DataView& x, int k, std::span<float> table) {
  const int n = x.items;
  // The total in double: a sum of values near the single-precision top, or of values
  // whose partial sums round away, is held to the value stored.
  double wideSum = 0.0;
  bool whole = true;  // every value a whole number up to 2^24: its own decimal
  for (int i = 0; i < n; ++i) {
    const float v = x.at(i, k);
    wideSum += v;
    if (v < 0.0f) return kErrNegativeNotAllowed;
    whole = whole && v <= 0x1p24f && static_cast<float>(static_cast<int>(v)) == v;
  }
  if (wideSum == 0.0) return kErrEmptyColumns;
  const float sum = static_cast<float>(wideSum);
  // The squared deviations from the mean in double, not from the mean as single precision
  // stores it (off by up to half a unit at abundances of millions), of the values as typed
  // (their decimals): the singles' own rounding is a 470th of the spread of values of
  // 60.0027 to 60.0036. Counts are their own decimals.
  const auto single = [&](std::size_t i) { return x.at(static_cast<int>(i), k); };
  std::vector<double> typed;
  if (!whole) {
    typed.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
      typed[static_cast<std::size_t>(i)] = fw::eng::decimalValue(x.at(i, k));
  }
  const fw::stats::Deviations spread =
      whole ? fw::stats::deviationsOf(static_cast<std::size_t>(n), single)
            : fw::stats::deviations(std::span<const double>(typed));
  const float mean = static_cast<float>(wideSum / n);
  int freq = 0;
  for (int i = 0; i < n; ++i)
    if (x.at(i, k) != 0.0f) ++freq;
  const double ss = spread.m2;
  if (n < kMinRows) return kErrFewRows;
  const double wideVar = ss / (n - 1);
  const float var = static_cast<float>(wideVar);
  float* row = table.data() + static_cast<std::size_t>(k) * kStatCount;
  row[Sum] = sum;
  row[Freq] = static_cast<float>(freq);
  row[Mean] = mean;
  row[LogSum] = std::log10(sum);
  if ((var >= std::numeric_limits<float>::min() && std::isfinite(var)) || wideVar == 0.0) {
    const float sd = std::sqrt(var);
    row[SDev] = sd;
    row[CV] = 100.0f * sd / mean;
    row[VM] = var / mean;
  } else {
    // Abundances below about 1e-19 (or above about 1e19) have a variance beyond the
    // normal range of single precision: the spread and the ratios, which fit, come from
    // the double variance.
    const double sd = std::sqrt(wideVar);
    row[SDev] = static_cast<float>(sd);
    row[CV] = static_cast<float>(100.0 * sd / mean);
    row[VM] = static_cast<float>(wideVar / mean);
  }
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
