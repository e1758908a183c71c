// How many randomized runs to draw before each parallel evaluation: as many as
// keep the cores busy between two hand-overs (starting threads costs more than a
// light run), few enough that the drawn labels stay within 16 MB and one batch
// within about 2e8 operations, so the gauge and a cancel request are seen every
// fraction of a second.
#pragma once

#include <algorithm>
#include <cstdint>

namespace fw::grouptests {

inline int runsPerBatch(std::int64_t labelsPerRun, std::int64_t workPerRun) {
  constexpr std::int64_t kBatchLabels = std::int64_t{1} << 22;
  constexpr std::int64_t kBatchWork = 200'000'000;
  const std::int64_t byLabels = kBatchLabels / std::max<std::int64_t>(1, labelsPerRun);
  const std::int64_t byWork = kBatchWork / std::max<std::int64_t>(1, workPerRun);
  return static_cast<int>(std::clamp<std::int64_t>(std::min(byLabels, byWork), 1, 1 << 20));
}

}  // namespace fw::grouptests
