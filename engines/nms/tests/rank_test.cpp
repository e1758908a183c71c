// The ranking of the packed dissimilarities: pairs decoded from their positions,
// ascending values, and ties left in the order of the common indexed sort.
#include "fenwix/nms/rank.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "fenwix/engine/sorting.h"

namespace {

using fw::nms::Pair;
using fw::nms::RankedPairs;

TEST(RankPairs, SmallTriangleByHand) {
  // Four points: positions 0..5 are the pairs (1,0) (2,0) (2,1) (3,0) (3,1) (3,2).
  const std::vector<float> d = {0.5f, 0.1f, 0.9f, 0.3f, 0.7f, 0.2f};
  RankedPairs r;
  fw::nms::rankPairs(d, 4, r);
  const std::vector<float> diss = {0.1f, 0.2f, 0.3f, 0.5f, 0.7f, 0.9f};
  const std::vector<std::pair<int, int>> pairs = {{2, 0}, {3, 2}, {3, 0}, {1, 0}, {3, 1}, {2, 1}};
  ASSERT_EQ(std::vector<float>(r.diss.begin(), r.diss.end()), diss);
  ASSERT_EQ(r.pairs.size(), pairs.size());
  for (std::size_t q = 0; q < pairs.size(); ++q) {
    EXPECT_EQ(r.pairs[q].hi, pairs[q].first) << q;
    EXPECT_EQ(r.pairs[q].lo, pairs[q].second) << q;
  }
}

// Ties decide the order in which the monotone regression sums a tied run, so the
// permutation must be the one the indexed sort gives, for many ties and few, on one
// thread and with the long passes shared out over several (400 units: the passes of
// few chains sorted in segments and merged), polled as a run's ranking is and without a poll
// as a new unit's placing is.
TEST(RankPairs, SamePermutationAsTheIndexedSort) {
  std::mt19937 rng(5);
  int polls = 0;
  const fw::nms::RankPoll poll = [&polls] { return ++polls, false; };
  for (const bool polled : {false, true})
    for (const char* threads : {"1", "4", "3"})
      for (const int n : {1, 2, 3, 17, 64, 301, 400}) {
        for (const int levels : {2, 7, 1000000}) {
          setenv("FW_THREADS", threads, 1);
          SCOPED_TRACE(testing::Message() << "n " << n << ", levels " << levels << ", threads "
                                          << threads << (polled ? ", polled" : ""));
          const std::size_t m = static_cast<std::size_t>(n) * (n - 1) / 2;
          std::vector<float> d(m);
          for (float& v : d) v = static_cast<float>(rng() % levels) / static_cast<float>(levels);
          RankedPairs r;
          fw::nms::rankPairs(d, n, r, polled ? poll : fw::nms::RankPoll{});
          unsetenv("FW_THREADS");
          std::vector<float> a = d, sorted(m);
          std::vector<std::int32_t> idx(m);
          fw::eng::rankIndex(a, idx, sorted, fw::eng::RankOrder::Ascending);
          ASSERT_EQ(std::vector<float>(r.diss.begin(), r.diss.end()), sorted);
          for (std::size_t q = 0; q < m; ++q) {
            const Pair p = r.pairs[q];
            ASSERT_EQ(static_cast<std::size_t>(p.hi) * (p.hi - 1) / 2 + p.lo,
                      static_cast<std::size_t>(idx[q]))
                << q;
            ASSERT_LT(p.lo, p.hi);
          }
        }
      }
  EXPECT_GT(polls, 0);
}

}  // namespace
