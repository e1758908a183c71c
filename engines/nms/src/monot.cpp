// Kruskal's up-and-down blocks monotone regression of the configuration distances
// on the order of the dissimilarities, with tied dissimilarities starting as one
// block, and the list of tied runs it reads.
#include <algorithm>

#include "fenwix/nms/kernel.h"

namespace fw::nms {
void findTies(std::span<const float> diss, std::vector<TieRun>& runs) {
  runs.clear();
  const std::size_t m = diss.size();
  for (std::size_t p = 0; p < m;) {
    std::size_t end = p + 1;
    while (end < m && diss[end] == diss[p]) ++end;
    if (end - p > 1) runs.push_back({static_cast<std::uint32_t>(p), static_cast<std::uint32_t>(end - p)});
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

// The same from the list of tied runs; `next` only ever moves forward.
struct TiesFromRuns {
  const TieRun* run;
  std::size_t end(std::size_t next) {
    if (next != run->start) return next + 1;
    return next + (run++)->length;
  }
};

// The blocks left of the current one are finished and sit on a stack (stack[0..top));
// the blocks right of it are still the starting blocks (single elements and runs
// of ties), so the next block is read straight from dist. The merges and the
// order of every float operation are those of the block-table formulation. The
// current block lives in locals, so the merge chain stays in registers. Returns
// the number of blocks left on the stack, in order.
template <class Ties>
std::size_t monotCore(MonotBlock* const stack, std::span<const float> dist, Ties ties) {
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
  // Down: merges the current block into the previous one unless that lies strictly below.
  auto mergeDown = [&]() -> bool {
    if (top == 0 || stack[top - 1].mean < cur.mean) return false;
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
  while (mergeDown()) {
  }
  stack[top++] = cur;
  return top;
}

}  // namespace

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

std::size_t monotBlocks(std::span<MonotBlock> work, std::span<const float> dist, std::span<const TieRun> ties) {
  return monotCore(work.data(), dist, TiesFromRuns{ties.data()});
}

}  // namespace fw::nms
