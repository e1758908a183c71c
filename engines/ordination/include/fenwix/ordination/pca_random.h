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

// One arrangement's data in the arithmetic of T: the columns (by columns, centred for
// options 1 and 2) and, per column, what bounds the rounding of its cross products with
// any other column.
template <typename T>
struct ColumnsIn {
  std::vector<T> x;             // n by p, by columns
  std::vector<double> norm;     // sqrt(sum x^2)
  std::vector<double> error;    // sqrt(sum e^2), e the bound of each x
  std::vector<double> absSum;   // sum |x|
  std::vector<double> sum;      // sum x (Sorensen's divisors)
  std::vector<double> squares;  // sum x^2 (correlation's divisors)
};

// The data of the randomization test from the values as typed (typed_values.h), with
// what bounds the rounding of the cross products of any arrangement of the values
// within the columns. Shuffling within columns leaves each column's values, and with
// them every bound, as they are.
class WideColumns {
 public:
  // x: n rows by p columns, by columns, as read (before prepareColumns centres it), with
  // the values `typed` keeps beside its singles by x's index (null: none).
  WideColumns(CrossProducts option, std::span<const float> x, std::size_t n, std::size_t p,
              const fw::eng::CellValues* typed = nullptr);

  std::size_t rows() const { return n_; }
  std::size_t columns() const { return p_; }

  // The eigenvalues, largest first, of the cross-products matrix of the arrangement
  // `order` (p columns of n row numbers, by columns: value i of column j is the value of
  // row order[j * n + i]; empty: as read), and the absolute bound that holds for each
  // against its value in exact arithmetic of the decimals: in double, or with `wide` in
  // long double, whose bound is some 2^11 times smaller (for the runs whose bound in
  // double decides no tie: RandomizationTally::decides). `emptyPairs` is set where a
  // Sorensen entry has no divisor (the entry is 0). False when the eigenanalysis fails.
  bool eigenvalues(std::span<const float> order, std::span<double> values, double& bound,
                   bool& emptyPairs, bool wide = false) const;

 private:
  CrossProducts option_;
  std::size_t n_, p_;
  std::vector<float> x_;       // by columns, as read
  fw::eng::CellValues typed_;  // the values kept beside x_'s singles
  ColumnsIn<double> columns_;
};

// Eigenvalues of axes 1..q of the real data (row 0) and of every randomized run.
class RandomizationTally {
 public:
  RandomizationTally(std::size_t axes, std::size_t runs);

  // One eigenanalysis: all p eigenvalues in double precision, largest first, each
  // within `bound` of its exact value. The first call is the real data, every later
  // one a randomized run. `shown` (the real data's as the variance table prints
  // them) replaces the single-precision copies the table keeps when given.
  void add(std::span<const double> eigenvalues, double bound, std::span<const float> shown = {});

  // Whether `bound` decides every comparison that add() would make with these
  // eigenvalues: the eigenvalue and the pseudo-F ratio of every axis tested placed
  // against the real data's (decides(), ties.h), or for the real data themselves, each
  // decisive on its own. Where they are not, the run is computed again more accurately
  // before it is added.
  bool decides(std::span<const double> eigenvalues, double bound) const;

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
  // The real data's eigenvalues and pseudo-F ratios in double with their bounds, and
  // per axis the randomized eigenvalues at least the observed one.
  std::vector<double> observed_, observedBound_, observedFWide_, observedFBound_;
  std::vector<std::size_t> count_;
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

// Randomized runs 2..runs+1 of the data `wide`: each run shuffles the row numbers of
// every column (the arrangement of the run before, starting from the rows as read),
// and the eigenvalues of that arrangement go to the tally, computed in long double
// where the tally's comparisons are not decided in double. Returns the error that
// ended the runs: 50 cancelled, 30 an eigenanalysis did not converge, or the shuffle's
// code; code 0 when all runs were made.
fw::eng::EngineError randomizedRuns(const WideColumns& wide, RandomizationTally& tally,
                                    const RandomizationHooks& hooks);

}  // namespace fw::ord
