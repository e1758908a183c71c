// Ranking on (value, position) records: the comparisons and the exchanges are
// those of the indexed sort, so the permutation is the same, while each step
// reads one record rather than an index and then a value elsewhere in memory.
#include "fenwix/nms/rank.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "fenwix/engine/parallel.h"
#include "fenwix/nms/solve.h"
#include "fenwix/nms/tie_groups.h"

namespace fw::nms {

namespace {
// Chains of one pass that a thread takes at a time: enough neighbouring records to
// read whole cache lines along a row of the pass.
constexpr std::int64_t kChainsPerBlock = 32;
// Records that a thread fills, or turns into pairs, at a time at least.
constexpr std::int64_t kRecordsPerFill = std::int64_t{1} << 16;
// Rankings at least this long sort their passes of fewer chains in segments.
constexpr std::int64_t kSegmentedFrom = std::int64_t{1} << 16;
// Work of a pass on one thread between two polls: its insertion steps and the moves they
// make (a step may move its record far down a chain, a read far off for a long gap).
constexpr std::int64_t kStepsPerPoll = std::int64_t{1} << 16;

// Whether a ranking of m values on `threads` threads sorts passes in segments, holding two
// more copies of its records (segmentedPass).
bool segmentedRanking(std::int64_t m, int threads) { return threads > 1 && m >= kSegmentedFrom; }

// A value to rank (a single, or a tie group) and its position.
template <class Value>
struct Record {
  Value value;
  std::int32_t pos;
};

// Whether value a comes before value b: for singles the difference strictly above 0, the
// test of the insertion steps (equal values never swap); for tie groups, a lower group.
inline bool less(float a, float b) { return b - a > 0.0f; }
inline bool less(std::uint32_t a, std::uint32_t b) { return a < b; }
template <class Value>
inline bool before(const Record<Value>& a, const Record<Value>& b) {
  return less(a.value, b.value);
}

// The insertion steps of one chain held together in [first, last): each record moves
// down past the records before it whose values are greater.
template <class Rec>
void insertionSort(Rec* first, Rec* last) {
  for (Rec* u = first + 1; u < last; ++u)
    for (Rec* v = u; v > first && before(v[0], v[-1]); --v) std::swap(v[0], v[-1]);
}

// One pass with a gap of few chains. The insertion steps of a pass leave each chain in
// the stable order of its values (a record only ever moves past greater ones), so any
// stable sort of each chain gives the same permutation: each chain is gathered, sorted in
// segments on all cores, the segments merged in order (the earlier segment's record first
// among equals), and put back.
template <class Rec>
void segmentedPass(Rec* r, std::int64_t m, std::int64_t gap, int threads, std::vector<Rec>& held,
                   std::vector<Rec>& merged, const RankPoll& poll) {
  // Grown piece by piece the first time (their first touch is long for many records).
  for (std::vector<Rec>* v : {&held, &merged}) {
    v->reserve(static_cast<std::size_t>(m));
    while (v->size() < static_cast<std::size_t>(m)) {
      v->resize(std::min(static_cast<std::size_t>(m), v->size() + kRecordsPerFill * 4));
      pollRanking(poll);
    }
  }
  // Chain c (the positions c, c + gap, ...) is held at [c * length + min(c, longer) ...).
  const std::int64_t length = m / gap, longer = m % gap;
  const auto chainStart = [&](std::int64_t c) { return c * length + std::min(c, longer); };
  const auto at = [&](std::int64_t u) { return chainStart(u % gap) + u / gap; };
  const int blocks = static_cast<int>(
      std::min<std::int64_t>(std::max<std::int64_t>(m / kRecordsPerFill, 1), 8 * threads));
  rankFor(
      0, blocks,
      [&](int b) {
        for (std::int64_t u = m * b / blocks; u < m * (b + 1) / blocks; ++u) held[at(u)] = r[u];
        pollRanking(poll);
      },
      poll, threads);
  const std::int64_t segments = std::max<std::int64_t>(1, (threads + gap - 1) / gap);
  const auto segmentStart = [&](std::int64_t c, std::int64_t k) {
    const std::int64_t size = chainStart(c + 1) - chainStart(c);
    return chainStart(c) + size * k / segments;
  };
  rankFor(
      0, static_cast<int>(gap * segments),
      [&](int task) {
        const std::int64_t c = task / segments, k = task % segments;
        insertionSort(held.data() + segmentStart(c, k), held.data() + segmentStart(c, k + 1));
        pollRanking(poll);
      },
      poll, threads);
  Rec* from = held.data();
  Rec* to = merged.data();
  for (std::int64_t width = 1; width < segments; width *= 2) {
    const std::int64_t pairsPerChain = (segments + 2 * width - 1) / (2 * width);
    rankFor(
        0, static_cast<int>(gap * pairsPerChain),
        [&](int task) {
          const std::int64_t c = task / pairsPerChain, k = task % pairsPerChain * 2 * width;
          const std::int64_t a = segmentStart(c, k),
                             mid = segmentStart(c, std::min(k + width, segments)),
                             e = segmentStart(c, std::min(k + 2 * width, segments));
          std::merge(from + a, from + mid, from + mid, from + e, to + a,
                     before<decltype(Rec::value)>);
          pollRanking(poll);
        },
        poll, threads);
    std::swap(from, to);
  }
  rankFor(
      0, blocks,
      [&](int b) {
        for (std::int64_t u = m * b / blocks; u < m * (b + 1) / blocks; ++u) r[u] = from[at(u)];
        pollRanking(poll);
      },
      poll, threads);
}

// The permutation of the diminishing-gap insertion sort of `values` (singles, or tie
// groups) into rec; the comparisons alone decide it.
template <class Value>
void shellRank(std::span<const Value> values,
               std::vector<Record<Value>, Uninitialized<Record<Value>>>& rec, const RankPoll& poll,
               int threads) {
  using R = Record<Value>;
  const auto m = static_cast<std::int64_t>(values.size());
  // The records, and the ranking below, are written in full before they are read:
  // none is zero-filled first. Both fill in blocks on all cores.
  rec.resize(static_cast<std::size_t>(m));
  R* const r = rec.data();
  const int fillBlocks = static_cast<int>(std::min<std::int64_t>(
      std::max<std::int64_t>(m / kRecordsPerFill, 1), std::int64_t{8} * threads));
  rankFor(
      0, fillBlocks,
      [&](int b) {
        for (std::int64_t q = m * b / fillBlocks; q < m * (b + 1) / fillBlocks; ++q)
          r[q] = {values[q], static_cast<std::int32_t>(q)};
      },
      poll, threads);
  pollRanking(poll);
  // One insertion step of the pass with this gap: record u + gap moves down its chain.
  // Returns how far it moved, gap times its moves: a pass's work in steps and moves, times
  // its gap, counted without a count in the loop.
  const auto insert = [r](std::int64_t u, std::int64_t gap) {
    std::int64_t v = u;
    for (; v >= 0; v -= gap) {
      // Equal values never swap.
      if (!less(r[v + gap].value, r[v].value)) break;
      std::swap(r[v], r[v + gap]);
    }
    return u - v;
  };
  // The segments' merges need an order: values that are not numbers keep the steps.
  const bool segmented = segmentedRanking(m, threads) &&
                         std::none_of(values.begin(), values.end(), [](Value v) { return v != v; });
  std::vector<R> held, merged;
  for (std::int64_t gap = m / 2; gap > 0; gap /= 2) {
    pollRanking(poll);
    // A pass touches each chain of positions u mod gap apart on its own, in the order
    // of u; chains never meet, so with many of them they are shared out over the
    // cores in blocks, each block taking its chains' steps in the same order, row by
    // row of the pass. The permutation is the one the pass makes one step at a time.
    if (threads > 1 && gap >= kChainsPerBlock * 2) {
      const std::int64_t blocks = std::min<std::int64_t>(gap / kChainsPerBlock, 8 * threads);
      rankFor(
          0, static_cast<int>(blocks),
          [&](int b) {
            const std::int64_t c0 = gap * b / blocks, c1 = gap * (b + 1) / blocks;
            if (!poll) {
              for (std::int64_t row = 0; row < m - gap; row += gap)
                for (std::int64_t u = row + c0; u < std::min(row + c1, m - gap); ++u)
                  insert(u, gap);
              return;
            }
            std::int64_t work = 0;
            for (std::int64_t row = 0; row < m - gap; row += gap) {
              for (std::int64_t u = row + c0; u < std::min(row + c1, m - gap); ++u)
                work += gap + insert(u, gap);
              if (work >= kStepsPerPoll * gap) {
                pollRanking(poll);
                work = 0;
              }
            }
            pollRanking(poll);
          },
          poll, threads);
    } else if (segmented) {
      segmentedPass(r, m, gap, threads, held, merged, poll);
    } else if (!poll) {
      // Nothing to answer (a new unit's placing): the steps alone.
      for (std::int64_t u = 0; u < m - gap; ++u) insert(u, gap);
    } else {
      // Polled every so much work: a pass of one thread over many records is long.
      std::int64_t work = 0;
      for (std::int64_t u = 0; u < m - gap; ++u) {
        work += gap + insert(u, gap);
        if (work >= kStepsPerPoll * gap) {
          pollRanking(poll);
          work = 0;
        }
      }
    }
  }
}

// The pairs of the ranked positions and their dissimilarities. With tie groups, every
// pair of a group takes the dissimilarity of the group's first ranked pair, and none
// lies below the one before it: tied dissimilarities read equal, and the list ascends.
template <class Value>
void ranked(const std::vector<Record<Value>, Uninitialized<Record<Value>>>& rec,
            std::span<const float> values, int n, RankedPairs& out, int threads,
            const RankPoll& poll) {
  const auto m = static_cast<std::int64_t>(rec.size());
  const int fillBlocks = static_cast<int>(std::min<std::int64_t>(
      std::max<std::int64_t>(m / kRecordsPerFill, 1), std::int64_t{8} * threads));
  const Record<Value>* const r = rec.data();
  // Position hi(hi-1)/2 + lo is the pair (hi, lo): find hi among the row starts.
  std::vector<std::int64_t> rowStart(static_cast<std::size_t>(std::max(n, 1)));
  for (int hi = 0; hi < n; ++hi) rowStart[hi] = std::int64_t{hi} * (hi > 0 ? hi - 1 : 0) / 2;
  out.pairs.clear();
  out.pairs.resize(static_cast<std::size_t>(m));
  out.diss.clear();
  out.diss.resize(static_cast<std::size_t>(m));
  out.group.resize(static_cast<std::size_t>(m));
  Pair* const pairs = out.pairs.data();
  float* const diss = out.diss.data();
  rankFor(
      0, fillBlocks,
      [&](int b) {
        const std::int64_t last = m * (b + 1) / fillBlocks;
        for (std::int64_t from = m * b / fillBlocks; from < last; from += kRecordsPerFill) {
          const std::int64_t to = std::min(last, from + kRecordsPerFill);
          for (std::int64_t q = from; q < to; ++q) {
            const std::int64_t pos = r[q].pos;
            const auto hi = static_cast<std::int32_t>(
                std::upper_bound(rowStart.begin() + 1, rowStart.end(), pos) - rowStart.begin() - 1);
            pairs[q] = {hi, static_cast<std::int32_t>(pos - rowStart[hi])};
            diss[q] = values[static_cast<std::size_t>(pos)];
          }
          pollRanking(poll);
        }
      },
      poll, threads);
  std::uint32_t* const group = out.group.data();
  for (std::int64_t from = 0; from < m; from += kRecordsPerFill) {
    const std::int64_t to = std::min(m, from + kRecordsPerFill);
    if constexpr (std::is_same_v<Value, float>) {
      // Given values tie where they are equal.
      for (std::int64_t q = from; q < to; ++q)
        group[q] = q == 0 ? 0u : group[q - 1] + (diss[q] == diss[q - 1] ? 0u : 1u);
    } else {
      for (std::int64_t q = from; q < to; ++q) {
        group[q] = r[q].value;
        if (q > 0 && (r[q].value == r[q - 1].value || diss[q] < diss[q - 1])) diss[q] = diss[q - 1];
      }
    }
    pollRanking(poll);
  }
}

}  // namespace

void rankPairs(std::span<const float> values, int n, RankedPairs& out, const RankPoll& poll,
               int threads) {
  threads = rankingThreads(threads);
  std::vector<Record<float>, Uninitialized<Record<float>>> rec;
  shellRank(values, rec, poll, threads);
  pollRanking(poll);
  ranked(rec, values, n, out, threads, poll);
}

void rankPairs(std::span<const float> values, std::span<const std::uint32_t> groups, int n,
               RankedPairs& out, const RankPoll& poll, int threads) {
  threads = rankingThreads(threads);
  std::vector<Record<std::uint32_t>, Uninitialized<Record<std::uint32_t>>> rec;
  shellRank(groups, rec, poll, threads);
  pollRanking(poll);
  ranked(rec, values, n, out, threads, poll);
}

namespace {

// The pairs' ranks by `dist`, their ties those of the dissimilarities of `data` (singles, or
// the values as typed).
template <class Value>
void rankByTiesOf(eng::DistanceMeasure measure, std::span<const Value> data, int n, int p,
                  std::span<const float> dist, RankedPairs& out, const RankPoll& poll,
                  int threads) {
  std::vector<std::uint32_t> groups;
  {
    std::vector<TieKey> keys;
    dissimilarityKeys(measure, data, n, p, keys, poll, threads);
    tieGroups(keys, groups, poll);
  }
  rankPairs(dist, groups, n, out, poll, threads);
}

}  // namespace

void rankByTies(eng::DistanceMeasure measure, std::span<const float> data, int n, int p,
                std::span<const float> dist, RankedPairs& out, const RankPoll& poll, int threads) {
  rankByTiesOf(measure, data, n, p, dist, out, poll, threads);
}

void rankByTies(eng::DistanceMeasure measure, std::span<const double> typed, int n, int p,
                std::span<const float> dist, RankedPairs& out, const RankPoll& poll, int threads) {
  rankByTiesOf(measure, typed, n, p, dist, out, poll, threads);
}

std::size_t rankingBytes(std::size_t pairs, int threads) {
  using Rec = Record<std::uint32_t>;
  const std::size_t groups = pairs * sizeof(std::uint32_t);
  // The keys and their groups; then the groups with the records of the sort (three copies
  // of them where passes sort in segments), and with the records and the ranking.
  const std::size_t grouping = pairs * sizeof(TieKey) + tieGroupsBytes(pairs);
  const std::size_t copies =
      segmentedRanking(static_cast<std::int64_t>(pairs), rankingThreads(threads)) ? 3 : 1;
  const std::size_t sorting = groups + pairs * copies * sizeof(Rec);
  const std::size_t ranking =
      groups + pairs * (sizeof(Rec) + sizeof(Pair) + sizeof(float) + sizeof(std::uint32_t));
  return std::max(grouping, std::max(sorting, ranking));
}

}  // namespace fw::nms
