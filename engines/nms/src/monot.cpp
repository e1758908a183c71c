// Kruskal's up-and-down blocks monotone regression of the configuration distances
// on the order of the dissimilarities, with tied dissimilarities starting as one
// block, and the list of tied runs it reads.
#include "fenwix/nms/monot.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "fenwix/nms/kernel.h"

namespace fw::nms {
void findTies(std::span<const std::uint32_t> groups, std::vector<TieRun>& runs) {
  runs.clear();
  const std::size_t m = groups.size();
  for (std::size_t p = 0; p < m;) {
    std::size_t end = p + 1;
    while (end < m && groups[end] == groups[p]) ++end;
    if (end - p > 1)
      runs.push_back({static_cast<std::uint32_t>(p), static_cast<std::uint32_t>(end - p)});
    p = end;
  }
  runs.push_back({kNoTie, 0});
}

namespace {

// Where the run of equal dissimilarities that starts at `next` ends, read from diss.
struct TiesFromDiss {
  const float* ds;
  std::size_t total;
  std::size_t end(std::size_t next) {
    std::size_t e = next + 1;
    while (e < total && ds[e] == ds[next]) ++e;
    return e;
  }
};

// The same from the list of tied runs; `next` only ever moves forward. `origin` is the
// position in the whole ranking of the first element the regression sees.
struct TiesFromRuns {
  const TieRun* run;
  std::size_t origin = 0;
  std::size_t end(std::size_t next) {
    if (next + origin != run->start) return next + 1;
    return next + (run++)->length;
  }
};

// Records nothing: the regression over the whole ranking.
struct NoRecord {
  void firstBlock(float /*mean*/) {}
  void bottomTest(float /*mean*/) {}
  void endTest(float /*mean*/) {}
};

// The blocks left of the current one are finished and sit on a stack (stack[0..top));
// the blocks right of it are still the starting blocks (single elements and runs
// of ties), so the next block is read straight from dist. The merges and the
// order of every float operation are those of the block-table formulation. The
// current block lives in locals, so the merge chain stays in registers. Returns
// the number of blocks left on the stack, in order. The recorder is told the current
// mean at every downward test that finds the stack empty, and at every upward test
// of the final downward merges (a later element would be tested against it there).
template <class Ties, class Record = NoRecord>
std::size_t monotCore(MonotBlock* const stack, std::span<const float> dist, Ties ties,
                      Record&& rec = Record{}) {
  const std::size_t total = dist.size();
  if (total == 0) return 0;
  const float* const d = dist.data();
  std::size_t next = 0;  // first element not yet in a block
  // The starting block at `next`: a single element, or a run of equal diss summed in order.
  auto take = [&]() -> MonotBlock {
    const float first = d[next];
    const std::size_t end = ties.end(next);
    if (end == next + 1) {
      next = end;
      return {first, first, 1};
    }
    float s = first;
    for (std::size_t q = next + 1; q < end; ++q) s += d[q];
    const auto count = static_cast<std::int32_t>(end - next);
    next = end;
    return {s, s / static_cast<float>(count), count};
  };
  std::size_t top = 0;
  MonotBlock cur = take();
  rec.firstBlock(cur.mean);
  // Down: merges the current block into the previous one unless that lies strictly below.
  auto mergeDown = [&]() -> bool {
    if (top == 0) {
      rec.bottomTest(cur.mean);
      return false;
    }
    if (stack[top - 1].mean < cur.mean) return false;
    const MonotBlock& prev = stack[--top];
    cur.sum = prev.sum + cur.sum;
    cur.count = prev.count + cur.count;
    cur.mean = cur.sum / static_cast<float>(cur.count);
    return true;
  };
  while (next < total) {
    const MonotBlock pending = take();
    for (;;) {
      // Up: merge with the next block unless it lies strictly above the current mean;
      // the merged block then tests downward once and upward again with a new block.
      if (!(cur.mean < pending.mean)) {
        cur.sum = cur.sum + pending.sum;
        cur.count += pending.count;
        cur.mean = cur.sum / static_cast<float>(cur.count);
        mergeDown();
        break;
      }
      // Up satisfied: a downward merge tests upward again against the same block.
      if (mergeDown()) continue;
      stack[top++] = cur;
      cur = pending;
      break;
    }
  }
  do {
    rec.endTest(cur.mean);
  } while (mergeDown());
  stack[top++] = cur;
  return top;
}

// What a stretch's edges are tested with. NaN sticks: a NaN mean makes every test
// against it fail, so its edge must fail too.
struct EdgeRecord {
  MonotStretch& out;
  void firstBlock(float mean) { out.first = mean; }
  void bottomTest(float mean) {
    if (out.bottom == out.bottom && !(mean >= out.bottom)) out.bottom = mean;
  }
  void endTest(float mean) {
    if (out.endHigh == out.endHigh && !(mean <= out.endHigh)) out.endHigh = mean;
  }
};

}  // namespace

MonotStretch monotStretch(std::span<MonotBlock> work, std::span<const float> dist,
                          std::span<const TieRun> ties, std::uint32_t begin, std::uint32_t end) {
  MonotStretch st;
  st.begin = begin;
  st.end = end;
  st.bottom = std::numeric_limits<float>::infinity();
  st.endHigh = -std::numeric_limits<float>::infinity();
  const TieRun* run =
      std::lower_bound(ties.data(), ties.data() + ties.size(), begin,
                       [](const TieRun& r, std::uint32_t pos) { return r.start < pos; });
  st.blocks =
      static_cast<std::uint32_t>(monotCore(work.data() + begin, dist.subspan(begin, end - begin),
                                           TiesFromRuns{run, begin}, EdgeRecord{st}));
  st.last = work[begin + st.blocks - 1].mean;
  return st;
}

void MonotPlan::reset(std::span<const TieRun> ties, std::size_t pairs) {
  pairs_ = pairs;
  startLen_.assign(pairs, 1);
  for (const TieRun& r : ties) {
    if (r.start == kNoTie) break;
    startLen_[r.start] = static_cast<std::int32_t>(r.length);
    std::fill_n(startLen_.begin() + r.start + 1, r.length - 1, 0);
  }
  resting_ = 0;
}

namespace {

// Stretches aimed at, over the whole ranking.
constexpr std::size_t kAimedStretches = 128;
// With fewer stretches than this the lanes would idle: the ranking is solved whole, and
// stays so for a few iterations before splitting is tried again.
constexpr std::size_t kFewStretches = 24;
constexpr int kRestAfterFew = 3;
// An element in a lane costs about this many times one solved one at a time (a lane step
// serves all the lanes but takes longer than a step of the one-at-a-time code).
constexpr double kLaneCost = 2.8;

// Among positions lo..hi, the first one where the cumulative sums lie lowest below a
// line of the given slope: cum[k] - slope * k least (never at an infinite cum, a position
// inside a tied run); 0 when there is none.
std::uint32_t lowestBelow(const double* cum, std::uint32_t lo, std::uint32_t hi, double slope) {
  std::uint32_t best = 0;
  double bestLevel = std::numeric_limits<double>::infinity();
  for (std::uint32_t k = lo; k <= hi; ++k) {
    const double level = cum[k] - slope * k;
    if (level < bestLevel) {
      best = k;
      bestLevel = level;
    }
  }
  return best;
}

}  // namespace

void MonotPlan::findEdges(std::size_t a, std::size_t b, std::uint32_t lo, std::uint32_t hi) {
  // The slopes a..b-1 ascending touch the cumulative sums at positions that ascend too.
  if (a >= b || lo > hi) return;
  const std::size_t mid = a + (b - a) / 2;
  const std::uint32_t k = wide_ ? lowestBelowWide(cum_.data(), lo, hi, slopes_[mid])
                                : lowestBelow(cum_.data(), lo, hi, slopes_[mid]);
  if (k == 0) return;
  edges_.push_back(k);
  findEdges(a, mid, lo, k);
  findEdges(mid + 1, b, k, hi);
}

void MonotPlan::chooseEdges(std::span<const float> dist, std::span<const TieRun> ties) {
  // The fitted values are the slopes of the lower convex hull of the cumulative sums;
  // a hull corner is a block edge. A line of slope s touches the hull at the corner
  // where the fitted values step past s, so slopes spread over the fitted values
  // find corners spread over the ranking: each slope is the mean distance near one
  // of kAimedStretches evenly spaced positions.
  const auto m = static_cast<std::uint32_t>(dist.size());
  cum_.resize(m + 1);
  if (wide_) {
    cumulativeSumsWide(dist, cum_.data());
  } else {
    double c = 0.0;
    for (std::uint32_t k = 0; k < m; ++k) {
      cum_[k] = c;
      c += dist[k];
    }
    cum_[m] = c;
  }
  slopes_.clear();
  const std::uint32_t span = std::max<std::uint32_t>(1, m / kAimedStretches);
  for (std::uint32_t at = 0; at + span <= m; at += span)
    slopes_.push_back((cum_[at + span] - cum_[at]) / span);
  // Positions inside a tied run cannot end a block: their sums become infinite.
  for (const TieRun& r : ties)
    for (std::uint32_t q = r.start + 1; r.start != kNoTie && q < r.start + r.length; ++q)
      cum_[q] = std::numeric_limits<double>::infinity();
  std::sort(slopes_.begin(), slopes_.end());
  slopes_.erase(std::unique(slopes_.begin(), slopes_.end()), slopes_.end());
  edges_.clear();
  edges_.push_back(0);
  if (m > 1) findEdges(0, slopes_.size(), 1, m - 1);
  edges_.push_back(m);
  std::sort(edges_.begin(), edges_.end());
  edges_.erase(std::unique(edges_.begin(), edges_.end()), edges_.end());
}

void MonotPlan::solveStretches(std::span<MonotBlock> work, std::span<const float> dist,
                               std::span<const TieRun> ties) {
  const std::size_t m = dist.size();
  // The lanes read each starting block whole: a tied run's sum, added in order, and its
  // length.
  if (wide_) packed_.resize(m);
  if (!wide_ || !packStartingBlocks(dist, startLen_, ties, packed_.data())) {
    for (MonotStretch& st : stretches_) st = monotStretch(work, dist, ties, st.begin, st.end);
    return;
  }
  // The lanes take the stretches longest first. A stretch much longer than the others
  // would keep one lane going alone long after the rest: the longest ones go one at a
  // time instead, as many as make the whole quickest, counting a stretch one at a time
  // by its length and the lanes by their longest stretch or their share of the work,
  // whichever is more, at kLaneCost times the cost of an element one at a time.
  laneWork_.assign(stretches_.begin(), stretches_.end());
  std::sort(laneWork_.begin(), laneWork_.end(), [](const MonotStretch& a, const MonotStretch& b) {
    return a.end - a.begin > b.end - b.begin;
  });
  std::size_t alone = 0;
  {
    const double lanes = monotLaneCount();
    double oneAtATime = 0.0;
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k <= laneWork_.size(); ++k) {
      const double longest = k < laneWork_.size() ? laneWork_[k].end - laneWork_[k].begin : 0.0;
      const double cost =
          oneAtATime + kLaneCost * std::max(longest, (static_cast<double>(m) - oneAtATime) / lanes);
      if (cost < best) best = cost, alone = k;
      oneAtATime += longest;
    }
  }
  for (std::size_t k = 0; k < alone; ++k) {
    MonotStretch& st = laneWork_[k];
    st = monotStretch(work, dist, ties, st.begin, st.end);
  }
  const std::span<MonotStretch> lanes(laneWork_.data() + alone, laneWork_.size() - alone);
  if (!monotStretchesWide(work, packed_, lanes)) {
    for (MonotStretch& st : lanes) st = monotStretch(work, dist, ties, st.begin, st.end);
  }
  for (const MonotStretch& done : laneWork_) {
    auto at =
        std::lower_bound(stretches_.begin(), stretches_.end(), done.begin,
                         [](const MonotStretch& st, std::uint32_t pos) { return st.begin < pos; });
    *at = done;
  }
}

std::size_t MonotPlan::run(std::span<MonotBlock> work, std::span<const float> dist,
                           std::span<const TieRun> ties) {
  counts_ = {};
  // The lanes follow the kernel path (none on the one-pair path).
  wide_ = !oneAtATime_ && monotLanesAvailable() &&
          dist.size() < static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 3);
  if (dist.size() != pairs_ || dist.size() >= kNoTie || dist.size() < 2 ||
      (!wide_ && !oneAtATime_) || (wide_ && resting_ > 0)) {
    if (resting_ > 0) --resting_;
    counts_.stretches = 1;
    return monotBlocks(work, dist, ties);
  }
  chooseEdges(dist, ties);
  if (wide_ && edges_.size() < kFewStretches + 1) {
    // Too few stretches to keep the lanes busy (a configuration still far from the
    // dissimilarities' order, with a few long blocks): the whole ranking at once is
    // faster, now and for the next few iterations.
    resting_ = kRestAfterFew;
    counts_.stretches = 1;
    return monotBlocks(work, dist, ties);
  }
  stretches_.clear();
  for (std::size_t e = 0; e + 1 < edges_.size(); ++e)
    stretches_.push_back({edges_[e], edges_[e + 1]});
  counts_.stretches = stretches_.size();
  solveStretches(work, dist, ties);
  joined_.clear();
  for (MonotStretch st : stretches_) {
    while (!joined_.empty() && !stretchesJoin(joined_.back(), st)) {
      st = monotStretch(work, dist, ties, joined_.back().begin, st.end);
      joined_.pop_back();
      ++counts_.joined;
    }
    joined_.push_back(st);
  }
  std::size_t out = 0;
  for (const MonotStretch& st : joined_) {
    if (out != st.begin)
      std::copy_n(work.begin() + st.begin, st.blocks,
                  work.begin() + static_cast<std::ptrdiff_t>(out));
    out += st.blocks;
  }
  return out;
}

void expandBlocks(std::span<const MonotBlock> blocks, std::span<float> dhat) {
  // A single element's mean is its value.
  float* out = dhat.data();
  for (const MonotBlock& blk : blocks) out = std::fill_n(out, blk.count, blk.mean);
}

void monot(std::span<MonotBlock> work, std::span<const float> dist, std::span<float> dhat,
           std::span<const float> diss) {
  const std::size_t top = monotCore(work.data(), dist, TiesFromDiss{diss.data(), diss.size()});
  expandBlocks(work.first(top), dhat);
}

std::size_t monotBlocks(std::span<MonotBlock> work, std::span<const float> dist,
                        std::span<const TieRun> ties) {
  return monotCore(work.data(), dist, TiesFromRuns{ties.data()});
}

}  // namespace fw::nms
