// Designs, sums of squares and shuffles of PERMANOVA (see permanova_kernel.h).
#include "permanova_kernel.h"

#include <algorithm>
#include <cmath>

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
  double sum = 0.0;
  for (double v : d.values()) sum += v;
  return sum;
}

PairSums::PairSums(int rows, int groups)
    : members_(static_cast<std::size_t>(std::max(rows, 0))),
      start_(static_cast<std::size_t>(std::max(groups, 0)) + 2),
      fill_(start_.size()),
      cells_(members_.size()) {}

double PairSums::within(const PackedSquares& d, std::span<const std::int32_t> labels) {
  const int rows = static_cast<int>(labels.size());
  std::fill(start_.begin(), start_.end(), 0);
  for (std::int32_t l : labels) ++start_[static_cast<std::size_t>(l) + 1];
  for (std::size_t k = 1; k < start_.size(); ++k) start_[k] += start_[k - 1];
  std::copy(start_.begin(), start_.end(), fill_.begin());
  // members_[start_[L] .. fill_[L]) holds the rows of group L seen so far.
  double sum = 0.0;
  for (int j = 0; j < rows; ++j) {
    const std::int32_t l = labels[static_cast<std::size_t>(j)];
    const double* row = packedRow(d, j);
    const std::int32_t* m = members_.data();
    for (std::int32_t k = start_[l], end = fill_[l]; k < end; ++k) sum += row[m[k]];
    members_[static_cast<std::size_t>(fill_[l]++)] = j;
  }
  return sum;
}

double PairSums::withinCells(const PackedSquares& d, std::span<const std::int32_t> labelsA,
                             std::span<const std::int32_t> labelsB, int gb) {
  for (std::size_t i = 0; i < labelsA.size(); ++i) cells_[i] = (labelsA[i] - 1) * gb + labelsB[i];
  return within(d, std::span<const std::int32_t>(cells_.data(), labelsA.size()));
}

Evaluation evaluate(const Layout& l, double sst, const PackedSquares& d,
                    std::span<const std::int32_t> labelsA, std::span<const std::int32_t> labelsB,
                    PairSums& sums) {
  Evaluation e;
  auto& ss = e.ss;
  switch (l.design) {
    case Design::OneWay:
      e.ssr = sums.within(d, labelsA) / l.n;
      ss[0] = sst - e.ssr;
      break;
    case Design::Factorial: {
      const double swA = sums.within(d, labelsA) / l.nA;
      const double swB = sums.within(d, labelsB) / l.nB;
      e.ssr = sums.withinCells(d, labelsA, labelsB, l.b) / l.n;
      ss[0] = sst - swA;
      ss[1] = sst - swB;
      ss[2] = sst - ss[0] - ss[1] - e.ssr;
      break;
    }
    case Design::MixedNested:
    case Design::RandomNested: {
      const double swA = sums.within(d, labelsA) / l.nA;
      e.ssr = sums.withinCells(d, labelsA, labelsB, l.b) / l.n;
      ss[0] = sst - swA;
      ss[1] = sst - ss[0] - e.ssr;
      break;
    }
    case Design::Blocks: {
      const double swA = sums.within(d, labelsA) / l.nA;
      const double swB = sums.within(d, labelsB) / l.nB;
      ss[0] = sst - swA;
      ss[1] = sst - swB;
      e.ssr = sst - ss[0] - ss[1];
      break;
    }
  }
  for (int k = 0; k < l.terms; ++k) e.ms[k] = ss[k] / static_cast<double>(l.df[k]);
  e.msr = e.ssr / static_cast<double>(l.dfResidual);
  if (isNested(l.design)) {
    e.f[0] = e.ms[0] / e.ms[1];
    e.f[1] = e.ms[1] / e.msr;
  } else {
    for (int k = 0; k < l.terms; ++k) e.f[k] = e.ms[k] / e.msr;
  }
  return e;
}

// How far rounding can move term k's ratio F = (df_d / df_k) SS_k / SS_d. Every sum of
// squares is the total (SST) or a within-groups sum (never above it) or a sum or
// difference of a few of them, each a sum of non-negative squared distances and so
// carrying the rounding of its terms relative to itself, at most that of SST. Rounding
// of r SST in SS_k and SS_d moves F by up to r SST (df_d / df_k + |F|) / |SS_d|; the
// factor of r is the scale of the ratio. A ratio near zero, the difference of nearly
// equal sums, thus gets the rounding of those sums, not a fraction of its own size.
double ratioScale(const Layout& l, double sst, const Evaluation& e, int k) {
  const std::size_t t = static_cast<std::size_t>(k);
  const bool overB = isNested(l.design) && k == 0;  // the higher level against B
  const double den = overB ? e.ss[1] : e.ssr;
  const double dfDen = overB ? l.df[1] : l.dfResidual;
  return sst * (dfDen / l.df[t] + std::fabs(e.f[t])) / std::fabs(den);
}

fw::eng::Versus compareRatios(double f, double scale, double otherF, double otherScale) {
  return fw::eng::versusObserved(kRatioTest, f, otherF, std::max(scale, otherScale));
}

bool reachesObserved(const Layout& l, double sst, const Evaluation& run, const Evaluation& observed,
                     int k) {
  const std::size_t t = static_cast<std::size_t>(k);
  const fw::eng::Versus v = compareRatios(run.f[t], ratioScale(l, sst, run, k), observed.f[t],
                                          ratioScale(l, sst, observed, k));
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
