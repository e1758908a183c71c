// Randomization test of principal components: the eigenanalysis repeated on
// copies of the data shuffled within columns, the per-axis tallies against the
// real data, and four stopping rules (randomized eigenvalue, randomized
// pseudo-F, average randomized eigenvalue, broken stick). The shuffle and the
// progress are passed in, so the kernel holds no random state of its own.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "fenwix/engine/error.h"
#include "fenwix/ordination/pca.h"

namespace fw::ord {

// An axis is significant when its p-value does not exceed this level.
inline constexpr float kSignificanceLevel = 0.05f;

// An observed eigenvalue within this share of the largest one is zero within
// rounding (the eigenanalysis in double precision is exact to some p * 2^-52 of the
// largest eigenvalue, and data in single precision carry no axis this small), so
// its axis is not tested: its p would measure only rounding noise.
inline constexpr double kZeroEigenvalueShare = 1e-10;

// Eigenvalues of axes 1..q of the real data (row 0) and of every randomized run.
class RandomizationTally {
 public:
  RandomizationTally(std::size_t axes, std::size_t runs);

  // One eigenanalysis: all p eigenvalues, largest first. The first call is the
  // real data, every later one a randomized run.
  void add(std::span<const float> eigenvalues);

  std::size_t axes() const { return axes_; }
  std::size_t runs() const { return runs_; }  // randomized runs planned
  std::size_t runsAdded() const { return added_ == 0 ? 0 : added_ - 1; }
  // E(r, k): row r = 0 the real data, rows 1..runs the randomized runs; axes columns.
  float eigenvalue(std::size_t row, std::size_t axis) const { return table_[row * axes_ + axis]; }
  std::span<const float> table() const { return table_; }

  struct Axis {
    float observed = 0.0f;
    float minimum = 0.0f;  // of the randomized eigenvalues, starting from the first
    float average = 0.0f;
    float maximum = 0.0f;
    std::size_t atLeastObserved = 0;  // randomized eigenvalues >= the observed one
    float pValue = 0.0f;              // (atLeastObserved + 1) / (runs + 1)
    float observedF = 0.0f;
    std::size_t fAtLeastObserved = 0;  // randomized pseudo-F ratios >= the observed one
    float fPValue = 0.0f;              // (fAtLeastObserved + 1) / (runs + 1)
    // False when the observed eigenvalue is zero within rounding (kZeroEigenvalueShare):
    // both p-values are then 1 and every stopping rule fails at the axis.
    bool tested = true;
  };
  // Summary over the randomized runs added so far (needs at least one).
  std::vector<Axis> summary() const;

 private:
  std::size_t axes_;
  std::size_t runs_;
  std::size_t p_ = 0;
  std::size_t added_ = 0;
  std::vector<float> table_;
  std::vector<float> observedF_;
  std::vector<std::size_t> fCount_;
};

// The last useful axis by each rule: the axis before the first that fails, or
// every axis tested when none fails.
struct StoppingRule {
  std::size_t lastUseful = 0;
  bool anyFailed = false;
};
struct StoppingRules {
  StoppingRule rndLambda;    // fails when the eigenvalue's p-value exceeds the level
  StoppingRule rndF;         // fails when the pseudo-F ratio's p-value exceeds the level
  StoppingRule avgRnd;       // fails when lambda_k <= the average randomized eigenvalue
  StoppingRule brokenStick;  // fails when lambda_k <= the broken-stick eigenvalue
};
StoppingRules applyStoppingRules(std::span<const RandomizationTally::Axis> axes,
                                 std::span<const float> brokenStick);

// What the randomized runs need from the engine.
struct RandomizationHooks {
  // Shuffles the values within every column of x (n by p, by columns); returns
  // 0 or an error code (50 when cancelled) that ends the test.
  std::function<int(std::span<float> x, std::size_t n, std::size_t p)> shuffle;
  // Before randomized run r (2..runs+1): caption and gauge; true = cancel.
  std::function<bool(std::size_t run)> beforeRun;
  // A randomized Sorensen matrix had pairs with a zero divisor.
  std::function<void()> emptyPairs;
};

// Randomized runs 2..runs+1 on x as it stands (centered for options 1 and 2;
// each run shuffles the result of the previous one), with the real data's
// column statistics; each run's eigenvalues go to the tally. Returns the error
// that ended the runs: 50 cancelled, 30 an eigenanalysis did not converge, or
// the shuffle's code; code 0 when all runs were made.
fw::eng::EngineError randomizedRuns(CrossProducts option, std::span<float> x, std::size_t n,
                                    std::size_t p, const ColumnStats& stats,
                                    RandomizationTally& tally, const RandomizationHooks& hooks);

}  // namespace fw::ord
