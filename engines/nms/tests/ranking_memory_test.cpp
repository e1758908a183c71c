// What SCALER's runs hold at once: a ranking by ties holds no more than rankingBytes says
// (every allocation of the program counted as it is made), and the budget of a job at
// 3,000 units keeps its threads within 2 GiB and its batches within 768 MiB.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "fenwix/nms/rank.h"
#include "fenwix/nms/run_budget.h"

namespace {

// The bytes the program holds from operator new, and the most it has held since reset.
std::atomic<long long> live{0}, peak{0};

constexpr std::size_t kHeader = 16;  // the size of each block, before it

void* counted(std::size_t size) {
  void* block = std::malloc(size + kHeader);
  if (!block) throw std::bad_alloc();
  *static_cast<std::size_t*>(block) = size;
  const long long now = live.fetch_add(static_cast<long long>(size)) + static_cast<long long>(size);
  for (long long seen = peak.load(); now > seen && !peak.compare_exchange_weak(seen, now);) {
  }
  return static_cast<char*>(block) + kHeader;
}

void uncounted(void* p) noexcept {
  if (!p) return;
  void* block = static_cast<char*>(p) - kHeader;
  live.fetch_sub(static_cast<long long>(*static_cast<std::size_t*>(block)));
  std::free(block);
}

// The most held beside what was held when `body` began.
template <class F>
long long peakOf(F&& body) {
  const long long before = live.load();
  peak.store(before);
  body();
  return peak.load() - before;
}

}  // namespace

void* operator new(std::size_t size) { return counted(size); }
void* operator new[](std::size_t size) { return counted(size); }
void operator delete(void* p) noexcept { uncounted(p); }
void operator delete[](void* p) noexcept { uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { uncounted(p); }

namespace {

using fw::eng::DistanceMeasure;

// Ranking 1,000 units of counts (half a million pairs, the sorted pieces of their keys
// merged with the shorter run on either side, the passes of few chains sorted in segments
// on several threads) holds what rankingBytes counts, within the few bytes an item it
// leaves out: not more, or the budget would let more rankings go at once than it holds,
// and not much less, or it would hold back rankings it has room for.
TEST(RankingMemory, ARankingHoldsWhatItsBudgetCounts) {
  constexpr int kUnits = 1000, kSpecies = 12;
  constexpr std::size_t kPairs = std::size_t{kUnits} * (kUnits - 1) / 2;
  std::mt19937 rng(3);
  std::vector<float> data(std::size_t{kUnits} * kSpecies);
  for (float& x : data) x = rng() % 3 == 0 ? static_cast<float>(rng() % 40) : 0.0f;
  for (int i = 0; i < kUnits; ++i) data[static_cast<std::size_t>(i)] += 1.0f;  // none empty
  std::vector<float> dist(kPairs);
  for (float& d : dist) d = static_cast<float>(rng() % 1000) / 1000.0f;
  // The items' own few bytes: their rows, decimals and scales, and the threads' own.
  constexpr long long kPerItem = 64LL * kSpecies + 64;
  for (const int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    fw::nms::RankedPairs out;
    const long long held = peakOf([&] {
      // Polled, as a run's ranking is, so that it answers the gauge while it sorts.
      fw::nms::rankByTies(
          DistanceMeasure::Sorensen, data, kUnits, kSpecies, dist, out, [] { return false; },
          threads);
    });
    const auto counted = static_cast<long long>(fw::nms::rankingBytes(kPairs, threads));
    EXPECT_LE(held, counted + kPerItem * kUnits) << counted;
    EXPECT_GE(held, counted - counted / 50) << counted;
    ASSERT_EQ(out.pairs.size(), kPairs);
  }
}

// A job of 3,000 units (4,498,500 pairs) with 4 real and 19 randomized runs, on one thread and
// on more: the solutions' workspaces within 2 GiB, the batch within 768 MiB, and the rankings
// of randomized runs at once within 2 GiB. By hand: 56 bytes a pair is 252 MB a solution,
// 8 of them at most; 16 bytes a pair is 72 MB a run held, 11 of them in 768 MiB (805 MB); a ranking
// in the making is 64 bytes a pair and 4 of its distances, 306 MB, 7 of them in 2 GiB.
TEST(RunBudget, AJobOfThreeThousandUnitsKeepsItsBudgets) {
  constexpr std::size_t kPairs = 4'498'500;
  struct Case {
    int workers, threads, batch, rankings;
  };
  for (const Case c :
       {Case{1, 1, 11, 1}, Case{2, 2, 11, 2}, Case{8, 8, 11, 7}, Case{64, 8, 11, 7}}) {
    SCOPED_TRACE(c.workers);
    const fw::nms::RunBudget b = fw::nms::runBudget(kPairs, c.workers, 23);
    EXPECT_EQ(b.threads, c.threads);
    EXPECT_EQ(b.batch, c.batch);
    EXPECT_EQ(b.rankings, c.rankings);
    EXPECT_LE(b.threads * static_cast<double>(kPairs) * fw::nms::kSolutionBytesPerPair,
              fw::nms::kThreadBytes);
    EXPECT_LE(b.batch * static_cast<double>(kPairs) * fw::nms::kHeldBytesPerPair,
              fw::nms::kBatchBytes);
    EXPECT_LE(fw::nms::rankingPhaseBytes(kPairs, b.rankings, 1), fw::nms::kThreadBytes);
  }
  // Where one ranking alone passes the budget, one goes at a time.
  EXPECT_EQ(fw::nms::runBudget(std::size_t{10000} * 9999 / 2, 8, 23).rankings, 1);
}

}  // namespace
