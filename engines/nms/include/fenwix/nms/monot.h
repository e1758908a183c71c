// The monotone regression of one NMS iteration split into stretches of the ranking
// that are solved independently and then checked against each other.
//
// Run on its own, a stretch [begin, end) of the ranking goes through exactly the
// merges it goes through inside the whole regression, provided nothing crosses its
// edges: the last block of the stretch before it stays strictly below every mean the
// stretch tests against an empty stack, and every mean the stretch before it tests
// upward in its final downward merges stays strictly below the stretch's first
// starting block. When both hold at every edge, the stretches' blocks side by side
// are the whole regression's blocks, every sum added in the same order; an edge that
// fails joins its two stretches, which are solved again as one. So the result is
// bit for bit that of the regression over the whole ranking, whichever edges are
// tried; good edges only make it faster. The edges are taken at corners of the lower
// convex hull of the cumulative distances, where the fitted values step up, and the
// independent stretches run sixteen or eight at a time on the wider instructions where
// the machine has them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "fenwix/nms/kernel.h"

namespace fw::nms {

// A starting block as the lanes read it: its sum (a tied run's added in order) in the
// low 32 bits, its length in the high 32 (0 inside a tied run).
using PackedBlock = std::uint64_t;

// One stretch of the ranking solved on its own, and what its edges were tested with.
struct MonotStretch {
  std::uint32_t begin = 0;  // positions [begin, end) of the ranking
  std::uint32_t end = 0;
  std::uint32_t blocks = 0;  // its fitted blocks, left to right at work[begin ..)
  float first = 0.0f;        // the mean of its first starting block
  float last = 0.0f;         // the mean of its last fitted block
  float bottom = 0.0f;       // the least mean tested downward against an empty stack
  float endHigh = 0.0f;      // the greatest mean tested upward in its final downward merges
};
// (bottom and endHigh are NaN when any mean they cover is: an edge then fails.)

// The regression of positions [begin, end) alone, its blocks left at work[begin ..).
// ties is the list of the whole ranking (findTies); begin and end do not split a run.
MonotStretch monotStretch(std::span<MonotBlock> work, std::span<const float> dist,
                          std::span<const TieRun> ties, std::uint32_t begin, std::uint32_t end);

// Whether the stretch right may follow the stretch left unchanged (see above).
inline bool stretchesJoin(const MonotStretch& left, const MonotStretch& right) {
  return left.endHigh < right.first && left.last < right.bottom;
}

// The regression of successive iterations over one ranking: keeps the starting-block
// lengths and the work arrays of the split from one iteration to the next.
class MonotPlan {
 public:
  // A new ranking. ties as given by findTies for it.
  void reset(std::span<const TieRun> ties, std::size_t pairs);
  // The fitted blocks of dist, left to right in work[0..returned count), the same bits
  // as monotBlocks(work, dist, ties).
  std::size_t run(std::span<MonotBlock> work, std::span<const float> dist,
                  std::span<const TieRun> ties);
  // Split even where the lanes are missing, solving every stretch with the
  // one-at-a-time code (for tests of the splitting itself).
  void setSplitOneAtATime(bool on) { oneAtATime_ = on; }

  // What the last run did, for tests and benchmarks.
  struct Counts {
    std::size_t stretches = 0;  // stretches solved at first (1: the whole ranking at once)
    std::size_t joined = 0;     // edges that failed and were solved again
  };
  const Counts& counts() const { return counts_; }

 private:
  void chooseEdges(std::span<const float> dist, std::span<const TieRun> ties);
  void solveStretches(std::span<MonotBlock> work, std::span<const float> dist,
                      std::span<const TieRun> ties);
  void findEdges(std::size_t a, std::size_t b, std::uint32_t lo, std::uint32_t hi);

  std::size_t pairs_ = 0;
  std::vector<std::int32_t>
      startLen_;             // length of the starting block at each position, 0 inside a run
  int resting_ = 0;          // iterations left to solve whole after too few stretches
  std::vector<double> cum_;  // cumulative sums of the distances
  std::vector<double> slopes_;
  std::vector<std::uint32_t> edges_;
  std::vector<MonotStretch> stretches_;
  std::vector<MonotStretch> joined_;
  std::vector<MonotStretch> laneWork_;
  std::vector<PackedBlock> packed_;  // the starting blocks for the lanes
  bool oneAtATime_ = false;
  bool wide_ = false;
  Counts counts_;
};

// The lanes the kernel path runs the stretches in: eight on the eight-pair path, none one
// pair at a time or where the machine lacks the instructions.
int monotLaneCount();
// monotLaneCount() != 0.
bool monotLanesAvailable();

// cum[k] := the sum of dist[0..k) for k = 0..m (in double, added several at a time with
// the lanes' instructions; nothing done where there are no lanes).
void cumulativeSumsWide(std::span<const float> dist, double* cum);

// The first position k of lo..hi where cum[k] - slope * k is least (an infinite entry,
// a position inside a tied run, never is); 0 when there is none or there are no lanes.
std::uint32_t lowestBelowWide(const double* cum, std::uint32_t lo, std::uint32_t hi, double slope);

// out[q] := the starting block at each position q of dist; false (nothing done) where there
// are no lanes. startLen as kept by MonotPlan.
bool packStartingBlocks(std::span<const float> dist, std::span<const std::int32_t> startLen,
                        std::span<const TieRun> ties, PackedBlock* out);

// Solves the stretches in the lanes; false (nothing done) where there are none. Each
// stretch's blocks go to work[begin ..) and its MonotStretch fields are filled in.
bool monotStretchesWide(std::span<MonotBlock> work, std::span<const PackedBlock> blocks,
                        std::span<MonotStretch> stretches);

}  // namespace fw::nms
