// Ranking on (value, position) records: the comparisons and the exchanges are
// those of the indexed sort, so the permutation is the same, while each step
// reads one record rather than an index and then a value elsewhere in memory.
#include "fenwix/nms/rank.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "fenwix/engine/parallel.h"
#include "fenwix/nms/solve.h"

namespace fw::nms {

namespace {
// Chains of one pass that a thread takes at a time: enough neighbouring records to
// read whole cache lines along a row of the pass.
constexpr std::int64_t kChainsPerBlock = 32;
// Records that a thread fills, or turns into pairs, at a time at least.
constexpr std::int64_t kRecordsPerFill = std::int64_t{1} << 16;
}  // namespace

void rankPairs(std::span<const float> values, int n, RankedPairs& out) {
  struct Record {
    float value;
    std::int32_t pos;
  };
  const auto m = static_cast<std::int64_t>(values.size());
  const int threads = fw::eng::workerCount();
  // The records, and the ranking below, are written in full before they are read:
  // none is zero-filled first. Both fill in blocks on all cores.
  std::vector<Record, Uninitialized<Record>> rec(static_cast<std::size_t>(m));
  Record* const r = rec.data();
  const int fillBlocks = static_cast<int>(std::min<std::int64_t>(
      std::max<std::int64_t>(m / kRecordsPerFill, 1), std::int64_t{8} * threads));
  fw::eng::parallelFor(0, fillBlocks, [&](int b) {
    for (std::int64_t q = m * b / fillBlocks; q < m * (b + 1) / fillBlocks; ++q)
      r[q] = {values[q], static_cast<std::int32_t>(q)};
  });
  // One insertion step of the pass with this gap: record u + gap moves down its chain.
  const auto insert = [r](std::int64_t u, std::int64_t gap) {
    for (std::int64_t v = u; v >= 0; v -= gap) {
      // The single-precision difference, strictly above 0: equal values never swap.
      const float diff = r[v].value - r[v + gap].value;
      if (!(diff > 0.0f)) break;
      std::swap(r[v], r[v + gap]);
    }
  };
  for (std::int64_t gap = m / 2; gap > 0; gap /= 2) {
    // A pass touches each chain of positions u mod gap apart on its own, in the order
    // of u; chains never meet, so with many of them they are shared out over the
    // cores in blocks, each block taking its chains' steps in the same order, row by
    // row of the pass. The permutation is the one the pass makes one step at a time.
    if (threads > 1 && gap >= kChainsPerBlock * 2) {
      const std::int64_t blocks = std::min<std::int64_t>(gap / kChainsPerBlock, 8 * threads);
      fw::eng::parallelFor(0, static_cast<int>(blocks), [&](int b) {
        const std::int64_t c0 = gap * b / blocks, c1 = gap * (b + 1) / blocks;
        for (std::int64_t row = 0; row < m - gap; row += gap)
          for (std::int64_t u = row + c0; u < std::min(row + c1, m - gap); ++u) insert(u, gap);
      });
    } else {
      for (std::int64_t u = 0; u < m - gap; ++u) insert(u, gap);
    }
  }
  // Position hi(hi-1)/2 + lo is the pair (hi, lo): find hi among the row starts.
  std::vector<std::int64_t> rowStart(static_cast<std::size_t>(std::max(n, 1)));
  for (int hi = 0; hi < n; ++hi) rowStart[hi] = std::int64_t{hi} * (hi > 0 ? hi - 1 : 0) / 2;
  out.pairs.clear();
  out.pairs.resize(static_cast<std::size_t>(m));
  out.diss.clear();
  out.diss.resize(static_cast<std::size_t>(m));
  Pair* const pairs = out.pairs.data();
  float* const diss = out.diss.data();
  fw::eng::parallelFor(0, fillBlocks, [&](int b) {
    for (std::int64_t q = m * b / fillBlocks; q < m * (b + 1) / fillBlocks; ++q) {
      const std::int64_t pos = r[q].pos;
      const auto hi = static_cast<std::int32_t>(
          std::upper_bound(rowStart.begin() + 1, rowStart.end(), pos) - rowStart.begin() - 1);
      pairs[q] = {hi, static_cast<std::int32_t>(pos - rowStart[hi])};
      diss[q] = r[q].value;
    }
  });
}

}  // namespace fw::nms
