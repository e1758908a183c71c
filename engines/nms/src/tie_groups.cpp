// The dissimilarities in double precision from the data's decimals, with the bound of
// their rounding, and the tie groups they make.
//
// Each bound follows the standard error analysis: a datum widened to the double of its
// decimal carries a relative error of at most u = 2^-53; a sum of k terms computed in
// any order carries at most gamma(k - 1) = (k - 1) u / (1 - (k - 1) u) times the sum of
// the terms' magnitudes (roundingBound); each further operation adds u. The bounds below
// round those counts up by a few operations: they need not be tight, only far below the
// difference that distinct data make (1e-7 of a value and more for data held in singles).
#include "fenwix/nms/tie_groups.h"

#include <algorithm>
#include <cmath>

#include "fenwix/engine/exact_data.h"
#include "fenwix/engine/parallel.h"

namespace fw::nms {

namespace {

using M = eng::DistanceMeasure;
using eng::kDoubleRoundoff;
using eng::roundingBound;

// The per-item quantities of the measures, from the widened data x (column by column).
struct Items {
  int n = 0, p = 0;
  std::vector<double> x;    // the widened data; for the relative measures x / total or root
  std::vector<double> sum;  // item totals of the widened data
  std::vector<double> sq;   // item sums of squares of the widened data
  std::vector<double> aux;  // chi-squared: sum over k of x^2 / c_k; correlation: variance
  std::vector<double> col;  // chi-squared: variable totals
  std::vector<double> err;  // correlation: the bound of a centred value's error, summed
  // Relative Sorensen: whole numbers small enough that every product of a value and a
  // total, and every sum of those, is exact (x is then left as it is).
  bool whole = false;
  double at(int i, int k) const { return x[static_cast<std::size_t>(k) * n + i]; }
};

// The bound of a sum s of p squared differences d_k (weighted or not), each difference
// computed from values that carry errors whose root sum of squares (weighted alike) is at
// most `norm` times `g`, and rounded itself: the differences carry at most
// e = g norm + u sqrt(s), so the squares at most 2 sqrt(s) e + e^2 by Cauchy-Schwarz,
// and the squares and the sum round besides (`roundings` of them).
double squaresBound(double s, double norm, double g, double roundings) {
  const double root = std::sqrt(s);
  const double e = 1.01 * (g * norm + kDoubleRoundoff * root);
  return 2.02 * root * e + 1.01 * e * e + 1.01 * roundingBound(roundings) * s;
}

// The key of the pair (i, j) under `measure`.
TieKey pairKey(M measure, const Items& w, int i, int j) {
  const int p = w.p;
  switch (measure) {
    case M::Sorensen: {
      // sum |xi - xj| / (ai + aj). Each difference carries the widening of its two data,
      // u (xi + xj), and its own rounding, whose sums are u t and u s; the sums and the
      // division round besides.
      double s = 0.0;
      for (int k = 0; k < p; ++k) s += std::fabs(w.at(i, k) - w.at(j, k));
      const double d = s / (w.sum[i] + w.sum[j]);
      return {d, 1.01 * (kDoubleRoundoff + roundingBound(2.0 * p + 4) * d)};
    }
    case M::RelativeSorensen: {
      if (w.whole) {
        // Whole numbers: sum |xi aj - xj ai| / (2 ai aj), every product and sum exact.
        const double ai = w.sum[i], aj = w.sum[j];
        double s = 0.0;
        for (int k = 0; k < p; ++k) s += std::fabs(w.at(i, k) * aj - w.at(j, k) * ai);
        const double d = s / (2.0 * ai * aj);
        return {d, 2.0 * kDoubleRoundoff * d};
      }
      // Half the sum of |ri - rj| over proportions that sum to 1 (at most 1); each
      // proportion carries the rounding of its item's total.
      double s = 0.0;
      for (int k = 0; k < p; ++k) s += std::fabs(w.at(i, k) - w.at(j, k));
      return {0.5 * s, roundingBound(2.0 * p + 8)};
    }
    case M::Jaccard: {
      // 1 - sum min / (ai + aj - sum min) ascends with minus sum min / sum max, a ratio
      // of two sums of terms that are not negative, each exact but for its widening.
      double lo = 0.0, hi = 0.0;
      for (int k = 0; k < p; ++k) {
        lo += std::fmin(w.at(i, k), w.at(j, k));
        hi += std::fmax(w.at(i, k), w.at(j, k));
      }
      const double r = lo / hi;
      return {-r, roundingBound(2.0 * p + 8) * r};
    }
    case M::Euclidean:
    case M::SquaredEuclidean: {
      // The sum of squared differences; the widening errs by u (|xi| + |xj|) a value,
      // whose root sum of squares is at most u sqrt(2 (qi + qj)).
      double s = 0.0;
      for (int k = 0; k < p; ++k) {
        const double d = w.at(i, k) - w.at(j, k);
        s += d * d;
      }
      const double norm = std::sqrt(2.0 * (w.sq[i] + w.sq[j])) * (1.0 + roundingBound(p + 2.0));
      return {s, squaresBound(s, norm, kDoubleRoundoff, p + 1.0)};
    }
    case M::RelativeEuclidean: {
      // Rows scaled to unit length, each value erring by the rounding of its item's sum
      // of squares, root and division; |ri| + |rj| has a root sum of squares of at most 2.
      double s = 0.0;
      for (int k = 0; k < p; ++k) {
        const double d = w.at(i, k) - w.at(j, k);
        s += d * d;
      }
      return {s, squaresBound(s, 2.02, roundingBound(p + 4.0), p + 1.0)};
    }
    case M::ChiSquared: {
      // Proportions of the item totals, weighted by the inverse variable totals: the
      // proportions err by the rounding of their totals, and the weighted root sum of
      // squares of ri + rj is at most sqrt(2 (wi + wj)); the weights round too.
      double s = 0.0;
      for (int k = 0; k < p; ++k) {
        const double d = w.at(i, k) - w.at(j, k);
        s += d * d / w.col[k];
      }
      const double norm = std::sqrt(2.0 * (w.aux[i] + w.aux[j])) * 1.01;
      return {s, squaresBound(s, norm, roundingBound(p + 3.0), p + w.n + 4.0)};
    }
    case M::Correlation: {
      // The distance descends with r, computed from the centred values (held in x). A
      // centred value carries an error whose sum of squares over the item is at most
      // err^2; by Cauchy-Schwarz the cross products then carry at most
      // sqrt(vi) err_j + sqrt(vj) err_i + err_i err_j, and each variance
      // 2 sqrt(v) err + err^2, besides the rounding of their own sums.
      double c = 0.0;
      for (int k = 0; k < p; ++k) c += w.at(i, k) * w.at(j, k);
      const double vi = w.aux[i], vj = w.aux[j], ei = w.err[i], ej = w.err[j];
      const double si = std::sqrt(vi), sj = std::sqrt(vj), root = si * sj;
      const double gp = roundingBound(p + 2.0);
      const double ec = si * ej + sj * ei + ei * ej + gp * root;
      const double evi = 2.0 * si * ei + ei * ei + gp * vi;
      const double evj = 2.0 * sj * ej + ej * ej + gp * vj;
      const double r = c / root;
      // A variance its own error could cancel: the correlation cannot be known at all.
      if (!(evi < 0.5 * vi) || !(evj < 0.5 * vj)) return {-r, 4.0};
      const double bound =
          1.01 * (ec / root + std::fabs(r) * (evi / vi + evj / vj)) + roundingBound(8.0);
      return {-r, std::min(bound, 4.0)};
    }
  }
  return {0.0, 0.0};
}

}  // namespace

void dissimilarityKeys(eng::DistanceMeasure measure, std::span<const float> data, int n, int p,
                       std::vector<TieKey>& keys) {
  keys.clear();
  if (n < 2) return;
  Items w;
  w.n = n;
  w.p = p;
  const std::size_t cells = static_cast<std::size_t>(n) * static_cast<std::size_t>(p);
  w.x.resize(cells);
  eng::decimalValues(data.first(cells), w.x);
  w.sum.assign(static_cast<std::size_t>(n), 0.0);
  w.sq.assign(static_cast<std::size_t>(n), 0.0);
  for (int k = 0; k < p; ++k)
    for (int i = 0; i < n; ++i) {
      const double v = w.at(i, k);
      w.sum[i] += v;
      w.sq[i] += v * v;
    }
  std::vector<double>& x = w.x;
  const auto cell = [n](int i, int k) { return static_cast<std::size_t>(k) * n + i; };
  switch (measure) {
    case M::RelativeSorensen: {
      double largest = 0.0, total = 0.0;
      w.whole = true;
      for (const double v : x) {
        if (v != std::trunc(v)) w.whole = false;
        largest = std::max(largest, std::fabs(v));
      }
      for (const double a : w.sum) total = std::max(total, std::fabs(a));
      // Sums of p products below 2^53 (and the denominator 2 ai aj) are exact.
      if (!(2.0 * p * largest * total < 0x1p53 && 2.0 * total * total < 0x1p53)) w.whole = false;
      if (w.whole) break;
      for (int k = 0; k < p; ++k)
        for (int i = 0; i < n; ++i) x[cell(i, k)] /= w.sum[i];
      break;
    }
    case M::RelativeEuclidean:
      for (int k = 0; k < p; ++k)
        for (int i = 0; i < n; ++i) x[cell(i, k)] /= std::sqrt(w.sq[i]);
      break;
    case M::ChiSquared:
      w.col.assign(static_cast<std::size_t>(p), 0.0);
      for (int k = 0; k < p; ++k)
        for (int i = 0; i < n; ++i) w.col[k] += x[cell(i, k)];
      w.aux.assign(static_cast<std::size_t>(n), 0.0);
      for (int k = 0; k < p; ++k)
        for (int i = 0; i < n; ++i) {
          double& v = x[cell(i, k)];
          v /= w.sum[i];
          w.aux[i] += v * v / w.col[k];
        }
      break;
    case M::Correlation: {
      // Centred values; a centred value's error is at most gamma(p + 3) (|x| + mean |x|),
      // whose root sum of squares over the item is at most 2 gamma(p + 3) sqrt(q).
      w.aux.assign(static_cast<std::size_t>(n), 0.0);
      w.err.resize(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) {
        const double mean = w.sum[i] / p;
        for (int k = 0; k < p; ++k) {
          double& v = x[cell(i, k)];
          v -= mean;
          w.aux[i] += v * v;
        }
        w.err[i] = 2.0 * roundingBound(p + 3.0) * std::sqrt(w.sq[i]) * (1.0 + 1e-6);
      }
      break;
    }
    default:
      break;
  }
  const std::size_t m = static_cast<std::size_t>(n) * static_cast<std::size_t>(n - 1) / 2;
  keys.resize(m);
  // Row i of the triangle holds the pairs (i, 0..i-1); rows are shared out in blocks of
  // about equal work.
  const int blocks = std::max(1, std::min(8 * eng::workerCount(), n - 1));
  eng::parallelFor(0, blocks, [&](int b) {
    const auto rowAt = [&](int c) {
      return static_cast<int>(std::lround(std::sqrt(static_cast<double>(c) / blocks) * n));
    };
    const int first = std::max(1, rowAt(b)), last = b + 1 == blocks ? n : rowAt(b + 1);
    for (int i = first; i < last; ++i)
      for (int j = 0; j < i; ++j)
        keys[eng::PackedDistances::index(i, j)] = pairKey(measure, w, i, j);
  });
}

void tieGroups(std::span<const TieKey> keys, std::vector<std::uint32_t>& groups) {
  const std::size_t m = keys.size();
  groups.resize(m);
  if (m == 0) return;
  // Sorted as (value, position) records side by side, which the sort reads in order.
  struct Entry {
    double value;
    std::uint32_t pos;
  };
  std::vector<Entry> order(m);
  for (std::size_t q = 0; q < m; ++q) order[q] = {keys[q].value, static_cast<std::uint32_t>(q)};
  std::sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) {
    return a.value < b.value || (a.value == b.value && a.pos < b.pos);
  });
  std::uint32_t group = 0;
  groups[order[0].pos] = 0;
  for (std::size_t q = 1; q < m; ++q) {
    const double prevBound = keys[order[q - 1].pos].bound, bound = keys[order[q].pos].bound;
    if (!(order[q].value - order[q - 1].value <= prevBound + bound)) ++group;
    groups[order[q].pos] = group;
  }
}

void exactTieGroups(std::span<const float> values, std::vector<std::uint32_t>& groups) {
  std::vector<TieKey> keys(values.size());
  for (std::size_t q = 0; q < values.size(); ++q) keys[q] = {values[q], 0.0};
  tieGroups(keys, groups);
}

std::vector<std::uint32_t> exactTieGroups(std::span<const float> values) {
  std::vector<std::uint32_t> groups;
  exactTieGroups(values, groups);
  return groups;
}

}  // namespace fw::nms
