#include "fenwix/nms/run_budget.h"

#include <algorithm>

#include "fenwix/nms/rank.h"

namespace fw::nms {

namespace {

// A ranking in the making beside the distances it ranks, on `threads` threads.
double rankingInMaking(std::size_t pairs, int threads) {
  return static_cast<double>(rankingBytes(pairs, threads)) +
         static_cast<double>(pairs) * sizeof(float) + 1.0;
}

}  // namespace

RunBudget runBudget(std::size_t pairs, int workers, int runs) {
  RunBudget b;
  const double m = static_cast<double>(pairs);
  b.threads = std::max(
      1, std::min(workers, static_cast<int>(kThreadBytes / (m * kSolutionBytesPerPair + 1.0))));
  b.batch = std::max(b.threads, static_cast<int>(std::min<double>(
                                    runs, kBatchBytes / (m * kHeldBytesPerPair + 1.0))));
  // The rankings of a full round go on one thread each.
  b.rankings =
      std::max(1, std::min(b.threads, static_cast<int>(kThreadBytes / rankingInMaking(pairs, 1))));
  return b;
}

double rankingPhaseBytes(std::size_t pairs, int rankings, int threads) {
  return rankings * rankingInMaking(pairs, threads);
}

}  // namespace fw::nms
