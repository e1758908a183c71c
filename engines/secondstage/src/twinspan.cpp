// Two-way indicator species analysis (see twinspan.h for the steps; the step numbers
// below refer to it).
#include "fenwix/secondstage/twinspan.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace fw::sst {

namespace {

// The first axis is found by reciprocal averaging until no attribute score moves by
// more than this (scores of unit weighted variance): far below what decides a side.
constexpr double kTolerance = 1e-12;
constexpr int kMaxIterations = 20000;
// An axis whose eigenvalue is below this has no spread to divide.
constexpr double kNoSpread = 1e-9;
constexpr double kPreferenceRatio = 2.0;  // Hill's preferential: twice as frequent

// Which attributes (pseudospecies) each item holds, as sorted attribute numbers.
struct Presence {
  int attributes = 0;
  std::vector<std::vector<int>> of;  // per item
};

struct Split {
  bool divided = false;
  double eigenvalue = 0.0;
  int iterations = 0;
  std::vector<int> negative, positive;
  std::vector<double> refined;  // per member, in member order
  std::vector<Indicator> indicators;
  int threshold = 0;
  std::vector<int> misclassified;
};

using Vec = std::vector<double>;

// Step 1: the first correspondence-analysis axis of `members`, scores of the members
// centred on their weighted mean; false when it has no spread.
bool firstAxis(const Presence& p, const std::vector<int>& members, Vec& x, double& eigenvalue,
               int& iterations) {
  const std::size_t n = members.size();
  std::vector<double> colTotal(static_cast<std::size_t>(p.attributes), 0.0);
  Vec rowTotal(n, 0.0);
  double total = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    for (int a : p.of[static_cast<std::size_t>(members[i])]) colTotal[a] += 1.0;
    rowTotal[i] = static_cast<double>(p.of[static_cast<std::size_t>(members[i])].size());
    total += rowTotal[i];
  }
  if (!(total > 0.0)) return false;
  Vec y(static_cast<std::size_t>(p.attributes), 0.0), yy;
  for (int a = 0; a < p.attributes; ++a) y[a] = a + 1.0;
  x.assign(n, 0.0);
  const auto centreNormalise = [&](Vec& v, const Vec& w) {
    double m = 0.0, s = 0.0;
    for (std::size_t k = 0; k < v.size(); ++k) m += w[k] * v[k];
    m /= total;
    for (std::size_t k = 0; k < v.size(); ++k) {
      v[k] = w[k] > 0.0 ? v[k] - m : 0.0;
      s += w[k] * v[k] * v[k];
    }
    return std::sqrt(s / total);
  };
  double norm = centreNormalise(y, colTotal);
  if (!(norm > 0.0)) return false;
  for (double& v : y) v /= norm;
  eigenvalue = 0.0;
  for (iterations = 1; iterations <= kMaxIterations; ++iterations) {
    for (std::size_t i = 0; i < n; ++i) {
      double s = 0.0;
      for (int a : p.of[static_cast<std::size_t>(members[i])]) s += y[a];
      x[i] = s / rowTotal[i];
    }
    yy.assign(y.size(), 0.0);
    for (std::size_t i = 0; i < n; ++i)
      for (int a : p.of[static_cast<std::size_t>(members[i])]) yy[a] += x[i];
    for (int a = 0; a < p.attributes; ++a)
      if (colTotal[a] > 0.0) yy[a] /= colTotal[a];
    norm = centreNormalise(yy, colTotal);
    if (!(norm > kNoSpread)) return false;
    double moved = 0.0;
    for (std::size_t a = 0; a < y.size(); ++a) {
      yy[a] /= norm;
      moved = std::max(moved, std::fabs(yy[a] - y[a]));
    }
    y.swap(yy);
    eigenvalue = norm;
    if (moved < kTolerance) break;
  }
  iterations = std::min(iterations, kMaxIterations);
  // The members' scores of the final species scores, centred.
  double m = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    double s = 0.0;
    for (int a : p.of[static_cast<std::size_t>(members[i])]) s += y[a];
    x[i] = s / rowTotal[i];
    m += rowTotal[i] * x[i];
  }
  m /= total;
  for (double& v : x) v -= m;
  return eigenvalue > kNoSpread;
}

// Frequencies of each attribute on the two sides of a dichotomy of the members.
struct SideFrequency {
  Vec negative, positive;
};

SideFrequency frequencies(const Presence& p, const std::vector<int>& members,
                          const std::vector<bool>& isPositive) {
  SideFrequency f{Vec(static_cast<std::size_t>(p.attributes), 0.0),
                  Vec(static_cast<std::size_t>(p.attributes), 0.0)};
  double nNeg = 0, nPos = 0;
  for (std::size_t i = 0; i < members.size(); ++i) {
    Vec& side = isPositive[i] ? f.positive : f.negative;
    (isPositive[i] ? nPos : nNeg) += 1.0;
    for (int a : p.of[static_cast<std::size_t>(members[i])]) side[a] += 1.0;
  }
  for (int a = 0; a < p.attributes; ++a) {
    if (nNeg > 0) f.negative[a] /= nNeg;
    if (nPos > 0) f.positive[a] /= nPos;
  }
  return f;
}

Split divide(const Presence& p, const std::vector<int>& members, const Vec& place,
             int maxIndicators) {
  Split s;
  const std::size_t n = members.size();
  Vec x;
  if (!firstAxis(p, members, x, s.eigenvalue, s.iterations)) return s;
  // Step 1: turn the axis to run with the place of the members; scale to 1.
  double along = 0.0, largest = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double w = static_cast<double>(p.of[static_cast<std::size_t>(members[i])].size());
    along += w * x[i] * place[static_cast<std::size_t>(members[i])];
    largest = std::max(largest, std::fabs(x[i]));
  }
  if (!(largest > 0.0)) return s;
  const double turn = along < 0.0 ? -1.0 : 1.0;
  for (double& v : x) v = turn * v / largest;

  // Step 2.
  std::vector<bool> crude(n);
  for (std::size_t i = 0; i < n; ++i) crude[i] = x[i] >= 0.0;
  const SideFrequency cf = frequencies(p, members, crude);
  // Step 3.
  s.refined.assign(n, 0.0);
  std::vector<bool> refined(n);
  int nPos = 0;
  for (std::size_t i = 0; i < n; ++i) {
    int pos = 0, neg = 0;
    for (int a : p.of[static_cast<std::size_t>(members[i])]) {
      if (cf.positive[a] > kPreferenceRatio * cf.negative[a]) ++pos;
      if (cf.negative[a] > kPreferenceRatio * cf.positive[a]) ++neg;
    }
    s.refined[i] = x[i] + (pos + neg > 0 ? static_cast<double>(pos - neg) / (pos + neg) : 0.0);
    refined[i] = s.refined[i] >= 0.0;
    nPos += refined[i] ? 1 : 0;
  }
  if (nPos == 0 || nPos == static_cast<int>(n)) {  // the refinement moved everything over
    refined = crude;
    nPos = static_cast<int>(std::count(crude.begin(), crude.end(), true));
    if (nPos == 0 || nPos == static_cast<int>(n)) return s;
  }
  for (std::size_t i = 0; i < n; ++i) (refined[i] ? s.positive : s.negative).push_back(members[i]);

  // Step 4.
  const SideFrequency rf = frequencies(p, members, refined);
  std::vector<int> order(static_cast<std::size_t>(p.attributes));
  std::iota(order.begin(), order.end(), 0);
  const auto value = [&](int a) { return rf.positive[a] - rf.negative[a]; };
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return std::fabs(value(a)) > std::fabs(value(b)); });
  for (int a : order) {
    if (static_cast<int>(s.indicators.size()) >= maxIndicators || value(a) == 0.0) break;
    s.indicators.push_back({a, value(a) > 0.0 ? 1 : -1, value(a)});
  }
  std::vector<int> score(n, 0);
  for (std::size_t i = 0; i < n; ++i)
    for (const Indicator& ind : s.indicators)
      if (std::binary_search(p.of[static_cast<std::size_t>(members[i])].begin(),
                             p.of[static_cast<std::size_t>(members[i])].end(), ind.pseudo))
        score[i] += ind.sign;
  const auto [lo, hi] = std::minmax_element(score.begin(), score.end());
  int best = static_cast<int>(n) + 1;
  for (int t = *lo; t <= *hi + 1; ++t) {
    int wrong = 0;
    for (std::size_t i = 0; i < n; ++i) wrong += (score[i] >= t) != refined[i] ? 1 : 0;
    if (wrong < best) {
      best = wrong;
      s.threshold = t;
    }
  }
  for (std::size_t i = 0; i < n; ++i)
    if ((score[i] >= s.threshold) != refined[i]) s.misclassified.push_back(members[i]);
  s.divided = true;
  return s;
}

// A whole classification of the items of `p`: divisions by group number, the order of
// the items and each item's end-group code.
struct Classification {
  std::vector<Division> divisions;
  std::vector<int> order;
  std::vector<std::string> code;
};

std::string groupCode(int group) {
  std::string c;
  for (; group > 1; group /= 2) c.insert(c.begin(), static_cast<char>('0' + group % 2));
  return c;
}

// `byPlace`: end groups are ordered by the place itself, not by the refined score.
bool classify(const Presence& p, const Vec& place, bool byPlace, const TwinSettings& s,
              Classification& out, const TwinTick& tick, long& done, long total) {
  const int items = static_cast<int>(p.of.size());
  std::map<int, std::vector<int>> groups;  // group number -> members, ascending
  groups[1].resize(static_cast<std::size_t>(items));
  std::iota(groups[1].begin(), groups[1].end(), 0);
  Vec key(static_cast<std::size_t>(items));  // order within an end group
  for (int i = 0; i < items; ++i)
    key[static_cast<std::size_t>(i)] = place[static_cast<std::size_t>(i)];
  std::map<int, bool> divided;
  for (auto it = groups.begin(); it != groups.end(); ++it) {  // ascending: level by level
    const int g = it->first;
    int level = 0;
    for (int v = g; v > 1; v /= 2) ++level;
    const std::vector<int>& members = it->second;
    if (level >= s.maxLevel || static_cast<int>(members.size()) < s.minGroup || members.size() < 2)
      continue;
    if (tick && tick(++done, total)) return false;
    Split split = divide(p, members, place, s.indicators);
    if (!split.divided) continue;
    if (!byPlace)
      for (std::size_t i = 0; i < members.size(); ++i)
        key[static_cast<std::size_t>(members[i])] = split.refined[i];
    Division d;
    d.group = g;
    d.level = level;
    d.eigenvalue = split.eigenvalue;
    d.iterations = split.iterations;
    d.indicators = std::move(split.indicators);
    d.threshold = split.threshold;
    d.negative = split.negative;
    d.positive = split.positive;
    d.misclassified = std::move(split.misclassified);
    out.divisions.push_back(std::move(d));
    divided[g] = true;
    groups[2 * g] = std::move(split.negative);
    groups[2 * g + 1] = std::move(split.positive);
  }
  out.code.assign(static_cast<std::size_t>(items), std::string());
  const std::function<void(int)> walk = [&](int g) {
    if (divided.count(g)) {
      walk(2 * g);
      walk(2 * g + 1);
      return;
    }
    std::vector<int> m = groups[g];
    std::stable_sort(m.begin(), m.end(), [&](int a, int b) {
      return key[static_cast<std::size_t>(a)] < key[static_cast<std::size_t>(b)];
    });
    for (int i : m) {
      out.order.push_back(i);
      out.code[static_cast<std::size_t>(i)] = groupCode(g);
    }
  };
  walk(1);
  return true;
}

}  // namespace

int pseudoLevel(double value, const std::vector<double>& cutLevels) {
  int level = 0;
  if (!(value > 0.0)) return 0;
  for (double c : cutLevels)
    if (value >= c) ++level;
  return level;
}

bool twinspan(const Community& table, const TwinSettings& settings, TwinResult& out,
              const TwinTick& tick) {
  out = TwinResult{};
  const int levels = static_cast<int>(settings.cutLevels.size());
  out.levels = levels;
  const int n = table.rows, m = table.cols;
  out.cell.assign(static_cast<std::size_t>(m), std::vector<int>(static_cast<std::size_t>(n), 0));
  Presence samples, species;
  samples.attributes = m * levels;
  samples.of.resize(static_cast<std::size_t>(n));
  species.attributes = n * levels;
  species.of.resize(static_cast<std::size_t>(m));
  for (int i = 0; i < n; ++i)
    for (const Cell* e = table.begin(i); e != table.end(i); ++e) {
      const int level = pseudoLevel(e->value, settings.cutLevels);
      out.cell[static_cast<std::size_t>(e->species)][static_cast<std::size_t>(i)] = level;
      for (int l = 0; l < level; ++l) {
        samples.of[static_cast<std::size_t>(i)].push_back(e->species * levels + l);
        species.of[static_cast<std::size_t>(e->species)].push_back(i * levels + l);
      }
    }
  for (auto& v : species.of) std::sort(v.begin(), v.end());

  long done = 0;
  const long total = 2L * (n + m);
  Vec samplePlace(static_cast<std::size_t>(n));
  std::iota(samplePlace.begin(), samplePlace.end(), 0.0);
  Classification sc;
  if (!classify(samples, samplePlace, false, settings, sc, tick, done, total)) return false;
  out.divisions = std::move(sc.divisions);
  out.sampleOrder = sc.order;
  out.sampleCode = sc.code;

  // Species: their mean place in the sample order, weighted by their levels.
  Vec rank(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k)
    rank[static_cast<std::size_t>(sc.order[static_cast<std::size_t>(k)])] = k;
  Vec speciesPlace(static_cast<std::size_t>(m), 0.0);
  for (int j = 0; j < m; ++j) {
    double w = 0.0, s = 0.0;
    for (int i = 0; i < n; ++i) {
      const int l = out.cell[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)];
      w += l;
      s += l * rank[static_cast<std::size_t>(i)];
    }
    speciesPlace[static_cast<std::size_t>(j)] = w > 0.0 ? s / w : 0.0;
  }
  Classification pc;
  if (!classify(species, speciesPlace, true, settings, pc, tick, done, total)) return false;
  out.speciesOrder = pc.order;
  out.speciesCode = pc.code;

  // The table shows at most maxSpecies species, the most frequent ones.
  std::vector<int> frequency(static_cast<std::size_t>(m), 0);
  for (int j = 0; j < m; ++j)
    for (int l : out.cell[static_cast<std::size_t>(j)])
      frequency[static_cast<std::size_t>(j)] += l > 0;
  std::vector<int> byFrequency(static_cast<std::size_t>(m));
  std::iota(byFrequency.begin(), byFrequency.end(), 0);
  std::stable_sort(byFrequency.begin(), byFrequency.end(), [&](int a, int b) {
    return frequency[static_cast<std::size_t>(a)] > frequency[static_cast<std::size_t>(b)];
  });
  std::vector<bool> shown(static_cast<std::size_t>(m), false);
  for (int k = 0; k < std::min(m, settings.maxSpecies); ++k)
    shown[static_cast<std::size_t>(byFrequency[static_cast<std::size_t>(k)])] = true;
  for (int j : out.speciesOrder)
    if (shown[static_cast<std::size_t>(j)]) out.shownSpecies.push_back(j);
  return true;
}

}  // namespace fw::sst
