// What a ranking polls between its pieces of work (a row of pair keys, a pass of the
// sort, a fill), so that the run's gauge moves and a cancel is seen while it ranks. The
// pieces may run on any thread: the poll itself decides whether to call the gauge.
#pragma once

#include <functional>

namespace fw::nms {

// True stops the ranking, which then throws RankStopped; an empty poll is never called.
using RankPoll = std::function<bool()>;

struct RankStopped {};

inline void pollRanking(const RankPoll& poll) {
  if (poll && poll()) throw RankStopped{};
}

}  // namespace fw::nms
