// Ranking on (value, position) records: the comparisons and the exchanges are
// those of the indexed sort, so the permutation is the same, while each step
// reads one record rather than an index and then a value elsewhere in memory.
#include "fenwix/nms/rank.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace fw::nms {

void rankPairs(std::span<const float> values, int n, RankedPairs& out) {
  struct Record {
    float value;
    std::int32_t pos;
  };
  const auto m = static_cast<std::int64_t>(values.size());
  std::vector<Record> rec(static_cast<std::size_t>(m));
  for (std::int64_t q = 0; q < m; ++q) rec[q] = {values[q], static_cast<std::int32_t>(q)};
  Record* const r = rec.data();
  for (std::int64_t gap = m / 2; gap > 0; gap /= 2) {
    for (std::int64_t u = 0; u < m - gap; ++u) {
      for (std::int64_t v = u; v >= 0; v -= gap) {
        // The single-precision difference, strictly above 0: equal values never swap.
        const float diff = r[v].value - r[v + gap].value;
        if (!(diff > 0.0f)) break;
        std::swap(r[v], r[v + gap]);
      }
    }
  }
  // Position hi(hi-1)/2 + lo is the pair (hi, lo): find hi among the row starts.
  std::vector<std::int64_t> rowStart(static_cast<std::size_t>(std::max(n, 1)));
  for (int hi = 0; hi < n; ++hi) rowStart[hi] = std::int64_t{hi} * (hi > 0 ? hi - 1 : 0) / 2;
  out.pairs.resize(static_cast<std::size_t>(m));
  out.diss.resize(static_cast<std::size_t>(m));
  for (std::int64_t q = 0; q < m; ++q) {
    const std::int64_t pos = r[q].pos;
    const auto hi = static_cast<std::int32_t>(
        std::upper_bound(rowStart.begin() + 1, rowStart.end(), pos) - rowStart.begin() - 1);
    out.pairs[q] = {hi, static_cast<std::int32_t>(pos - rowStart[hi])};
    out.diss[q] = r[q].value;
  }
}

}  // namespace fw::nms
