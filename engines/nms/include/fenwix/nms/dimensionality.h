// The choice of dimensionality after the runs: the summary of the stress table
// (real and randomized minimum, mean and maximum, Monte Carlo p), and PICKDIM,
// which steps up in dimensionality while each added axis passes the randomization
// test and lowers the best stress by at least 5 (stress times 100).
#pragma once

#include <span>
#include <vector>

#include "fenwix/formats/format.h"

namespace fw::nms {

inline constexpr float kAlpha = 0.05f;     // significance level of the Monte Carlo test
inline constexpr float kLeastDrop = 5.0f;  // least stress drop (x100) worth another axis
inline constexpr int kMinTestRuns = 19;  // randomized runs for the test to count outside autopilot

// The stress table S(k, r), stress times 100, k = 1..kmax, r = 1..runs.
class StressTable {
 public:
  void reset(int kmax, int runs) {
    kmax_ = kmax;
    runs_ = runs;
    v_.assign(static_cast<std::size_t>(kmax) * runs, 0.0f);
  }
  float& at(int k, int r) { return v_[static_cast<std::size_t>(r - 1) * kmax_ + (k - 1)]; }
  float at(int k, int r) const { return v_[static_cast<std::size_t>(r - 1) * kmax_ + (k - 1)]; }
  int kmax() const { return kmax_; }
  int runs() const { return runs_; }

 private:
  int kmax_ = 0;
  int runs_ = 0;
  std::vector<float> v_;
};

struct StressSummary {
  float realMin = 0, realMean = 0, realMax = 0;
  float randMin = 0, randMean = 0, randMax = 0;
  int below = 0;  // randomized runs with stress <= the best real stress
  float p = 0.999f;
  bool randomized = false;
};

// Summary of dimensionality k: real runs 1..realRuns, randomized runs after them.
// best is b(k), the minimum over the real runs as the driver kept it. A stress at or
// below `perfectFit` (stress times 100) is a perfect fit: every such stress ties with
// every other, the best real one too; other stresses count as they are.
StressSummary summarize(const StressTable& s, int k, int realRuns, int randRuns, float best,
                        float perfectFit);

// The stress (times 100) at or below which a solution is a perfect fit, for the stability
// criterion `stable`. The iteration stops once the standard deviation of its last
// stresses is at most the criterion, and stresses anywhere in [0, 2 stable] have a
// standard deviation of at most `stable`: the iteration cannot tell such a stress from 0
// (a run falling towards a perfect fit stops at 0.0003 or 0.001 where another reaches 0).
constexpr float perfectFitStress(float stable) { return 200.0f * stable; }

// PICKDIM: the recommended dimensionality (0 when none), with its conclusion
// written to the result file as the driver's report has it.
int pickDimensionality(eng::TextOut& out, int kmax, bool test, bool stepDown,
                       std::span<const float> best, std::span<const float> p);

}  // namespace fw::nms
