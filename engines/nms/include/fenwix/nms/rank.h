// The ranking of the dissimilarities that every NMS run starts from: the packed
// lower triangle (pair (hi, lo) at position hi(hi-1)/2 + lo) sorted ascending by
// the diminishing-gap insertion sort of the common ranking routine, so that tied
// values end in the same order, here on contiguous (value, position) records.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "fenwix/engine/distance.h"
#include "fenwix/nms/kernel.h"
#include "fenwix/nms/rank_poll.h"
#include "fenwix/nms/solve.h"

namespace fw::nms {

struct RankedPairs {
  // Written in full by the ranking, so never zero-filled first.
  std::vector<Pair, Uninitialized<Pair>> pairs;   // the two points of each pair, in ranked order
  std::vector<float, Uninitialized<float>> diss;  // their dissimilarities, ascending
  // The tie group of each, ascending: pairs tie exactly when they share a group.
  std::vector<std::uint32_t> group;
};

// Ranks the packed dissimilarities of n points (values.size() == n(n-1)/2), held
// exactly as they are: equal values tie. `poll` is polled between the passes of the sort.
// `threads`: the threads the ranking spreads its pieces over (0: the workerCount()); the
// ranking is the same whatever their number.
void rankPairs(std::span<const float> values, int n, RankedPairs& out, const RankPoll& poll = {},
               int threads = 0);

// Ranks them by their tie groups (tieGroups, in the same packed order): the order of
// the groups, and within a group the order the sort leaves equal values in. A group's
// pairs all read the dissimilarity of its first ranked pair.
void rankPairs(std::span<const float> values, std::span<const std::uint32_t> groups, int n,
               RankedPairs& out, const RankPoll& poll = {}, int threads = 0);

// Ranks the dissimilarities `dist` of the n items of `data` (n by p, column by column) by
// their tie groups, which the data's decimals decide (tie_groups.h): the keys, their
// groups, then the ranking, each array let go once the next step no longer reads it.
void rankByTies(eng::DistanceMeasure measure, std::span<const float> data, int n, int p,
                std::span<const float> dist, RankedPairs& out, const RankPoll& poll = {},
                int threads = 0);
// The same with the ties decided by the values as typed (`typed`, n by p, column by column),
// where the singles do not hold them.
void rankByTies(eng::DistanceMeasure measure, std::span<const double> typed, int n, int p,
                std::span<const float> dist, RankedPairs& out, const RankPoll& poll = {},
                int threads = 0);

// The most rankByTies holds at once for so many pairs, the ranking it returns included,
// beside its data and its dissimilarities (and a few bytes an item).
std::size_t rankingBytes(std::size_t pairs, int threads);

}  // namespace fw::nms
