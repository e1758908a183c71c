// Reciprocal averaging and detrended correspondence analysis (see detrend.h for the
// steps; the step numbers below refer to it).
#include "fenwix/secondstage/detrend.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "fenwix/formats/moments.h"

namespace fw::sst {

namespace {

// The iteration stops when no species score moves by more than this between two
// cycles (scores of unit weighted variance): far below the printed digits.
constexpr double kTolerance = 1e-10;
constexpr int kKrylov = 12;  // cycles between two restarts
constexpr int kMaxRestarts = 2000;
constexpr double kBreakdown = 1e-13;  // a new direction this short is none
constexpr int kSmallIterations = 200000;
// DCA's axes follow Hill's published eigenvector procedure, with its figures as it
// states them (in single precision): the start vector 1.1, 2, 3, ..., a residual of
// 5e-6 as its stop, at most 1000 restarts, and for the small tridiagonal problem a
// start of 1, 0.1, 0.01, 0.001, at most 100 steps, stopped at a twentieth of the
// residual. Where a sample unit lies on a detrending boundary, the later axes depend on
// where the iteration stops, so it stops where that procedure stops.
constexpr double kHillFirstStart = 1.1f;
constexpr double kHillTolerance = 5e-6f;
constexpr int kHillRestarts = 1000;
constexpr double kHillSmallStart[] = {1.0, 0.1f, 0.01f, 0.001f};
constexpr int kHillSmallSteps = 100;
constexpr int kHillSmallCheck = 5;  // steps between two checks of the small problem
constexpr double kHillSmallTolerance = kHillTolerance * 0.05f;
constexpr double kSmallTolerance = 1e-15;
constexpr long kTickPerAxis = 1000;    // ticks reserved for one axis
constexpr double kRareFraction = 5.0;  // Hill's rare species: below a fifth of the most frequent
constexpr int kRescalings = 4;         // rescaling cycles of one axis
constexpr int kExtraSmoothings = 3;    // smoothing passes once the gaps are filled
constexpr std::size_t kFirstGapSegment = 2;  // (0-based) the first segment checked for a gap
constexpr int kNormalParts = 20;             // segments for the mean within-sample variance
constexpr double kPartsPerUnit = 5.0;        // rescaling segments per unit of axis length
constexpr int kMinParts = 10;                // and their least
constexpr int kMaxParts = 45;                // and largest number
// An axis is empty when its eigenvalue is below this: what the cycle returns then
// is rounding noise (eigenvalues lie between 0 and 1).
constexpr double kEmptyEigenvalue = 1e-12;
// Within-sample variance at or below this share of the species scores' variance is
// none: the eigenvalue is 1 within rounding (for reciprocal averaging it is 1 less
// that share), and neither the scaling to SD units nor rescaling has a unit.
constexpr double kNoWithinVariance = 1e-9;

using Vec = std::vector<double>;

class Ordination {
 public:
  Ordination(const Community& t, const CaSettings& s) : t_(t), s_(s) {}
  bool run(CaResult& out, const CaTick& tick);

 private:
  // Weighted averages: sample scores from species scores and back.
  void samplesFrom(const Vec& y, Vec& x) const;
  void speciesFrom(const Vec& x, Vec& y) const;
  void speciesSums(const Vec& x, Vec& y) const;
  void centreSpecies(Vec& y) const;
  double speciesNorm(const Vec& y) const;
  void detrend(Vec& x, const std::vector<int>& segment) const;
  void removeEarlierAxes(Vec& x, int axis) const;
  std::vector<int> segmentsOf(const Vec& x) const;
  bool iterate(int axis, Vec& y, CaAxis& a, const CaTick& tick, long& done, long total);
  bool iterateDetrended(int axis, Vec& y, CaAxis& a, const CaTick& tick, long& done, long total);
  void toSdUnits(Vec& y) const;
  void orient(Vec& y) const;
  void findShareWeights();
  bool segmentVariances(const Vec& x, const Vec& y, int parts, Vec& variance) const;
  void normalise(Vec& y) const;
  void stretch(Vec& y) const;
  double withinVariance(const Vec& x, const Vec& y) const;

  const Community& t_;
  const CaSettings& s_;
  std::vector<Vec> earlierX_;               // sample scores of the axes found
  std::vector<std::vector<int>> segments_;  // their segments, for detrending
  Vec shareWeight_;                         // 1 - sum p^2 of each sample, for rescaling
};

void Ordination::samplesFrom(const Vec& y, Vec& x) const {
  x.assign(static_cast<std::size_t>(t_.rows), 0.0);
  for (int i = 0; i < t_.rows; ++i) {
    double s = 0.0;
    for (const Cell* e = t_.begin(i); e != t_.end(i); ++e)
      s += e->value * y[static_cast<std::size_t>(e->species)];
    x[static_cast<std::size_t>(i)] = s / t_.rowTotal[static_cast<std::size_t>(i)];
  }
}

// The sums of the sample scores over each species' occurrences, weighted by its values.
void Ordination::speciesSums(const Vec& x, Vec& y) const {
  y.assign(static_cast<std::size_t>(t_.cols), 0.0);
  for (int i = 0; i < t_.rows; ++i)
    for (const Cell* e = t_.begin(i); e != t_.end(i); ++e)
      y[static_cast<std::size_t>(e->species)] += e->value * x[static_cast<std::size_t>(i)];
}

void Ordination::speciesFrom(const Vec& x, Vec& y) const {
  speciesSums(x, y);
  for (int j = 0; j < t_.cols; ++j) y[static_cast<std::size_t>(j)] /= t_.colTotal[j];
}

void Ordination::centreSpecies(Vec& y) const {
  double m = 0.0;
  for (int j = 0; j < t_.cols; ++j) m += t_.colTotal[j] * y[static_cast<std::size_t>(j)];
  m /= t_.total;
  for (double& v : y) v -= m;
}

double Ordination::speciesNorm(const Vec& y) const {
  double s = 0.0;
  for (int j = 0; j < t_.cols; ++j) {
    const double v = y[static_cast<std::size_t>(j)];
    s += t_.colTotal[j] * v * v;
  }
  return std::sqrt(s / t_.total);
}

// Segment numbers 0..segments-1 of the sample scores, equal parts of their range.
std::vector<int> Ordination::segmentsOf(const Vec& x) const {
  const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
  const double bit = (*hi - *lo) / s_.segments;
  std::vector<int> seg(x.size(), 0);
  if (!(bit > 0.0)) return seg;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const int k = static_cast<int>((x[i] - *lo) / bit);
    seg[i] = std::clamp(k, 0, s_.segments - 1);
  }
  return seg;
}

// Step 2, DCA: the weighted mean of each block of three neighbouring segments (two at
// the ends of the axis), then for each segment the plain mean of the three blocks
// around it. An end segment has a block on one side only: its own weighted mean
// stands in for the missing one. Each sample score loses the value of its segment.
void Ordination::detrend(Vec& x, const std::vector<int>& segment) const {
  const int mk = s_.segments;
  Vec z(static_cast<std::size_t>(mk), 0.0), w(static_cast<std::size_t>(mk), 0.0);
  for (int i = 0; i < t_.rows; ++i) {
    const auto k = static_cast<std::size_t>(segment[static_cast<std::size_t>(i)]);
    z[k] += x[static_cast<std::size_t>(i)] * t_.rowTotal[static_cast<std::size_t>(i)];
    w[k] += t_.rowTotal[static_cast<std::size_t>(i)];
  }
  const auto ratio = [](double a, double b) { return b > 0.0 ? a / b : 0.0; };
  Vec block(static_cast<std::size_t>(mk), 0.0);
  for (int k = 0; k < mk; ++k) {
    const int from = std::max(k - 1, 0), to = std::min(k + 1, mk - 1);
    double zs = 0.0, ws = 0.0;
    for (int j = from; j <= to; ++j) {
      zs += z[static_cast<std::size_t>(j)];
      ws += w[static_cast<std::size_t>(j)];
    }
    block[static_cast<std::size_t>(k)] = ratio(zs, ws);
  }
  Vec mean(static_cast<std::size_t>(mk), 0.0);
  for (int k = 1; k < mk - 1; ++k)
    mean[static_cast<std::size_t>(k)] = (block[k - 1] + block[k] + block[k + 1]) / 3.0;
  const auto end = [&](int k, int inner) {
    const double own = w[k] > 0.0 ? z[k] / w[k] : block[k];
    return (own + block[k] + block[inner]) / 3.0;
  };
  mean[0] = end(0, 1);
  mean[static_cast<std::size_t>(mk - 1)] = end(mk - 1, mk - 2);
  for (int i = 0; i < t_.rows; ++i)
    x[static_cast<std::size_t>(i)] -= mean[static_cast<std::size_t>(segment[i])];
}

// Step 2: RA takes out the earlier axes; DCA detrends by each earlier axis, there and
// back again (1; 1 2 1; 1 2 3 2 1), so that no axis is favoured.
void Ordination::removeEarlierAxes(Vec& x, int axis) const {
  if (axis == 0) return;
  if (s_.method == CaMethod::Dca) {
    for (int k = 0; k < axis; ++k) detrend(x, segments_[static_cast<std::size_t>(k)]);
    for (int k = axis - 2; k >= 0; --k) detrend(x, segments_[static_cast<std::size_t>(k)]);
    return;
  }
  for (const Vec& e : earlierX_) {
    double xe = 0.0, ee = 0.0;
    for (int i = 0; i < t_.rows; ++i) {
      const double wi = t_.rowTotal[static_cast<std::size_t>(i)];
      xe += wi * x[static_cast<std::size_t>(i)] * e[static_cast<std::size_t>(i)];
      ee += wi * e[static_cast<std::size_t>(i)] * e[static_cast<std::size_t>(i)];
    }
    if (ee > 0.0)
      for (int i = 0; i < t_.rows; ++i)
        x[static_cast<std::size_t>(i)] -= xe / ee * e[static_cast<std::size_t>(i)];
  }
}

// The dominant eigenpair of the k by k upper Hessenberg matrix h (leading dimension
// ld), by power iteration: the matrix is small, so iterating costs next to nothing.
double dominantPair(const Vec& h, int k, int ld, Vec& z) {
  z.assign(static_cast<std::size_t>(k), 1.0);
  Vec zz(static_cast<std::size_t>(k));
  double theta = 0.0;
  for (int it = 0; it < kSmallIterations; ++it) {
    double norm = 0.0;
    for (int r = 0; r < k; ++r) {
      double v = 0.0;
      for (int c = std::max(r - 1, 0); c < k; ++c)
        v += h[static_cast<std::size_t>(r + c * ld)] * z[static_cast<std::size_t>(c)];
      zz[static_cast<std::size_t>(r)] = v;
      norm += v * v;
    }
    norm = std::sqrt(norm);
    if (!(norm > 0.0)) return 0.0;
    double moved = 0.0;
    for (int r = 0; r < k; ++r) {
      zz[static_cast<std::size_t>(r)] /= norm;
      moved = std::max(moved,
                       std::fabs(zz[static_cast<std::size_t>(r)] - z[static_cast<std::size_t>(r)]));
    }
    z.swap(zz);
    theta = norm;
    if (moved < kSmallTolerance) break;
  }
  return theta;
}

// Step 2, RA: the dominant eigenvector of the cycle species scores -> sample scores
// (made uncorrelated with the earlier axes) -> species scores, by Arnoldi steps in the
// weighted inner product of the species, restarted from the best vector found, until
// the cycle moves it by less than the tolerance. It is the vector plain reciprocal
// averaging converges to, found in far fewer cycles.
bool Ordination::iterate(int axis, Vec& y, CaAxis& a, const CaTick& tick, long& done, long total) {
  const std::size_t p = static_cast<std::size_t>(t_.cols);
  y.resize(p);
  for (std::size_t j = 0; j < p; ++j) y[j] = static_cast<double>(j) + 1.0;
  centreSpecies(y);
  double norm = speciesNorm(y);
  for (double& v : y) v /= norm;
  const auto dot = [&](const Vec& u, const Vec& v) {
    double s = 0.0;
    for (std::size_t j = 0; j < p; ++j) s += t_.colTotal[j] * u[j] * v[j];
    return s / t_.total;
  };
  Vec x;
  const auto cycle = [&](const Vec& in, Vec& out) {
    samplesFrom(in, x);
    removeEarlierAxes(x, axis);
    speciesFrom(x, out);
    centreSpecies(out);
  };
  const int m = std::max(1, std::min(kKrylov, t_.cols - 1));
  const int ld = m + 1;
  std::vector<Vec> v;
  Vec h, z, w;
  a.converged = false;
  a.iterations = 0;
  for (int restart = 1; restart <= kMaxRestarts; ++restart) {
    v.assign(1, y);
    h.assign(static_cast<std::size_t>(ld * m), 0.0);
    int k = 0;
    double beta = 0.0;
    for (; k < m; ++k) {
      cycle(v[static_cast<std::size_t>(k)], w);
      ++a.iterations;
      for (int pass = 0; pass < 2; ++pass)  // twice, so that the basis stays orthogonal
        for (int i = 0; i <= k; ++i) {
          const double c = dot(w, v[static_cast<std::size_t>(i)]);
          h[static_cast<std::size_t>(i + k * ld)] += c;
          for (std::size_t j = 0; j < p; ++j) w[j] -= c * v[static_cast<std::size_t>(i)][j];
        }
      beta = std::sqrt(std::max(dot(w, w), 0.0));
      h[static_cast<std::size_t>(k + 1 + k * ld)] = beta;
      if (!(beta > kBreakdown)) {  // the space is exhausted: the pair is exact
        ++k;
        break;
      }
      for (double& e : w) e /= beta;
      v.push_back(w);
    }
    const double theta = dominantPair(h, k, ld, z);
    Vec next(p, 0.0);
    for (int i = 0; i < k; ++i)
      for (std::size_t j = 0; j < p; ++j)
        next[j] += z[static_cast<std::size_t>(i)] * v[static_cast<std::size_t>(i)][j];
    norm = std::sqrt(dot(next, next));
    if (!(norm > 0.0) || !(theta > kEmptyEigenvalue)) {  // nothing left to extract
      a.eigenvalue = 0.0;
      a.converged = true;
      y.assign(p, 0.0);
      return true;
    }
    const double sign = dot(next, y) < 0.0 ? -1.0 : 1.0;
    for (double& e : next) e *= sign / norm;
    y.swap(next);
    a.eigenvalue = theta;
    // The cycle moves the vector by beta times its last coefficient.
    const double residual = beta * std::fabs(z[static_cast<std::size_t>(k - 1)]) / norm;
    if (residual < kTolerance || !(beta > kBreakdown)) {
      a.converged = true;
      break;
    }
    if (tick && tick(done + std::min<long>(restart, kTickPerAxis - 1), total)) return false;
  }
  done += kTickPerAxis;
  return !(tick && tick(done, total));
}

// Step 2, DCA: Hill's published procedure. The start is the cycle's image of the
// vector 1.1, 2, 3, ... (the species sums, not yet divided by the species totals). Each
// restart centres and normalises y (weighted by the species totals) and builds up to
// three more vectors by cycles, each made free of the mean and of the vectors before it
// (classical Gram-Schmidt, one pass); a vector shorter than the tolerance ends the
// space. The iteration stops as soon as the part of y's image that is free of y and of
// the mean is shorter than the tolerance (y then stays as it is), or after the last
// restart. Otherwise y becomes the dominant eigenvector of the small tridiagonal
// matrix, found by steps of its square from a fixed start, expressed in the vectors.
// The eigenvalue is the shrink of the final y in one cycle.
bool Ordination::iterateDetrended(int axis, Vec& y, CaAxis& a, const CaTick& tick, long& done,
                                  long total) {
  const std::size_t p = static_cast<std::size_t>(t_.cols);
  const std::vector<double>& w = t_.colTotal;
  const auto dot = [&](const Vec& u, const Vec& v) {
    double s = 0.0;
    for (std::size_t j = 0; j < p; ++j) s += w[j] * u[j] * v[j];
    return s;
  };
  Vec x;
  const auto cycleSums = [&](const Vec& in, Vec& out) {
    samplesFrom(in, x);
    removeEarlierAxes(x, axis);
    speciesSums(x, out);
    ++a.iterations;
  };
  // The next vector from the image of v[k]: free of the mean and of v[0..k], whose
  // coefficients are taken from the image before any is removed. Returns its length
  // (the vector is not yet divided by it); `diagonal` gets the coefficient of v[k].
  std::array<Vec, 4> v;
  Vec u;
  const auto extend = [&](int k, double& diagonal) {
    cycleSums(v[static_cast<std::size_t>(k)], u);
    double mean = 0.0;
    for (std::size_t j = 0; j < p; ++j) {
      mean += u[j];
      u[j] /= w[j];
    }
    mean /= t_.total;
    std::array<double, 4> c{};
    for (int i = 0; i <= k; ++i)
      c[static_cast<std::size_t>(i)] = dot(u, v[static_cast<std::size_t>(i)]);
    diagonal = c[static_cast<std::size_t>(k)];
    for (std::size_t j = 0; j < p; ++j) {
      double remove = mean;
      for (int i = 0; i <= k; ++i)
        remove += c[static_cast<std::size_t>(i)] * v[static_cast<std::size_t>(i)][j];
      u[j] -= remove;
    }
    return std::sqrt(dot(u, u));
  };
  const auto empty = [&] {
    a.eigenvalue = 0.0;
    a.converged = true;
    y.assign(p, 0.0);
    done += kTickPerAxis;
    return !(tick && tick(done, total));
  };

  a.converged = false;
  a.iterations = 0;
  Vec start(p);
  for (std::size_t j = 0; j < p; ++j) start[j] = static_cast<double>(j) + 1.0;
  if (p > 0) start[0] = kHillFirstStart;
  cycleSums(start, y);
  // Over the grand total, which changes nothing but the scale: the sums of squares below
  // then stay within range for data of any unit.
  for (double& e : y) e /= t_.total;
  for (int restart = 0;; ++restart) {
    double mean = 0.0;
    for (std::size_t j = 0; j < p; ++j) mean += w[j] * y[j];
    mean /= t_.total;
    for (double& e : y) e -= mean;
    const double norm = std::sqrt(dot(y, y));
    if (!(norm > 0.0)) return empty();  // the cycle leaves nothing
    for (double& e : y) e /= norm;
    v[0] = y;
    // The tridiagonal matrix: diagonal d, off-diagonal e.
    std::array<double, 4> d{}, e{};
    e[0] = extend(0, d[0]);
    a.eigenvalue = d[0];
    if (e[0] < kHillTolerance) {
      a.converged = true;
      break;
    }
    if (restart >= kHillRestarts) break;
    if (tick && tick(done + std::min<long>(restart + 1, kTickPerAxis - 1), total)) return false;
    int used = 2;
    for (double& c : u) c /= e[0];
    v[1] = u;
    e[1] = extend(1, d[1]);
    if (e[1] > kHillTolerance) {
      for (double& c : u) c /= e[1];
      v[2] = u;
      e[2] = extend(2, d[2]);
      used = 3;
      if (e[2] > kHillTolerance) {
        for (double& c : u) c /= e[2];
        v[3] = u;
        cycleSums(v[3], u);
        d[3] = 0.0;
        for (std::size_t j = 0; j < p; ++j) d[3] += u[j] * v[3][j];
        used = 4;
      } else {
        e[2] = 0.0;
      }
    } else {
      e[1] = 0.0;
    }
    // The dominant eigenvector of the tridiagonal matrix by steps of its square, checked
    // every few steps against one step of the matrix itself scaled by the root of the
    // square's shrink.
    std::array<double, 4> z{}, once{}, twice{};
    std::copy(std::begin(kHillSmallStart), std::end(kHillSmallStart), z.begin());
    const auto apply = [&](const std::array<double, 4>& in, std::array<double, 4>& out) {
      for (int r = 0; r < 4; ++r) {
        double s = d[static_cast<std::size_t>(r)] * in[static_cast<std::size_t>(r)];
        if (r > 0) s += e[static_cast<std::size_t>(r - 1)] * in[static_cast<std::size_t>(r - 1)];
        if (r < 3) s += e[static_cast<std::size_t>(r)] * in[static_cast<std::size_t>(r + 1)];
        out[static_cast<std::size_t>(r)] = s;
      }
    };
    for (int step = 1; step <= kHillSmallSteps; ++step) {
      apply(z, once);
      apply(once, twice);
      double s = 0.0;
      for (const double c : twice) s += c * c;
      s = std::sqrt(s);
      if (!(s > 0.0)) break;
      for (std::size_t r = 0; r < 4; ++r) z[r] = twice[r] / s;
      if (step % kHillSmallCheck != 0) continue;
      const double root = std::sqrt(s);
      double moved = 0.0;
      for (std::size_t r = 0; r < 4; ++r)
        moved += (z[r] - once[r] / root) * (z[r] - once[r] / root);
      if (std::sqrt(moved) < kHillSmallTolerance) break;
    }
    for (std::size_t j = 0; j < p; ++j) {
      double s = 0.0;
      for (int i = 0; i < used; ++i)
        s += z[static_cast<std::size_t>(i)] * v[static_cast<std::size_t>(i)][j];
      y[j] = s;
    }
  }
  if (!(a.eigenvalue > kEmptyEigenvalue)) return empty();
  done += kTickPerAxis;
  return !(tick && tick(done, total));
}

double Ordination::withinVariance(const Vec& x, const Vec& y) const {
  double s = 0.0;
  for (int i = 0; i < t_.rows; ++i)
    for (const Cell* e = t_.begin(i); e != t_.end(i); ++e) {
      const double d = x[static_cast<std::size_t>(i)] - y[static_cast<std::size_t>(e->species)];
      s += e->value * d * d;
    }
  return s / t_.total;
}

// Step 3.
void Ordination::toSdUnits(Vec& y) const {
  centreSpecies(y);
  Vec x;
  samplesFrom(y, x);
  const double w = withinVariance(x, y);
  if (w > 0.0)
    for (double& v : y) v /= std::sqrt(w);
}

// Step 2: an axis found by the iteration has no sign of its own. It is turned so that
// the centred species scores reach further on the positive side than on the negative
// one: the orientation then depends on the data alone (not on the start vector or the
// order of rows and columns), and rescaling, which works from the low end, sees the
// axis the same way every time.
void Ordination::orient(Vec& y) const {
  centreSpecies(y);
  const auto [lo, hi] = std::minmax_element(y.begin(), y.end());
  if (*hi + *lo < 0.0)
    for (double& v : y) v = -v;
}

// Running means (1/4, 1/2, 1/4) of neighbouring segments (3/4, 1/4 at the ends):
// repeated while a segment from the third on (counted from the low end of the axis as
// oriented in run()) is empty, then three times more. The end segments always hold the
// lowest and highest sample; an empty second segment alone does not count as a gap,
// since the passes that follow fill it anyway. Standard DCA results follow this rule,
// and the lengths of short axes, cut into few segments, depend on it.
void smooth(Vec& z) {
  const std::size_t mk = z.size();
  if (mk < 2 || std::all_of(z.begin(), z.end(), [](double v) { return v == 0.0; })) return;
  Vec old;
  const auto pass = [&] {
    old = z;
    z[0] = 0.75 * old[0] + 0.25 * old[1];
    for (std::size_t k = 1; k + 1 < mk; ++k)
      z[k] = 0.25 * old[k - 1] + 0.5 * old[k] + 0.25 * old[k + 1];
    z[mk - 1] = 0.25 * old[mk - 2] + 0.75 * old[mk - 1];
  };
  const auto gap = [&] {
    return std::any_of(z.begin() + static_cast<long>(std::min<std::size_t>(kFirstGapSegment, mk)),
                       z.end(), [](double v) { return v == 0.0; });
  };
  // Each pass spreads a non-empty segment one further: mk passes fill any gap.
  for (std::size_t guard = 0; guard <= mk && gap(); ++guard) pass();
  for (int i = 0; i < kExtraSmoothings; ++i) pass();
}

// Step 4: the weight 1 - sum p^2 of each sample (p the shares of its species), which
// corrects the variance about a weighted mean of the same species.
void Ordination::findShareWeights() {
  shareWeight_.assign(static_cast<std::size_t>(t_.rows), 0.0);
  for (int i = 0; i < t_.rows; ++i) {
    const double ti = t_.rowTotal[static_cast<std::size_t>(i)];
    double squares = 0.0;
    for (const Cell* e = t_.begin(i); e != t_.end(i); ++e)
      squares += (e->value / ti) * (e->value / ti);
    shareWeight_[static_cast<std::size_t>(i)] = 1.0 - squares;
  }
}

// Step 4: the smoothed within-sample variance of the species scores `y` in each of
// `parts` equal segments of the range of the sample scores `x` (their weighted
// averages): a sample adds the mean square deviation of its species from its score and
// its share weight. Returns false when the sample scores have no range.
bool Ordination::segmentVariances(const Vec& x, const Vec& y, int parts, Vec& variance) const {
  const auto [loIt, hiIt] = std::minmax_element(x.begin(), x.end());
  const double lo = *loIt, length = *hiIt - *loIt;
  if (!(length > 0.0)) return false;
  Vec s(static_cast<std::size_t>(parts), 0.0), w(static_cast<std::size_t>(parts), 0.0);
  for (int i = 0; i < t_.rows; ++i) {
    const double xi = x[static_cast<std::size_t>(i)];
    double deviation = 0.0;
    for (const Cell* e = t_.begin(i); e != t_.end(i); ++e) {
      const double d = xi - y[static_cast<std::size_t>(e->species)];
      deviation += e->value * d * d;
    }
    const int k = std::min(static_cast<int>((xi - lo) / length * parts), parts - 1);
    s[static_cast<std::size_t>(k)] += deviation / t_.rowTotal[static_cast<std::size_t>(i)];
    w[static_cast<std::size_t>(k)] += shareWeight_[static_cast<std::size_t>(i)];
  }
  smooth(s);
  smooth(w);
  variance.assign(static_cast<std::size_t>(parts), 0.0);
  for (std::size_t k = 0; k < variance.size(); ++k) variance[k] = w[k] > 0.0 ? s[k] / w[k] : 0.0;
  return true;
}

// Step 4: the mean of the segment variances over kNormalParts segments becomes 1.
void Ordination::normalise(Vec& y) const {
  Vec x, variance;
  samplesFrom(y, x);
  if (!segmentVariances(x, y, kNormalParts, variance)) return;
  double mean = 0.0;
  for (double v : variance) mean += v;
  mean /= static_cast<double>(variance.size());
  if (mean > 0.0)
    for (double& v : y) v /= std::sqrt(mean);
}

// Step 4: one stretch. The range of the sample scores is cut into about five segments
// per unit of length (kMinParts to kMaxParts); each segment is stretched or shrunk by
// 1 / sqrt(v + 1 / (5 length)), v its smoothed variance, and the species scores move
// with their segment (beyond the range, with the end segment).
void Ordination::stretch(Vec& y) const {
  Vec x, variance;
  samplesFrom(y, x);
  const auto [loIt, hiIt] = std::minmax_element(x.begin(), x.end());
  const double lo = *loIt, length = *hiIt - *loIt;
  const int parts =
      static_cast<int>(std::clamp(std::floor(kPartsPerUnit * length + 1.0),
                                  static_cast<double>(kMinParts), static_cast<double>(kMaxParts)));
  if (!segmentVariances(x, y, parts, variance)) return;
  const double bit = length / parts, floor = 1.0 / (kPartsPerUnit * length);
  Vec rate(static_cast<std::size_t>(parts)), start(static_cast<std::size_t>(parts) + 1, 0.0);
  for (std::size_t k = 0; k < rate.size(); ++k) {
    rate[k] = 1.0 / std::sqrt(std::max(variance[k], 0.0) + floor);
    start[k + 1] = start[k] + rate[k] * bit;
  }
  for (double& yj : y) {
    // Clamped while still a double: a species far beyond the range stays in its end segment.
    const int k = static_cast<int>(std::clamp(std::floor((yj - lo) / bit), 0.0, parts - 1.0));
    const auto kk = static_cast<std::size_t>(k);
    yj = start[kk] + (yj - (lo + k * bit)) * rate[kk];
  }
}

double weightedVariance(const Vec& v, const std::vector<double>& w, double total) {
  return fw::stats::weightedDeviations(v, w).m2 / total;
}

bool Ordination::run(CaResult& out, const CaTick& tick) {
  const int axes = std::clamp(std::min({s_.axes, t_.rows - 1, t_.cols - 1}), 0, kMaxAxes);
  out.axes = axes;
  out.axis.assign(static_cast<std::size_t>(axes), CaAxis{});
  out.rowsPerAxis = static_cast<std::size_t>(t_.rows);
  out.colsPerAxis = static_cast<std::size_t>(t_.cols);
  out.rowScores.assign(out.rowsPerAxis * static_cast<std::size_t>(axes), 0.0);
  out.colScores.assign(out.colsPerAxis * static_cast<std::size_t>(axes), 0.0);
  long done = 0;
  const long total = kTickPerAxis * std::max(axes, 1);
  for (int k = 0; k < axes; ++k) {
    CaAxis& a = out.axis[static_cast<std::size_t>(k)];
    Vec y, x;
    const bool going = s_.method == CaMethod::Dca ? iterateDetrended(k, y, a, tick, done, total)
                                                  : iterate(k, y, a, tick, done, total);
    if (!going) return false;
    orient(y);
    {
      samplesFrom(y, x);
      const double vy = weightedVariance(y, t_.colTotal, t_.total);
      if (vy > 0.0 && withinVariance(x, y) <= kNoWithinVariance * vy) {
        out.disconnectedAxis = k + 1;
        return true;
      }
    }
    if (s_.method == CaMethod::Dca && s_.rescale) {
      // Step 4: the axis in units of its mean segment variance, rescaled while it is
      // longer than the threshold (checked before each cycle, so that an axis that
      // shrinks below it keeps the cycles done so far), and started at 0 either way.
      if (shareWeight_.empty()) findShareWeights();
      centreSpecies(y);
      normalise(y);
      for (int cycle = 0; cycle < kRescalings; ++cycle) {
        samplesFrom(y, x);
        const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
        if (!(*hi - *lo > s_.threshold)) break;
        stretch(y);
        normalise(y);
        a.rescaled = true;
      }
      samplesFrom(y, x);
      const double origin = *std::min_element(x.begin(), x.end());
      for (double& v : x) v -= origin;
      for (double& v : y) v -= origin;
    } else {
      toSdUnits(y);
      samplesFrom(y, x);
    }
    const auto [lo2, hi2] = std::minmax_element(x.begin(), x.end());
    a.length = *hi2 - *lo2;
    const double vy = weightedVariance(y, t_.colTotal, t_.total);
    a.scoreRatio = vy > 0.0 ? weightedVariance(x, t_.rowTotal, t_.total) / vy : 0.0;
    std::copy(x.begin(), x.end(), out.rowScores.begin() + static_cast<long>(k * out.rowsPerAxis));
    std::copy(y.begin(), y.end(), out.colScores.begin() + static_cast<long>(k * out.colsPerAxis));
    earlierX_.push_back(x);
    segments_.push_back(segmentsOf(x));
  }
  return true;
}

double meanSquareContingency(const Community& t) {
  double s = 0.0;
  for (int i = 0; i < t.rows; ++i)
    for (const Cell* e = t.begin(i); e != t.end(i); ++e)
      s += e->value * e->value /
           (t.rowTotal[static_cast<std::size_t>(i)] *
            t.colTotal[static_cast<std::size_t>(e->species)]);
  return s - 1.0;
}

}  // namespace

std::vector<double> rareSpeciesWeights(const Community& table) {
  Vec sum(static_cast<std::size_t>(table.cols), 0.0),
      squares(static_cast<std::size_t>(table.cols), 0.0);
  for (const Cell& e : table.cells) {
    sum[static_cast<std::size_t>(e.species)] += e.value;
    squares[static_cast<std::size_t>(e.species)] += e.value * e.value;
  }
  Vec frequency(sum.size(), 0.0);
  double most = 0.0;
  for (std::size_t j = 0; j < sum.size(); ++j) {
    frequency[j] = squares[j] > 0.0 ? sum[j] * sum[j] / squares[j] : 0.0;
    most = std::max(most, frequency[j]);
  }
  const double limit = most / kRareFraction;
  Vec w(sum.size(), 1.0);
  for (std::size_t j = 0; j < sum.size(); ++j)
    if (frequency[j] < limit) w[j] = frequency[j] / limit;
  return w;
}

bool ordinate(const Community& table, const CaSettings& settings, CaResult& out,
              const CaTick& tick) {
  out = CaResult{};
  CaSettings s = settings;
  s.segments = std::max(s.segments, kMinSegments);
  Community weighted;
  const Community* t = &table;
  out.weight.assign(static_cast<std::size_t>(table.cols), 1.0);
  if (s.downweight) {
    out.weight = rareSpeciesWeights(table);
    weighted = table;
    for (Cell& e : weighted.cells) e.value *= out.weight[static_cast<std::size_t>(e.species)];
    retotal(weighted);
    t = &weighted;
  }
  out.totalInertia = meanSquareContingency(*t);
  Ordination o(*t, s);
  return o.run(out, tick);
}

}  // namespace fw::sst
