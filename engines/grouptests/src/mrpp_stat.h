// The MRPP statistic of one test: the weighted mean within-group distance delta,
// its exact mean, variance and skewness over all reassignments of the items to
// groups of the same sizes, the standardized statistic T, the chance-corrected
// agreement A and the Pearson type III p-value; and the rank transform of the
// distances. Kernels only: no files, no progress beyond the step tick.
#pragma once

#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "fenwix/engine/error.h"
#include "fenwix/engine/steptick.h"

namespace fw::grouptests {

// Group weighting option: C(g) proportional to n, n - 1, 1, n(n - 1).
enum class Weighting : int { Size = 1, SizeLessOne = 2, Equal = 3, Pairs = 4 };

// Any option value other than 2, 3 or 4 weights by size.
Weighting weightingOf(int option);

// The fewest items for which the variance and the skewness of delta exist
// (their averages over distinct items divide by N(N-1)(N-2)(N-3) and on to N-5).
inline constexpr int kMinItemsVariance = 4;
inline constexpr int kMinItemsSkewness = 6;

// Items of one test, distances as a full symmetric n x n matrix (row major, zero
// diagonal), each item's 0-based group ordinal and the group sizes.
struct MrppInput {
  int n = 0;
  std::span<const double> d;
  std::span<const int> groupOf;
  std::span<const int> sizes;
  Weighting weighting = Weighting::Size;
};

struct MrppResult {
  std::vector<double> weight;  // C(g)
  std::vector<double> xi;      // mean within-group distance of each group
  double delta = 0, mean = 0, variance = 0, skewness = 0, t = 0, a = 0, p = 0;
  bool hasT = false;         // the variance is defined and above zero
  bool hasSkewness = false;  // also n >= 6 and the skewness is a number
  bool hasP = false;         // T and the skewness both defined
};

// Rows of the triangle sum that share one pass over the distance matrix: each row
// of the matrix is read once per block instead of once per row, and the block's rows
// go through it in register tiles of 8 rows i by 3 rows j, so that one read of a
// value serves many pairs.
inline constexpr int kTriangleBlock = 32;

// The triangle sums of rows first..last-1 (last - first <= kTriangleBlock) into
// tri[i] = sum over j > i of d(i,j) * sum over k > j of d(i,k) d(j,k), the inner
// sum taken in k order and the outer in j order, so that each equals the row-by-row
// sum to the bit. `d` is the full symmetric n x n matrix.
// Every distance is taken less `shift` (the diagonal is never taken).
void triangleSums(std::span<const double> d, int n, int first, int last, std::span<double> tri,
                  double shift = 0);

// The sum S8 of the triangle sums of all rows, added in row order; `tick` as for
// mrppStatistic. The rows go to all cores in blocks; the sum does not depend on
// their number.
fw::eng::EngineError triangleSum(std::span<const double> d, int n, const fw::eng::StepTick& tick,
                                 double& s8, double shift = 0);

// Computes the statistic. `tick` is called before each chunk of items of the
// O(n^3) triangle sum as (1, n - 2, i); true back stops with code 50. The triangle sums run on
// all cores, each item's into its own slot, gathered in item order.
fw::eng::EngineError mrppStatistic(const MrppInput& in, MrppResult& out,
                                   const fw::eng::StepTick& tick = {});

// How the rank transform reports its tie step: `caption` is called once with the
// step's caption before it, `tick` once per run of tied values as (1, M, position)
// over the M = n(n+1)/2 sorted values; true back from either stops with code 50.
struct RankProgress {
  std::function<bool(std::string_view caption)> caption;
  fw::eng::StepTick tick;
};

inline constexpr const char* kAdjustingTiesCaption = "Adjusting for ties...";

// Replaces the distances (full symmetric n x n matrix) by their scaled ranks among
// the n(n+1)/2 entries of the lower triangle with the diagonal, taken in single
// precision: ties share the mean position, ranks are divided by their count, and
// the rank of the diagonal is subtracted so that it returns to 0. After a stop the
// matrix is left as it was.
fw::eng::EngineError rankDistances(std::span<double> d, int n, const RankProgress& progress = {});

}  // namespace fw::grouptests
