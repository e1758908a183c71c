// One division of a group and the level-by-level driver (see twinspan_division.h).
// The steps follow Hill's program: numbered comments name them. The program worked in
// single-precision constants on double values; each constant below is its
// single-precision value, so that ties fall as they do there. Sums run in a fixed
// order (members ascending, attributes in stored order) for the same reason.
#include "twinspan_division.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace fw::sst::twin {

namespace {

constexpr double single(float v) { return static_cast<double>(v); }

// Downweighting: an attribute in under this share of a group weighs less, linearly
// from kRareFloor (share 0) to 1 (share kRareShare).
const double kRareShare = single(0.2f);
const double kRareFloor = single(0.01f);
// Lanczos: start value of the first member; an eigenvalue at or below kNoSpread means
// no axis; the residual below which the axis stands; a bound on the restarts.
const double kFirstStart = single(1.1f);
const double kNoSpread = single(1e-5f);
const double kConverged = single(5e-6f);
constexpr int kMaxSteps = 1000;
// The 4 x 4 eigenproblem of each restart: power iterations on its square.
const double kRitzTolerance = single(5e-6f) * single(0.05f);
constexpr int kRitzIterations = 100;
constexpr int kRitzCheckEvery = 5;
// Refinement: the window is a tenth of the range each side of the middle; preferences
// are clamped at a 3:1 ratio; a preference too small to tell is taken as positive.
const double kTenth = single(0.1f);
constexpr double kMaxPreference = 0.5;
const double kLeastPreference = single(0.001f);
const double kGuard = single(1e-10f);  // keeps a zero window or zone width positive
// Orientation: species totals start from kTiny; a difference of 30 % counts fully.
const double kTiny = single(1e-7f);
const double kFullPreference = single(0.3f);
// Indicators: the window of the indicator values is a little under half the critical
// zone; values are ranked in steps of 1/500; below kLeastIndicator none is taken.
const double kWindowDivisor = single(8.001f);
constexpr double kRankSteps = 500.0;
const double kLeastIndicator = single(0.1f);
constexpr int kZones = 16;

using Vec = std::vector<double>;

// The members of a group with the attributes present among them, renumbered in
// ascending attribute number.
struct Subset {
  int n = 0;
  int cols = 0;
  std::vector<int> start, col;  // members' local attributes, in stored order
  Vec r;                        // member weights
  std::vector<int> global;      // local -> attribute number

  const int* begin(int i) const { return col.data() + start[static_cast<std::size_t>(i)]; }
  const int* end(int i) const { return col.data() + start[static_cast<std::size_t>(i) + 1]; }
};

Subset subsetOf(const ItemTable& t, const std::vector<int>& members) {
  Subset s;
  s.n = static_cast<int>(members.size());
  std::vector<int> local(static_cast<std::size_t>(t.attributes), -1);
  for (int i : members)
    for (int k = t.start[static_cast<std::size_t>(i)]; k < t.start[static_cast<std::size_t>(i) + 1];
         ++k)
      local[static_cast<std::size_t>(t.attr[static_cast<std::size_t>(k)])] = 0;
  for (int g = 0; g < t.attributes; ++g)
    if (local[static_cast<std::size_t>(g)] == 0) {
      local[static_cast<std::size_t>(g)] = s.cols++;
      s.global.push_back(g);
    }
  s.start.push_back(0);
  for (int i : members) {
    for (int k = t.start[static_cast<std::size_t>(i)]; k < t.start[static_cast<std::size_t>(i) + 1];
         ++k)
      s.col.push_back(local[static_cast<std::size_t>(t.attr[static_cast<std::size_t>(k)])]);
    s.start.push_back(static_cast<int>(s.col.size()));
    s.r.push_back(t.weight[static_cast<std::size_t>(i)]);
  }
  return s;
}

double dot(const Vec& a, const Vec& b) {
  double s = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
  return s;
}

double sum(const Vec& a) {
  double s = 0.0;
  for (double v : a) s += v;
  return s;
}

// Reciprocal averaging on the downweighted table W = r a c.
struct Averaging {
  const Subset& s;
  const Vec& c;
  Vec K, R;  // column and row totals
  double T = 0.0;
  mutable Vec colSum;

  Averaging(const Subset& subset, const Vec& weight) : s(subset), c(weight) {
    K.assign(static_cast<std::size_t>(s.cols), 0.0);
    R.assign(static_cast<std::size_t>(s.n), 0.0);
    for (int i = 0; i < s.n; ++i)
      for (const int* g = s.begin(i); g != s.end(i); ++g) K[*g] += s.r[i];
    for (int g = 0; g < s.cols; ++g) {
      K[g] *= c[g];
      T += K[g];
    }
    for (int i = 0; i < s.n; ++i) {
      double row = 0.0;
      for (const int* g = s.begin(i); g != s.end(i); ++g) row += c[*g];
      R[i] = row * s.r[i];
    }
  }

  // u = W K^-1 W' x: the raw row sums of the column means of x.
  void apply(const Vec& x, Vec& u) const {
    colSum.assign(static_cast<std::size_t>(s.cols), 0.0);
    for (int i = 0; i < s.n; ++i)
      for (const int* g = s.begin(i); g != s.end(i); ++g) colSum[*g] += x[i] * s.r[i];
    for (int g = 0; g < s.cols; ++g) colSum[g] = colSum[g] * c[g] / K[g];
    u.assign(static_cast<std::size_t>(s.n), 0.0);
    for (int i = 0; i < s.n; ++i) {
      double row = 0.0;
      for (const int* g = s.begin(i); g != s.end(i); ++g) row += colSum[*g] * c[*g];
      u[i] = row * s.r[i];
    }
  }

  double weightedDot(const Vec& a, const Vec& b) const {
    double v = 0.0;
    for (int i = 0; i < s.n; ++i) v += R[i] * (a[i] * b[i]);
    return v;
  }
};

// The 4 x 4 tridiagonal eigenproblem: the dominant eigenvector by power iterations.
std::array<double, 4> ritzVector(const std::array<double, 4>& d, const std::array<double, 3>& b) {
  const auto times = [&](const std::array<double, 4>& q) {
    return std::array<double, 4>{d[0] * q[0] + b[0] * q[1], b[0] * q[0] + d[1] * q[1] + b[1] * q[2],
                                 b[1] * q[1] + d[2] * q[2] + b[2] * q[3],
                                 b[2] * q[2] + d[3] * q[3]};
  };
  std::array<double, 4> q{1.0, single(0.1f), single(0.01f), single(0.001f)};
  for (int it = 1; it <= kRitzIterations; ++it) {
    const std::array<double, 4> p = times(q);
    q = times(p);
    double e = 0.0;
    for (double v : q) e += v * v;
    e = std::sqrt(e);
    for (double& v : q) v /= e;
    if (it % kRitzCheckEvery == 0) {
      const double root = std::sqrt(e);
      double gap = 0.0;
      for (int k = 0; k < 4; ++k) gap += (q[k] - p[k] / root) * (q[k] - p[k] / root);
      if (std::sqrt(gap) < kRitzTolerance) break;
    }
  }
  return q;
}

// 1. The first non-trivial axis of the downweighted table by restarted four-step
// Lanczos; x comes back centred and scaled (sum R x = 0, sum R x^2 = 1).
bool firstAxis(const Subset& s, const Vec& c, Vec& x, double& eigenvalue, int& steps) {
  const Averaging op(s, c);
  const std::size_t n = static_cast<std::size_t>(s.n);
  x.assign(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) x[i] = static_cast<double>(i + 1);
  x[0] = kFirstStart;
  Vec u, v(n), u2, w(n), u3, z(n), u4;
  steps = 0;
  for (;;) {
    double moment = 0.0;
    for (std::size_t i = 0; i < n; ++i) moment += op.R[i] * x[i];
    const double centre = moment / op.T;
    for (double& e : x) e -= centre;
    const double norm = std::sqrt(op.weightedDot(x, x));
    for (double& e : x) e /= norm;
    op.apply(x, u);
    const double lambda = dot(u, x);
    if (!(lambda > kNoSpread)) return false;
    eigenvalue = lambda;
    const double mean = sum(u) / op.T;
    for (std::size_t i = 0; i < n; ++i) v[i] = u[i] / op.R[i] - mean - lambda * x[i];
    const double beta1 = std::sqrt(op.weightedDot(v, v));
    if (beta1 < kConverged || steps == kMaxSteps) return true;
    ++steps;
    for (double& e : v) e /= beta1;
    double alpha2 = 0.0, alpha3 = 0.0, alpha4 = 0.0, beta2 = 0.0, beta3 = 0.0;
    std::fill(w.begin(), w.end(), 0.0);
    std::fill(z.begin(), z.end(), 0.0);
    op.apply(v, u2);
    alpha2 = dot(u2, v);
    const double gamma = dot(u2, x);
    if (alpha2 >= kNoSpread) {
      const double mean2 = sum(u2) / op.T;
      for (std::size_t i = 0; i < n; ++i)
        w[i] = u2[i] / op.R[i] - mean2 - alpha2 * v[i] - gamma * x[i];
      beta2 = std::sqrt(op.weightedDot(w, w));
      for (double& e : w) e /= beta2;
      op.apply(w, u3);
      alpha3 = dot(u3, w);
      const double delta1 = dot(u3, x), delta2 = dot(u3, v);
      if (alpha3 >= kNoSpread) {
        const double mean3 = sum(u3) / op.T;
        for (std::size_t i = 0; i < n; ++i)
          z[i] = u3[i] / op.R[i] - (mean3 + alpha3 * w[i] + delta1 * x[i] + delta2 * v[i]);
        beta3 = std::sqrt(op.weightedDot(z, z));
        for (double& e : z) e /= beta3;
        op.apply(z, u4);
        alpha4 = dot(z, u4);
      }
    }
    const std::array<double, 4> q =
        ritzVector({lambda, alpha2, alpha3, alpha4}, {beta1, beta2, beta3});
    for (std::size_t i = 0; i < n; ++i)
      x[i] = q[0] * x[i] + q[1] * v[i] + q[2] * w[i] + q[3] * z[i];
  }
}

// The share of each side's weight whose members hold each attribute, the members
// split softly about `centre`: a member at t = (x - centre) / half (within -1..1)
// weighs t on the positive side when t > 0, else |t| on the negative side.
struct Sides {
  Vec neg, pos;
};

Sides softSides(const Subset& s, const Vec& x, double centre, double half) {
  Sides f{Vec(static_cast<std::size_t>(s.cols), 0.0), Vec(static_cast<std::size_t>(s.cols), 0.0)};
  double negTotal = 0.0, posTotal = 0.0;
  for (int i = 0; i < s.n; ++i) {
    const double t = std::clamp((x[i] - centre) / half, -1.0, 1.0);
    Vec& side = t > 0.0 ? f.pos : f.neg;
    const double weight = std::fabs(t) * s.r[i];
    (t > 0.0 ? posTotal : negTotal) += weight;
    for (const int* g = s.begin(i); g != s.end(i); ++g) side[*g] += weight;
  }
  for (int g = 0; g < s.cols; ++g) {
    f.neg[g] = negTotal > 0.0 ? f.neg[g] / negTotal : 0.0;
    f.pos[g] = posTotal > 0.0 ? f.pos[g] / posTotal : 0.0;
  }
  return f;
}

double fourth(double a) {
  const double a2 = a * a;
  return a2 * a2;
}

// 2. One refinement pass: each member scores by the attributes' preference for the
// ends of the present axis.
void refine(const Subset& s, const Vec& b, Vec& x, Trace* trace, int round) {
  const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
  const double mid = (*hi + *lo) / 2.0;
  const double half = kTenth * (*hi - *lo);
  const Sides f = softSides(s, x, mid, half + kGuard);
  Vec weighted(static_cast<std::size_t>(s.cols)), omega(static_cast<std::size_t>(s.cols));
  for (int g = 0; g < s.cols; ++g) {
    const double both = f.pos[g] + f.neg[g];
    double p = both > 0.0 ? (f.pos[g] - f.neg[g]) / both : 0.0;
    p = std::clamp(p, -kMaxPreference, kMaxPreference);
    if (std::fabs(p) < kLeastPreference) p = kLeastPreference;
    const double frequency = std::min(both, kRareShare) / kRareShare;
    const double score = p / kMaxPreference;
    omega[g] = b[g] * frequency * fourth(std::fabs(p) / kMaxPreference);
    weighted[g] = score * omega[g];
  }
  if (trace) {
    trace->windowLow[round] = mid - half;
    trace->windowHigh[round] = mid + half;
    trace->negShare[round] = f.neg;
    trace->posShare[round] = f.pos;
    trace->weight[round] = omega;
    trace->preference[round].resize(static_cast<std::size_t>(s.cols));
    for (int g = 0; g < s.cols; ++g)
      trace->preference[round][g] = omega[g] > 0.0 ? weighted[g] / omega[g] : 0.0;
  }
  Vec first(static_cast<std::size_t>(s.n)), second(static_cast<std::size_t>(s.n));
  double largest = 0.0;
  for (int i = 0; i < s.n; ++i) {
    double row = 0.0, mean = 0.0, total = 0.0;
    for (const int* g = s.begin(i); g != s.end(i); ++g) {
      row += weighted[*g];
      const double score = omega[*g] > 0.0 ? weighted[*g] / omega[*g] : 0.0;
      mean += b[*g] * score;
      total += b[*g];
    }
    first[i] = row * s.r[i] / s.r[i];
    second[i] = mean / total;
    largest = std::max(largest, std::fabs(first[i]));
  }
  for (int i = 0; i < s.n; ++i) x[i] = (largest > 0.0 ? first[i] / largest : 0.0) + second[i];
  if (trace) trace->pass[round] = x;
}

// 3. The resemblance of a group (with all its present descendants) to the two halves
// of the axis, positive when it resembles the positive half.
struct Halves {
  Vec neg, pos;  // per species, the totals over each half by its weight
  double negWeight = 0.0, posWeight = 0.0;
  std::vector<int> species;  // present in the group divided, ascending
};

bool inGroup(int item, int group) {
  for (; item >= group; item /= 2)
    if (item == group) return true;
  return false;
}

double resemblance(const ItemTable& t, const Halves& h, const std::vector<int>& current,
                   int group) {
  Vec total(static_cast<std::size_t>(t.families), kTiny);
  double weight = 0.0;
  for (int i = 0; i < t.items; ++i) {
    if (!inGroup(current[static_cast<std::size_t>(i)], group)) continue;
    const double r = t.weight[static_cast<std::size_t>(i)];
    weight += r;
    for (int k = t.start[static_cast<std::size_t>(i)]; k < t.start[static_cast<std::size_t>(i) + 1];
         ++k) {
      const int g = t.attr[static_cast<std::size_t>(k)];
      total[static_cast<std::size_t>(t.family[static_cast<std::size_t>(g)])] +=
          r * t.basic[static_cast<std::size_t>(g)];
    }
  }
  if (!(weight > 0.0)) return 0.0;
  double yPos = 0, yNeg = 0, yNone = 0;
  double xPosN = 0, xPosP = 0, xNegN = 0, xNegP = 0, xNoneN = 0, xNoneP = 0;
  for (int sp : h.species) {
    const double mu = total[static_cast<std::size_t>(sp)] / weight;
    const double nuNeg = h.neg[static_cast<std::size_t>(sp)] / h.negWeight;
    const double nuPos = h.pos[static_cast<std::size_t>(sp)] / h.posWeight;
    const double pi =
        fourth(std::min(1.0, std::fabs(nuNeg - nuPos) / (nuNeg + nuPos) / kFullPreference));
    if (nuPos > nuNeg) {
      yPos += pi * mu;
      xPosN += pi * nuNeg;
      xPosP += pi * nuPos;
    } else {
      yNeg += pi * mu;
      xNegN += pi * nuNeg;
      xNegP += pi * nuPos;
    }
    yNone += (1.0 - pi) * mu;
    xNoneN += (1.0 - pi) * nuNeg;
    xNoneP += (1.0 - pi) * nuPos;
  }
  const double xPos = xPosN + xPosP, xNeg = xNegN + xNegP, xNone = xNoneN + xNoneP;
  if (yNone != 0.0) {
    if (xPos > xNeg)
      yNone = -yNone * std::min(1.0, (xPos - xNeg) / xNone);
    else
      yNone = yNone * std::min(1.0, (xNeg - xPos) / xNone);
  }
  return (yPos - yNeg + yNone) * weight;
}

Halves halves(const ItemTable& t, const std::vector<int>& members, const Vec& x, double mid) {
  Halves h;
  h.neg.assign(static_cast<std::size_t>(t.families), kTiny);
  h.pos.assign(static_cast<std::size_t>(t.families), kTiny);
  std::vector<bool> present(static_cast<std::size_t>(t.families), false);
  for (std::size_t m = 0; m < members.size(); ++m) {
    const int i = members[m];
    const double r = t.weight[static_cast<std::size_t>(i)];
    const bool neg = x[m] <= mid, pos = x[m] >= mid;
    if (neg) h.negWeight += r;
    if (pos) h.posWeight += r;
    for (int k = t.start[static_cast<std::size_t>(i)]; k < t.start[static_cast<std::size_t>(i) + 1];
         ++k) {
      const int g = t.attr[static_cast<std::size_t>(k)];
      const auto sp = static_cast<std::size_t>(t.family[static_cast<std::size_t>(g)]);
      present[sp] = true;
      const double add = r * t.basic[static_cast<std::size_t>(g)];
      if (neg) h.neg[sp] += add;
      if (pos) h.pos[sp] += add;
    }
  }
  for (int sp = 0; sp < t.families; ++sp)
    if (present[static_cast<std::size_t>(sp)]) h.species.push_back(sp);
  return h;
}

// Turns the axis of group k (> 1) so that the side next to its sibling (and, further
// down, away from its uncle) resembles them; returns the score that decided.
double orient(const ItemTable& t, int k, const std::vector<int>& members,
              const std::vector<int>& current, Division& d) {
  const Halves h = halves(t, members, d.refined, d.mid);
  const int sibling = k % 2 == 0 ? k + 1 : k - 1;
  double score = resemblance(t, h, current, sibling);
  if (k > 3) {
    const int parent = k / 2;
    const int uncle = parent % 2 == 0 ? parent + 1 : parent - 1;
    const double kappa = (k % 4 == 1 || k % 4 == 2) ? -0.5 : 0.5;
    score += kappa * resemblance(t, h, current, uncle);
  }
  const bool turn = k % 2 == 1 ? score > 0.0 : score < 0.0;
  if (turn) {
    for (double& v : d.refined) v = -v;
    d.lo = -d.lo;
    d.hi = -d.hi;
    std::swap(d.lo, d.hi);
    d.mid = -d.mid;
    d.cz1 = -d.cz1;
    d.cz2 = -d.cz2;
    std::swap(d.cz1, d.cz2);
  }
  d.flipped = turn;
  return score;
}

// 4. The 16 zones: four below the critical zone, eight across it, four above.
int zoneOf(double x, const Division& d) {
  const double s1 = (d.cz1 - d.lo) / (4.0 + kGuard) + kGuard;
  const double s2 = (d.cz2 - d.cz1) / (8.0 + kGuard) + kGuard;
  const double s3 = (d.hi - d.cz2) / (4.0 + kGuard) + kGuard;
  if (x < d.cz1) return std::min(4, 1 + static_cast<int>(std::floor((x - d.lo) / s1)));
  if (x <= d.cz2) return 4 + std::min(8, 1 + static_cast<int>(std::floor((x - d.cz1) / s2)));
  return 12 + std::min(4, 1 + static_cast<int>(std::floor((x - d.cz2) / s3)));
}

struct Window {
  int miss = 0;
  double imbalance = 0.0;
  int fromCut = 0, fromCentre = 0;
  int zone = 0, cut = 0;  // upper zone Z and threshold S of the offset score
};

// 5. Indicators, chosen one per species by their value across the middle of the axis.
std::vector<Indicator> indicatorsOf(const ItemTable& t, const Subset& s, const Division& d,
                                    Trace* trace) {
  const double hw = 0.5 * (d.cz2 - d.cz1) * 4.0 / kWindowDivisor;
  const double tau1 = d.mid - hw;
  const double tau2 = 2.0 * d.mid - tau1;
  const Sides f = softSides(s, d.refined, (tau1 + tau2) / 2.0, (tau2 - tau1) / 2.0 + kGuard);
  std::vector<int> rank(static_cast<std::size_t>(s.cols));
  std::vector<long> key(static_cast<std::size_t>(s.cols));
  Vec value(static_cast<std::size_t>(s.cols));
  for (int g = 0; g < s.cols; ++g) {
    value[g] = f.pos[g] - f.neg[g];
    key[g] = static_cast<long>(std::floor(kRankSteps * std::fabs(value[g])));
    rank[g] = g;
  }
  if (trace) {
    trace->indicatorLow = tau1;
    trace->indicatorHigh = tau2;
    trace->indicatorValue = value;
  }
  std::stable_sort(rank.begin(), rank.end(), [&](int a, int b) { return key[a] > key[b]; });
  std::vector<Indicator> chosen;
  std::vector<bool> taken(static_cast<std::size_t>(t.families), false);
  for (int g : rank) {
    if (static_cast<int>(chosen.size()) >= t.maxIndicators) break;
    const int global = s.global[static_cast<std::size_t>(g)];
    const auto sp = static_cast<std::size_t>(t.family[static_cast<std::size_t>(global)]);
    if (taken[sp] || kLeastIndicator - std::fabs(value[g]) > kTiny) continue;
    taken[sp] = true;
    chosen.push_back({global, value[g] >= 0.0 ? 1 : -1, value[g]});
  }
  return chosen;
}

bool holds(const ItemTable& t, int item, int attribute) {
  const int* b = t.attr.data() + t.start[static_cast<std::size_t>(item)];
  const int* e = t.attr.data() + t.start[static_cast<std::size_t>(item) + 1];
  return std::find(b, e, attribute) != e;
}

// 6. The number of indicators, the window of four zones and the threshold that
// misclassify fewest members against their zones; then each member's side.
void split(const ItemTable& t, Division& d, Trace* trace) {
  const std::size_t n = d.members.size();
  d.score.assign(n, 0);
  d.category.assign(n, Category::Negative);
  if (d.indicators.empty()) {
    for (std::size_t m = 0; m < n; ++m)
      d.category[m] = d.zone[m] <= kZones / 2 ? Category::Negative : Category::Positive;
    return;
  }
  const int count = static_cast<int>(d.indicators.size());
  // Scores for the first k indicators, k = 1..count.
  std::vector<std::vector<int>> scores(static_cast<std::size_t>(count) + 1, std::vector<int>(n, 0));
  for (int k = 1; k <= count; ++k) {
    const Indicator& ind = d.indicators[static_cast<std::size_t>(k) - 1];
    for (std::size_t m = 0; m < n; ++m)
      scores[k][m] = scores[k - 1][m] + (holds(t, d.members[m], ind.pseudo) ? ind.sign : 0);
  }
  int bestCount = 0, negatives = 0, bestOffset = 0;
  Window best{};
  for (int k = 1; k <= count; ++k) {
    negatives += d.indicators[static_cast<std::size_t>(k) - 1].sign < 0 ? 1 : 0;
    const int offset = 1 + negatives;
    Window w{};
    bool first = true;
    for (int z = 8; z <= 12; ++z)
      for (int cut = 1; cut <= k + 1; ++cut) {
        int miss = 0, below = 0, above = 0;
        for (std::size_t m = 0; m < n; ++m) {
          const int q = scores[k][m] + offset;
          if (d.zone[m] <= z - 4) {
            ++below;
            miss += q > cut ? 1 : 0;
          } else if (d.zone[m] > z) {
            ++above;
            miss += q <= cut ? 1 : 0;
          }
        }
        const double imbalance =
            static_cast<double>(std::abs(below - above)) / static_cast<double>(below + above);
        const int fromCut = std::abs(cut - offset), fromCentre = std::abs(21 - 2 * z);
        const bool better = first || miss < w.miss || (miss == w.miss && imbalance < w.imbalance) ||
                            (miss == w.miss && imbalance == w.imbalance &&
                             (fromCut < w.fromCut || fromCentre < w.fromCentre));
        if (better) w = {miss, imbalance, fromCut, fromCentre, z, cut};
        first = false;
      }
    if (trace) {
      trace->bestMiss.push_back(w.miss);
      trace->bestZone.push_back(w.zone);
      trace->bestCut.push_back(w.cut);
    }
    if (k == 1 || w.miss < best.miss) {
      best = w;
      bestCount = k;
      bestOffset = offset;
    }
  }
  d.indicators.resize(static_cast<std::size_t>(bestCount));
  d.hasThreshold = true;
  d.windowZone = best.zone;
  d.threshold = best.cut - bestOffset + 1;
  for (std::size_t m = 0; m < n; ++m) {
    d.score[m] = scores[bestCount][m];
    const bool high = scores[bestCount][m] + bestOffset > best.cut;
    const int zone = d.zone[m];
    if (zone <= best.zone - 4)
      d.category[m] = high ? Category::MisclassifiedNegative : Category::Negative;
    else if (zone > best.zone)
      d.category[m] = high ? Category::Positive : Category::MisclassifiedPositive;
    else
      d.category[m] = high ? Category::BorderlinePositive : Category::BorderlineNegative;
  }
}

}  // namespace

bool divide(const ItemTable& t, int group, const std::vector<int>& members,
            const std::vector<int>& current, Division& d, Trace* trace) {
  const Subset s = subsetOf(t, members);
  d = Division{};
  d.group = group;
  for (int g = group; g > 1; g /= 2) ++d.level;
  d.members = members;

  // Downweighted attribute weights of the group.
  Vec b(static_cast<std::size_t>(s.cols)), c(static_cast<std::size_t>(s.cols));
  Vec held(static_cast<std::size_t>(s.cols), 0.0);
  double weight = 0.0;
  for (int i = 0; i < s.n; ++i) {
    weight += s.r[i];
    for (const int* g = s.begin(i); g != s.end(i); ++g) held[*g] += s.r[i];
  }
  for (int g = 0; g < s.cols; ++g) {
    b[g] = t.basic[static_cast<std::size_t>(s.global[static_cast<std::size_t>(g)])];
    const double share = held[g] / weight;
    c[g] = b[g] * (std::min(share, kRareShare) / kRareShare * (1.0 - kRareFloor) + kRareFloor);
  }

  if (trace) {
    trace->columns = s.global;
    trace->downweighted = c;
  }
  // 1.
  Vec x;
  if (!firstAxis(s, c, x, d.eigenvalue, d.steps)) return false;
  d.primary = x;
  // 2. The longer tail positive, then two refinements.
  const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
  if (*hi <= -*lo)
    for (double& v : x) v = -v;
  refine(s, b, x, trace, 0);
  refine(s, b, x, trace, 1);
  const auto [lo2, hi2] = std::minmax_element(x.begin(), x.end());
  d.lo = *lo2;
  d.hi = *hi2;
  d.mid = (d.lo + d.hi) / 2.0;
  const double half = kTenth * (d.hi - d.lo);
  d.cz1 = d.mid - half;
  d.cz2 = d.mid + half;
  d.refined = x;
  // 3.
  if (group > 1) d.orientation = orient(t, group, members, current, d);
  // 4.
  d.zone.resize(members.size());
  for (std::size_t m = 0; m < members.size(); ++m) d.zone[m] = zoneOf(d.refined[m], d);
  // 5, 6.
  if (t.maxIndicators > 0) d.indicators = indicatorsOf(t, s, d, trace);
  if (trace) trace->candidates = d.indicators;
  split(t, d, trace);
  for (std::size_t m = 0; m < members.size(); ++m)
    (d.category[m] <= Category::MisclassifiedNegative ? d.negative : d.positive)
        .push_back(members[m]);
  // An axis whose refinement left no spread puts every member on one side: no division.
  return !d.negative.empty() && !d.positive.empty();
}

bool classify(const ItemTable& t, int minGroup, int maxLevel, Classification& out,
              const TwinTick& tick, long& done, long total) {
  out = Classification{};
  out.group.assign(static_cast<std::size_t>(t.items), 0);
  std::vector<bool> settled(static_cast<std::size_t>(t.items), true);
  // Progress in item-levels, t.items x maxLevel in all: an item counts one at each level
  // whose division it takes part in, and all its levels left once it is settled, so that
  // the count rises with the work and ends at the classification's share however deep
  // the tree goes.
  const long levels = std::max(maxLevel, 0);
  const long end = done + static_cast<long>(t.items) * levels;
  for (int i = 0; i < t.items; ++i)
    if (t.active[static_cast<std::size_t>(i)]) {
      out.group[static_cast<std::size_t>(i)] = 1;
      settled[static_cast<std::size_t>(i)] = false;
    } else {
      done += levels;
    }
  int level = 1;
  for (;;) {
    int k = 0;
    for (int i = 0; i < t.items; ++i)
      if (!settled[static_cast<std::size_t>(i)] &&
          (k == 0 || out.group[static_cast<std::size_t>(i)] < k))
        k = out.group[static_cast<std::size_t>(i)];
    if (k == 0) break;
    while (k >= (1 << level)) ++level;
    if (level > maxLevel) break;
    std::vector<int> members;
    for (int i = 0; i < t.items; ++i)
      if (!settled[static_cast<std::size_t>(i)] && out.group[static_cast<std::size_t>(i)] == k)
        members.push_back(i);
    const auto settle = [&](long levelsLeft) {
      for (int i : members) settled[static_cast<std::size_t>(i)] = true;
      done += static_cast<long>(members.size()) * levelsLeft;
    };
    if (static_cast<int>(members.size()) < std::max(minGroup, 2)) {
      settle(levels - level + 1);
      continue;
    }
    if (tick && tick(done, total)) return false;
    done += static_cast<long>(members.size());
    Division d;
    if (!divide(t, k, members, out.group, d)) {
      out.flat.push_back(k);
      settle(levels - level);
      continue;
    }
    for (int i : d.negative) out.group[static_cast<std::size_t>(i)] = 2 * k;
    for (int i : d.positive) out.group[static_cast<std::size_t>(i)] = 2 * k + 1;
    out.divisions.push_back(std::move(d));
  }
  done = end;
  return !tick || !tick(done, total);
}

std::vector<int> tableOrder(const std::vector<int>& group, int maxLevel) {
  std::vector<long> key(group.size());
  for (std::size_t i = 0; i < group.size(); ++i) {
    long g = group[i];
    while (g > 0 && g < (1L << maxLevel)) g *= 2;
    key[i] = g;
  }
  std::vector<int> order(group.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key[a] < key[b]; });
  return order;
}

}  // namespace fw::sst::twin
