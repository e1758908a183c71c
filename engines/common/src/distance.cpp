// The eight distance measures, computed once per pair into a packed triangle.
// For one item i the sums of all its pairs are built together, column after
// column: the inner loop runs over the other items j, which are contiguous in the
// column-major data, and adds one term to each pair's own double accumulator. The
// loop carries no reduction, so it vectorises without reordering any sum: every
// pair's sum is still taken over k = 1..p in order, as the formula reads.
#include "fenwix/engine/distance.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <new>
#include <type_traits>

#include "fenwix/engine/exact_data.h"
#include "fenwix/formats/moments.h"
#include "fenwix/formats/single_edges.h"

namespace fw::eng {

namespace {

// A measure's name as reports print it: a measure without its case does not build.
constexpr std::string_view measureText(DistanceMeasure m) {
  switch (m) {
    case DistanceMeasure::Sorensen:
      return "Sorensen (Bray-Curtis)";
    case DistanceMeasure::RelativeSorensen:
      return "Relative Sorensen";
    case DistanceMeasure::Jaccard:
      return "Jaccard";
    case DistanceMeasure::Euclidean:
      return "Euclidean (Pythagorean)";
    case DistanceMeasure::RelativeEuclidean:
      return "Relative Euclidean";
    case DistanceMeasure::Correlation:
      return "Correlation";
    case DistanceMeasure::ChiSquared:
      return "Chi-squared";
    case DistanceMeasure::SquaredEuclidean:
      return "Squared Euclidean";
  }
  return {};
}
constexpr std::string_view kOlderRelativeSorensen = "Relative Sorensen (Kulcynski) ";

using M = DistanceMeasure;

// Calls f with the measure as a constant of its type (std::integral_constant), for the known
// measures; whether the measure is one of them.
template <typename F>
bool withKnownMeasure(DistanceMeasure measure, F&& f) {
  switch (measure) {
    case M::Sorensen:
      f(std::integral_constant<M, M::Sorensen>{});
      return true;
    case M::RelativeSorensen:
      f(std::integral_constant<M, M::RelativeSorensen>{});
      return true;
    case M::Jaccard:
      f(std::integral_constant<M, M::Jaccard>{});
      return true;
    case M::Euclidean:
      f(std::integral_constant<M, M::Euclidean>{});
      return true;
    case M::RelativeEuclidean:
      f(std::integral_constant<M, M::RelativeEuclidean>{});
      return true;
    case M::Correlation:
      f(std::integral_constant<M, M::Correlation>{});
      return true;
    case M::ChiSquared:
      f(std::integral_constant<M, M::ChiSquared>{});
      return true;
    case M::SquaredEuclidean:
      f(std::integral_constant<M, M::SquaredEuclidean>{});
      return true;
  }
  return false;
}

// Per-call work: totals, sums of squares, variable totals and, for the measures
// that rescale items first, the rescaled data (double, column by column).
struct Prepared {
  const float* x = nullptr;
  // The data widened to their decimal values (decimalValue), column by column, when the
  // squares are computed from them; null otherwise.
  const double* wide = nullptr;
  int n = 0;
  int p = 0;
  std::vector<double> a;    // item totals
  std::vector<double> q;    // item sums of squares (code 5)
  std::vector<double> c;    // variable totals (code 7)
  std::vector<double> v;    // code 6: sum (x - a_i / p)^2, from the centred values
  std::vector<double> rel;  // codes 2, 7: x / a_i; code 5: x / sqrt(q_i); code 6: x - a_i / p
  // Code 6 with the data widened: per item, the root sum of squares of |x| + mean |x|, which
  // bounds the deviation of a centred value's error from the item's mean error, in units of
  // the unit roundoff (see roundingOf).
  std::vector<double> spreadNorm;
};

// Adds the terms of one column of the data (`col`, single or widened) to acc[j] for the
// pairs (i, j), j in [j0, j1).
template <M Measure, typename T>
void addColumn(const T* __restrict col, int i, int j0, int j1, double* __restrict acc) {
  const T fi = col[i];
  const double xi = fi;
  if constexpr (Measure == M::Sorensen) {
    for (int j = j0; j < j1; ++j) acc[j] += std::fabs(xi - static_cast<double>(col[j]));
  } else if constexpr (Measure == M::Jaccard) {
    for (int j = j0; j < j1; ++j) acc[j] += static_cast<double>(std::min(fi, col[j]));
  } else {  // Euclidean, squared Euclidean
    for (int j = j0; j < j1; ++j) {
      const double d = xi - static_cast<double>(col[j]);
      acc[j] += d * d;
    }
  }
}

// Adds the terms of column after column to acc[j] for the pairs (i, j), j in [j0, j1).
template <M Measure>
void accumulate(const Prepared& w, int i, int j0, int j1, double* __restrict acc) {
  std::fill(acc + j0, acc + j1, 0.0);
  const int n = w.n;
  for (int k = 0; k < w.p; ++k) {
    if constexpr (Measure == M::RelativeSorensen || Measure == M::RelativeEuclidean ||
                  Measure == M::ChiSquared || Measure == M::Correlation) {
      const double* __restrict col = w.rel.data() + static_cast<std::size_t>(k) * n;
      const double ri = col[i];
      if constexpr (Measure == M::RelativeSorensen) {
        for (int j = j0; j < j1; ++j) acc[j] += std::fabs(ri - col[j]);
      } else if constexpr (Measure == M::Correlation) {
        for (int j = j0; j < j1; ++j) acc[j] += ri * col[j];
      } else if constexpr (Measure == M::RelativeEuclidean) {
        for (int j = j0; j < j1; ++j) {
          const double d = ri - col[j];
          acc[j] += d * d;
        }
      } else {
        const double ck = w.c[k];
        for (int j = j0; j < j1; ++j) {
          const double d = ri - col[j];
          acc[j] += d * d / ck;
        }
      }
    } else if (w.wide) {
      addColumn<Measure>(w.wide + static_cast<std::size_t>(k) * n, i, j0, j1, acc);
    } else {
      addColumn<Measure>(w.x + static_cast<std::size_t>(k) * n, i, j0, j1, acc);
    }
  }
}

// Turns the sum of pair (i, j) into its distance, `exact` before its rounding to single
// precision; false with `err` set on a failure. i is the row of the pair loop, j the
// other item (0-based).
template <M Measure>
bool finish(double s, int i, int j, const Prepared& w, const DistanceOptions& o, int emptyCode,
            double& exact, EngineError& err) {
  if constexpr (Measure == M::Sorensen) {
    const double t = w.a[i] + w.a[j];
    if (t == 0.0) return err.set(emptyCode), false;
    exact = s / t;
  } else if constexpr (Measure == M::RelativeSorensen) {
    if (w.a[i] == 0.0) return err.set(emptyCode, 0, i + 1), false;
    if (w.a[j] == 0.0) return err.set(emptyCode, 0, j + 1), false;
    exact = 0.5 * s;
  } else if constexpr (Measure == M::Jaccard) {
    const double t = w.a[i] + w.a[j];
    if (t == 0.0 || t - s == 0.0) return err.set(emptyCode), false;
    const float ratio = static_cast<float>(s / (t - s));
    exact = 1.0f - ratio;
  } else if constexpr (Measure == M::RelativeEuclidean) {
    if (w.q[i] == 0.0) return err.set(emptyCode, 0, i + 1), false;
    if (w.q[j] == 0.0) return err.set(emptyCode, 0, j + 1), false;
    exact = std::sqrt(s);
  } else if constexpr (Measure == M::Correlation) {
    const double prod = w.v[i] * w.v[j];
    // Negative, zero or undefined (no variables at all): no correlation exists.
    if (!(prod > 0.0)) return err.set(kErrZeroVariance), false;
    const double root = std::sqrt(prod);
    if (root == 0.0) return err.set(kErrZeroVariance), false;
    float r = static_cast<float>(s / root);
    // Rounding can carry r of identical items just past 1; the distance must stay 0.
    r = std::clamp(r, -1.0f, 1.0f);
    if (o.form == DistanceForm::Pairs) {
      exact = std::sqrt((1.0f - r) / 2.0f);
    } else {
      exact = o.similarity ? r : (1.0f - r) / 2.0f;
    }
  } else if constexpr (Measure == M::ChiSquared || Measure == M::Euclidean) {
    exact = std::sqrt(s);
  } else {  // squared Euclidean
    exact = s;
  }
  return true;
}

// Error 51 with the lines that say why (the distance, or its square); false for the
// caller to return.
bool overflow(EngineError& err, bool square = false) {
  err = distanceBeyondSingle(square ? BeyondSingle::Square : BeyondSingle::Distance);
  return false;
}

// The distance of a pair as single precision stores it (squared when asked); false with
// `err` set when it cannot be stored with its digits.
template <M Measure>
bool store(double exact, const DistanceOptions& o, float& d, EngineError& err) {
  // Squared Euclidean distances of values of about 1e-19 and below, and any distance of
  // values of about 1e-38 and below, are zero or without their digits in single precision.
  if (belowSingle(exact))
    return err.set(Measure == M::SquaredEuclidean ? kErrUnderflow : kErrDistanceUnderflow), false;
  d = static_cast<float>(exact);
  if (o.square || o.squaresUsed) {
    const double square = static_cast<double>(d) * d;
    if (belowSingle(square)) return err.set(kErrUnderflow), false;
    if (std::isfinite(d) && !std::isfinite(static_cast<float>(square))) return overflow(err, true);
    if (o.square) d = static_cast<float>(square);
  }
  // A sum beyond single precision (values from about 1e19 up) has no distance to store.
  if (!std::isfinite(d)) return overflow(err);
  return true;
}

// The square of a wide distance as single precision stores it, rounded once (the pass in
// single squares its single), with store's checks and codes.
template <M Measure>
bool storeSquare(double exact, float& d, EngineError& err) {
  if (belowSingle(exact))
    return err.set(Measure == M::SquaredEuclidean ? kErrUnderflow : kErrDistanceUnderflow), false;
  const double square = exact * exact;
  if (belowSingle(square)) return err.set(kErrUnderflow), false;
  if (!std::isfinite(static_cast<float>(exact))) return overflow(err);
  if (!std::isfinite(static_cast<float>(square))) return overflow(err, true);
  d = static_cast<float>(square);
  return true;
}

// The square of a pair's distance in double precision from its sum `s` and its distance
// `exact`: for the measures whose distance is the root of a sum of squares, that sum
// itself, so that squares of data in whole numbers stay whole; for Jaccard and the
// correlation the distance taken again in double precision (its single-precision form
// rounds the ratio and r); for the others the square of `exact`.
template <M Measure>
double exactSquare(double s, double exact, int i, int j, const Prepared& w,
                   const DistanceOptions& o) {
  if constexpr (Measure == M::Euclidean || Measure == M::RelativeEuclidean ||
                Measure == M::ChiSquared) {
    return s;
  } else if constexpr (Measure == M::Jaccard) {
    const double t = w.a[i] + w.a[j];
    const double d = 1.0 - s / (t - s);
    return d * d;
  } else if constexpr (Measure == M::Correlation) {
    const double r = std::clamp(s / std::sqrt(w.v[i] * w.v[j]), -1.0, 1.0);
    if (o.form == DistanceForm::Pairs) return (1.0 - r) / 2.0;
    const double d = o.similarity ? r : (1.0 - r) / 2.0;
    return d * d;
  } else {
    return exact * exact;
  }
}

// Stores every pair's distance into `values` (as single precision holds it) and, when
// `squares` is set, its square in double precision (exactSquare); either may be null.
template <M Measure>
void pairLoop(const Prepared& w, const DistanceOptions& o, int emptyCode, float* values,
              double* squares, std::string& name, const StepTick& tick, EngineError& err) {
  const int n = w.n;
  std::vector<double> acc(static_cast<std::size_t>(n));
  const bool full = o.form == DistanceForm::Full;
  const int first = full ? 0 : 1;
  const int last = full ? n - 2 : n - 1;
  bool named = false;
  for (int i = first; i <= last; ++i) {
    const bool cancel = full ? (tick && tick(1, n - 1, i + 1)) : (tick && tick(2, n, i + 1));
    if (cancel) return err.set(kErrCancelled);
    const int j0 = full ? i + 1 : 0;
    const int j1 = full ? n : i;
    accumulate<Measure>(w, i, j0, j1, acc.data());
    for (int j = j0; j < j1; ++j) {
      double exact = 0.0;
      if (!finish<Measure>(acc[j], i, j, w, o, emptyCode, exact, err)) return;
      if (!named) {
        name = distanceName(Measure, o.form);
        named = true;
      }
      float d = 0.0f;
      if (!store<Measure>(exact, o, d, err)) return;
      const std::size_t at = i > j ? PackedDistances::index(i, j) : PackedDistances::index(j, i);
      if (values) values[at] = d;
      if (squares) squares[at] = exactSquare<Measure>(acc[j], exact, i, j, w, o);
    }
  }
}

}  // namespace

bool refusesNegativeData(DistanceMeasure measure) {
  return measure == M::Sorensen || measure == M::RelativeSorensen || measure == M::Jaccard ||
         measure == M::ChiSquared;
}

EngineError negativeDataCheck(DistanceMeasure measure, const DataView& data) {
  EngineError err;
  if (!refusesNegativeData(measure)) return err;
  for (int k = 0; k < data.variables; ++k)
    for (int i = 0; i < data.items; ++i)
      if (data.at(i, k) < 0.0f) return err.set(kErrNegativeForDistance), err;
  return err;
}

namespace {

// Steps of the preparation in the order that decides which error wins.
void prepare(DistanceMeasure measure, Prepared& w, std::span<const std::string> variableNames,
             int emptyCode, EngineError& err) {
  const int n = w.n;
  const int p = w.p;
  const auto at = [&](int i, int k) {
    const std::size_t e = static_cast<std::size_t>(k) * n + i;
    return w.wide ? w.wide[e] : static_cast<double>(w.x[e]);
  };

  w.a.assign(static_cast<std::size_t>(n), 0.0);
  for (int k = 0; k < p; ++k)
    for (int i = 0; i < n; ++i) w.a[i] += at(i, k);

  const std::span<const float> all(w.x, static_cast<std::size_t>(n) * p);
  if ((err = negativeDataCheck(measure, DataView::columnMajor(all, n, p)))) return;

  if (measure == M::ChiSquared) {
    w.c.assign(static_cast<std::size_t>(p), 0.0);
    for (int k = 0; k < p; ++k)
      for (int i = 0; i < n; ++i) w.c[k] += at(i, k);
    for (int k = 0; k < p; ++k) {
      if (w.c[k] == 0.0) {
        const std::string nm = k < static_cast<int>(variableNames.size()) ? variableNames[k] : "";
        return err.set(kErrEmptyVariable, 0, k + 1, nm);
      }
    }
    for (int i = 0; i < n; ++i)
      if (w.a[i] == 0.0) return err.set(emptyCode, 0, i + 1);
  }

  if (measure == M::RelativeEuclidean) {
    w.q.assign(static_cast<std::size_t>(n), 0.0);
    for (int k = 0; k < p; ++k)
      for (int i = 0; i < n; ++i) {
        const double value = at(i, k);
        w.q[i] += value * value;
      }
  }

  if (measure == M::Correlation) {
    // The items less their means: the cross products and sums of squares of the deviations
    // keep the digits that sums of products less products of totals over p lose in items
    // that share a large part (values of millions that differ by units).
    // Each item as typed (its values' decimals, decimalValue): centring the singles would
    // magnify their rounding by the values' size over their spread (a 470th of the spread of
    // latitudes of 60.0027 to 60.0036). Counts are their own decimals.
    w.rel.resize(static_cast<std::size_t>(n) * p);
    w.v.assign(static_cast<std::size_t>(n), 0.0);
    if (w.wide) w.spreadNorm.assign(static_cast<std::size_t>(n), 0.0);
    std::vector<double> item(static_cast<std::size_t>(p));
    for (int i = 0; i < n; ++i) {
      for (int k = 0; k < p; ++k) {
        const std::size_t e = static_cast<std::size_t>(k) * n + i;
        item[k] = w.wide ? w.wide[e] : decimalValue(w.x[e]);
      }
      const fw::stats::Deviations d = fw::stats::deviations(std::span<const double>(item));
      w.v[i] = d.m2;
      double magnitude = 0.0;
      for (int k = 0; k < p; ++k) magnitude += std::fabs(item[k]);
      for (int k = 0; k < p; ++k) {
        w.rel[static_cast<std::size_t>(k) * n + i] = item[k] - d.mean;
        if (w.wide) {
          const double e = std::fabs(item[k]) + magnitude / p;
          w.spreadNorm[i] += e * e;
        }
      }
      if (w.wide) w.spreadNorm[i] = std::sqrt(w.spreadNorm[i]);
    }
  }

  if (measure == M::RelativeSorensen || measure == M::RelativeEuclidean ||
      measure == M::ChiSquared) {
    std::vector<double> scale(static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) {
      // An empty item is refused at its first pair; until then it rescales to zeros.
      const double by = measure == M::RelativeEuclidean ? std::sqrt(w.q[i]) : w.a[i];
      scale[i] = by;
    }
    w.rel.resize(static_cast<std::size_t>(n) * p);
    for (int k = 0; k < p; ++k)
      for (int i = 0; i < n; ++i) {
        const std::size_t e = static_cast<std::size_t>(k) * n + i;
        w.rel[e] = scale[i] != 0.0 ? at(i, k) / scale[i] : 0.0;
      }
  }
}

}  // namespace

bool belowSingle(double value) { return fw::eng::roundsBelowNormalSingle(value); }

EngineError distanceBeyondSingle(BeyondSingle what) {
  // The cause in the user's words, one text a kind; the advice is the same for all.
  constexpr const char* kAdvice =
      "for this distance measure. Consider dividing the data by a constant.";
  const char* cause = "";
  switch (what) {
    case BeyondSingle::Distance:
      cause = "A distance is beyond single precision (infinite): the data hold values too large\n";
      break;
    case BeyondSingle::Square:
      cause =
          "The square of a distance is beyond single precision (infinite): the data hold values\n"
          "too large ";
      break;
    case BeyondSingle::GivenSquare:
      cause =
          "The square of a distance of the given matrix is beyond single precision (infinite):\n"
          "the matrix holds distances too large. Consider dividing them by a constant.";
      break;
    case BeyondSingle::SumsOfSquares:
      cause =
          "The sums of squared distances are beyond single precision (infinite): the data hold\n"
          "values too large ";
      break;
    case BeyondSingle::Fusion:
      cause =
          "A distance between clusters is beyond single precision (infinite): the data hold\n"
          "values too large ";
      break;
  }
  EngineError err;
  err.set(kErrDistance);
  err.detail = cause;
  if (what != BeyondSingle::GivenSquare) err.detail += kAdvice;
  return err;
}

EngineError checkGivenDistances(std::span<const float> values) {
  EngineError err;
  if (std::any_of(values.begin(), values.end(), [](float v) { return belowSingle(v); }))
    err.set(kErrDistanceUnderflow);
  return err;
}

std::string distanceName(DistanceMeasure m, DistanceForm form) {
  std::string name(kMeasureNameWidth, ' ');
  if (!isKnownMeasure(m)) return name;
  std::string_view text = measureText(m);
  if (m == M::RelativeSorensen && form == DistanceForm::Pairs) text = kOlderRelativeSorensen;
  name.replace(0, std::min(text.size(), name.size()), text.substr(0, name.size()));
  return name;
}

PackedDistances::PackedDistances(int n, float diagonal)
    : n_(n < 0 ? 0 : n),
      diagonal_(diagonal),
      values_(n_ < 2 ? 0 : static_cast<std::size_t>(n_) * static_cast<std::size_t>(n_ - 1) / 2,
              0.0f) {}

std::vector<float> PackedDistances::toSquare() const {
  const std::size_t n = static_cast<std::size_t>(n_);
  std::vector<float> d(n * n);
  for (int j = 0; j < n_; ++j)
    for (int i = 0; i < n_; ++i) d[static_cast<std::size_t>(j) * n + i] = (*this)(i, j);
  return d;
}

namespace {

// The rounding bound of the squares computed from the prepared data (see PackedSquares):
// the relative and absolute parts, first order in the unit roundoff u = kDoubleRoundoff,
// each taken with room to spare. g(k) = roundingBound(k) is the bound of k roundings; p
// variables; a datum widened from a decimal that is not a whole number carries u of
// itself. N2 is the largest sum of squares of a unit's data that are not whole numbers.
// Euclidean, s = sum (x_i - x_j)^2: a difference carries u (|x_i| + |x_j|) from the
// widening, so a term 2 |x_i - x_j| u (|x_i| + |x_j|), whose sum is at most
// 2 u sqrt(s) (N_i + N_j) <= u (s + 4 N2); the subtractions, squares and sum add g(p + 2)
// s. The other measures bound their ratios and proportions (each at most 1) in the same
// way, absolutely, with the conditioning of their denominators: the correlation by the
// largest sum of squares over the variance of a unit (q / v), chi-squared by the largest
// sum of r^2 / c of a unit (r the unit's proportions, c the column totals).
struct SquareRounding {
  double relative = 0.0, absolute = 0.0;
};

SquareRounding roundingOf(DistanceMeasure measure, const Prepared& w, double largestSquare) {
  const int n = w.n, p = w.p;
  const auto g = [](double k) { return roundingBound(k); };
  const auto at = [&](int i, int k) { return w.wide[static_cast<std::size_t>(k) * n + i]; };
  SquareRounding r;
  switch (measure) {
    case M::Euclidean:
    case M::SquaredEuclidean: {
      double n2 = 0.0;
      for (int i = 0; i < n; ++i) {
        double q = 0.0;
        for (int k = 0; k < p; ++k) {
          const double v = at(i, k);
          const bool whole = std::fabs(v) <= 0x1p24 && v == std::trunc(v);
          if (!whole) q += v * v;
        }
        n2 = std::max(n2, q);
      }
      r = {g(p + 4), g(8) * n2};
      if (measure == M::SquaredEuclidean) {
        // The square of s: 2 s err(s) + err(s)^2 and its own rounding.
        const double s = std::sqrt(largestSquare);
        r = {2 * r.relative + g(2), 2.01 * s * r.absolute + 2 * r.absolute * r.absolute};
      }
      break;
    }
    case M::Sorensen:
      r = {0.0, g(4 * p + 12)};
      break;
    case M::RelativeSorensen:
      r = {0.0, g(4 * p + 14)};
      break;
    case M::Jaccard:
      r = {0.0, g(10 * p + 16)};
      break;
    case M::RelativeEuclidean:
      r = {g(2 * p + 12), g(5 * p + 30)};
      break;
    case M::Correlation: {
      // From the centred values: each is off by the widening of its datum less the mean of
      // the item's widenings (at most u times |x| + mean |x|, whose root sum of squares over
      // the item is spreadNorm), by the rounding of the mean, which moves every value of the
      // item alike and so leaves the cross products (the deviations sum to 0) but for its
      // square, and by its own rounding. Relative to the root of the item's sum of squared
      // deviations v, r errs by twice u spreadNorm / sqrt(v) for each item of the pair, besides
      // the roundings of the sums.
      double worst = 0.0;
      for (int i = 0; i < n; ++i) {
        const double v = w.v[static_cast<std::size_t>(i)];
        if (!(v > 0.0)) continue;
        double mag = 0.0;
        for (int k = 0; k < p; ++k) mag += std::fabs(at(i, k));
        const double meanError = g(p + 2) * mag / p;
        worst = std::max(
            worst, kDoubleRoundoff * w.spreadNorm[static_cast<std::size_t>(i)] / std::sqrt(v) +
                       p * meanError * meanError / v);
      }
      r = {0.0, g(4 * p + 16) + 8.0 * worst * (1.0 + g(p + 4))};
      break;
    }
    case M::ChiSquared: {
      double largest = 0.0;
      for (int i = 0; i < n; ++i) {
        double c = 0.0;
        for (int k = 0; k < p; ++k) {
          const double v = w.rel[static_cast<std::size_t>(k) * n + i];
          c += v * v / w.c[static_cast<std::size_t>(k)];
        }
        largest = std::max(largest, c);
      }
      r = {g(n + p + 12), g(4 * p + 16) * largest};
      break;
    }
  }
  return r;
}

// Every pair's distance into `out` (null: none kept) and, when `squares` is set, its
// square in double precision into it (room for every pair), computed from the data's
// decimal values, with the bound of its rounding.
EngineError compute(DistanceMeasure measure, const DataView& data, const DistanceOptions& options,
                    PackedDistances* out, PackedSquares* squares, std::string& name,
                    std::span<const std::string> variableNames, const StepTick& tick) {
  EngineError err;
  name.assign(kMeasureNameWidth, ' ');
  const int n = data.items;
  const int p = data.variables;
  if (!data.fits()) {
    err.set(kErrUnexpected);
    return err;
  }
  const bool full = options.form == DistanceForm::Full;
  const int emptyCode = full && options.itemsAreColumns ? kErrEmptyColumn : kErrEmptyRow;
  const float diagonal = full && measure == M::Correlation && options.similarity ? 1.0f : 0.0f;
  try {
    if (out) *out = PackedDistances(n, diagonal);
    float* values = out ? out->values().data() : nullptr;
    Prepared w;
    std::vector<float> copy;
    if (data.itemsContiguous()) {
      w.x = data.data.data();
    } else {
      copy.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(p));
      for (int k = 0; k < p; ++k)
        for (int i = 0; i < n; ++i) copy[static_cast<std::size_t>(k) * n + i] = data.at(i, k);
      w.x = copy.data();
    }
    std::vector<double> wide;
    if (squares) {
      wide.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(p));
      decimalValues(std::span<const float>(w.x, wide.size()), wide);
      w.wide = wide.data();
    }
    w.n = n;
    w.p = p;
    prepare(measure, w, variableNames, emptyCode, err);
    if (err) return err;
    double* sq = squares ? squares->values().data() : nullptr;
    const bool known = withKnownMeasure(measure, [&](auto m) {
      pairLoop<decltype(m)::value>(w, options, emptyCode, values, sq, name, tick, err);
    });
    if (!known) {
      // An unknown code fails only once a pair is reached (not with fewer than two items).
      const bool pairs = n >= 2;
      if (pairs) {
        const bool cancel = full ? (tick && tick(1, n - 1, 1)) : (tick && tick(2, n, 2));
        err.set(cancel ? kErrCancelled : kErrUnknownOption);
      }
    }
    if (squares && !err && isKnownMeasure(measure)) {
      double largest = 0.0;
      for (double v : squares->values()) largest = std::max(largest, v);
      const SquareRounding r = roundingOf(measure, w, largest);
      squares->setRounding(r.relative, r.absolute);
    }
  } catch (const std::bad_alloc&) {
    err.set(kErrMemory);
  }
  return err;
}

}  // namespace

EngineError computeDistances(DistanceMeasure measure, const DataView& data,
                             const DistanceOptions& options, PackedDistances& out,
                             std::string& name, std::span<const std::string> variableNames,
                             const StepTick& tick) {
  return compute(measure, data, options, &out, nullptr, name, variableNames, tick);
}

PackedSquares::PackedSquares(int n)
    : n_(n < 0 ? 0 : n),
      values_(n_ < 2 ? 0 : static_cast<std::size_t>(n_) * static_cast<std::size_t>(n_ - 1) / 2,
              0.0) {}

EngineError computeSquares(DistanceMeasure measure, const DataView& data,
                           const DistanceOptions& options, PackedSquares& out, std::string& name,
                           std::span<const std::string> variableNames, const StepTick& tick) {
  DistanceOptions o = options;
  o.square = true;
  EngineError err;
  try {
    out = PackedSquares(data.fits() ? data.items : 0);
  } catch (const std::bad_alloc&) {
    err.set(kErrMemory);
    return err;
  }
  err = compute(measure, data, o, nullptr, &out, name, variableNames, tick);
  if (err) out = PackedSquares();
  return err;
}

namespace {

// A sum over a divisor; 0 where there is nothing to divide by (the single-precision
// kernel refuses such a pair first).
double quotientOrZero(double s, double t) { return t != 0.0 ? s / t : 0.0; }

// The pieces of one pair's wide distance: its sum, and the sums its bound is built from.
struct WidePair {
  double s = 0;   // the measure's sum
  double m = 0;   // a magnitude: sum |term| (Sorensen, Jaccard, correlation)
  double e2 = 0;  // sum of squared bounds of the differences (Euclidean family)
};

// The wide kernel's data, each array column by column (element k * n + i): the values as
// typed, and the items rescaled or centred where the measure takes them so.
struct WideColumns {
  const double* x = nullptr;
  const double* r = nullptr;    // relative Sorensen, relative Euclidean, chi-squared, correlation
  const double* c = nullptr;    // variable totals (chi-squared)
  const double* rho = nullptr;  // bound of each item's divisor
  const double* colRho = nullptr;  // bound of each variable total (chi-squared)
  int n = 0, p = 0;
};

// The sums of the pairs (i, j), j in [j0, j1), into s[j - j0] (the measure's sum), mag[j - j0]
// (its magnitude) and e2[j - j0] (the squared bounds of its differences), all zero on entry;
// mag and e2 only where `bounded`. Each pair's sums take its terms one variable after
// another, as a loop over that pair alone would: the pairs of the row go side by side within
// each variable. Every term is symmetric in the two items to the bit, so a pair's sums are the
// same from either of its rows.
template <M m, bool bounded>
void wideRowSums(const WideColumns& w, int i, int j0, int j1, double* __restrict s,
                 double* __restrict mag, double* __restrict e2) {
  const std::size_t n = static_cast<std::size_t>(w.n);
  for (int k = 0; k < w.p; ++k) {
    const std::size_t at = static_cast<std::size_t>(k) * n;
    const double* __restrict x = w.x + at;
    const double* __restrict r = w.r != nullptr ? w.r + at : nullptr;
    const double xi = x[i];
    if constexpr (m == M::Sorensen) {
      for (int j = j0; j < j1; ++j) s[j - j0] += std::fabs(xi - x[j]);
    } else if constexpr (m == M::RelativeSorensen) {
      const double ri = r[i];
      for (int j = j0; j < j1; ++j) {
        s[j - j0] += std::fabs(ri - r[j]);
        if constexpr (bounded) mag[j - j0] += std::fabs(ri) + std::fabs(r[j]);
      }
    } else if constexpr (m == M::Jaccard) {
      for (int j = j0; j < j1; ++j) {
        s[j - j0] += std::min(xi, x[j]);
        if constexpr (bounded) mag[j - j0] += std::fabs(std::min(xi, x[j]));
      }
    } else if constexpr (m == M::Euclidean || m == M::SquaredEuclidean ||
                         m == M::RelativeEuclidean) {
      // Relative Euclidean on the items rescaled to unit length.
      const double* __restrict y = m == M::RelativeEuclidean ? r : x;
      const double yi = y[i];
      for (int j = j0; j < j1; ++j) {
        const double d = yi - y[j];
        s[j - j0] += d * d;
        if constexpr (bounded) {
          const double e = std::fabs(yi) + std::fabs(y[j]);
          e2[j - j0] += e * e;
        }
      }
    } else if constexpr (m == M::ChiSquared) {
      const double ri = r[i], ck = w.c[k];
      for (int j = j0; j < j1; ++j) {
        const double d = ri - r[j];
        s[j - j0] += d * d / ck;
        if constexpr (bounded) {
          const double e = (w.rho[i] + w.rho[j] + roundingBound(4.0) + w.colRho[k]) *
                           (std::fabs(ri) + std::fabs(r[j])) / std::sqrt(std::fabs(ck));
          e2[j - j0] += e * e;
        }
      }
    } else if constexpr (m == M::Correlation) {
      const double ri = r[i];
      for (int j = j0; j < j1; ++j) s[j - j0] += ri * r[j];
    }
  }
}

// Takes the wide distances of a row of the checks' order (see WideRows); false stops the pass.
using WideRowSink = std::function<bool(int i, int j0, int j1, const double* d)>;

// computeWideDistances, the bounds left out (none computed, `out.bounds` empty) unless
// `withBounds`. With a `sink`, on one thread and without bounds, the distances are not held:
// each row of the order in which computeDistances makes its checks (pairs (i, j), j < i, for
// the Pairs form; (i, j), j > i, for the Full form) goes to the sink as it is computed, with
// computeDistances' ticks.
EngineError wideDistances(DistanceMeasure measure, const DataView& data,
                          const DistanceOptions& options, WideDistances& out, const StepTick& tick,
                          const CellValues* typed, bool withBounds,
                          const WideRowSink* sink = nullptr) {
  EngineError err;
  const int n = data.items, p = data.variables;
  out = WideDistances{};
  if (!data.fits() || !isKnownMeasure(measure)) {
    err.set(kErrUnexpected);
    return err;
  }
  const double inf = std::numeric_limits<double>::infinity();
  const double pd = static_cast<double>(p), nd = static_cast<double>(n);
  try {
    out.items = n;
    out.diagonal = measure == M::Correlation && options.similarity ? 1.0 : 0.0;
    const std::size_t pairs = n < 2 ? 0 : static_cast<std::size_t>(n) * (n - 1) / 2;
    out.values.assign(sink != nullptr ? 0 : pairs, 0.0);
    out.bounds.assign(withBounds && sink == nullptr ? pairs : 0, 0.0);
    // The values as typed, column by column, each within a unit roundoff of its value: the
    // one its cell keeps beside its single (1000060.0027, held as 1000060), else the single's
    // decimal.
    std::vector<double> w(static_cast<std::size_t>(n) * p);
    const auto cell = [n](int i, int k) {
      return static_cast<std::size_t>(k) * static_cast<std::size_t>(n) +
             static_cast<std::size_t>(i);
    };
    for (int k = 0; k < p; ++k)
      for (int i = 0; i < n; ++i) {
        const float single = data.at(i, k);
        const double* kept = typed != nullptr && !typed->empty()
                                 ? typed->find(static_cast<std::size_t>(i) * data.itemStride +
                                               static_cast<std::size_t>(k) * data.variableStride)
                                 : nullptr;
        w[cell(i, k)] =
            kept != nullptr && static_cast<float>(*kept) == single ? *kept : decimalValue(single);
      }
    const auto at = [&](int i, int k) { return w[cell(i, k)]; };
    // Item totals a, their magnitudes A, sums of squares q; column totals c, magnitudes C.
    std::vector<double> a(n, 0.0), mag(n, 0.0), q(n, 0.0), c(p, 0.0), cmag(p, 0.0);
    for (int k = 0; k < p; ++k)
      for (int i = 0; i < n; ++i) {
        const double v = at(i, k);
        a[i] += v;
        mag[i] += std::fabs(v);
        q[i] += v * v;
        c[k] += v;
        cmag[k] += std::fabs(v);
      }
    // Rescaled values (relative Sorensen and chi-squared: x / a; relative Euclidean:
    // x / sqrt(q)) and the relative bound of each item's divisor (rho).
    std::vector<double> rel, rho(n, 0.0);
    const bool rescaled = measure == M::RelativeSorensen || measure == M::ChiSquared ||
                          measure == M::RelativeEuclidean;
    if (rescaled) {
      rel.assign(w.size(), 0.0);
      for (int i = 0; i < n; ++i) {
        double by = a[i];
        rho[i] = a[i] != 0.0 ? roundingBound(pd + 1.0) * mag[i] / std::fabs(a[i]) : inf;
        if (measure == M::RelativeEuclidean) {
          by = std::sqrt(q[i]);
          rho[i] = roundingBound(pd + 3.0);
        }
        for (int k = 0; k < p; ++k) rel[cell(i, k)] = by != 0.0 ? at(i, k) / by : 0.0;
      }
    }
    // Correlation: the items less their means (rel), each item's sum of squared deviations
    // (dev), the root sum of squares of |x| + mean |x| (norm; see roundingOf) and the
    // bound of its mean's rounding (meanError).
    std::vector<double> dev, norm, meanError;
    if (measure == M::Correlation) {
      rel.assign(w.size(), 0.0);
      dev.assign(n, 0.0);
      norm.assign(n, 0.0);
      meanError.assign(n, 0.0);
      for (int i = 0; i < n; ++i) {
        const fw::stats::Deviations d = fw::stats::deviationsOf(
            static_cast<std::size_t>(p), [&](std::size_t k) { return at(i, static_cast<int>(k)); });
        dev[i] = d.m2;
        meanError[i] = roundingBound(pd + 2.0) * mag[i] / pd;
        for (int k = 0; k < p; ++k) {
          const double e = std::fabs(at(i, k)) + mag[i] / pd;
          rel[cell(i, k)] = at(i, k) - d.mean;
          norm[i] += e * e;
        }
        norm[i] = std::sqrt(norm[i]) * (1.0 + roundingBound(pd + 2.0));
      }
    }
    std::vector<double> colRho(p, 0.0);
    if (measure == M::ChiSquared)
      for (int k = 0; k < p; ++k)
        colRho[k] = c[k] != 0.0 ? roundingBound(nd + 3.0) * cmag[k] / std::fabs(c[k]) : inf;
    WideColumns cols;
    cols.x = w.data();
    cols.r = rel.empty() ? nullptr : rel.data();
    cols.c = c.data();
    cols.rho = rho.data();
    cols.colRho = colRho.data();
    cols.n = n;
    cols.p = p;
    // The sums of row i's pairs, the measure chosen at compile time so that the loops over
    // the variables carry no choice.
    const auto rowSums = [&](int i, int j0, int j1, double* sum, double* mg, double* e2) {
      withKnownMeasure(measure, [&](auto m) {
        if (withBounds)
          wideRowSums<decltype(m)::value, true>(cols, i, j0, j1, sum, mg, e2);
        else
          wideRowSums<decltype(m)::value, false>(cols, i, j0, j1, sum, mg, e2);
      });
    };
    const double u = kDoubleRoundoff;
    // Row i's pairs (i, 0..i-1), each pair on its own: the rows may go in any order.
    // The pairs of `row` with the items j0..j1-1, their distances into dst[j - j0] and their
    // bounds into bdst (where `withBounds`). Each pair is taken as (the later item, the earlier)
    // whichever of them the row is, so that it has the same bits from either of its rows.
    const auto pairsOfRow = [&](int row, int j0, int j1, double* dst, double* bdst) {
      const std::size_t width = static_cast<std::size_t>(j1 - j0);
      // The magnitudes and squared bounds only where the bounds are kept.
      std::vector<double> acc(width * (withBounds ? 3 : 1), 0.0);
      double* const sum = acc.data();
      double* const mags = withBounds ? sum + width : sum;
      double* const e2s = withBounds ? mags + width : sum;
      rowSums(row, j0, j1, sum, mags, e2s);
      for (int other = j0; other < j1; ++other) {
        const int i = std::max(row, other), j = std::min(row, other);
        const std::size_t at2 = static_cast<std::size_t>(other - j0);
        const WidePair pr{sum[at2], withBounds ? mags[at2] : 0.0, withBounds ? e2s[at2] : 0.0};
        // The bounds only where they are kept: the distances do not depend on them.
        double d = 0, b = 0;
        const double t = a[i] + a[j];
        const auto tBound = [&] { return roundingBound(pd + 2.0) * (mag[i] + mag[j]); };
        switch (measure) {
          case M::Sorensen: {
            d = quotientOrZero(pr.s, t);
            if (!withBounds) break;
            // Each |x_i - x_j| within two roundoffs of |x_i| + |x_j|, p more on the sum.
            const double sBound = roundingBound(pd + 2.0) * (mag[i] + mag[j]), tb = tBound();
            b = std::fabs(t) > tb
                    ? (sBound + std::fabs(d) * tb) / (std::fabs(t) - tb) + u * std::fabs(d)
                    : inf;
            break;
          }
          case M::RelativeSorensen:
            d = 0.5 * pr.s;
            if (withBounds) b = 0.5 * (rho[i] + rho[j] + roundingBound(pd + 4.0)) * pr.m;
            break;
          case M::Jaccard: {
            const double den = t - pr.s;
            const double ratio = quotientOrZero(pr.s, den);
            d = 1.0 - ratio;
            if (!withBounds) break;
            const double sBound = roundingBound(pd + 1.0) * pr.m;
            const double denBound = tBound() + sBound + u * std::fabs(den);
            b = std::fabs(den) > denBound
                    ? (sBound + std::fabs(ratio) * denBound) / (std::fabs(den) - denBound) +
                          2.0 * u * (std::fabs(ratio) + 1.0)
                    : inf;
            break;
          }
          case M::Euclidean:
          case M::RelativeEuclidean:
          case M::ChiSquared: {
            // ||d computed - d|| from the differences' bounds, p + 2 roundings of the root.
            const double scale = measure == M::Euclidean ? roundingBound(2.0)
                                 : measure == M::RelativeEuclidean
                                     ? rho[i] + rho[j] + roundingBound(3.0)
                                     : 1.0;
            d = std::sqrt(pr.s);
            if (withBounds) b = scale * std::sqrt(pr.e2) + roundingBound(pd + 2.0) * d;
            break;
          }
          case M::SquaredEuclidean: {
            d = pr.s;
            if (!withBounds) break;
            const double e = roundingBound(2.0) * std::sqrt(pr.e2);
            b = 2.0 * (std::sqrt(d) + e) * e + e * e + roundingBound(pd + 1.0) * d;
            break;
          }
          case M::Correlation: {
            // The cross products and sums of squares of the centred values. A centred value
            // errs by u (|x| + mean |x|) from the widening of the data (norm over the item),
            // by the rounding of its mean, the same for every value of the item (which the
            // deviations of the other item, summing to 0, take out of the cross products but
            // for p times the product of the two), and by its own rounding and that of the sums.
            const double num = pr.s, vi = dev[i], vj = dev[j];
            const double si = std::sqrt(vi), sj = std::sqrt(vj), sums = roundingBound(pd + 3.0);
            const double numBound = u * (si * norm[j] + sj * norm[i]) + u * u * norm[i] * norm[j] +
                                    pd * meanError[i] * meanError[j] + sums * si * sj +
                                    u * std::fabs(num);
            const double viBound = 2.0 * u * si * norm[i] + u * u * norm[i] * norm[i] +
                                   pd * meanError[i] * meanError[i] + sums * vi;
            const double vjBound = 2.0 * u * sj * norm[j] + u * u * norm[j] * norm[j] +
                                   pd * meanError[j] * meanError[j] + sums * vj;
            double rr = 0, rb = inf;
            if (vi > viBound && vj > vjBound) {
              const double den = std::sqrt(vi * vj);
              const double rho2 =
                  0.5 * (viBound / (vi - viBound) + vjBound / (vj - vjBound)) + roundingBound(3.0);
              rr = num / den;
              rb = (numBound / den + std::fabs(rr) * rho2) * (1.0 + 2.0 * rho2) + u * std::fabs(rr);
            } else if (vi * vj > 0.0) {
              rr = num / std::sqrt(vi * vj);
            }
            rr = std::clamp(rr, -1.0, 1.0);
            if (options.similarity) {
              d = rr;
              b = rb;
            } else if (options.form == DistanceForm::Pairs) {
              d = std::sqrt((1.0 - rr) / 2.0);
              b = std::sqrt(rb / 2.0 + u) + u * d;
            } else {
              d = (1.0 - rr) / 2.0;
              b = rb / 2.0 + u * (1.0 + std::fabs(d));
            }
            break;
          }
        }
        dst[at2] = d;
        if (withBounds) bdst[at2] = std::isnan(b) ? inf : b;
      }
    };
    // Row i of the packed pairs (i, 0..i-1), in place.
    const auto packedRow = [&](int i) {
      const std::size_t first = PackedDistances::index(i, 0);
      pairsOfRow(i, 0, i, out.values.data() + first,
                 withBounds ? out.bounds.data() + first : nullptr);
    };
    if (sink != nullptr) {
      const bool full = options.form == DistanceForm::Full;
      std::vector<double> rowValues(static_cast<std::size_t>(n));
      for (int i = full ? 0 : 1; i <= (full ? n - 2 : n - 1); ++i) {
        const bool cancel = full ? (tick && tick(1, n - 1, i + 1)) : (tick && tick(2, n, i + 1));
        if (cancel) {
          err.set(kErrCancelled);
          return err;
        }
        const int j0 = full ? i + 1 : 0, j1 = full ? n : i;
        pairsOfRow(i, j0, j1, rowValues.data(), nullptr);
        if (!(*sink)(i, j0, j1, rowValues.data())) return err;
      }
      return err;
    }
    for (int i = 1; i < n; ++i) {
      if (tick && tick(2, n, i + 1)) {
        out = WideDistances{};
        err.set(kErrCancelled);
        return err;
      }
      packedRow(i);
    }
  } catch (const std::bad_alloc&) {
    err.set(kErrMemory);
  }
  return err;
}

}  // namespace

EngineError computeWideDistances(DistanceMeasure measure, const DataView& data,
                                 const DistanceOptions& options, WideDistances& out,
                                 const StepTick& tick, const CellValues* typed) {
  return wideDistances(measure, data, options, out, tick, typed, true);
}

EngineError computeTypedDistances(DistanceMeasure measure, const DataView& data,
                                  const DistanceOptions& options, PackedDistances& out,
                                  std::string& name, std::span<const std::string> variableNames,
                                  const StepTick& tick, const CellValues* typed) {
  EngineError err;
  name.assign(kMeasureNameWidth, ' ');
  out = PackedDistances();
  const int n = data.items, p = data.variables;
  if (!data.fits()) {
    err.set(kErrUnexpected);
    return err;
  }
  const bool full = options.form == DistanceForm::Full;
  const int emptyCode = full && options.itemsAreColumns ? kErrEmptyColumn : kErrEmptyRow;
  const float diagonal = full && measure == M::Correlation && options.similarity ? 1.0f : 0.0f;
  try {
    Prepared w;
    std::vector<float> copy;
    if (data.itemsContiguous()) {
      w.x = data.data.data();
    } else {
      copy.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(p));
      for (int k = 0; k < p; ++k)
        for (int i = 0; i < n; ++i) copy[static_cast<std::size_t>(k) * n + i] = data.at(i, k);
      w.x = copy.data();
    }
    w.n = n;
    w.p = p;
    prepare(measure, w, variableNames, emptyCode, err);
    if (err) return err;
    if (!isKnownMeasure(measure)) {
      // An unknown code fails only once a pair is reached (not with fewer than two items).
      if (n >= 2) {
        const bool cancel = full ? (tick && tick(1, n - 1, 1)) : (tick && tick(2, n, 2));
        err.set(cancel ? kErrCancelled : kErrUnknownOption);
      }
      return err;
    }
    out = PackedDistances(n, diagonal);
    const std::span<float> values = out.values();
    // The checks of each pair that the pass in single precision makes, in its order, on the
    // pair's wide distance: the refusals of its items (no sum of the pair enters them) and the
    // distance as single precision stores it. The measure's name once a pair is reached.
    withKnownMeasure(measure, [&](auto m) {
      constexpr M kMeasure = decltype(m)::value;
      const WideRowSink sink = [&](int i, int j0, int j1, const double* d) {
        for (int j = j0; j < j1; ++j) {
          double exact = 0.0;
          if (!finish<kMeasure>(0.0, i, j, w, options, emptyCode, exact, err)) return false;
          if (name.front() == ' ') name = distanceName(kMeasure, options.form);
          float single = 0.0f;
          if (!(options.square ? storeSquare<kMeasure>(d[j - j0], single, err)
                               : store<kMeasure>(d[j - j0], options, single, err)))
            return false;
          values[i > j ? PackedDistances::index(i, j) : PackedDistances::index(j, i)] = single;
        }
        return true;
      };
      WideDistances none;
      if (const EngineError e =
              wideDistances(measure, data, options, none, tick, typed, false, &sink))
        err = e;
    });
  } catch (const std::bad_alloc&) {
    err.set(kErrMemory);
  }
  if (err) out = PackedDistances();
  return err;
}

}  // namespace fw::eng
