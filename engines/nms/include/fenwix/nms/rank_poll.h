// What a ranking polls between its pieces of work (a row of pair keys, a pass of the
// sort, a fill), so that the run's gauge moves and a cancel is seen while it ranks. The
// pieces may run on any thread: the poll itself decides whether to call the gauge.
#pragma once

#include <chrono>
#include <functional>

#include "fenwix/engine/parallel.h"

namespace fw::nms {

// True stops the ranking, which then throws RankStopped; an empty poll is never called.
using RankPoll = std::function<bool()>;

struct RankStopped {};

inline void pollRanking(const RankPoll& poll) {
  if (poll && poll()) throw RankStopped{};
}

// The threads a ranking spreads its pieces over: `threads`, or with 0 the workerCount().
inline int rankingThreads(int threads) { return threads > 0 ? threads : eng::workerCount(); }

// parallelFor for the pieces of a ranking: with a poll, the thread that has done its share
// polls too while the other threads finish theirs.
inline void rankFor(int begin, int end, const std::function<void(int)>& body, const RankPoll& poll,
                    int threads = 0) {
  if (!poll) return eng::parallelFor(begin, end, body, threads);
  eng::parallelForPolled(
      begin, end, body, threads, [&] { pollRanking(poll); }, std::chrono::milliseconds(50));
}

}  // namespace fw::nms
