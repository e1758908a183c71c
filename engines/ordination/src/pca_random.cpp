// Randomization test of principal components and the stopping rules (see
// pca_random.h).
#include "fenwix/ordination/pca_random.h"

#include <algorithm>
#include <cmath>

#include "fenwix/engine/randomization_tests.h"
#include "fenwix/ordination/eigsym.h"

namespace fw::ord {

namespace {
constexpr const fw::eng::RandomizationTest& kPcaTest = fw::eng::randomizationTest("PRINAX");
}  // namespace

RandomizationTally::RandomizationTally(std::size_t axes, std::size_t runs)
    : axes_(axes),
      runs_(runs),
      table_((runs + 1) * axes, 0.0f),
      observedF_(axes, 0.0f),
      fCount_(axes, 0) {}

void RandomizationTally::add(std::span<const float> eigenvalues) {
  if (added_ > runs_) return;  // more runs than planned: nothing to keep them in
  if (added_ == 0) p_ = eigenvalues.size();
  std::copy_n(eigenvalues.begin(), axes_, table_.begin() + added_ * axes_);
  const std::vector<float> f = pseudoF(eigenvalues, axes_);
  if (added_ == 0) {
    observedF_ = f;
  } else {
    for (std::size_t k = 0; k < axes_; ++k) {
      // A ratio that cannot be compared (infinite or undefined) counts against
      // the axis; so does the last of all p axes, which leaves no variance to
      // compare with and whose ratio is only rounding noise.
      const bool lastAxis = k + 1 == p_;
      if (lastAxis ||
          fw::eng::versusObserved(kPcaTest, f[k], observedF_[k]) != fw::eng::Versus::Below)
        ++fCount_[k];
    }
  }
  ++added_;
}

std::vector<RandomizationTally::Axis> RandomizationTally::summary() const {
  std::vector<Axis> out(axes_);
  const std::size_t r = runsAdded();
  const float denominator = static_cast<float>(r + 1);
  const double zero = axes_ == 0 ? 0.0 : kZeroEigenvalueShare * eigenvalue(0, 0);
  for (std::size_t k = 0; k < axes_; ++k) {
    Axis& a = out[k];
    a.observed = eigenvalue(0, k);
    a.observedF = observedF_[k];
    a.tested = std::fabs(static_cast<double>(a.observed)) > zero;
    if (r == 0) continue;
    a.minimum = a.maximum = eigenvalue(1, k);
    double sum = 0.0;
    for (std::size_t row = 1; row <= r; ++row) {
      const float v = eigenvalue(row, k);
      a.minimum = std::min(a.minimum, v);
      a.maximum = std::max(a.maximum, v);
      sum += v;
      if (fw::eng::atLeastObserved(kPcaTest, v, a.observed)) ++a.atLeastObserved;
    }
    a.average = static_cast<float>(sum / static_cast<double>(r));
    a.pValue = static_cast<float>(a.atLeastObserved + 1) / denominator;
    a.fAtLeastObserved = fCount_[k];
    a.fPValue = static_cast<float>(fCount_[k] + 1) / denominator;
    if (!a.tested) a.pValue = a.fPValue = 1.0f;
  }
  return out;
}

namespace {

template <typename Fails>
StoppingRule scan(std::size_t axes, Fails fails) {
  StoppingRule rule{axes, false};
  for (std::size_t k = 0; k < axes; ++k)
    if (fails(k)) return StoppingRule{k, true};
  return rule;
}

}  // namespace

StoppingRules applyStoppingRules(std::span<const RandomizationTally::Axis> axes,
                                 std::span<const float> brokenStick) {
  const std::size_t q = axes.size();
  StoppingRules rules;
  rules.rndLambda = scan(q, [&](std::size_t k) { return axes[k].pValue > kSignificanceLevel; });
  rules.rndF = scan(q, [&](std::size_t k) { return axes[k].fPValue > kSignificanceLevel; });
  rules.avgRnd = scan(
      q, [&](std::size_t k) { return !axes[k].tested || axes[k].observed <= axes[k].average; });
  rules.brokenStick =
      scan(q, [&](std::size_t k) { return !axes[k].tested || axes[k].observed <= brokenStick[k]; });
  return rules;
}

fw::eng::EngineError randomizedRuns(CrossProducts option, std::span<float> x, std::size_t n,
                                    std::size_t p, const ColumnStats& stats,
                                    RandomizationTally& tally, const RandomizationHooks& hooks) {
  fw::eng::EngineError err;
  std::vector<double> c(p * p);
  std::vector<float> values(p);
  for (std::size_t run = 2; run <= tally.runs() + 1; ++run) {
    if (hooks.beforeRun && hooks.beforeRun(run)) {
      err.set(kErrCancelled);
      return err;
    }
    if (const int code = hooks.shuffle(x, n, p); code != 0) {
      err.set(code);
      return err;
    }
    const CrossProductsOutcome cp = crossProducts(option, x, n, p, stats, c);
    if (cp.emptyPairs && hooks.emptyPairs) hooks.emptyPairs();
    const EigResult eig = eigsym(p, c, values, nullptr);
    if (!eig.ok()) {
      err.set(kErrEigenFailed);
      return err;
    }
    tally.add(values);
  }
  return err;
}

}  // namespace fw::ord
