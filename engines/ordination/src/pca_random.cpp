// Randomization test of principal components and the stopping rules (see
// pca_random.h).
#include "fenwix/ordination/pca_random.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "fenwix/engine/exact_data.h"
#include "fenwix/engine/randomization_tests.h"
#include "fenwix/engine/typed_values.h"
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
      // A ratio that cannot be compared (the sum it divides by, its own or the
      // observed one's, may be zero) counts against the axis; so does the last of all
      // p axes, which leaves no variance to compare with and whose ratio is only
      // rounding noise.
      const bool lastAxis = k + 1 == p_;
      const WideRatio f = wideRatio(eigenvalues, k, bound);
      const bool undefined = !std::isfinite(f.bound) || !std::isfinite(observedFBound_[k]);
      if (lastAxis || undefined ||
          fw::eng::atLeastObserved(kPcaTest, f.f, observedFWide_[k], f.bound + observedFBound_[k]))
        ++fCount_[k];
    }
  }
  ++added_;
}

bool RandomizationTally::decides(std::span<const double> eigenvalues, double bound) const {
  const std::size_t p = eigenvalues.size();
  if (added_ == 0) {
    // The real data: every value tested decided on its own.
    const double zero = p == 0 ? 0.0 : kZeroEigenvalueShare * eigenvalues[0];
    for (std::size_t k = 0; k < axes_ && k < p; ++k) {
      if (!(std::fabs(eigenvalues[k]) > zero)) continue;  // not tested (summary)
      if (!fw::eng::decisive(eigenvalues[k], bound)) return false;
      if (k + 1 == p) continue;  // the last axis's ratio always counts
      const WideRatio f = wideRatio(eigenvalues, k, bound);
      if (std::isfinite(f.bound) && !fw::eng::decisive(f.f, f.bound)) return false;
    }
    return true;
  }
  // A run: each value tested placed against the real data's.
  const double zero = observed_.empty() ? 0.0 : kZeroEigenvalueShare * observed_[0];
  for (std::size_t k = 0; k < axes_ && k < p; ++k) {
    if (!(std::fabs(observed_[k]) > zero)) continue;
    if (!fw::eng::decides(eigenvalues[k], bound, observed_[k], observedBound_[k])) return false;
    if (k + 1 == p || !std::isfinite(observedFBound_[k])) continue;  // counts in any case
    const WideRatio f = wideRatio(eigenvalues, k, bound);
    if (!fw::eng::decides(f.f, f.bound, observedFWide_[k], observedFBound_[k])) return false;
  }
  return true;
}

namespace {

// Value k of x as typed in the arithmetic of T: the value `kept` keeps beside its single
// (null: none), else the single's decimal, each the T nearest its decimal.
template <typename T>
T typedIn(std::span<const float> x, const fw::eng::CellValues* kept, std::size_t k) {
  if constexpr (std::is_same_v<T, double>) {
    return fw::eng::typedValue(x[k], kept, k);
  } else {
    if (kept != nullptr && !kept->empty())
      if (const double* v = kept->find(k); v != nullptr && static_cast<float>(*v) == x[k])
        return fw::eng::wideDecimalValue(*v);
    return fw::eng::wideDecimalValue(x[k]);
  }
}

// The columns of the values as typed (n by p, by columns) in the arithmetic of T, centred
// for options 1 and 2, with the sums that bound their cross products' rounding.
template <typename T>
ColumnsIn<T> columnsOf(CrossProducts option, std::span<const float> x, std::size_t n, std::size_t p,
                       const fw::eng::CellValues* kept) {
  std::vector<T> decimals(n * p);
  for (std::size_t k = 0; k < n * p; ++k) decimals[k] = typedIn<T>(x, kept, k);
  const double u = fw::eng::kRoundoff<T>;
  ColumnsIn<T> c;
  c.x = decimals;
  c.norm.resize(p);
  c.error.resize(p);
  c.absSum.resize(p);
  c.sum.resize(p);
  c.squares.resize(p);
  const bool centre =
      option == CrossProducts::Correlation || option == CrossProducts::VarianceCovariance;
  const T nt = static_cast<T>(n);
  const double nd = static_cast<double>(n);
  for (std::size_t j = 0; j < p; ++j) {
    const std::span<T> col(c.x.data() + j * n, n);
    T sum = 0;
    for (const T v : col) sum += v;
    c.sum[j] = static_cast<double>(sum);
    // Each decimal is within a unit roundoff of its value. Centring first takes the
    // column relative to its first value c (one rounding of each difference d), so
    // that the mean it subtracts, which carries n + 1 roundings, and its last rounding
    // are relative to the differences, as large as the spread of the values however far
    // the values lie from zero: each centred value is within u (|x| + |c|) +
    // gamma(n + 4) (|d| + sum |d| / n). Uncentred, each value is its decimal.
    std::vector<double> e(n);
    if (centre) {
      const T first = col[0];
      T shifted = 0;
      double spread = 0;
      for (T& v : col) {
        v -= first;
        shifted += v;
        spread += std::fabs(static_cast<double>(v));
      }
      const T mean = shifted / nt;
      const double centring = roundingBound(nd + 4.0, u);
      for (std::size_t i = 0; i < n; ++i) {
        e[i] = u * (std::fabs(static_cast<double>(decimals[j * n + i])) +
                    std::fabs(static_cast<double>(first))) +
               centring * (std::fabs(static_cast<double>(col[i])) + spread / nd);
        col[i] -= mean;
      }
    } else {
      for (std::size_t i = 0; i < n; ++i)
        e[i] = roundingBound(2.0, u) * std::fabs(static_cast<double>(decimals[j * n + i]));
    }
    double squares = 0, errors = 0, absolute = 0;
    for (std::size_t i = 0; i < n; ++i) {
      errors += e[i] * e[i];
      squares += static_cast<double>(col[i] * col[i]);
      absolute += std::fabs(static_cast<double>(col[i]));
    }
    c.squares[j] = squares;
    c.norm[j] = std::sqrt(squares);
    c.error[j] = std::sqrt(errors);
    c.absSum[j] = absolute;
  }
  return c;
}

// The eigenvalues in descending order of the p by p matrix c (lower triangle by columns)
// in the arithmetic of T, into `values` as doubles; false when the eigenanalysis fails.
bool descending(std::size_t p, std::vector<double>& c, std::span<double> values) {
  std::vector<float> single(p);
  return eigsym(p, c, single, nullptr, values).ok();
}
bool descending(std::size_t p, std::vector<long double>& c, std::span<double> values) {
  std::vector<long double> ascending(p);
  const fw::eng::EigControl<long double> control{std::numeric_limits<long double>::epsilon()};
  if (!fw::eng::symmetricEigen<fw::eng::EigForm::Scaled, long double>(
           static_cast<std::ptrdiff_t>(p), c, ascending, control)
           .ok())
    return false;
  for (std::size_t k = 0; k < p; ++k) values[k] = static_cast<double>(ascending[p - 1 - k]);
  return true;
}

// The eigenvalues of the arrangement `order` of `cols` (WideColumns::eigenvalues) in the
// arithmetic of T, with their bound.
template <typename T>
bool eigenvaluesOf(CrossProducts option, const ColumnsIn<T>& cols, std::size_t n, std::size_t p,
                   std::span<const float> order, std::span<double> values, double& bound,
                   bool& emptyPairs) {
  const double u = fw::eng::kRoundoff<T>;
  const double nd = static_cast<double>(n);
  const double inf = std::numeric_limits<double>::infinity();
  emptyPairs = false;
  // The arrangement's columns, gathered once.
  std::vector<T> gathered;
  if (!order.empty()) {
    gathered.resize(n * p);
    for (std::size_t j = 0; j < p; ++j)
      for (std::size_t i = 0; i < n; ++i)
        gathered[j * n + i] = cols.x[j * n + static_cast<std::size_t>(order[j * n + i])];
  }
  const T* xs = order.empty() ? cols.x.data() : gathered.data();
  std::vector<T> c(p * p, T(0));
  double entryErrors = 0, entrySquares = 0;
  const double sumBound = roundingBound(2.0 * nd + 4.0, u);
  for (std::size_t j = 0; j < p; ++j)
    for (std::size_t k = 0; k <= j; ++k) {
      T entry = 0;
      double b = 0;
      const T *xj = xs + j * n, *xk = xs + k * n;
      if (option == CrossProducts::Sorensen) {
        T mins = 0;
        for (std::size_t i = 0; i < n; ++i) mins += std::min(xj[i], xk[i]);
        const T divisor = static_cast<T>(n) * (static_cast<T>(cols.sum[j]) / static_cast<T>(n) +
                                               static_cast<T>(cols.sum[k]) / static_cast<T>(n));
        // The sum of minima: each term a value within a roundoff, n - 1 roundings on
        // at most sum |x_j| + sum |x_k|; the divisor n + 4 on the same.
        const double mags = cols.absSum[j] + cols.absSum[k];
        const double minsBound = roundingBound(nd + 1.0, u) * mags;
        const double divisorBound = roundingBound(nd + 4.0, u) * mags;
        if (divisor == T(0)) {
          emptyPairs = true;
          entry = 0;
          b = divisorBound > 0 ? inf : 0.0;
        } else {
          entry = T(2) * mins / divisor;
          const double e = std::fabs(static_cast<double>(entry));
          const double d = std::fabs(static_cast<double>(divisor));
          b = d > divisorBound ? (2.0 * minsBound + e * divisorBound) / (d - divisorBound) +
                                     roundingBound(3.0, u) * e
                               : inf;
        }
      } else {
        for (std::size_t i = 0; i < n; ++i) entry += xj[i] * xk[i];
        // Each product carries the bounds of both values (Cauchy-Schwarz over the
        // column gives the norms) and the sum n roundings of sum |x_j x_k|.
        b = cols.error[j] * cols.norm[k] + cols.norm[j] * cols.error[k] +
            cols.error[j] * cols.error[k] + sumBound * cols.norm[j] * cols.norm[k];
        if (option == CrossProducts::Correlation) {
          const double sj = cols.squares[j], sk = cols.squares[k];
          const double bj =
              2.0 * cols.error[j] * cols.norm[j] + cols.error[j] * cols.error[j] + sumBound * sj;
          const double bk =
              2.0 * cols.error[k] * cols.norm[k] + cols.error[k] * cols.error[k] + sumBound * sk;
          const T root = std::sqrt(static_cast<T>(sj) * static_cast<T>(sk));
          const double rel = 1.01 * 0.5 * (bj / sj + bk / sk) + roundingBound(3.0, u);
          entry /= root;
          const double e = std::fabs(static_cast<double>(entry));
          b = rel < 0.5 ? (b / static_cast<double>(root) + e * rel) * (1.0 + 2.0 * rel) + u * e
                        : inf;
        }
      }
      c[k * p + j] = entry;
      const double copies = j == k ? 1.0 : 2.0;
      entryErrors += copies * b * b;
      entrySquares += copies * static_cast<double>(entry * entry);
    }
  // Weyl: each eigenvalue of the matrix computed lies within its distance (at most the
  // Frobenius norm of the entries' bounds) of the exact matrix's. Householder
  // tridiagonalization and the QL iteration are backward stable, each within a modest
  // multiple of p u ||C||_F of the matrix it is given (Golub and Van Loan, 8.3): 16 p u
  // covers both stages with a wide margin. Values computed in long double are rounded
  // to double once more.
  const double norm = std::sqrt(entrySquares);
  const double solver = 16.0 * static_cast<double>(p) * u * norm;
  const double toDouble = u < kU ? kU * norm : 0.0;
  bound = std::sqrt(entryErrors) * (1.0 + roundingBound(static_cast<double>(p * p), u)) + solver +
          toDouble;
  return descending(p, c, values);
}

}  // namespace

WideColumns::WideColumns(CrossProducts option, std::span<const float> x, std::size_t n,
                         std::size_t p, const fw::eng::CellValues* typed)
    : option_(option),
      n_(n),
      p_(p),
      x_(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n * p)),
      typed_(typed != nullptr ? *typed : fw::eng::CellValues{}),
      columns_(columnsOf<double>(option, x, n, p, typed)) {}

bool WideColumns::eigenvalues(std::span<const float> order, std::span<double> values, double& bound,
                              bool& emptyPairs, bool wide) const {
  if (!wide) return eigenvaluesOf(option_, columns_, n_, p_, order, values, bound, emptyPairs);
  return eigenvaluesOf(option_, columnsOf<long double>(option_, x_, n_, p_, &typed_), n_, p_, order,
                       values, bound, emptyPairs);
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
    if (!wide.eigenvalues(order, values, bound, emptyPairs) ||
        (!tally.decides(values, bound) &&
         !wide.eigenvalues(order, values, bound, emptyPairs, true))) {
      err.set(kErrEigenFailed);
      return err;
    }
    if (emptyPairs && hooks.emptyPairs) hooks.emptyPairs();
    tally.add(values, bound);
  }
  return err;
}

}  // namespace fw::ord
