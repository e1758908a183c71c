// The dissimilarities in double precision from the data's decimals on one scale, with
// the bound of their rounding, and the tie groups they make.
//
// Each bound follows the standard error analysis, charging every operation only with
// what it can change. Whole numbers, and their sums, differences and products while
// these stay below 2^52, are exact: no bound at all. Otherwise an operation on exact
// operands errs by u = 2^-53 of its result; a sum of k terms by at most gamma(k)
// (roundingBound) times the sum of the terms' magnitudes; and a datum whose decimal is
// not held exactly (a scale too wide for whole numbers) by u of itself. The bounds round
// those counts up by a few operations: they need not be tight, only far below the
// difference that distinct data make.
#include "fenwix/nms/tie_groups.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "fenwix/engine/exact_data.h"
#include "fenwix/engine/parallel.h"
#include "fenwix/nms/decimal_scale.h"

namespace fw::nms {

namespace {

using M = eng::DistanceMeasure;
using eng::kDoubleRoundoff;
using eng::roundingBound;

constexpr double u = kDoubleRoundoff;
// Whole numbers, and every partial sum, difference and product of them, below this are
// exact in double precision.
constexpr double kExactBelow = 0x1p52;
// A variance its own error could cancel (error above this share of it): the correlation
// cannot be known at all, and the pair ties with any other.
constexpr double kUnknowableShare = 0.5;
constexpr double kUnknowable = 4.0;  // a bound wider than the range of minus r
// Work (values visited) below which starting threads costs more than it saves.
constexpr double kParallelWork = 1 << 20;

// Threads for `work` values visited: the calling thread alone for little work.
// The threads for so much work: one below the threshold, else `threads` (0: the
// workerCount()).
int threadsFor(double work, int threads) {
  return work < kParallelWork ? 1 : rankingThreads(threads);
}

// The bound of a sum of nonnegative squared differences s: rounded by `rel` of itself,
// each difference erring by values whose root sum of squares (as weighted) is at most e.
double squaresBound(double s, double e, double rel) {
  return 2.02 * std::sqrt(s) * e + 1.01 * e * e + rel * s;
}

// A key as the tie groups sort it: (value, low, position) side by side, which the sort
// reads in order.
struct OrderEntry {
  double value, low;
  std::uint32_t pos;
};

// The most entries a merge of the sorted pieces copies aside: the shorter run of a merge is
// never longer than half of all.
std::size_t tieGroupsAside(std::size_t m) { return m / 2; }

// The quotient s / den (0 <= s <= den) of two whole numbers held exactly (below 2^52), as
// the nearest double and the nearest double to what is left: the remainder s - hi den is
// exact (a fused multiply-add), and the pair stands for s / den to some 2^-106, closer than
// two such quotients that differ can come (1 / (den1 den2), above 2^-104). Equal quotients
// give the same pair, unequal ones pairs that differ: the order needs no bound.
TieKey exactQuotient(double s, double den) {
  const double hi = s / den;
  const double rest = std::fma(-hi, den, s);
  return {hi, 0.0, rest / den};
}

// a b - c d, within 2u of its value (Kahan's difference of products).
double productDifference(double a, double b, double c, double d) {
  const double w = c * d;
  const double e = std::fma(-c, d, w);
  const double f = std::fma(a, b, -w);
  return f + e;
}

}  // namespace

// One item: its values on the scale (transformed as the measure works on them) and the
// quantities its keys need. A new item of the scoring also has values in variables the
// items lack (`others`).
struct TieRow {
  const double* x = nullptr;                    // p values
  double sum = 0, abs = 0, sq = 0, maxAbs = 0;  // of the p values on the scale
  double errSum = 0, errSq = 0;                 // bounds of sum and sq
  double wide = 0, wideSq = 0;                  // sum of |x| and of x^2 over data not held exactly
  bool exact = true;                            // every datum a whole number held exactly
  // The others: their sum, sum of magnitudes and of squares on the scale, the sum of
  // squares in the data's own unit, and the bounds of the sum and of the squares.
  double oSum = 0, oAbs = 0, oSq = 0, oSqUnit = 0, errOSum = 0, errOSq = 0;
  // Per measure: relative Euclidean, the relative error of the row's norm; chi-squared,
  // sum r^2 / c and the relative error of the proportions; correlation, the sum of
  // squares of the centred values and the root sum of squares of their errors.
  double aux = 0, auxErr = 0;
  double total() const { return sum + oSum; }
  double errTotal() const { return errSum + errOSum; }
};

struct TieData::Items {
  using Row = TieRow;
  int n = 0, p = 0, place = 0;
  std::vector<double> x;  // n rows of p values, row by row
  std::vector<Row> rows;
  std::vector<double> weight;  // chi-squared: 1 / variable total
  double weightErr = 0;        // chi-squared: the largest relative error of a weight
  double unitSquare = 1;       // 10^(2 place): a square on the scale in the data's unit

  // The base quantities of a row from its p values v (already in place at r.x) and the
  // exactness of each.
  void measureRow(Row& r, std::span<const Scaled> v) const {
    r = Row{r.x};
    for (int k = 0; k < p; ++k) {
      const double a = v[k].value;
      r.sum += a;
      r.abs += std::fabs(a);
      r.sq += a * a;
      r.maxAbs = std::max(r.maxAbs, std::fabs(a));
      if (!v[k].exact) r.exact = false, r.wide += std::fabs(a), r.wideSq += a * a;
    }
    const bool exactSums = r.exact && r.abs < kExactBelow && r.sq < kExactBelow;
    r.errSum = exactSums ? 0.0 : roundingBound(p) * r.abs + u * r.wide;
    r.errSq = exactSums ? 0.0 : roundingBound(p + 1.0) * r.sq + 2.01 * u * r.wideSq;
  }

  // The key of the pair (a, b) under `measure`; a may be a new item with others.
  TieKey key(M measure, const Row& a, const Row& b) const;

  void addOthers(Row& r, std::span<const Scaled> o) const {
    double wide = 0, wideSq = 0;
    bool exact = true;
    for (const Scaled& s : o) {
      r.oSum += s.value;
      r.oAbs += std::fabs(s.value);
      r.oSq += s.value * s.value;
      if (!s.exact) exact = false, wide += std::fabs(s.value), wideSq += s.value * s.value;
    }
    r.oSqUnit = r.oSq * unitSquare;
    r.wide += wide;
    r.wideSq += wideSq;
    const bool exactSums = exact && r.oAbs < kExactBelow && r.oSq < kExactBelow;
    if (!exact) r.exact = false;
    const double k = static_cast<double>(o.size());
    r.errOSum = exactSums ? 0.0 : roundingBound(k) * r.oAbs + u * wide;
    r.errOSq = exactSums ? 0.0 : roundingBound(k + 1.0) * r.oSq + 2.01 * u * wideSq;
  }

  // The values of a row as the measure works on them, in place.
  void transform(M measure, Row& r, double* v) const {
    switch (measure) {
      case M::RelativeEuclidean: {
        const double norm = std::sqrt(r.sq);
        for (int k = 0; k < p; ++k) v[k] /= norm;
        r.auxErr =
            r.errSq / (2.0 * r.sq) + 1.5 * u + (r.sq > 0 ? u * std::sqrt(r.wideSq / r.sq) : 0);
        break;
      }
      case M::ChiSquared: {
        const double a = r.sum;
        for (int k = 0; k < p; ++k) v[k] /= a;
        r.auxErr = r.errSum / std::fabs(a) + u + (r.exact ? 0.0 : u);
        break;
      }
      case M::Correlation: {
        // p x - total: whole numbers stay whole, and the offset the values share cancels
        // exactly.
        const double pp = p;
        const bool exact =
            r.exact && r.errSum == 0.0 && pp * r.maxAbs + std::fabs(r.sum) < kExactBelow;
        double ss = 0.0;
        for (int k = 0; k < p; ++k) {
          v[k] = pp * v[k] - r.sum;
          ss += v[k] * v[k];
        }
        r.aux = ss;
        r.auxErr = exact ? 0.0
                         : 1.01 * (2.0 * u * pp * std::sqrt(r.sq) +
                                   std::sqrt(pp) * (r.errSum + u * std::fabs(r.sum)) +
                                   u * std::sqrt(ss) + pp * u * std::sqrt(r.wideSq));
        break;
      }
      default:
        break;
    }
  }
};

TieKey TieData::Items::key(M measure, const Row& a, const Row& b) const {
  const double* xa = a.x;
  const double* xb = b.x;
  const bool exact = a.exact && b.exact;
  switch (measure) {
    case M::Sorensen: {
      // sum |xa - xb| / (ta + tb).
      double s = a.oAbs;
      for (int k = 0; k < p; ++k) s += std::fabs(xa[k] - xb[k]);
      const double den = a.total() + b.total();
      const bool whole = exact && a.abs + a.oAbs + b.abs < kExactBelow;
      const double errS = whole ? 0.0 : roundingBound(p + 2.0) * s + u * (a.wide + b.wide);
      const double errDen = whole ? 0.0 : a.errTotal() + b.errTotal() + u * std::fabs(den);
      if (whole && den > 0.0 && s <= den) return exactQuotient(s, den);
      const double d = s / den;
      return {d, 1.01 * (errS + std::fabs(d) * errDen) / std::fabs(den) + u * std::fabs(d)};
    }
    case M::RelativeSorensen: {
      // Half the sum of |xa/ta - xb/tb| = sum |xa tb - xb ta| / (2 ta tb), each term a
      // difference of two products, so that the offset the values share cancels before
      // anything rounds.
      const double ta = a.total(), tb = b.total();
      const double fa = std::fabs(ta), fb = std::fabs(tb);
      // Whole products below the limit are exact, and so is their difference; a sum of
      // such terms while it stays below the limit.
      const bool wholeTerms = exact && a.errTotal() == 0.0 && b.errTotal() == 0.0 &&
                              std::max(a.maxAbs, a.oAbs) * fb < kExactBelow &&
                              b.maxAbs * fa < kExactBelow;
      double s = 0.0;
      if (wholeTerms) {
        for (int k = 0; k < p; ++k) s += std::fabs(xa[k] * tb - xb[k] * ta);
      } else {
        for (int k = 0; k < p; ++k) s += std::fabs(productDifference(xa[k], tb, xb[k], ta));
      }
      s += a.oAbs * fb;
      const bool whole = wholeTerms && s < kExactBelow;
      const double den = 2.0 * ta * tb;
      const double errS = whole ? 0.0
                                : (2.0 * u + roundingBound(p + 2.0)) * s +
                                      (a.abs + a.oAbs) * b.errTotal() + b.abs * a.errTotal() +
                                      u * (fb * a.wide + fa * b.wide);
      const double errDen = 2.0 * (a.errTotal() * fb + b.errTotal() * fa) + u * std::fabs(den);
      const double d = s / std::fabs(den);
      return {d, 1.01 * (errS + d * errDen) / std::fabs(den) + u * d};
    }
    case M::Jaccard: {
      // 1 - sum min / (ta + tb - sum min) = sum |xa - xb| / sum max: the numerator stays
      // exact where the offset the values share would swamp sum min.
      double s = a.oSum, mx = a.oSum;
      for (int k = 0; k < p; ++k) {
        s += std::fabs(xa[k] - xb[k]);
        mx += std::fmax(xa[k], xb[k]);
      }
      const double mag = a.abs + a.oAbs + b.abs;
      const bool whole = exact && mag < kExactBelow;
      const double errS = whole ? 0.0 : roundingBound(p + 2.0) * mag + u * (a.wide + b.wide);
      const double errM = errS;
      if (whole && mx > 0.0 && s <= mx) return exactQuotient(s, mx);
      const double d = s / mx;
      return {d, 1.01 * (errS + std::fabs(d) * errM) / std::fabs(mx) + u * std::fabs(d)};
    }
    case M::Euclidean:
    case M::SquaredEuclidean: {
      double s = a.oSq;
      for (int k = 0; k < p; ++k) {
        const double d = xa[k] - xb[k];
        s += d * d;
      }
      if (exact && s < kExactBelow) return {s, 0.0};
      // The widened data err by u of themselves: their root sum of squares over the pair
      // is at most u sqrt(2 (qa + qb)).
      const double e = 1.01 * u * std::sqrt(2.0 * (a.wideSq + b.wideSq));
      return {s, squaresBound(s, e, roundingBound(p + 4.0)) + a.errOSq};
    }
    case M::RelativeEuclidean: {
      // Rows of unit length (the new item's over the items' variables alone), each value
      // erring by its norm's relative error; their root sum of squares is at most that.
      double s = 0.0;
      for (int k = 0; k < p; ++k) {
        const double d = xa[k] - xb[k];
        s += d * d;
      }
      const double e = 1.01 * (a.auxErr + b.auxErr) + u * std::sqrt(s);
      const double others = a.oSqUnit;
      const double errOthers = others == 0.0 ? 0.0 : a.errOSq * unitSquare + 3.0 * u * others;
      return {s + others,
              squaresBound(s, e, roundingBound(p + 2.0)) + errOthers + u * (s + others)};
    }
    case M::ChiSquared: {
      // Proportions of the item totals, weighted by the inverse variable totals: the
      // weighted root sum of squares of each row's errors is at most its relative error
      // times sqrt(sum r^2 / c).
      double s = 0.0;
      for (int k = 0; k < p; ++k) {
        const double d = xa[k] - xb[k];
        s += d * d * weight[k];
      }
      const double e =
          1.01 * (a.auxErr * std::sqrt(a.aux) + b.auxErr * std::sqrt(b.aux)) + u * std::sqrt(s);
      return {s, squaresBound(s, e, roundingBound(p + 4.0) + weightErr)};
    }
    case M::Correlation: {
      // r from the centred values p x - total; by Cauchy-Schwarz their errors move the
      // cross products by at most sqrt(va) eb + sqrt(vb) ea + ea eb, and each sum of
      // squares by 2 sqrt(v) e + e^2, besides the rounding of the sums themselves. A new
      // item's others count in its total alone.
      double c = 0.0;
      for (int k = 0; k < p; ++k) c += xa[k] * xb[k];
      double va = a.aux;
      const double vb = b.aux, ea = a.auxErr, eb = b.auxErr;
      const bool whole = ea == 0.0 && eb == 0.0 && std::sqrt(va) * std::sqrt(vb) < kExactBelow &&
                         va < kExactBelow && vb < kExactBelow;
      double ec = whole ? 0.0 : roundingBound(p + 1.0) * std::sqrt(va) * std::sqrt(vb);
      ec += std::sqrt(va) * eb + std::sqrt(vb) * ea + ea * eb;
      double eva = (whole ? 0.0 : roundingBound(p + 1.0) * va) + 2.0 * std::sqrt(va) * ea + ea * ea;
      const double evb =
          (whole ? 0.0 : roundingBound(p + 1.0) * vb) + 2.0 * std::sqrt(vb) * eb + eb * eb;
      if (a.oSum != 0.0 || a.oAbs != 0.0) {
        const double pp = p;
        const double cc = pp * b.total() * a.oSum;
        const double cv = pp * a.oSum * (2.0 * a.sum + a.oSum);
        c -= cc;
        va -= cv;
        const bool wholeO =
            exact && a.errOSum == 0.0 && b.errTotal() == 0.0 && a.errSum == 0.0 &&
            std::fabs(cc) < kExactBelow &&
            pp * std::fabs(a.oSum) * (2.0 * std::fabs(a.sum) + std::fabs(a.oSum)) < kExactBelow;
        if (!wholeO) {
          ec += 3.0 * u * std::fabs(cc) + u * std::fabs(c) +
                pp * (std::fabs(b.total()) * a.errOSum + std::fabs(a.oSum) * b.errTotal());
          eva += 4.0 * u * std::fabs(cv) + u * std::fabs(va) +
                 pp * (a.errOSum * (2.0 * std::fabs(a.sum) + 2.0 * std::fabs(a.oSum)) +
                       2.0 * std::fabs(a.oSum) * a.errSum);
        }
      }
      const double root = std::sqrt(va) * std::sqrt(vb);
      const double r = c / root;
      if (!(eva < kUnknowableShare * va) || !(evb < kUnknowableShare * vb))
        return {-r, kUnknowable};
      const double bound =
          1.01 * (ec / root + std::fabs(r) * (eva / va + evb / vb)) + 4.0 * u * std::fabs(r);
      return {-r, std::min(bound, kUnknowable)};
    }
  }
  return {0.0, 0.0};
}

namespace {

// 10^k as the double nearest it.
double powerOfTen(int k) {
  const std::string text = "1e" + std::to_string(k);
  double v = 0.0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

}  // namespace

TieData::TieData(eng::DistanceMeasure measure, std::span<const float> data, int n, int p)
    : TieData(measure, data, n, p, kNoPlace) {}

TieData::TieData(eng::DistanceMeasure measure, std::span<const float> data, int n, int p, int place,
                 int threadCount)
    : w_(std::make_unique<Items>()), measure_(measure) {
  make(data, n, p, place, threadCount);
}

TieData::TieData(eng::DistanceMeasure measure, std::span<const double> typed, int n, int p,
                 int place, int threadCount)
    : w_(std::make_unique<Items>()), measure_(measure) {
  make(typed, n, p, place, threadCount);
}

template <class T>
void TieData::make(std::span<const T> data, int n, int p, int place, int threadCount) {
  const M measure = measure_;
  Items& w = *w_;
  w.n = std::max(n, 0);
  w.p = std::max(p, 0);
  const std::size_t cells = static_cast<std::size_t>(w.n) * static_cast<std::size_t>(w.p);
  data = data.first(std::min(cells, data.size()));
  // Rows are independent: made in blocks on all cores, the decimals first, for the scale.
  const int threads = threadsFor(static_cast<double>(cells), threadCount);
  const int blocks = threads == 1 ? 1 : std::max(1, std::min(8 * threads, w.n));
  std::vector<Decimal> decimals(data.size());
  std::vector<int> places(static_cast<std::size_t>(blocks), kNoPlace);
  eng::parallelFor(
      0, blocks,
      [&](int b) {
        for (int i = w.n * b / blocks; i < w.n * (b + 1) / blocks; ++i)
          for (int k = 0; k < w.p; ++k) {
            const std::size_t c = static_cast<std::size_t>(k) * w.n + i;
            if (c >= data.size()) continue;
            const Decimal d = decimals[c] = decimalOf(data[c]);
            if (d.finite && d.digits != 0) places[b] = std::min(places[b], d.exponent);
          }
      },
      threads);
  w.place = std::min(place, *std::min_element(places.begin(), places.end()));
  if (w.place == kNoPlace) w.place = 0;
  w.unitSquare = powerOfTen(2 * w.place);
  w.x.resize(cells);
  w.rows.resize(static_cast<std::size_t>(w.n));
  eng::parallelFor(
      0, blocks,
      [&](int b) {
        std::vector<Scaled> v(static_cast<std::size_t>(w.p));
        for (int i = w.n * b / blocks; i < w.n * (b + 1) / blocks; ++i) {
          double* xi = &w.x[static_cast<std::size_t>(i) * w.p];
          for (int k = 0; k < w.p; ++k) {
            const std::size_t c = static_cast<std::size_t>(k) * w.n + i;
            v[k] = c < decimals.size() ? onScale(decimals[c], w.place) : Scaled{0.0, true};
            xi[k] = v[k].value;
          }
          TieRow& r = w.rows[static_cast<std::size_t>(i)];
          r.x = xi;
          w.measureRow(r, v);
        }
      },
      threads);
  if (measure == M::ChiSquared) {
    // The variable totals, exact while whole numbers stay below the limit.
    std::vector<double> col(static_cast<std::size_t>(w.p), 0.0), mag(col), wide(col);
    bool exact = true;
    for (const TieRow& r : w.rows) exact = exact && r.exact;
    for (int i = 0; i < w.n; ++i)
      for (int k = 0; k < w.p; ++k) {
        const double a = w.x[static_cast<std::size_t>(i) * w.p + k];
        col[k] += a;
        mag[k] += std::fabs(a);
      }
    w.weight.resize(static_cast<std::size_t>(w.p));
    w.weightErr = 0.0;
    for (int k = 0; k < w.p; ++k) {
      w.weight[k] = 1.0 / col[k];
      const double err = exact && mag[k] < kExactBelow ? 0.0 : (roundingBound(w.n) + u) * mag[k];
      w.weightErr = std::max(w.weightErr, err / std::fabs(col[k]) + u);
    }
  }
  for (int i = 0; i < w.n; ++i) {
    TieRow& r = w.rows[static_cast<std::size_t>(i)];
    w.transform(measure, r, &w.x[static_cast<std::size_t>(i) * w.p]);
    if (measure == M::ChiSquared) {
      double aux = 0.0;
      for (int k = 0; k < w.p; ++k) aux += r.x[k] * r.x[k] * w.weight[k];
      r.aux = aux;
    }
  }
}

TieData::~TieData() = default;

void TieData::pairKeys(std::vector<TieKey>& keys, const RankPoll& poll, int threadCount) const {
  const Items& w = *w_;
  const int n = w.n;
  // Every key is written below: a vector of the same size is reused as it is.
  const std::size_t m =
      n < 2 ? 0 : static_cast<std::size_t>(n) * static_cast<std::size_t>(n - 1) / 2;
  // Grown piece by piece (their first touch is long for many pairs), with a poll after each.
  keys.reserve(m);
  while (keys.size() < m) {
    keys.resize(std::min(m, keys.size() + (std::size_t{1} << 18)));
    pollRanking(poll);
  }
  keys.resize(m);
  if (m == 0) return;
  // Row i of the triangle holds the pairs (i, 0..i-1); rows are shared out in blocks of
  // about equal work.
  const int threads = threadsFor(static_cast<double>(m) * w.p, threadCount);
  const int blocks = threads == 1 ? 1 : std::max(1, std::min(8 * threads, n - 1));
  rankFor(
      0, blocks,
      [&](int b) {
        const auto rowAt = [&](int c) {
          return static_cast<int>(std::lround(std::sqrt(static_cast<double>(c) / blocks) * n));
        };
        const int first = std::max(1, rowAt(b)), last = b + 1 == blocks ? n : rowAt(b + 1);
        for (int i = first; i < last; ++i) {
          for (int j = 0; j < i; ++j)
            keys[eng::PackedDistances::index(i, j)] = w.key(measure_, w.rows[i], w.rows[j]);
          pollRanking(poll);
        }
      },
      poll, threads);
}

void TieData::newItemKeys(std::span<const float> values, std::span<const float> others,
                          std::vector<TieKey>& keys) const {
  itemKeys(values, others, keys);
}

void TieData::newItemKeys(std::span<const double> values, std::span<const double> others,
                          std::vector<TieKey>& keys) const {
  itemKeys(values, others, keys);
}

template <class T>
void TieData::itemKeys(std::span<const T> values, std::span<const T> others,
                       std::vector<TieKey>& keys) const {
  const Items& w = *w_;
  std::vector<Scaled> v(static_cast<std::size_t>(w.p)), o(others.size());
  std::vector<double> x(static_cast<std::size_t>(w.p));
  for (int k = 0; k < w.p; ++k) {
    v[k] = onScale(decimalOf(k < static_cast<int>(values.size()) ? values[k] : T{0}), w.place);
    x[k] = v[k].value;
  }
  for (std::size_t k = 0; k < others.size(); ++k) o[k] = onScale(decimalOf(others[k]), w.place);
  TieRow r{x.data()};
  w.measureRow(r, v);
  w.addOthers(r, o);
  w.transform(measure_, r, x.data());
  keys.resize(static_cast<std::size_t>(w.n));
  for (int i = 0; i < w.n; ++i) keys[i] = w.key(measure_, r, w.rows[i]);
}

void dissimilarityKeys(eng::DistanceMeasure measure, std::span<const float> data, int n, int p,
                       std::vector<TieKey>& keys, const RankPoll& poll, int threads) {
  pollRanking(poll);
  const TieData items(measure, data, n, p, kNoPlace, threads);
  pollRanking(poll);
  items.pairKeys(keys, poll, threads);
}

void dissimilarityKeys(eng::DistanceMeasure measure, std::span<const double> typed, int n, int p,
                       std::vector<TieKey>& keys, const RankPoll& poll, int threads) {
  pollRanking(poll);
  const TieData items(measure, typed, n, p, kNoPlace, threads);
  pollRanking(poll);
  items.pairKeys(keys, poll, threads);
}

std::size_t tieGroupsBytes(std::size_t pairs) {
  return pairs * (sizeof(OrderEntry) + sizeof(std::uint32_t)) +
         tieGroupsAside(pairs) * sizeof(OrderEntry);
}

namespace {

// The loops over every pair poll after each so many of them.
constexpr std::size_t kPiece = std::size_t{1} << 18;

// The groups of the pairs whose entries `order` holds sorted: a pair ties with the one before
// it when their keys lie within their bounds of each other.
void numberGroups(std::span<const TieKey> keys, std::span<const OrderEntry> order,
                  std::vector<std::uint32_t>& groups, const RankPoll& poll) {
  std::uint32_t group = 0;
  groups[order[0].pos] = 0;
  for (std::size_t q = 1; q < order.size(); ++q) {
    const OrderEntry &prev = order[q - 1], &here = order[q];
    const double prevBound = keys[prev.pos].bound, bound = keys[here.pos].bound;
    const bool tie = prevBound == 0.0 && bound == 0.0
                         ? here.value == prev.value && here.low == prev.low
                         : (here.value - prev.value) + (here.low - prev.low) <= prevBound + bound;
    if (!tie) ++group;
    groups[here.pos] = group;
    if (q % kPiece == 0) pollRanking(poll);
  }
}

}  // namespace

void tieGroups(std::span<const TieKey> keys, std::vector<std::uint32_t>& groups,
               const RankPoll& poll) {
  const std::size_t m = keys.size();
  groups.resize(m);
  if (m == 0) return;
  // Reserved, then filled (and so first touched) piece by piece.
  std::vector<OrderEntry> order;
  order.reserve(m);
  for (std::size_t from = 0; from < m; from += kPiece) {
    const std::size_t to = std::min(m, from + kPiece);
    for (std::size_t q = from; q < to; ++q)
      order.push_back({keys[q].value, keys[q].low, static_cast<std::uint32_t>(q)});
    pollRanking(poll);
  }
  const auto before = [](const OrderEntry& a, const OrderEntry& b) {
    if (a.value != b.value) return a.value < b.value;
    if (a.low != b.low) return a.low < b.low;
    return a.pos < b.pos;
  };
  // No two entries are equal (their positions differ), so the order is the one sort of them
  // all however it is reached. Without a poll, one sort in place: nothing aside, at the cost
  // of a sort that does not answer until it ends (a new unit's placing, whose pairs are the
  // calibration's and its own).
  if (!poll) {
    std::sort(order.begin(), order.end(), before);
    numberGroups(keys, order, groups, poll);
    return;
  }
  // Sorted in pieces, then the pieces merged, with a poll after each.
  constexpr std::size_t kSorted = std::size_t{1} << 16;
  for (std::size_t from = 0; from < m; from += kSorted) {
    std::sort(order.begin() + static_cast<std::ptrdiff_t>(from),
              order.begin() + static_cast<std::ptrdiff_t>(std::min(m, from + kSorted)), before);
    pollRanking(poll);
  }
  // Each merge copies the shorter of its two runs aside and merges it with the other into
  // place: the first run forwards from its start, the second backwards from its end (the
  // output never passes the next entry of the run left in place), polling after each so
  // many entries. What is aside is never more than half the entries, held once.
  std::vector<OrderEntry> aside;
  if (m > kSorted) aside.reserve(tieGroupsAside(m));
  for (std::size_t width = kSorted; width < m; width *= 2)
    for (std::size_t from = 0; from + width < m; from += 2 * width) {
      const std::size_t mid = from + width, end = std::min(m, from + 2 * width);
      const bool firstAside = mid - from <= end - mid;
      aside.clear();
      for (std::size_t q = firstAside ? from : mid; q < (firstAside ? mid : end); ++q) {
        aside.push_back(order[q]);
        if ((q + 1) % kPiece == 0) pollRanking(poll);
      }
      if (firstAside) {
        std::size_t a = 0, b = mid, out = from;
        while (a < aside.size() && b < end) {
          order[out++] = before(order[b], aside[a]) ? order[b++] : aside[a++];
          if (out % kPiece == 0) pollRanking(poll);
        }
        while (a < aside.size()) order[out++] = aside[a++];
      } else {
        std::size_t a = mid, b = aside.size(), out = end;
        while (a > from && b > 0) {
          order[--out] = before(aside[b - 1], order[a - 1]) ? order[--a] : aside[--b];
          if (out % kPiece == 0) pollRanking(poll);
        }
        while (b > 0) order[--out] = aside[--b];
      }
      pollRanking(poll);
    }
  numberGroups(keys, order, groups, poll);
}

void exactTieGroups(std::span<const float> values, std::vector<std::uint32_t>& groups) {
  std::vector<TieKey> keys(values.size());
  for (std::size_t q = 0; q < values.size(); ++q) keys[q] = {values[q], 0.0, 0.0};
  tieGroups(keys, groups);
}

std::vector<std::uint32_t> exactTieGroups(std::span<const float> values) {
  std::vector<std::uint32_t> groups;
  exactTieGroups(values, groups);
  return groups;
}

}  // namespace fw::nms
