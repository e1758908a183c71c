// Designs, sums of squares and shuffles of PERMANOVA (see permanova_kernel.h).
#include "permanova_kernel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fenwix/engine/exact_data.h"
#include "fenwix/engine/randomization_tests.h"

namespace fw::grp::permanova {

namespace {

using fw::eng::PackedSquares;

// The first value of row j of the packed lower triangle: d(j, 0), d(j, 1), ...
const double* packedRow(const PackedSquares& d, int j) {
  return j == 0 ? d.values().data() : d.values().data() + PackedSquares::index(j, 0);
}

// The rows of each level 1..groups of `labels` in row order: level L holds
// order[offsets[L] .. offsets[L + 1]). `offsets` has groups + 2 entries.
void rowsByLevel(std::span<const std::int32_t> labels, int groups, std::span<std::int32_t> order,
                 std::span<std::int32_t> offsets) {
  std::fill(offsets.begin(), offsets.begin() + groups + 2, 0);
  for (std::int32_t l : labels) ++offsets[static_cast<std::size_t>(l) + 1];
  for (int k = 1; k <= groups + 1; ++k) offsets[k] += offsets[k - 1];
  // offsets[L] is now the end of level L - 1, the start of level L; fill by moving
  // each level's start forward, then move the starts back.
  for (std::size_t i = 0; i < labels.size(); ++i)
    order[static_cast<std::size_t>(offsets[labels[i]]++)] = static_cast<std::int32_t>(i);
  for (int k = groups; k >= 1; --k) offsets[k] = offsets[k - 1];
  offsets[0] = 0;
}

}  // namespace

bool Layout::usable() const {
  if (n <= 0 || nA <= 0) return false;
  return design == Design::OneWay || nB > 0;
}

Layout layoutOf(Design design, int rows, int a, int b) {
  Layout l;
  l.design = design;
  l.rows = rows;
  l.a = a;
  l.b = design == Design::OneWay ? 1 : b;
  switch (design) {
    case Design::OneWay:
      l.n = a > 0 ? rows / a : 0;
      l.nA = l.n;
      l.terms = 1;
      l.df[0] = a - 1;
      l.dfResidual = a * (l.n - 1);
      break;
    case Design::Factorial:
      l.n = a > 0 && b > 0 ? rows / (a * b) : 0;
      l.nA = b * l.n;
      l.nB = a * l.n;
      l.terms = 3;
      l.df = {a - 1, b - 1, (a - 1) * (b - 1)};
      l.dfResidual = a * b * (l.n - 1);
      break;
    case Design::MixedNested:
    case Design::RandomNested:
      l.n = a > 0 && b > 0 ? rows / (a * b) : 0;
      l.nA = b * l.n;
      l.nB = a * l.n;
      l.terms = 2;
      l.df = {a - 1, a * (b - 1), 0};
      l.dfResidual = a * b * (l.n - 1);
      break;
    case Design::Blocks:
      l.n = a > 0 && b > 0 ? rows / (a * b) : 0;
      l.nA = b;
      l.nB = a;
      l.terms = 2;
      l.df = {a - 1, b - 1, 0};
      l.dfResidual = (a - 1) * (b - 1);
      break;
  }
  return l;
}

double pairTotal(const PackedSquares& d) {
  long double sum = 0.0L;
  for (int j = 1; j < d.items(); ++j) {
    const double* row = packedRow(d, j);
    long double part = 0.0L;
    for (int k = 0; k < j; ++k) part += row[k];
    sum += part;
  }
  return static_cast<double>(sum);
}

namespace {

using fw::eng::kDoubleRoundoff;
using fw::eng::roundingBound;

// The relative bound of k roundings in long double, whose rows' sums keep the total's
// and the groups' sums from growing with the number of units: with some thousands of
// units the part of a ratio's bound that a double's sum would carry (thousands of
// roundings, on sums of squares thousands of times the term's) exceeds a billionth of it.
double wideBound(double k) {
  const double u = std::numeric_limits<long double>::epsilon() / 2;
  return k * u / (1.0 - k * u);
}

// The rounding bound of a sum `sum` of `pairs` squared distances added as PairSums adds
// them, rows' parts of at most `largest` pairs each: the squares' own rounding, that of
// a row's part (four running sums of a quarter of its pairs each, and two additions),
// that of the rows' parts added in long double, and the sum's conversion to double.
double sumBound(const PackedSquares& d, double sum, double pairs, double largest, double rows) {
  return (d.relativeRounding() + roundingBound(largest / 4 + 3) + wideBound(rows)) *
             std::fabs(sum) +
         d.absoluteRounding() * pairs;
}

Bounded minus(Bounded a, Bounded b) {
  const double v = a.value - b.value;
  return {v, a.bound + b.bound + roundingBound(1) * std::fabs(v)};
}

Bounded over(Bounded a, double count) {
  const double v = a.value / count;
  return {v, a.bound / count + roundingBound(1) * std::fabs(v)};
}

// a / b differs from A / B by at most (|a - A| + |a / b| |b - B|) / |B|, and |B| is at
// least |b| less its bound; unbounded when the denominator's bound reaches it.
Bounded ratio(Bounded a, Bounded b) {
  const double v = a.value / b.value;
  const double room = std::fabs(b.value) - b.bound;
  if (!(room > 0.0)) return {v, std::numeric_limits<double>::infinity()};
  return {v, (a.bound + std::fabs(v) * b.bound) / room + roundingBound(1) * std::fabs(v)};
}

}  // namespace

PairSums::PairSums(int rows, int groups)
    : members_(static_cast<std::size_t>(std::max(rows, 0))),
      start_(static_cast<std::size_t>(std::max(groups, 0)) + 2),
      fill_(start_.size()),
      cells_(members_.size()) {}

namespace {

// Counts the rows of each level 1..groups of `labels` into start[L + 1] and turns them into
// the levels' starts (start[L]: the first place of level L in row order); with the number
// of pairs within levels and the largest level, for the sum's rounding bound.
void levelStarts(std::span<const std::int32_t> labels, std::span<std::int32_t> start, double& pairs,
                 double& largest) {
  std::fill(start.begin(), start.end(), 0);
  for (std::int32_t l : labels) ++start[static_cast<std::size_t>(l) + 1];
  pairs = 0.0;
  largest = 0.0;
  for (std::size_t k = 1; k < start.size(); ++k) {
    const double size = start[k];
    pairs += size * (size - 1) / 2;
    largest = std::max(largest, size);
    start[k] += start[k - 1];
  }
}

// The pairs of row j with the earlier rows of its level: order[begin .. end) holds them
// ascending. Four running sums, by place modulo four, keep four additions in flight (one
// sum waits on each addition before the next); the order is still fixed by the rows
// alone, and any order of adding m terms stays within the bound of m - 1 roundings.
inline double rowPart(const double* row, const std::int32_t* order, std::int32_t begin,
                      std::int32_t end) {
  double p0 = 0.0, p1 = 0.0, p2 = 0.0, p3 = 0.0;
  std::int32_t k = begin;
  for (; k + 4 <= end; k += 4) {
    p0 += row[order[k]];
    p1 += row[order[k + 1]];
    p2 += row[order[k + 2]];
    p3 += row[order[k + 3]];
  }
  for (; k < end; ++k) p0 += row[order[k]];
  return (p0 + p1) + (p2 + p3);
}

// The analysis of variance of a grouping from its within-groups sums, in the order the
// design takes them: one-way A; factorial A, B, cells; nested A, cells; blocks A, B.
Evaluation analysisOf(const Layout& l, double sst, const PackedSquares& d, const Bounded* w) {
  const double rows = l.rows;
  // The total: pairTotal over the rows, each row's part and their sum in long double, the
  // sum converted to double and divided by the rows.
  const double pairs = rows * (rows - 1) / 2;
  const Bounded total{
      sst, ((d.relativeRounding() + wideBound(2 * rows) + kDoubleRoundoff) * std::fabs(sst * rows) +
            d.absoluteRounding() * pairs) /
                   rows +
               roundingBound(1) * std::fabs(sst)};
  std::array<Bounded, kMaxTerms> ss{};
  Bounded ssr;
  switch (l.design) {
    case Design::OneWay:
      ssr = over(w[0], l.n);
      ss[0] = minus(total, ssr);
      break;
    case Design::Factorial: {
      const Bounded swA = over(w[0], l.nA);
      const Bounded swB = over(w[1], l.nB);
      ssr = over(w[2], l.n);
      ss[0] = minus(total, swA);
      ss[1] = minus(total, swB);
      ss[2] = minus(minus(minus(total, ss[0]), ss[1]), ssr);
      break;
    }
    case Design::MixedNested:
    case Design::RandomNested: {
      const Bounded swA = over(w[0], l.nA);
      ssr = over(w[1], l.n);
      ss[0] = minus(total, swA);
      ss[1] = minus(minus(total, ss[0]), ssr);
      break;
    }
    case Design::Blocks: {
      const Bounded swA = over(w[0], l.nA);
      const Bounded swB = over(w[1], l.nB);
      ss[0] = minus(total, swA);
      ss[1] = minus(total, swB);
      ssr = minus(minus(total, ss[0]), ss[1]);
      break;
    }
  }
  Evaluation e;
  std::array<Bounded, kMaxTerms> ms{}, f{};
  for (int k = 0; k < l.terms; ++k) ms[k] = over(ss[k], static_cast<double>(l.df[k]));
  const Bounded msr = over(ssr, static_cast<double>(l.dfResidual));
  if (isNested(l.design)) {
    f[0] = ratio(ms[0], ms[1]);
    f[1] = ratio(ms[1], msr);
  } else {
    for (int k = 0; k < l.terms; ++k) f[k] = ratio(ms[k], msr);
  }
  for (int k = 0; k < l.terms; ++k) {
    e.ss[k] = ss[k].value;
    e.ms[k] = ms[k].value;
    e.f[k] = f[k].value;
    e.fBound[k] = f[k].bound;
  }
  e.ssr = ssr.value;
  e.msr = msr.value;
  return e;
}

// The sums a design takes (analysisOf).
int sumsOf(Design design) {
  switch (design) {
    case Design::OneWay:
      return 1;
    case Design::Factorial:
      return 3;
    default:
      return 2;
  }
}

}  // namespace

Bounded PairSums::within(const PackedSquares& d, std::span<const std::int32_t> labels) {
  const int rows = static_cast<int>(labels.size());
  double pairs = 0.0, largest = 0.0;
  levelStarts(labels, start_, pairs, largest);
  std::copy(start_.begin(), start_.end(), fill_.begin());
  // members_[start_[L] .. fill_[L]) holds the rows of group L seen so far.
  long double total = 0.0L;
  for (int j = 0; j < rows; ++j) {
    const std::int32_t l = labels[static_cast<std::size_t>(j)];
    total += rowPart(packedRow(d, j), members_.data(), start_[l], fill_[l]);
    members_[static_cast<std::size_t>(fill_[l]++)] = j;
  }
  const double sum = static_cast<double>(total);
  return {sum, sumBound(d, sum, pairs, largest, rows)};
}

Bounded PairSums::withinCells(const PackedSquares& d, std::span<const std::int32_t> labelsA,
                              std::span<const std::int32_t> labelsB, int gb) {
  for (std::size_t i = 0; i < labelsA.size(); ++i) cells_[i] = (labelsA[i] - 1) * gb + labelsB[i];
  return within(d, std::span<const std::int32_t>(cells_.data(), labelsA.size()));
}

Evaluation evaluate(const Layout& l, double sst, const PackedSquares& d,
                    std::span<const std::int32_t> labelsA, std::span<const std::int32_t> labelsB,
                    PairSums& sums) {
  std::array<Bounded, 3> w{};
  switch (l.design) {
    case Design::OneWay:
      w[0] = sums.within(d, labelsA);
      break;
    case Design::Factorial:
      w[0] = sums.within(d, labelsA);
      w[1] = sums.within(d, labelsB);
      w[2] = sums.withinCells(d, labelsA, labelsB, l.b);
      break;
    case Design::MixedNested:
    case Design::RandomNested:
      w[0] = sums.within(d, labelsA);
      w[1] = sums.withinCells(d, labelsA, labelsB, l.b);
      break;
    case Design::Blocks:
      w[0] = sums.within(d, labelsA);
      w[1] = sums.within(d, labelsB);
      break;
  }
  return analysisOf(l, sst, d, w.data());
}

namespace {

// The size of a block's squares: a block stays in a core's own cache while every grouping
// of the set takes its sums from it.
constexpr double kBlockBytes = 192.0 * 1024;

}  // namespace

BatchSums::BatchSums(int rows, int groups)
    : rows_(std::max(rows, 0)), stride_(std::max(groups, 0) + 2) {
  const std::size_t sets = static_cast<std::size_t>(kSetSize) * 3;
  order_.resize(sets * static_cast<std::size_t>(rows_));
  start_.resize(sets * static_cast<std::size_t>(stride_));
  fill_.resize(start_.size());
  cells_.resize(static_cast<std::size_t>(kSetSize) * static_cast<std::size_t>(rows_));
}

void BatchSums::evaluate(const Layout& l, double sst, const PackedSquares& d,
                         const std::int32_t* labelsA, const std::int32_t* labelsB, int count,
                         Evaluation* out) {
  const std::size_t n = static_cast<std::size_t>(rows_);
  const int per = sumsOf(l.design);
  for (int first = 0; first < count; first += kSetSize) {
    const int size = std::min(kSetSize, count - first);
    // Each grouping's partitions (in the order of analysisOf) and their rows by level.
    std::array<std::array<const std::int32_t*, 3>, kSetSize> labels{};
    std::array<std::array<double, 3>, kSetSize> pairs{}, largest{};
    std::array<std::array<long double, 3>, kSetSize> sum{};
    for (int s = 0; s < size; ++s) {
      const std::int32_t* a = labelsA + static_cast<std::size_t>(first + s) * n;
      const std::int32_t* b =
          l.design == Design::OneWay ? nullptr : labelsB + static_cast<std::size_t>(first + s) * n;
      std::int32_t* cells = cells_.data() + static_cast<std::size_t>(s) * n;
      if (l.design == Design::Factorial || isNested(l.design))
        for (std::size_t i = 0; i < n; ++i) cells[i] = (a[i] - 1) * l.b + b[i];
      labels[s] = {a, l.design == Design::Factorial || l.design == Design::Blocks ? b : cells,
                   cells};
      for (int q = 0; q < per; ++q) {
        const std::size_t at = static_cast<std::size_t>(s * 3 + q);
        const std::span<std::int32_t> start(start_.data() + at * stride_, stride_);
        const std::span<const std::int32_t> lab(labels[s][q], n);
        levelStarts(lab, start, pairs[s][q], largest[s][q]);
        std::int32_t* fill = fill_.data() + at * stride_;
        std::copy(start.begin(), start.end(), fill);
        std::int32_t* order = order_.data() + at * n;
        for (std::size_t i = 0; i < n; ++i) order[fill[lab[i]]++] = static_cast<std::int32_t>(i);
        std::copy(start.begin(), start.end(), fill);
      }
    }
    // Blocks of rows, each taken by every grouping and sum of the set in turn; each sum's
    // rows still come in ascending order, as PairSums adds them.
    for (int j0 = 0; j0 < rows_;) {
      int j1 = j0;
      for (double bytes = 0.0; j1 < rows_ && (j1 == j0 || bytes < kBlockBytes); ++j1)
        bytes += 8.0 * j1;
      for (int s = 0; s < size; ++s) {
        for (int q = 0; q < per; ++q) {
          const std::size_t at = static_cast<std::size_t>(s * 3 + q);
          const std::int32_t* lab = labels[s][q];
          const std::int32_t* start = start_.data() + at * stride_;
          std::int32_t* fill = fill_.data() + at * stride_;
          const std::int32_t* order = order_.data() + at * n;
          long double total = sum[s][q];
          for (int j = j0; j < j1; ++j) {
            const std::int32_t g = lab[j];
            total += rowPart(packedRow(d, j), order, start[g], fill[g]);
            ++fill[g];
          }
          sum[s][q] = total;
        }
      }
      j0 = j1;
    }
    for (int s = 0; s < size; ++s) {
      std::array<Bounded, 3> w{};
      for (int q = 0; q < per; ++q) {
        const double total = static_cast<double>(sum[s][q]);
        w[q] = {total, sumBound(d, total, pairs[s][q], largest[s][q], rows_)};
      }
      out[first + s] = analysisOf(l, sst, d, w.data());
    }
  }
}

// A ratio of mean squares is formed from terms of the order of the residual mean square
// or more: its scale is at least 1 where its numerator cancels to less (an interaction
// that is absent, exactly 0).
constexpr double kRatioScale = 1.0;

fw::eng::Versus compareRatios(double f, double bound, double otherF, double otherBound) {
  return fw::eng::versusObserved(kRatioTest, f, otherF, bound + otherBound, kRatioScale);
}

bool reachesObserved(const Evaluation& run, const Evaluation& observed, int k) {
  const std::size_t t = static_cast<std::size_t>(k);
  const fw::eng::Versus v =
      compareRatios(run.f[t], run.fBound[t], observed.f[t], observed.fBound[t]);
  return v == fw::eng::Versus::Tie || v == fw::eng::Versus::Above;
}

ShuffleWork::ShuffleWork(int rows, int cells) {
  const std::size_t n = static_cast<std::size_t>(std::max(rows, 0));
  const std::size_t c = static_cast<std::size_t>(std::max(cells, 0));
  work.resize(std::max(n, c));
  list.resize(std::max(n, c));
  out.resize(n);
  order.resize(n);
  offsets.resize(std::max(n, c) + 2);
  first.resize(c);
  label.resize(c);
}

void shufflePairs(std::span<std::int32_t> labelsA, std::span<std::int32_t> labelsB, ShuffleWork& w,
                  fw::eng::RandomState& random) {
  const std::size_t n = labelsA.size();
  const std::span<std::int32_t> index(w.list.data(), n);
  for (std::size_t i = 0; i < n; ++i) index[i] = static_cast<std::int32_t>(i);
  fw::eng::permute(index, w.work, random);
  for (std::span<std::int32_t> labels : {labelsA, labelsB}) {
    for (std::size_t i = 0; i < n; ++i) w.out[i] = labels[static_cast<std::size_t>(index[i])];
    std::copy_n(w.out.begin(), n, labels.begin());
  }
}

void shuffleWithin(std::span<std::int32_t> x, std::span<const std::int32_t> y, int gy,
                   ShuffleWork& w, fw::eng::RandomState& random) {
  rowsByLevel(y, gy, w.order, w.offsets);
  for (int level = 1; level <= gy; ++level) {
    const std::int32_t begin = w.offsets[level], end = w.offsets[level + 1];
    const std::size_t m = static_cast<std::size_t>(end - begin);
    for (std::size_t k = 0; k < m; ++k) w.list[k] = x[static_cast<std::size_t>(w.order[begin + k])];
    fw::eng::permute(std::span<std::int32_t>(w.list.data(), m), w.work, random);
    for (std::size_t k = 0; k < m; ++k) x[static_cast<std::size_t>(w.order[begin + k])] = w.list[k];
  }
}

void shuffleCells(std::span<std::int32_t> x, std::span<std::int32_t> y, int gx, int gy,
                  ShuffleWork& w, fw::eng::RandomState& random) {
  const std::size_t n = x.size();
  const auto cellOf = [gy](std::int32_t i, std::int32_t j) {
    return static_cast<std::size_t>((i - 1) * gy + (j - 1));
  };
  const std::size_t cells = static_cast<std::size_t>(gx) * static_cast<std::size_t>(gy);
  // (1) Each cell's first row (1-based; 0 for an empty cell), listed cell by cell.
  std::fill_n(w.first.begin(), cells, 0);
  for (std::size_t r = n; r-- > 0;) w.first[cellOf(x[r], y[r])] = static_cast<std::int32_t>(r + 1);
  std::size_t found = 0;
  for (std::size_t c = 0; c < cells; ++c)
    if (w.first[c] > 0) w.list[found++] = w.first[c];
  // (2) The list in random order.
  fw::eng::permute(std::span<std::int32_t>(w.list.data(), found), w.work, random);
  // (3) The c-th cell found takes the x label of the row the list holds in place c;
  // `order` keeps each row's cell.
  found = 0;
  for (std::size_t c = 0; c < cells; ++c)
    if (w.first[c] > 0) w.label[c] = x[static_cast<std::size_t>(w.list[found++] - 1)];
  for (std::size_t r = 0; r < n; ++r) {
    const std::size_t c = cellOf(x[r], y[r]);
    w.order[r] = static_cast<std::int32_t>(c);
    w.out[r] = w.label[c];
  }
  // (4) The new x labels.
  std::copy_n(w.out.begin(), n, x.begin());
  // (5) y renumbered within each new level of x: its cells 1, 2, ... by first row.
  std::fill_n(w.offsets.begin(), static_cast<std::size_t>(gx) + 1, 0);
  for (std::size_t r = 0; r < n; ++r) {
    const std::size_t c = static_cast<std::size_t>(w.order[r]);
    if (w.first[c] == static_cast<std::int32_t>(r + 1))
      w.first[c] = -(++w.offsets[static_cast<std::size_t>(x[r])]);
    y[r] = -w.first[c];
  }
}

}  // namespace fw::grp::permanova
