// One NMS solution: steepest descent of Kruskal's stress formula 1 from a starting
// configuration of n points in k dimensions over the pairs in ranked order, with
// Kruskal's step-length factors and the stopping rules (iteration limit, zero
// stress, stability of the stress over a window, zero gradient). All work arrays
// live in a Workspace sized once per run, so an iteration allocates nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "fenwix/engine/progress.h"
#include "fenwix/engine/uninitialized.h"
#include "fenwix/nms/kernel.h"
#include "fenwix/nms/monot.h"

namespace fw::nms {

inline constexpr int kMaxStressHistory = 500;  // the iteration limit's ceiling
inline constexpr int kCancelled = 50;          // the user stopped the run

struct SolveSettings {
  int maxIterations = 200;  // 1..kMaxStressHistory
  float stepLength = 0.2f;  // initial step length
  float stable = 0.00001f;  // instability at or below which the solution stops
  int lastN = 10;           // window of the instability, >= 1
};

enum class StopRule : int { IterationLimit = 0, Cutoff = 1, Stable = 2, ZeroGradient = 3 };

struct SolveResult {
  int code = 0;  // 0, kCancelled or a KernelCode value
  StopRule stop = StopRule::IterationLimit;
  float stress = 0.0f;     // S of the last computed iteration
  float stress100 = 0.0f;  // 100 * S, the stress as reported
  float instability = 0.0f;
  int iterations = 0;
};

// Told of the events the report lists; the driver chooses which to write.
class SolveObserver {
 public:
  virtual ~SolveObserver() = default;
  // After the gradient of iteration t: the stress, the instability (meaningful
  // from t = 10 on), the step length before this iteration's adjustment and the
  // sum of squared gradient components.
  virtual void iteration(int /*t*/, float /*stress100*/, float /*instability*/, float /*step*/,
                         float /*gradSq*/) {}
  virtual void stableStop(int /*t*/, float /*stress100*/, float /*instability*/) {}
  virtual void cutoff() {}
  virtual void zeroGradient() {}
};

using fw::eng::Uninitialized;

// Work arrays of one run. After a solution, dist and dhat hold the distances and
// disparities of its last computed iteration (in ranked order), and stressHistory
// the stress (S) of every iteration.
struct Workspace {
  std::vector<float, Uninitialized<float>> dist;
  std::vector<float, Uninitialized<float>> dhat;
  std::vector<MonotBlock, Uninitialized<MonotBlock>> blocks;  // the regression's stack, rarely deep
  std::vector<TieRun> ties;
  MonotPlan monotPlan;  // splits each iteration's regression where the lanes exist
  std::vector<float> grad;
  std::vector<float> gradPrev;
  std::vector<float> stressHistory;
  std::vector<float> instabilityHistory;
  KernelRoom room;  // the interleaved configuration and gradient of the wide paths
  int n = 0;

  void reset(int points, int maxAxes, std::size_t pairs);
};

// Runs one solution in place on y. pairs and their tie groups are in ranked (ascending)
// order (RankedPairs). lastPos is the caller's last gauge position.
SolveResult solve(const Config& y, std::span<const Pair> pairs,
                  std::span<const std::uint32_t> groups, const SolveSettings& settings,
                  Workspace& ws, eng::ProgressSink& progress, int& lastPos,
                  SolveObserver* observer = nullptr);

}  // namespace fw::nms
