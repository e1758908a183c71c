// One NMS solution: convergence on a small configuration whose dissimilarities
// are its own distances, the stopping rules, the step-length listing and the
// handling of a window of constant stress.
#include "fenwix/nms/solve.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "fenwix/nms/tie_groups.h"
#include "fw_test.h"
#include "nms_reference.h"

using namespace fw::nms;

namespace {

// The two lists run in parallel: diss[q] belongs to pairs[q]. The tests hand both to solve, so
// reordering one without the other would give pairs the wrong dissimilarities.
struct Problem {
  int n = 0;
  std::vector<Pair> pairs;  // ranked
  std::vector<float> diss;  // ascending
};

// Dissimilarities = Euclidean distances among the given 2-D points, ranked.
Problem fromPoints(const std::vector<std::pair<double, double>>& pts) {
  Problem pr;
  pr.n = static_cast<int>(pts.size());
  std::vector<std::pair<float, Pair>> all;
  // Each pair is formed once with hi > lo, so n points give n(n - 1) / 2 pairs: 28 for the eight
  // points used below.
  for (int hi = 1; hi < pr.n; ++hi)
    for (int lo = 0; lo < hi; ++lo)
      all.push_back({static_cast<float>(std::hypot(pts[hi].first - pts[lo].first,
                                                   pts[hi].second - pts[lo].second)),
                     Pair{hi, lo}});
  // Sorting is on the narrowed single, so distances that differ only as doubles compare equal
  // here. The stable sort leaves such pairs in the order they were formed, which keeps the ranking
  // repeatable.
  std::stable_sort(all.begin(), all.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [d, p] : all) pr.diss.push_back(d), pr.pairs.push_back(p);
  return pr;
}

// A fixed seed repeats the start for a given standard library. The engine's sequence is
// standardised but the distribution's mapping to floats is not, so tests must not rely on
// particular coordinates.
std::vector<float> randomStart(int n, int k, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(0.0f, 100.0f);
  std::vector<float> y(static_cast<std::size_t>(n) * k);
  for (float& v : y) v = u(rng);
  return y;
}

// Keeps only the step length of each iteration call, so steps[t - 1] is the one reported by the
// t-th call.
struct Recorder : SolveObserver {
  std::vector<float> steps;
  int cutoffs = 0, stable = 0, zero = 0;
  void iteration(int, float, float, float step, float) override { steps.push_back(step); }
  void stableStop(int, float, float) override { ++stable; }
  void cutoff() override { ++cutoffs; }
  void zeroGradient() override { ++zero; }
};

// Asks for cancellation from the gauge alone. With a limit of 3 the gauge answers false, false,
// then true from the third call on.
struct CancelAfter : fw::eng::ProgressSink {
  int calls = 0, limit;
  explicit CancelAfter(int l) : limit(l) {}
  bool update(std::string_view) override { return false; }
  bool gauge(int) override { return ++calls >= limit; }
};

const std::vector<std::pair<double, double>> kEight{{0, 0},     {1, 0.2},   {2.1, 0.1}, {0.3, 1.4},
                                                    {1.2, 1.1}, {2.3, 1.6}, {0.9, 2.7}, {2.6, 2.9}};

}  // namespace

TEST(Solve, ConvergesOnAConfigurationThatFitsAndReportsItsStress) {
  const Problem pr = fromPoints(kEight);
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::vector<float> y = randomStart(pr.n, 2, seed);
    Workspace ws;
    ws.reset(pr.n, 2, pr.pairs.size());
    fw::eng::NullProgress progress;
    int lastPos = 0;
    SolveSettings st;
    st.maxIterations = 400;
    st.stable = 0.00001f;
    const Config cfg{y.data(), pr.n, 2, pr.n};
    const SolveResult res =
        solve(cfg, pr.pairs, exactTieGroups(pr.diss), st, ws, progress, lastPos);
    ASSERT_EQ(res.code, 0);
    // Either remaining stop is accepted, but the independent recomputation below is made only for
    // a stable one.
    EXPECT_NE(res.stop, StopRule::IterationLimit);
    EXPECT_LT(res.stress100, 1.0f);
    if (res.stop == StopRule::Stable) {
      // The configuration is left where the stress was computed: recompute it independently.
      std::vector<std::vector<double>> pts(pr.n, std::vector<double>(2));
      // Coordinates are stored axis by axis: with n = 8, point 3 has its first coordinate in y[3]
      // and its second in y[11].
      for (int i = 0; i < pr.n; ++i) pts[i] = {y[i], y[pr.n + i]};
      std::vector<std::pair<int, int>> pp;
      for (const Pair& p : pr.pairs) pp.emplace_back(p.hi, p.lo);
      const double ref =
          nmsref::stress(pts, pp, std::vector<double>(pr.diss.begin(), pr.diss.end()));
      // The reference returns stress as a fraction, hence the factor 100. The tolerance of 1e-4 on
      // that scale is 1e-6 in the fraction, room for single against double precision.
      EXPECT_NEAR(res.stress100, 100.0 * ref, 1e-4);
      EXPECT_LE(res.instability, st.stable);
      EXPECT_GE(res.iterations, 10);
    }
    // History slots count from 0, so iteration t is found at t - 1.
    EXPECT_EQ(ws.stressHistory[res.iterations - 1], res.stress);
  }
}

TEST(Solve, PerfectFitStopsAtOnceAtTheCutoff) {
  // On one axis the points 0, 1, 3 order their distances as the dissimilarities do.
  std::vector<float> y{0, 1, 3};
  // The gaps on the axis are 1, 2 and 3 in exactly this pair order, equal to diss, and small whole
  // numbers carry no rounding. That is why the stress can be compared with 0 exactly.
  const std::vector<Pair> pairs{{1, 0}, {2, 1}, {2, 0}};
  const std::vector<float> diss{1, 2, 3};
  Workspace ws;
  ws.reset(3, 1, 3);
  fw::eng::NullProgress progress;
  Recorder rec;
  int lastPos = 0;
  const SolveResult res = solve({y.data(), 3, 1, 3}, pairs, exactTieGroups(diss), SolveSettings{},
                                ws, progress, lastPos, &rec);
  EXPECT_EQ(res.code, 0);
  EXPECT_EQ(res.stop, StopRule::Cutoff);
  EXPECT_EQ(res.stress100, 0.0f);
  EXPECT_EQ(res.iterations, 0);  // the count is that of the iteration before the stop
  EXPECT_EQ(rec.cutoffs, 1);
  EXPECT_TRUE(rec.steps.empty());
}

TEST(Solve, StepLengthIsListedBeforeItsAdjustment) {
  const Problem pr = fromPoints(kEight);
  std::vector<float> y = randomStart(pr.n, 2, 7);
  Workspace ws;
  ws.reset(pr.n, 2, pr.pairs.size());
  fw::eng::NullProgress progress;
  Recorder rec;
  int lastPos = 0;
  SolveSettings st;
  // Three iterations end before the stability rule can apply, so the limit decides the stop.
  st.maxIterations = 3;
  st.stepLength = 0.3f;
  const SolveResult res = solve({y.data(), pr.n, 2, pr.n}, pr.pairs, exactTieGroups(pr.diss), st,
                                ws, progress, lastPos, &rec);
  ASSERT_EQ(res.code, 0);
  EXPECT_EQ(res.stop, StopRule::IterationLimit);
  EXPECT_EQ(res.iterations, 3);
  ASSERT_EQ(rec.steps.size(), 3u);
  EXPECT_EQ(rec.steps[0], 0.3f);
  // Still the starting value, so nothing was adjusted after the first report. A change made after
  // the second report shows only in the third.
  EXPECT_EQ(rec.steps[1], 0.3f);
  EXPECT_NE(rec.steps[2], 0.3f);
}

TEST(Solve, ConstantStressCountsAsStableNotAsAnError) {
  // A step length of 0 leaves the configuration where it is: the stress is the
  // same in every iteration and the window variance is 0 or, by cancellation,
  // a hair below it.
  const Problem pr = fromPoints(kEight);
  std::vector<float> y = randomStart(pr.n, 2, 11);
  Workspace ws;
  ws.reset(pr.n, 2, pr.pairs.size());
  fw::eng::NullProgress progress;
  int lastPos = 0;
  SolveSettings st;
  st.stepLength = 0.0f;
  st.stable = 1e-6f;
  st.maxIterations = 50;
  // A window of five is already full by iteration 10, and the limit of 50 leaves the stability
  // rule to end the run.
  st.lastN = 5;
  const SolveResult res = solve({y.data(), pr.n, 2, pr.n}, pr.pairs, exactTieGroups(pr.diss), st,
                                ws, progress, lastPos);
  EXPECT_EQ(res.code, 0);
  EXPECT_EQ(res.stop, StopRule::Stable);
  EXPECT_EQ(res.iterations, 10);  // the stability rule waits for iteration 10
  EXPECT_LE(res.instability, 1e-6f);
  // Comparisons with NaN are false, so this fails on a NaN as well as on a negative value left by
  // the cancellation.
  for (int t = 1; t < 10; ++t) EXPECT_GE(ws.instabilityHistory[t], 0.0f);
}

TEST(Solve, CancelAtTheGaugeEndsWithCode50) {
  const Problem pr = fromPoints(kEight);
  std::vector<float> y = randomStart(pr.n, 2, 5);
  Workspace ws;
  ws.reset(pr.n, 2, pr.pairs.size());
  CancelAfter progress(3);
  int lastPos = 0;
  SolveSettings st;
  st.maxIterations = 100;
  const SolveResult res = solve({y.data(), pr.n, 2, pr.n}, pr.pairs, exactTieGroups(pr.diss), st,
                                ws, progress, lastPos);
  EXPECT_EQ(res.code, kCancelled);
  // Exactly three calls means the solve stops polling the gauge once it has answered true.
  EXPECT_EQ(progress.calls, 3);
}
