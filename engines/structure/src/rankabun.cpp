// Dominance-curve statistics (see rankabun.h). The totals and the sums of squared
// deviations of the values as typed in double, the statistics kept in single precision.
#include "fenwix/structure/rankabun.h"

#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "fenwix/engine/sorting.h"
#include "fenwix/engine/typed_values.h"
#include "fenwix/formats/moments.h"

namespace fw::structure::rankabun {

int columnStats(const fw::eng::DataView& x, int k, std::span<float> table,
                const fw::eng::CellValues* kept) {
  const int n = x.items;
  // The values as typed (the worksheet's beside their singles, else the singles' decimals),
  // in double: the singles of 10000002.7 are whole numbers, and those of 60.0027 to 60.0036
  // carry a 470th of their spread into every deviation. Counts are their own decimals, and
  // their singles are taken as they are.
  const auto at = [&](int i) {
    return static_cast<std::size_t>(i) * x.itemStride +
           static_cast<std::size_t>(k) * x.variableStride;
  };
  // The total in double: a sum of values near the single-precision top, or of values
  // whose partial sums round away, is held to the value stored.
  double wideSum = 0.0;
  bool whole = kept == nullptr || kept->empty();  // every value a whole number up to 2^24
  for (int i = 0; i < n; ++i) {
    const float v = x.data[at(i)];
    wideSum += v;
    if (v < 0.0f) return kErrNegativeNotAllowed;
    whole = whole && v <= 0x1p24f && static_cast<float>(static_cast<int>(v)) == v;
  }
  std::vector<double> typed;
  if (!whole) {
    typed.resize(static_cast<std::size_t>(n));
    wideSum = 0.0;
    for (int i = 0; i < n; ++i) {
      const double v = fw::eng::typedValue(x.data[at(i)], kept, at(i));
      typed[static_cast<std::size_t>(i)] = v;
      wideSum += v;
    }
  }
  if (wideSum == 0.0) return kErrEmptyColumns;
  const float sum = static_cast<float>(wideSum);
  // The squared deviations from the mean in double, not from the mean as single precision
  // stores it (off by up to half a unit at abundances of millions).
  const auto single = [&](std::size_t i) { return x.at(static_cast<int>(i), k); };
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
