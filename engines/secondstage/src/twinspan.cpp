// Two-way indicator species analysis (see twinspan.h): the pseudospecies, the two
// classifications and the table order. The divisions themselves are in
// twinspan_division.cpp.
#include "fenwix/secondstage/twinspan.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "twinspan_division.h"

namespace fw::sst {

namespace {

// The first pseudospecies, as many as there are levels in use, weigh this much more
// than the others. Hill's program meant to give each level its weight (all 1 by
// default) and, through an index slip, gave it to the first pseudospecies by number
// instead; its published results carry this, so it is kept.
constexpr double kLevelWeightExtra = 1e-5;
// Species classification: the fidelity ratios that make a species present in a
// group's three columns, and the guard of their denominator.
constexpr double kFidelity[3] = {0.8, 2.0, 6.0};
constexpr double kFidelityGuard = 1e-7;

// The species' table: a species is present in the three columns of a sample group
// whose fidelity reaches 0.8, 2 and 6; the columns weigh the group's pseudospecies
// total, raised by sqrt 2 for each level the group stands above the deepest.
twin::ItemTable speciesTable(const TwinResult& r, const std::vector<int>& sampleGroup, int maxLevel,
                             TwinResult& out) {
  const int m = static_cast<int>(r.cell.size());
  const int n = static_cast<int>(sampleGroup.size());
  std::vector<int> classes;
  for (int g : sampleGroup)
    for (int c = g; c >= 1; c /= 2) classes.push_back(c);
  std::sort(classes.begin(), classes.end());
  classes.erase(std::unique(classes.begin(), classes.end()), classes.end());
  const std::size_t nc = classes.size();
  const auto indexOf = [&](int c) {
    return static_cast<std::size_t>(std::lower_bound(classes.begin(), classes.end(), c) -
                                    classes.begin());
  };
  std::vector<std::vector<double>> count(static_cast<std::size_t>(m), std::vector<double>(nc, 0));
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < n; ++i)
      count[static_cast<std::size_t>(j)][indexOf(sampleGroup[static_cast<std::size_t>(i)])] +=
          r.cell[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)];
  for (std::size_t k = nc; k-- > 1;)
    for (auto& row : count) row[indexOf(classes[k] / 2)] += row[k];
  std::vector<double> total(nc, 0.0);
  for (std::size_t k = 0; k < nc; ++k)
    for (const auto& row : count) total[k] += row[k];
  out.classes = classes;
  out.classTotal = total;
  out.fidelity.assign(static_cast<std::size_t>(m), std::vector<double>(nc, 0.0));
  for (int j = 0; j < m; ++j)
    for (std::size_t k = 1; k < nc; ++k) {
      const auto& row = count[static_cast<std::size_t>(j)];
      out.fidelity[static_cast<std::size_t>(j)][k] =
          row[k] * (total[0] - total[k]) / (total[k] * (row[0] - row[k]) + kFidelityGuard);
    }

  twin::ItemTable t;
  t.items = m;
  t.attributes = static_cast<int>(3 * nc);
  t.families = t.attributes;
  t.family.resize(static_cast<std::size_t>(t.attributes));
  t.basic.resize(static_cast<std::size_t>(t.attributes));
  for (std::size_t k = 0; k < nc; ++k) {
    double v = total[k];
    for (long c = classes[k]; c < (1L << maxLevel); c *= 2) v *= std::sqrt(2.0);
    t.basic[3 * k] = v;
    t.basic[3 * k + 1] = 2.0 * v;
    t.basic[3 * k + 2] = 2.0 * v;
  }
  for (int g = 0; g < t.attributes; ++g) t.family[static_cast<std::size_t>(g)] = g;
  t.start.push_back(0);
  for (int j = 0; j < m; ++j) {
    for (std::size_t k = 1; k < nc; ++k)
      for (int l = 0; l < 3; ++l)
        if (out.fidelity[static_cast<std::size_t>(j)][k] >= kFidelity[l])
          t.attr.push_back(static_cast<int>(3 * k) + l);
    t.start.push_back(static_cast<int>(t.attr.size()));
    double occurrences = 0.0;
    for (int v : r.cell[static_cast<std::size_t>(j)]) occurrences += v > 0 ? 1.0 : 0.0;
    t.weight.push_back(occurrences);
    t.active.push_back(t.start.back() > t.start[t.start.size() - 2]);
  }
  t.maxIndicators = 0;
  return t;
}

}  // namespace

// Taken from the decimal the single stands for (the shortest digits that read back to
// it), so that a value half a thousandth below a level counts at the level whichever way
// its binary rounding went: float(0.0495) lies a hair below 0.0495, float(0.0195) a hair
// above. 1000 v rounded half up (floor(1000 v + 0.5)), exactly, from the digits as a whole
// number D and the power of ten P with 1000 v = D 10^P. Kept in a double: whole
// thousandths are exact there far beyond any cut level, and a value too large for an
// integer's thousandths (1e19) still reaches every level.
double thousandths(double v) {
  const float single = static_cast<float>(v);
  if (!std::isfinite(single)) return std::floor(1000.0 * v + 0.5);
  char buf[32];
  const char* end =
      std::to_chars(buf, buf + sizeof buf, std::fabs(single), std::chars_format::scientific).ptr;
  const char* e = std::find(static_cast<const char*>(buf), end, 'e');
  long long d = 0;
  int places = 0;  // digits after the point
  for (const char* c = buf; c != e; ++c) {
    if (*c == '.') continue;
    d = 10 * d + (*c - '0');
    if (c > buf) ++places;
  }
  int exponent = 0;
  std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
  const int power = exponent - places + 3;
  const bool negative = std::signbit(single);
  if (power >= 0) return (negative ? -1.0 : 1.0) * static_cast<double>(d) * std::pow(10.0, power);
  if (power < -places - 1) return 0.0;  // 1000 |v| below 0.1
  long long unit = 1;
  for (int k = 0; k < -power; ++k) unit *= 10;
  const long long whole = d / unit, rest = d % unit;
  // Half up for either sign, as floor(x + 0.5) rounds.
  return negative ? static_cast<double>(-whole - (2 * rest > unit ? 1 : 0))
                  : static_cast<double>(whole + (2 * rest >= unit ? 1 : 0));
}

int exactLevel(double value, const std::vector<double>& cutLevels) {
  if (!(value > 0.0)) return 0;
  const float v = static_cast<float>(value);
  int level = 0;
  for (double c : cutLevels)
    if (v >= static_cast<float>(c)) ++level;
  return level;
}

int pseudoLevel(double value, const std::vector<double>& cutLevels) {
  if (!(value > 0.0)) return 0;
  const double a = thousandths(value);
  int level = 0;
  for (double c : cutLevels)
    if (a >= thousandths(c)) ++level;
  return level;
}

std::string groupCode(int group) {
  std::string c;
  for (; group > 1; group /= 2) c.insert(c.begin(), static_cast<char>('0' + group % 2));
  return c;
}

std::vector<int> Division::itemsOf(Category c) const {
  std::vector<int> items;
  for (std::size_t m = 0; m < members.size(); ++m)
    if (category[m] == c) items.push_back(members[m]);
  return items;
}

namespace twin {

TwinStatus samplesTable(const Community& table, const TwinSettings& settings, TwinResult& out,
                        ItemTable& st) {
  TwinStatus status;
  const int levels = static_cast<int>(settings.cutLevels.size());
  out.levels = levels;
  const int n = table.rows, m = table.cols;
  out.cell.assign(static_cast<std::size_t>(m), std::vector<int>(static_cast<std::size_t>(n), 0));
  out.raised.clear();
  for (int i = 0; i < n; ++i)
    for (const Cell* e = table.begin(i); e != table.end(i); ++e) {
      const int level = pseudoLevel(e->value, settings.cutLevels);
      out.cell[static_cast<std::size_t>(e->species)][static_cast<std::size_t>(i)] = level;
      if (level > 0 && exactLevel(e->value, settings.cutLevels) < level)
        out.raised.push_back({e->species, i, e->value, level});
    }

  // Pseudospecies numbered level by level, species order within a level.
  std::vector<std::vector<int>> number(static_cast<std::size_t>(levels) + 1,
                                       std::vector<int>(static_cast<std::size_t>(m), -1));
  int levelsInUse = 0;
  out.pseudo.clear();
  for (int l = 1; l <= levels; ++l)
    for (int j = 0; j < m; ++j) {
      const auto& row = out.cell[static_cast<std::size_t>(j)];
      if (std::none_of(row.begin(), row.end(), [l](int v) { return v >= l; })) continue;
      number[static_cast<std::size_t>(l)][static_cast<std::size_t>(j)] =
          static_cast<int>(out.pseudo.size());
      out.pseudo.push_back({j, l});
      levelsInUse = l;
    }

  st = ItemTable{};
  st.items = n;
  st.attributes = static_cast<int>(out.pseudo.size());
  st.families = m;
  st.maxIndicators = settings.indicators;
  for (int g = 0; g < st.attributes; ++g) {
    st.basic.push_back(g < levelsInUse ? 1.0 + kLevelWeightExtra : 1.0);
    st.family.push_back(out.pseudo[static_cast<std::size_t>(g)].species);
  }
  st.start.push_back(0);
  for (int i = 0; i < n; ++i) {
    for (const Cell* e = table.begin(i); e != table.end(i); ++e) {
      const int k = out.cell[static_cast<std::size_t>(e->species)][static_cast<std::size_t>(i)];
      for (int l = 1; l <= k; ++l)
        st.attr.push_back(
            number[static_cast<std::size_t>(l)][static_cast<std::size_t>(e->species)]);
    }
    if (static_cast<int>(st.attr.size()) == st.start.back()) {
      status.fault = TwinFault::EmptySample;
      status.sample = i + 1;
      return status;
    }
    st.start.push_back(static_cast<int>(st.attr.size()));
    st.weight.push_back(1.0);
    st.active.push_back(true);
  }
  return status;
}

}  // namespace twin

TwinStatus twinspan(const Community& table, const TwinSettings& settings, TwinResult& out,
                    const TwinTick& tick) {
  out = TwinResult{};
  twin::ItemTable st;
  TwinStatus status = twin::samplesTable(table, settings, out, st);
  if (!status.ok()) return status;
  const int n = table.rows, m = table.cols;

  long done = 0;
  const long total = static_cast<long>(n + m) * std::max(settings.maxLevel, 0);
  if (!twin::classify(st, settings.minGroup, settings.maxLevel, out.samples, tick, done, total)) {
    status.cancelled = true;
    return status;
  }
  const twin::ItemTable pt = speciesTable(out, out.samples.group, settings.maxLevel, out);
  if (!twin::classify(pt, settings.minGroup, settings.maxLevel, out.species, tick, done, total)) {
    status.cancelled = true;
    return status;
  }

  // The table's order, the species turned round when they run against the diagonal.
  out.samples.order = twin::tableOrder(out.samples.group, settings.maxLevel);
  out.species.order = twin::tableOrder(out.species.group, settings.maxLevel);
  std::vector<double> samplePlace(static_cast<std::size_t>(n));
  for (int p = 0; p < n; ++p)
    samplePlace[static_cast<std::size_t>(out.samples.order[static_cast<std::size_t>(p)])] = p + 1;
  // The covariance of the places of the cells, weighted by their levels, decides; its sign
  // is that of sk skis - ski sks, taken in whole numbers: a covariance of 0 stays 0, where the
  // sum of products less the product of sums over sk would leave its rounding to decide.
  using Whole = __int128;
  Whole sk = 0, ski = 0, sks = 0, skis = 0;
  for (int p = 0; p < m; ++p) {
    const int j = out.species.order[static_cast<std::size_t>(p)];
    for (int i = 0; i < n; ++i) {
      const Whole k = out.cell[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)];
      if (k == 0) continue;
      const Whole pi = static_cast<Whole>(samplePlace[static_cast<std::size_t>(i)]), ps = p + 1;
      sk += k;
      ski += k * pi;
      sks += k * ps;
      skis += k * pi * ps;
    }
  }
  if (sk > 0 && sk * skis - ski * sks <= 0) {
    std::reverse(out.species.order.begin(), out.species.order.end());
    out.speciesReversed = true;
  }
  for (int g : out.samples.group) out.sampleCode.push_back(groupCode(g));
  for (int g : out.species.group) out.speciesCode.push_back(g > 0 ? groupCode(g) : std::string());

  // The table shows at most maxSpecies species, the most frequent ones.
  std::vector<int> frequency(static_cast<std::size_t>(m), 0);
  for (int j = 0; j < m; ++j)
    for (int l : out.cell[static_cast<std::size_t>(j)])
      frequency[static_cast<std::size_t>(j)] += l > 0;
  std::vector<int> byFrequency(static_cast<std::size_t>(m));
  for (int j = 0; j < m; ++j) byFrequency[static_cast<std::size_t>(j)] = j;
  std::stable_sort(byFrequency.begin(), byFrequency.end(), [&](int a, int b) {
    return frequency[static_cast<std::size_t>(a)] > frequency[static_cast<std::size_t>(b)];
  });
  std::vector<bool> shown(static_cast<std::size_t>(m), false);
  for (int k = 0; k < std::min(m, settings.maxSpecies); ++k)
    shown[static_cast<std::size_t>(byFrequency[static_cast<std::size_t>(k)])] = true;
  for (int j : out.species.order)
    if (shown[static_cast<std::size_t>(j)]) out.shownSpecies.push_back(j);
  return status;
}

}  // namespace fw::sst
