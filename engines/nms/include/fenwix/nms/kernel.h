// The numeric kernel of every NMS iteration, shared by the scaling and the
// placing engines: centring and scaling a configuration, the configuration's
// distances over the pairs in order of dissimilarity, and Kruskal's up-and-down
// blocks monotone regression with tied dissimilarities sharing one fitted value.
// Pure computation on caller-owned spans in single precision; nothing allocates
// but the list of tied runs, which is made once per ranking, and the caller's room
// for an interleaved copy of the configuration, which grows with the point count.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace fw::nms {

// Error codes the kernel returns; the caller reports them (messages in the error table).
enum class KernelCode : int {
  Ok = 0,
  ZeroVariance = 26,  // all points coincide
  NegativeRoot = 37,  // a negative sum of squares
  EmptyConfig = 96,   // no points
};

// A configuration of n points on k axes, stored column by column: point i on
// axis a is y[a * ld + i]. Only the first k axes take part.
struct Config {
  float* y;
  int n;   // points
  int k;   // axes taking part (1..6)
  int ld;  // leading dimension, at least n
  float& at(int i, int a) const { return y[static_cast<std::size_t>(a) * ld + i]; }
};

// The two points of one pair, hi > lo (zero-based). The run builds these once
// from the ranked pair codes (code = n * hi + lo).
struct Pair {
  std::int32_t hi;
  std::int32_t lo;
};
inline std::int64_t pairCode(int n, int hi, int lo) { return std::int64_t{n} * hi + lo; }
inline Pair decodePair(std::int64_t code, int n) {
  const auto hi = static_cast<std::int32_t>(code / n);
  return {hi, static_cast<std::int32_t>(code - std::int64_t{n} * hi)};
}

// The instructions the distances, the gradient and the split monotone regression run
// on: one pair at a time, or eight pairs at a time (Wide) where the machine has them,
// the default. Both give the same bits: every pair goes through the same operations in
// the same order, and the sums over pairs stay in pair order.
enum class KernelPath : int { Baseline = 0, Wide = 1 };
bool kernelPathAvailable(KernelPath path);
bool wideKernelAvailable();  // kernelPathAvailable(KernelPath::Wide)
KernelPath kernelPath();
// Selects a path for the whole process, or the widest available below it; for tests
// and benchmarks.
void setKernelPath(KernelPath path);

// NORMCFG: centres each axis (means summed in double) and scales so that the mean
// squared distance of the points from their centroid is 1.
KernelCode normcfg(const Config& x);

// Room for an interleaved copy of a configuration and of its gradient, which the
// paths of two to four axes work on. A run keeps one in its workspace so that an
// iteration allocates nothing; the calls without one make their own.
struct KernelRoom {
  std::vector<float> y, g;
};

// CFGDIST: dist[p] = Euclidean distance over the k axes between the points of
// pairs[p], the sum of squares accumulated in single precision.
void cfgdist(const Config& x, std::span<const Pair> pairs, std::span<float> dist);
void cfgdist(const Config& x, std::span<const Pair> pairs, std::span<float> dist, KernelRoom& room);

// One block of the monotone regression while it is being built.
struct MonotBlock {
  float sum;   // sum of the fitted distances, added in merge order
  float mean;  // sum / count, the block's fitted value
  std::int32_t count;
};

// A run of two or more exactly equal dissimilarities in the ascending order:
// positions start..start+length-1. A list of runs ends with an entry whose start
// is kNoTie.
struct TieRun {
  std::uint32_t start;
  std::uint32_t length;
};
inline constexpr std::uint32_t kNoTie = 0xFFFFFFFFu;

// The runs of pairs that share a tie group in a ranking (`groups` ascending, one per
// ranked pair, fewer than kNoTie of them: RankedPairs::group), in order, then the end
// entry. Found once per ranking; the regression then never reads the groups.
void findTies(std::span<const std::uint32_t> groups, std::vector<TieRun>& runs);

// MONOT: dhat := monotone regression of dist on the order of diss (ascending) by
// Kruskal's up-and-down blocks: runs of exactly equal diss start as one block
// (tied dissimilarities share one fitted value); the current block merges with
// the next while the next is not strictly higher, then with the previous while
// the previous is not strictly lower. work holds at least M blocks; dist and diss
// are not changed.
void monot(std::span<MonotBlock> work, std::span<const float> dist, std::span<float> dhat,
           std::span<const float> diss);

// The same regression with the ties given by findTies, leaving the fitted blocks
// left to right in work[0..returned count) instead of spreading them over dhat:
// block b is the fitted value of the next work[b].count pairs.
std::size_t monotBlocks(std::span<MonotBlock> work, std::span<const float> dist,
                        std::span<const TieRun> ties);

// dhat := each block's mean over its pairs.
void expandBlocks(std::span<const MonotBlock> blocks, std::span<float> dhat);

// Kruskal's stress formula 1, sqrt(sum (d - dhat)^2 / sum d^2), both sums in single
// precision in pair order. Raw sums are returned for the gradient.
struct StressSums {
  float raw;     // S*, sum of (d - dhat)^2
  float total;   // T*, sum of d^2
  float stress;  // S
};
StressSums stress1(std::span<const float> dist, std::span<const float> dhat);
// The same sums in the same order with the disparities given as fitted blocks.
StressSums stress1(std::span<const float> dist, std::span<const MonotBlock> blocks);

// The descent direction, minus the derivative of S by each coordinate, into g
// (n by k, column by column, leading dimension n). A zero distance is first
// replaced by 0.000001, in dist too, so that the direction stays finite.
void gradient(const Config& y, std::span<const Pair> pairs, std::span<float> dist,
              std::span<const float> dhat, const StressSums& sums, float* g);
// The same with the disparities given as fitted blocks.
void gradient(const Config& y, std::span<const Pair> pairs, std::span<float> dist,
              std::span<const MonotBlock> blocks, const StressSums& sums, float* g);
void gradient(const Config& y, std::span<const Pair> pairs, std::span<float> dist,
              std::span<const MonotBlock> blocks, const StressSums& sums, float* g,
              KernelRoom& room);

}  // namespace fw::nms
