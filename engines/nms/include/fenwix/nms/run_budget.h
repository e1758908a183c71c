// What SCALER's runs may hold at once: 2 GiB across its threads (the workspaces of the
// solutions, or the rankings of randomized runs in the making) and 768 MiB for the
// randomized runs of a batch held from their distances to their writing.
#pragma once

#include <cstddef>

namespace fw::nms {

inline constexpr double kThreadBytes = 2.0 * 1024 * 1024 * 1024;
inline constexpr double kBatchBytes = 768.0 * 1024 * 1024;

// A solution's workspace (20 bytes a pair, and 20 more for the split regression) and the
// ranking it reads (16 bytes a pair).
inline constexpr std::size_t kSolutionBytesPerPair = 56;
// A randomized run held in its batch: its distances, then its ranking.
inline constexpr std::size_t kHeldBytesPerPair = 16;

struct RunBudget {
  int threads = 1;   // solutions at once
  int batch = 1;     // randomized runs in a batch
  int rankings = 1;  // randomized runs ranked at once, the workspaces let go meanwhile
};

// The budget of a job of `runs` runs on `pairs` pairs with `workers` threads to be had:
// at least one of each, and at least one randomized run a thread in a batch.
RunBudget runBudget(std::size_t pairs, int workers, int runs);

// What the threads hold at most while a batch's randomized runs are ranked: `rankings`
// rankings at once, each beside its distances.
double rankingPhaseBytes(std::size_t pairs, int rankings, int threads);

}  // namespace fw::nms
