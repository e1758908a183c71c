// One NMS solution by steepest descent. The stress sums and the gradient run
// in single precision in ranked pair order; only the instability window sums
// are double. Step-length factors are Kruskal's (angle, relaxation with 1.6,
// good luck).
#include "fenwix/nms/solve.h"

#include <algorithm>
#include <cmath>

#include "fenwix/engine/gaugepos.h"
#include "fenwix/formats/moments.h"

namespace fw::nms {

namespace {

// The stability rule applies from this iteration on, whatever the window length.
constexpr int kFirstStableIteration = 10;
constexpr float kAngleBase = 4.0f;   // angle factor 4^(cos^3)
constexpr float kRelaxation = 1.6f;  // relaxation factor 1.6 / (1 + r5^5)
constexpr int kRelaxLag = 5;         // five-step ratio

float pow5(float r) {
  const float r2 = r * r;
  const float r4 = r2 * r2;
  return r4 * r;
}

}  // namespace

void Workspace::reset(int points, int maxAxes, std::size_t pairs) {
  n = points;
  // Every entry is written before it is read: the distances in each iteration, the
  // stack of blocks as it grows, the disparities when the solution ends.
  dist.clear();
  dist.resize(pairs);
  dhat.clear();
  dhat.resize(pairs);
  blocks.clear();
  blocks.resize(pairs);
  grad.assign(static_cast<std::size_t>(points) * maxAxes, 0.0f);
  gradPrev.assign(static_cast<std::size_t>(points) * maxAxes, 0.0f);
  stressHistory.assign(kMaxStressHistory, 0.0f);
  instabilityHistory.assign(kMaxStressHistory, 0.0f);
}

SolveResult solve(const Config& y, std::span<const Pair> pairs,
                  std::span<const std::uint32_t> groups, const SolveSettings& settings,
                  Workspace& ws, eng::ProgressSink& progress, int& lastPos,
                  SolveObserver* observer) {
  SolveResult res;
  const std::size_t m = pairs.size();
  const std::span<float> dist(ws.dist.data(), m);
  const std::span<float> dhat(ws.dhat.data(), m);
  const std::span<MonotBlock> work(ws.blocks.data(), m);
  findTies(groups, ws.ties);
  ws.monotPlan.reset(ws.ties, m);
  // The fitted blocks of the last regression; dhat gets them once, on the way out.
  std::span<const MonotBlock> fit;
  struct SpreadOnExit {
    const std::span<const MonotBlock>& fit;
    std::span<float> dhat;
    ~SpreadOnExit() {
      if (!fit.empty()) expandBlocks(fit, dhat);
    }
  } spread{fit, dhat};
  float* g = ws.grad.data();
  float* gPrev = ws.gradPrev.data();
  float* hist = ws.stressHistory.data();
  const std::size_t cells = static_cast<std::size_t>(y.n) * y.k;
  const int limit = std::min(settings.maxIterations, kMaxStressHistory);
  const int window = std::max(settings.lastN, 1);

  float step = settings.stepLength;
  float qPrev = 0.0f;

  for (int t = 1; t <= limit; ++t) {
    if (eng::GAUGEPOS(1, settings.maxIterations, t, lastPos, progress)) {
      res.code = kCancelled;
      return res;
    }
    if (const KernelCode c = normcfg(y); c != KernelCode::Ok) {
      res.code = static_cast<int>(c);
      return res;
    }
    cfgdist(y, pairs, dist, ws.room);
    fit = work.first(ws.monotPlan.run(work, dist, ws.ties));
    const StressSums sums = stress1(dist, fit);
    const float s = sums.stress;
    hist[t - 1] = s;
    res.stress = s;
    res.stress100 = 100.0f * s;

    if (s <= 0.0f) {  // a perfect monotone fit: nothing left to improve
      res.stop = StopRule::Cutoff;
      if (observer) observer->cutoff();
      break;
    }

    // Instability: standard deviation of the stress over the last `window` iterations,
    // from the deviations of the stresses kept in the history (sums of the stresses and
    // their squares, carried along the window, keep only the digits in which stresses near
    // a tenth differ from its square, and drift as values leave it).
    const int count = std::min(t, window);
    const stats::Deviations w = stats::deviations(
        std::span<const float>(hist + (t - count), static_cast<std::size_t>(count)));
    double v = w.m2;
    float instab;
    if (t == 1) {
      instab = static_cast<float>(v);
    } else {
      v /= count;
      // A constant stress over the window: the stress is perfectly stable.
      instab = v <= 0.0 ? 0.0f : static_cast<float>(std::sqrt(v));
    }
    res.instability = instab;
    res.iterations = t;
    ws.instabilityHistory[t - 1] = instab;

    if (t >= kFirstStableIteration && instab <= settings.stable) {
      res.stop = StopRule::Stable;
      if (observer) observer->stableStop(t, res.stress100, instab);
      break;
    }

    gradient(y, pairs, dist, fit, sums, g, ws.room);
    float q = 0.0f;
    for (std::size_t c = 0; c < cells; ++c) q += g[c] * g[c];
    const float mag = std::sqrt(q / static_cast<float>(y.n));

    if (observer) observer->iteration(t, res.stress100, instab, step, q);

    if (t >= 2) {
      float dot = 0.0f;
      for (std::size_t c = 0; c < cells; ++c) dot += g[c] * gPrev[c];
      const float cosine = dot / std::sqrt(qPrev * q);
      const float angle = std::pow(kAngleBase, cosine * cosine * cosine);
      const float r5 = std::min(s / hist[std::max(t - kRelaxLag, 1) - 1], 1.0f);
      const float relax = kRelaxation / (1.0f + pow5(r5));
      const float luck = std::min(s / hist[t - 2], 1.0f);
      step = angle * step * relax * luck;
    }

    if (mag <= 0.0f) {
      res.stop = StopRule::ZeroGradient;
      if (observer) observer->zeroGradient();
      break;
    }

    const float factor = step / mag;
    for (int a = 0; a < y.k; ++a) {
      float* col = &y.at(0, a);
      const float* gc = g + static_cast<std::size_t>(a) * y.n;
      for (int i = 0; i < y.n; ++i) col[i] += factor * gc[i];
    }
    qPrev = q;
    std::swap(g, gPrev);
  }
  if (eng::GAUGEPOS(1, 2, 1, lastPos, progress)) res.code = kCancelled;
  return res;
}

}  // namespace fw::nms
