// The regression split into stretches gives the blocks of the regression over the
// whole ranking bit for bit: on every path (eight lanes where the machine has them, one
// stretch at a time), over successive iterations, with ties, NaN and
// degenerate rankings, and with edges that must be joined.
#include "fenwix/nms/monot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "fenwix/nms/tie_groups.h"

namespace fw::nms {
namespace {

struct Ranking {
  std::vector<float> dist;
  std::vector<float> diss;
};

// Distances that rise with the rank plus noise, never negative; every `tie` ranks share
// one dissimilarity (1 = no ties), as tied dissimilarities do in sparse data.
Ranking noisyRise(std::size_t m, float slope, float noise, int tie, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  Ranking r;
  for (std::size_t q = 0; q < m; ++q) {
    r.dist.push_back(std::fabs(slope * static_cast<float>(q) + noise * (u(rng) + u(rng) + u(rng))));
    r.diss.push_back(static_cast<float>(q / static_cast<std::size_t>(tie)));
  }
  return r;
}

::testing::AssertionResult sameBlocks(std::span<const MonotBlock> want,
                                      std::span<const MonotBlock> got) {
  if (want.size() != got.size())
    return ::testing::AssertionFailure()
           << want.size() << " blocks wanted, " << got.size() << " got";
  if (!want.empty() &&
      std::memcmp(want.data(), got.data(), want.size() * sizeof(MonotBlock)) != 0) {
    for (std::size_t b = 0; b < want.size(); ++b)
      if (std::memcmp(&want[b], &got[b], sizeof(MonotBlock)) != 0)
        return ::testing::AssertionFailure()
               << "block " << b << " differs: sum " << want[b].sum << " / " << got[b].sum
               << ", count " << want[b].count << " / " << got[b].count;
  }
  return ::testing::AssertionSuccess();
}

// The whole-ranking regression and the plan on the same distances.
::testing::AssertionResult planAgrees(MonotPlan& plan, const Ranking& r,
                                      const std::vector<TieRun>& ties) {
  std::vector<MonotBlock> whole(r.dist.size()), split(r.dist.size());
  const std::size_t n = monotBlocks(whole, r.dist, ties);
  const std::size_t k = plan.run(split, r.dist, ties);
  return sameBlocks(std::span(whole).first(n), std::span(split).first(k));
}

// A plan over the ranking's ties, solving its stretches one at a time or in the lanes.
MonotPlan planFor(const Ranking& r, std::vector<TieRun>& ties, bool oneAtATime) {
  findTies(exactTieGroups(r.diss), ties);
  MonotPlan plan;
  plan.setSplitOneAtATime(oneAtATime);
  plan.reset(ties, r.dist.size());
  return plan;
}

// A way of solving the stretches: one at a time, or in the lanes of one kernel path.
struct SplitPath {
  std::string name;
  bool oneAtATime;
  KernelPath path;
};

// Selects a kernel path for the scope of a test and restores the one before.
class PathScope {
 public:
  explicit PathScope(KernelPath path) : was_(kernelPath()) { setKernelPath(path); }
  ~PathScope() { setKernelPath(was_); }
  PathScope(const PathScope&) = delete;
  PathScope& operator=(const PathScope&) = delete;

 private:
  KernelPath was_;
};

// One at a time, and the lanes where the machine has them (eight on the eight-pair path).
std::vector<SplitPath> splitPaths() {
  std::vector<SplitPath> paths{{"one at a time", true, kernelPath()}};
  int seen = 0;
  for (const KernelPath path : {KernelPath::Wide}) {
    if (!kernelPathAvailable(path)) continue;
    PathScope scope(path);
    const int lanes = monotLaneCount();
    if (lanes == 0 || lanes == seen) continue;
    seen = lanes;
    paths.push_back({std::to_string(lanes) + " lanes", false, path});
  }
  return paths;
}

TEST(MonotPlan, SameBitsAsTheWholeRegression) {
  struct Case {
    std::string name;
    Ranking r;
  };
  std::vector<Case> cases = {
      {"gentle rise, no ties", noisyRise(60000, 0.0001f, 0.5f, 1, 1)},
      {"steep rise, little noise", noisyRise(20000, 0.001f, 0.05f, 1, 2)},
      {"ties of three", noisyRise(30000, 0.0002f, 0.3f, 3, 3)},
      {"long ties", noisyRise(20000, 0.0002f, 0.3f, 97, 4)},
      {"noise only", noisyRise(10000, 0.0f, 1.0f, 1, 5)},
      {"short", noisyRise(40, 0.01f, 0.2f, 2, 6)},
      {"two", noisyRise(2, 0.0f, 1.0f, 1, 7)},
      {"one", noisyRise(1, 0.0f, 1.0f, 1, 8)},
  };
  {
    Ranking falling;  // one block over everything
    for (int q = 0; q < 5000; ++q)
      falling.dist.push_back(5000.0f - static_cast<float>(q)), falling.diss.push_back(q);
    cases.push_back({"falling", falling});
    Ranking flat;  // every distance equal: one block
    flat.dist.assign(3000, 0.25f);
    for (int q = 0; q < 3000; ++q) flat.diss.push_back(q);
    cases.push_back({"all equal", flat});
    Ranking zeros;  // coincident points everywhere, ties everywhere
    zeros.dist.assign(4000, 0.0f);
    zeros.diss.assign(4000, 1.0f);
    cases.push_back({"all zero, all tied", zeros});
  }
  for (const SplitPath& way : splitPaths()) {
    const PathScope scope(way.path);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name + " (" + way.name + ")");
      std::vector<TieRun> ties;
      MonotPlan plan = planFor(c.r, ties, way.oneAtATime);
      EXPECT_TRUE(planAgrees(plan, c.r, ties));
    }
  }
}

TEST(MonotPlan, SuccessiveIterationsAndLongStretches) {
  // The distances drift from one call to the next, as a configuration does; the first
  // rising ones have blocks far longer than a sixteenth of the ranking.
  for (const SplitPath& way : splitPaths()) {
    SCOPED_TRACE(way.name);
    const PathScope scope(way.path);
    Ranking r = noisyRise(50000, 0.00002f, 1.0f, 4, 11);
    std::vector<TieRun> ties;
    MonotPlan plan = planFor(r, ties, way.oneAtATime);
    std::mt19937 rng(12);
    std::uniform_real_distribution<float> u(-0.05f, 0.05f);
    // First distances with no order at all (too few stretches: solved whole for a few
    // calls), then the rising ones, split again once the rest is over.
    Ranking noise = noisyRise(r.dist.size(), 0.0f, 1.0f, 4, 13);
    for (int call = 0; call < 2; ++call) ASSERT_TRUE(planAgrees(plan, noise, ties));
    for (int call = 0; call < 12; ++call) {
      SCOPED_TRACE("call " + std::to_string(call));
      ASSERT_TRUE(planAgrees(plan, r, ties));
      if (call == 5) {
        EXPECT_GT(plan.counts().stretches, 1u);
      }
      for (std::size_t q = 0; q < r.dist.size(); ++q)
        r.dist[q] = std::fabs(r.dist[q] + u(rng) + 0.00003f * static_cast<float>(q) / 8.0f);
    }
  }
}

TEST(MonotPlan, NaNAndNegativeDistancesGiveTheWholeRegression) {
  // A NaN fails every test at an edge, so its stretches are joined; negative distances
  // (never made by a configuration) take nothing for granted either.
  for (const SplitPath& way : splitPaths()) {
    SCOPED_TRACE(way.name);
    const PathScope scope(way.path);
    Ranking r = noisyRise(20000, 0.0002f, 0.3f, 3, 21);
    std::vector<TieRun> ties;
    MonotPlan plan = planFor(r, ties, way.oneAtATime);
    Ranking withNaN = r;
    withNaN.dist[7001] = std::numeric_limits<float>::quiet_NaN();
    withNaN.dist[15000] = -std::numeric_limits<float>::quiet_NaN();
    std::vector<MonotBlock> whole(r.dist.size()), split(r.dist.size());
    const std::size_t n = monotBlocks(whole, withNaN.dist, ties);
    const std::size_t k = plan.run(split, withNaN.dist, ties);
    ASSERT_EQ(n, k);
    for (std::size_t b = 0; b < n; ++b) {
      EXPECT_EQ(whole[b].count, split[b].count) << "block " << b;
      EXPECT_EQ(std::isnan(whole[b].sum), std::isnan(split[b].sum)) << "block " << b;
      if (!std::isnan(whole[b].sum)) {
        EXPECT_EQ(whole[b].sum, split[b].sum) << "block " << b;
      }
    }
    Ranking negative = r;
    for (std::size_t q = 0; q < negative.dist.size(); q += 3) negative.dist[q] = -negative.dist[q];
    EXPECT_TRUE(planAgrees(plan, negative, ties));
  }
}

TEST(MonotStretch, EdgesJoinOnlyWhereNothingCrossesThem) {
  // 1 5 2 | 6 7 : the regression gives (1) (3.5 3.5) (6) (7); cut after the 2 the
  // stretches join; cut after the 5 the second stretch's 2 would have merged with the
  // 5, so they do not.
  const std::vector<float> dist = {1, 5, 2, 6, 7};
  const std::vector<float> diss = {1, 2, 3, 4, 5};
  std::vector<TieRun> ties;
  findTies(exactTieGroups(diss), ties);
  std::vector<MonotBlock> work(dist.size());
  const MonotStretch left = monotStretch(work, dist, ties, 0, 3);
  const MonotStretch right = monotStretch(work, dist, ties, 3, 5);
  EXPECT_EQ(left.blocks, 2u);
  EXPECT_FLOAT_EQ(left.last, 3.5f);
  EXPECT_FLOAT_EQ(right.first, 6.0f);
  EXPECT_TRUE(stretchesJoin(left, right));
  const MonotStretch early = monotStretch(work, dist, ties, 0, 2);
  const MonotStretch late = monotStretch(work, dist, ties, 2, 5);
  EXPECT_FLOAT_EQ(early.endHigh, 5.0f);
  EXPECT_FLOAT_EQ(late.first, 2.0f);
  EXPECT_FALSE(stretchesJoin(early, late));
  // 3 4 | 1 9: the second stretch's 1 merges downward into the first stretch's top.
  const std::vector<float> dist2 = {3, 4, 5, 1, 9};
  const MonotStretch a = monotStretch(work, dist2, ties, 0, 2);
  const MonotStretch b = monotStretch(work, dist2, ties, 2, 5);
  EXPECT_FALSE(stretchesJoin(a, b));
}

TEST(MonotStretch, LanesMatchOneAtATime) {
  // Stretches of every length from 1 to 400, some ending inside what the whole
  // regression would merge (the lanes solve each alone, like monotStretch); and distances
  // of a few quarter steps, whose blocks often have exactly equal means, which merge.
  Ranking coarse = noisyRise(20000, 0.0f, 1.5f, 3, 33);
  for (float& d : coarse.dist) d = std::round(d * 4.0f) / 4.0f;
  for (const Ranking& r : {noisyRise(30000, 0.0005f, 0.8f, 2, 31), coarse}) {
    std::vector<TieRun> ties;
    findTies(exactTieGroups(r.diss), ties);
    std::vector<std::int32_t> len(r.dist.size(), 1);
    for (const TieRun& t : ties) {
      if (t.start == kNoTie) break;
      len[t.start] = static_cast<std::int32_t>(t.length);
      for (std::uint32_t q = t.start + 1; q < t.start + t.length; ++q) len[q] = 0;
    }
    std::vector<MonotStretch> want;
    std::mt19937 rng(32);
    std::uniform_int_distribution<std::uint32_t> length(1, 400);
    for (std::uint32_t at = 0; at < r.dist.size();) {
      std::uint32_t end =
          std::min<std::uint32_t>(static_cast<std::uint32_t>(r.dist.size()), at + length(rng));
      while (end < r.dist.size() && len[end] == 0) ++end;
      want.push_back({at, end});
      at = end;
    }
    std::vector<MonotBlock> one(r.dist.size());
    for (MonotStretch& st : want) st = monotStretch(one, r.dist, ties, st.begin, st.end);
    int tried = 0;
    for (const SplitPath& way : splitPaths()) {
      if (way.oneAtATime) continue;
      SCOPED_TRACE(way.name);
      const PathScope scope(way.path);
      ++tried;
      std::vector<PackedBlock> packed(r.dist.size());
      ASSERT_TRUE(packStartingBlocks(r.dist, len, ties, packed.data()));
      std::vector<MonotStretch> got;
      for (const MonotStretch& st : want) got.push_back({st.begin, st.end});
      std::vector<MonotBlock> lanes(r.dist.size());
      ASSERT_TRUE(monotStretchesWide(lanes, packed, got));
      for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("stretch " + std::to_string(i));
        const MonotStretch& w = want[i];
        const MonotStretch& g = got[i];
        ASSERT_TRUE(sameBlocks(std::span(one).subspan(w.begin, w.blocks),
                               std::span(lanes).subspan(g.begin, g.blocks)));
        EXPECT_EQ(w.first, g.first);
        EXPECT_EQ(w.last, g.last);
        EXPECT_EQ(w.bottom, g.bottom);
        EXPECT_EQ(w.endHigh, g.endHigh);
      }
    }
    if (tried == 0) GTEST_SKIP() << "no lanes on this machine";
  }
}

}  // namespace
}  // namespace fw::nms
