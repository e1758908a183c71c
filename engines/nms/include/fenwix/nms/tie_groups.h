// Which dissimilarities of an NMS run are tied. The run ranks single-precision
// dissimilarities, but two pairs tie only when their dissimilarities are equal in the
// decimals of the data as typed: singles of data in another unit (x 0.01, x 0.0005)
// differ in their last bits where the decimals are equal, and distinct values can
// round to the same single. So each dissimilarity is computed again in double
// precision from the data's decimals, put on one decimal scale (whole numbers wherever
// they fit, the same numbers at every power of ten), as a value that ascends with the
// dissimilarity (the sum of squares for Euclidean, minus r for the correlation distance),
// together with the most its own rounding can move it. Each bound charges an operation
// only with what it can change: nothing where whole numbers stay exact, one rounding
// relative to the result where the operands are exact, and the widening of a datum only
// where its decimal is not held exactly. Two pairs tie when their values differ by no
// more than the sum of their bounds: far below any difference between data that differ,
// whatever the data's magnitude or offset. The tie groups and their order are then the
// same at any unit.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "fenwix/engine/distance.h"
#include "fenwix/nms/rank_poll.h"

namespace fw::nms {

// A dissimilarity as the ties are decided on: `value` (with `low`, what it leaves of an
// exact quotient) ascends with it, and value + low differs from the value of the data's
// decimals in exact arithmetic by at most `bound`. A key with a bound of 0 is exact: it ties
// with another exact key only when both value and low are equal.
struct TieKey {
  double value;
  double bound;
  double low = 0.0;
};

// The items of a data set as the keys of their dissimilarities are computed from, made
// once: the keys of the pairs among them, and of a new item against each of them.
class TieData {
 public:
  // `data`: n items by p variables, column by column. `finestPlace` (decimal_scale.h)
  // may ask for a finer scale than the data's own, so that new items with more decimals
  // are held exactly too.
  // `threads`: the threads its work is spread over (0: the workerCount()).
  TieData(eng::DistanceMeasure measure, std::span<const float> data, int n, int p, int finestPlace,
          int threads = 0);
  TieData(eng::DistanceMeasure measure, std::span<const float> data, int n, int p);
  // The same of the values as typed, held in double where a single would lose their digits
  // (10000002.7, a date as yyyymmdd): the keys take each value's own decimal.
  TieData(eng::DistanceMeasure measure, std::span<const double> typed, int n, int p,
          int finestPlace, int threads = 0);
  ~TieData();
  TieData(const TieData&) = delete;
  TieData& operator=(const TieData&) = delete;

  // The keys of the pairs among the n items in the earlier pairs form, in pair order (the
  // pair of items i > j at i(i-1)/2 + j). For data whose distances computeDistances has
  // found without error (no empty item, no item without variance for the correlation).
  // `poll` is polled after each item's pairs.
  void pairKeys(std::vector<TieKey>& keys, const RankPoll& poll = {}, int threads = 0) const;

  // The keys of a new item against items 0..n-1, as the scoring of new units measures
  // them: `values` its p values in the items' variables (0 where it has none), `others`
  // its values in variables the items lack (in which every item has 0; the relative
  // Euclidean distance adds their squares as they are, the correlation counts them in
  // the item's total). Not for the chi-squared distance.
  void newItemKeys(std::span<const float> values, std::span<const float> others,
                   std::vector<TieKey>& keys) const;
  // The same of a new item's values as typed.
  void newItemKeys(std::span<const double> values, std::span<const double> others,
                   std::vector<TieKey>& keys) const;

 private:
  template <class T>
  void make(std::span<const T> data, int n, int p, int place, int threads);
  template <class T>
  void itemKeys(std::span<const T> values, std::span<const T> others,
                std::vector<TieKey>& keys) const;

  struct Items;
  std::unique_ptr<Items> w_;
  eng::DistanceMeasure measure_;
};

// The keys of the dissimilarities among the n items of `data` (TieData::pairKeys).
void dissimilarityKeys(eng::DistanceMeasure measure, std::span<const float> data, int n, int p,
                       std::vector<TieKey>& keys, const RankPoll& poll = {}, int threads = 0);
// The same of the values as typed (TieData's typed constructor).
void dissimilarityKeys(eng::DistanceMeasure measure, std::span<const double> typed, int n, int p,
                       std::vector<TieKey>& keys, const RankPoll& poll = {}, int threads = 0);

// The tie group of each pair, in pair order: pairs whose keys lie within their bounds
// of each other share a group (a chain of such pairs is one group), and the groups are
// numbered upwards from 0 in ascending order of value.
// `poll` is polled before and after the sort.
void tieGroups(std::span<const TieKey> keys, std::vector<std::uint32_t>& groups,
               const RankPoll& poll = {});
// The most tieGroups holds at once for so many pairs beside their keys, the groups it
// returns included.
std::size_t tieGroupsBytes(std::size_t pairs);

// The tie groups of given dissimilarities, held exactly as they are: equal values share
// a group. For dissimilarities that are not computed from data (a given matrix, a test).
void exactTieGroups(std::span<const float> values, std::vector<std::uint32_t>& groups);
std::vector<std::uint32_t> exactTieGroups(std::span<const float> values);

}  // namespace fw::nms
