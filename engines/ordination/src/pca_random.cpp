// Randomization test of principal components and the stopping rules (see
// pca_random.h).
#include "fenwix/ordination/pca_random.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fenwix/engine/exact_data.h"
#include "fenwix/engine/randomization_tests.h"
#include "fenwix/ordination/eigsym.h"

namespace fw::ord {

namespace {
constexpr const fw::eng::RandomizationTest& kPcaTest = fw::eng::randomizationTest("PRINAX");
}  // namespace

namespace {

using fw::eng::roundingBound;
constexpr double kU = fw::eng::kDoubleRoundoff;

// The pseudo-F ratio of axis k, lambda_k over the sum of the later eigenvalues, in
// double from eigenvalues each within `bound` of its exact value, and the bound of the
// ratio: infinite where the sum could be zero.
struct WideRatio {
  double f = 0, bound = 0;
};
WideRatio wideRatio(std::span<const double> lambda, std::size_t k, double bound) {
  double rest = 0, magnitude = 0;
  for (std::size_t i = k + 1; i < lambda.size(); ++i) {
    rest += lambda[i];
    magnitude += std::fabs(lambda[i]);
  }
  const double later = static_cast<double>(lambda.size() - k - 1);
  const double restBound = later * bound + roundingBound(later) * magnitude;
  WideRatio r;
  r.f = lambda[k] / rest;
  if (!(std::fabs(rest) > restBound)) {
    r.bound = std::numeric_limits<double>::infinity();
    return r;
  }
  r.bound = (bound + std::fabs(r.f) * restBound) / (std::fabs(rest) - restBound) +
            roundingBound(2) * std::fabs(r.f);
  return r;
}

}  // namespace

RandomizationTally::RandomizationTally(std::size_t axes, std::size_t runs)
    : axes_(axes),
      runs_(runs),
      table_((runs + 1) * axes, 0.0f),
      observedF_(axes, 0.0f),
      fCount_(axes, 0),
      count_(axes, 0) {}

void RandomizationTally::add(std::span<const double> eigenvalues, double bound,
                             std::span<const float> shown) {
  if (added_ > runs_) return;  // more runs than planned: nothing to keep them in
  if (added_ == 0) p_ = eigenvalues.size();
  for (std::size_t k = 0; k < axes_; ++k)
    table_[added_ * axes_ + k] = k < shown.size() ? shown[k] : static_cast<float>(eigenvalues[k]);
  if (added_ == 0) {
    std::vector<float> single(eigenvalues.size());
    for (std::size_t k = 0; k < single.size(); ++k)
      single[k] = k < shown.size() ? shown[k] : static_cast<float>(eigenvalues[k]);
    observedF_ = pseudoF(single, axes_);
    observed_.assign(eigenvalues.begin(), eigenvalues.begin() + static_cast<std::ptrdiff_t>(axes_));
    observedBound_.assign(axes_, bound);
    observedFWide_.assign(axes_, 0.0);
    observedFBound_.assign(axes_, 0.0);
    for (std::size_t k = 0; k < axes_; ++k) {
      const WideRatio f = wideRatio(eigenvalues, k, bound);
      observedFWide_[k] = f.f;
      observedFBound_[k] = f.bound;
    }
  } else {
    for (std::size_t k = 0; k < axes_; ++k) {
      if (fw::eng::atLeastObserved(kPcaTest, eigenvalues[k], observed_[k],
                                   bound + observedBound_[k]))
        ++count_[k];
      // A ratio that cannot be compared (infinite or undefined) counts against
      // the axis; so does the last of all p axes, which leaves no variance to
      // compare with and whose ratio is only rounding noise.
      const bool lastAxis = k + 1 == p_;
      const WideRatio f = wideRatio(eigenvalues, k, bound);
      if (lastAxis ||
          fw::eng::versusObserved(kPcaTest, f.f, observedFWide_[k], f.bound + observedFBound_[k]) !=
              fw::eng::Versus::Below)
        ++fCount_[k];
    }
  }
  ++added_;
}

WideColumns::WideColumns(CrossProducts option, std::span<const float> x, std::size_t n,
                         std::size_t p)
    : option_(option),
      n_(n),
      p_(p),
      x_(n * p),
      norm_(p),
      error_(p),
      absSum_(p),
      sum_(p),
      squares_(p) {
  fw::eng::decimalValues(x.first(n * p), x_);
  const bool centre =
      option == CrossProducts::Correlation || option == CrossProducts::VarianceCovariance;
  const double nd = static_cast<double>(n);
  for (std::size_t j = 0; j < p; ++j) {
    const std::span<double> col(x_.data() + j * n, n);
    double sum = 0, abs = 0;
    for (double v : col) {
      sum += v;
      abs += std::fabs(v);
    }
    sum_[j] = sum;
    // Each decimal is within a unit roundoff of its value. Centring subtracts the
    // mean, which carries n + 1 roundings of the column's magnitude, and rounds
    // once more: each centred value is within gamma(n + 4) (|x| + sum |x| / n).
    const double perValue = centre ? roundingBound(nd + 4.0) : roundingBound(2.0);
    const double shift = centre ? abs / nd : 0.0;
    if (centre) {
      const double mean = sum / nd;
      for (double& v : col) v -= mean;
    }
    double squares = 0, errors = 0, absolute = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double e = perValue * (std::fabs(x[j * n + i]) + shift);
      errors += e * e;
      squares += col[i] * col[i];
      absolute += std::fabs(col[i]);
    }
    squares_[j] = squares;
    norm_[j] = std::sqrt(squares);
    error_[j] = std::sqrt(errors);
    absSum_[j] = absolute;
  }
}

bool WideColumns::eigenvalues(std::span<const float> order, std::span<double> values, double& bound,
                              bool& emptyPairs) const {
  const std::size_t n = n_, p = p_;
  const double nd = static_cast<double>(n);
  const double inf = std::numeric_limits<double>::infinity();
  emptyPairs = false;
  // The arrangement's columns, gathered once.
  std::vector<double> gathered;
  if (!order.empty()) {
    gathered.resize(n * p);
    for (std::size_t j = 0; j < p; ++j)
      for (std::size_t i = 0; i < n; ++i)
        gathered[j * n + i] = x_[j * n + static_cast<std::size_t>(order[j * n + i])];
  }
  const double* xs = order.empty() ? x_.data() : gathered.data();
  std::vector<double> c(p * p, 0.0);
  double entryErrors = 0, entrySquares = 0;
  const double sumBound = roundingBound(2.0 * nd + 4.0);
  for (std::size_t j = 0; j < p; ++j)
    for (std::size_t k = 0; k <= j; ++k) {
      double entry = 0, b = 0;
      if (option_ == CrossProducts::Sorensen) {
        double mins = 0;
        const double *xj = xs + j * n, *xk = xs + k * n;
        for (std::size_t i = 0; i < n; ++i) mins += std::min(xj[i], xk[i]);
        const double divisor = nd * (sum_[j] / nd + sum_[k] / nd);
        // The sum of minima: each term a value within a roundoff, n - 1 roundings on
        // at most sum |x_j| + sum |x_k|; the divisor n + 4 on the same.
        const double mags = absSum_[j] + absSum_[k];
        const double minsBound = roundingBound(nd + 1.0) * mags;
        const double divisorBound = roundingBound(nd + 4.0) * mags;
        if (divisor == 0.0) {
          emptyPairs = true;
          entry = 0.0;
          b = divisorBound > 0 ? inf : 0.0;
        } else {
          entry = 2.0 * mins / divisor;
          b = std::fabs(divisor) > divisorBound
                  ? (2.0 * minsBound + std::fabs(entry) * divisorBound) /
                            (std::fabs(divisor) - divisorBound) +
                        roundingBound(3.0) * std::fabs(entry)
                  : inf;
        }
      } else {
        const double *xj = xs + j * n, *xk = xs + k * n;
        for (std::size_t i = 0; i < n; ++i) entry += xj[i] * xk[i];
        // Each product carries the bounds of both values (Cauchy-Schwarz over the
        // column gives the norms) and the sum n roundings of sum |x_j x_k|.
        b = error_[j] * norm_[k] + norm_[j] * error_[k] + error_[j] * error_[k] +
            sumBound * norm_[j] * norm_[k];
        if (option_ == CrossProducts::Correlation) {
          const double sj = squares_[j], sk = squares_[k];
          const double bj = 2.0 * error_[j] * norm_[j] + error_[j] * error_[j] + sumBound * sj;
          const double bk = 2.0 * error_[k] * norm_[k] + error_[k] * error_[k] + sumBound * sk;
          const double root = std::sqrt(sj * sk);
          const double rel = 1.01 * 0.5 * (bj / sj + bk / sk) + roundingBound(3.0);
          entry /= root;
          b = rel < 0.5
                  ? (b / root + std::fabs(entry) * rel) * (1.0 + 2.0 * rel) + kU * std::fabs(entry)
                  : inf;
        }
      }
      c[k * p + j] = entry;
      const double copies = j == k ? 1.0 : 2.0;
      entryErrors += copies * b * b;
      entrySquares += copies * entry * entry;
    }
  // Weyl: each eigenvalue of the matrix computed lies within its distance (at most the
  // Frobenius norm of the entries' bounds) of the exact matrix's. Householder
  // tridiagonalization and the QL iteration are backward stable, each within a modest
  // multiple of p u ||C||_F of the matrix it is given (Golub and Van Loan, 8.3): 16 p u
  // covers both stages with a wide margin.
  const double solver = 16.0 * static_cast<double>(p) * kU * std::sqrt(entrySquares);
  bound = std::sqrt(entryErrors) * (1.0 + roundingBound(static_cast<double>(p * p))) + solver;
  std::vector<float> single(p);
  const EigResult eig = eigsym(p, c, single, nullptr, values);
  return eig.ok();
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
    }
    a.atLeastObserved = count_[k];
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

fw::eng::EngineError randomizedRuns(const WideColumns& wide, RandomizationTally& tally,
                                    const RandomizationHooks& hooks) {
  fw::eng::EngineError err;
  const std::size_t n = wide.rows(), p = wide.columns();
  // The row numbers of every column, shuffled as the values would be: the shuffle
  // draws the same random numbers whatever it moves. Row numbers up to 2^24 are
  // whole in single precision, as the worksheet's rows are.
  std::vector<float> order(n * p);
  for (std::size_t j = 0; j < p; ++j)
    for (std::size_t i = 0; i < n; ++i) order[j * n + i] = static_cast<float>(i);
  std::vector<double> values(p);
  for (std::size_t run = 2; run <= tally.runs() + 1; ++run) {
    if (hooks.beforeRun && hooks.beforeRun(run)) {
      err.set(kErrCancelled);
      return err;
    }
    if (const int code = hooks.shuffle(order, n, p); code != 0) {
      err.set(code);
      return err;
    }
    double bound = 0;
    bool emptyPairs = false;
    if (!wide.eigenvalues(order, values, bound, emptyPairs)) {
      err.set(kErrEigenFailed);
      return err;
    }
    if (emptyPairs && hooks.emptyPairs) hooks.emptyPairs();
    tally.add(values, bound);
  }
  return err;
}

}  // namespace fw::ord
