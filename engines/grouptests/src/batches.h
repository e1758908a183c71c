// How many randomized runs to draw before each parallel evaluation: as many as
// keep the cores busy between two hand-overs (starting threads costs more than a
// light run), few enough that the drawn labels stay within 16 MB and that each of the
// `threads` sharing a batch has about 2.5e7 operations of it, so the gauge and a cancel
// request are seen every fraction of a second on one thread as on all of them.
#pragma once

#include <algorithm>
#include <cstdint>

namespace fw::grouptests {

// The most operations of one batch that one thread is given.
inline constexpr std::int64_t kBatchWorkPerThread = 25'000'000;

inline int runsPerBatch(std::int64_t labelsPerRun, std::int64_t workPerRun, int threads) {
  constexpr std::int64_t kBatchLabels = std::int64_t{1} << 22;
  const std::int64_t byLabels = kBatchLabels / std::max<std::int64_t>(1, labelsPerRun);
  const std::int64_t byWork =
      kBatchWorkPerThread * std::max(1, threads) / std::max<std::int64_t>(1, workPerRun);
  return static_cast<int>(std::clamp<std::int64_t>(std::min(byLabels, byWork), 1, 1 << 20));
}

}  // namespace fw::grouptests
