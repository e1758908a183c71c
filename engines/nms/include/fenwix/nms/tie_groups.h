// Which dissimilarities of an NMS run are tied. The run ranks single-precision
// dissimilarities, but two pairs tie only when their dissimilarities are equal in the
// decimals of the data as typed: singles of data in another unit (x 0.01, x 0.0005)
// differ in their last bits where the decimals are equal, and distinct values can
// round to the same single. So each dissimilarity is computed again in double
// precision from the data widened to their decimals (decimalValue), as a value that
// ascends with the dissimilarity (the sum of squares for Euclidean, minus r for the
// correlation distance), together with the most its own rounding can move it. Two
// pairs tie when their values differ by no more than the sum of their bounds, some
// 1e-16 of the terms per term summed: far below any difference between data that
// differ. The tie groups and their order are then the same at any unit.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "fenwix/engine/distance.h"

namespace fw::nms {

// A dissimilarity as the ties are decided on: `value` ascends with it, and differs
// from the value of the data's decimals in exact arithmetic by at most `bound`.
struct TieKey {
  double value;
  double bound;
};

// The keys of the dissimilarities among the n items of `data` (n by p, column by
// column) by `measure` in the earlier pairs form, in pair order (the pair of items
// i > j at i(i-1)/2 + j). For data whose distances computeDistances has found
// without error (no empty item, no item without variance for the correlation).
void dissimilarityKeys(eng::DistanceMeasure measure, std::span<const float> data, int n, int p,
                       std::vector<TieKey>& keys);

// The tie group of each pair, in pair order: pairs whose keys lie within their bounds
// of each other share a group (a chain of such pairs is one group), and the groups are
// numbered upwards from 0 in ascending order of value.
void tieGroups(std::span<const TieKey> keys, std::vector<std::uint32_t>& groups);

// The tie groups of given dissimilarities, held exactly as they are: equal values share
// a group. For dissimilarities that are not computed from data (a given matrix, a test).
void exactTieGroups(std::span<const float> values, std::vector<std::uint32_t>& groups);
std::vector<std::uint32_t> exactTieGroups(std::span<const float> values);

}  // namespace fw::nms
