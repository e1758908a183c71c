// The choice of dimensionality after the runs: the summary of the stress table
// (real and randomized minimum, mean and maximum, Monte Carlo p), and PICKDIM,
// which steps up in dimensionality while each added axis passes the randomization
// test and lowers the best stress by at least 5 (stress times 100).
#pragma once

#include <cfloat>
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

// The stress (times 100) at or below which a solution is a perfect fit: a stress that is
// zero within the run's own rounding, the same at every stability criterion. A solution
// whose configuration distances agree in order with the dissimilarities has a stress of 0
// in exact arithmetic; in single precision each distance of up to six axes carries some
// 9 units of rounding in the last place (the squared differences, their sum, the root),
// the monotone regression pools distances that tie in exact arithmetic but round apart,
// and so leaves a stress of at most twice that relative error: 16 units, rounded up. A
// run stopped by its stability criterion on its way towards 0 has a stress of its own,
// compared as it is.
inline constexpr float kPerfectFitStress = 100.0f * 16.0f * (FLT_EPSILON / 2.0f);

// PICKDIM: the recommended dimensionality (0 when none), with its conclusion
// written to the result file as the driver's report has it.
int pickDimensionality(eng::TextOut& out, int kmax, bool test, bool stepDown,
                       std::span<const float> best, std::span<const float> p);

}  // namespace fw::nms
