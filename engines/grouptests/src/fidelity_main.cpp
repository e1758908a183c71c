// FIDELITY: indicator species analysis. For every species (column of the main
// matrix) the relative abundance and relative frequency in each group of sample
// units, their product the indicator value, the group where it is largest, and
// optionally a Monte Carlo test of that largest value over random permutations of
// the group labels (drawn in run order here, evaluated on all cores).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "batches.h"
#include "fenwix/engine/frame.h"
#include "fenwix/engine/groups.h"
#include "fenwix/engine/options.h"
#include "fenwix/engine/random.h"
#include "fenwix/engine/ties.h"
#include "fenwix/engine/wkmatrix.h"
#include "fenwix/workfiles.h"
#include "indicator.h"
#include "mrpp_common.h"

namespace {

using namespace fw::eng;
using namespace fw::grouptests;

constexpr int kErrNegative = 74;
constexpr int kErrOption = 60;  // "Options from Fenwix options file not recognized"

struct Settings {
  std::string description;
  int groupingMatrix = 1;
  std::string varName;
  int exclude = 1;
  bool test = false;
  int runs = 1;
  int randomOption = 1;
  std::int32_t seed = 0;
};

void readSettings(RunContext& ctx, Settings& s) {
  Options o;
  o.MRPPGroupingMatrix = 1;
  o.MRPPExclude = 1;
  o.IndicatorRandomizationTest = 1;
  o.IndicatorRandomizationRuns = 1;
  o.IndicatorRandomOption = 1;
  if (READOPT(o, ctx.err, readerProfileFor(ctx.engine())) != 0) return;
  ctx.title = o.OPTTITLE;
  s.description = o.Description;
  s.groupingMatrix = o.MRPPGroupingMatrix;
  s.varName = o.MRPPVarName;
  s.exclude = o.MRPPExclude;
  s.test = o.IndicatorRandomizationTest != 1;
  s.runs = s.test ? std::max(1, o.IndicatorRandomizationRuns) : 1;
  s.randomOption = o.IndicatorRandomOption;
  s.seed = o.IndicatorRandomSeeds[0];
}

std::string label(const std::string& s) {
  std::string out = s.substr(0, std::min<std::size_t>(s.size(), 8));
  out.resize(8, ' ');
  return out;
}

int rounded(float v) { return static_cast<int>(std::lround(v)); }

// IVTABLE: one table of G values per non-empty column, with each column's mean
// and maximum and the group averages (empty columns count as zeros in them).
void ivTable(TextOut& out, const std::vector<int>& ids, const std::vector<int>& sizes,
             const Matrix& x, const std::vector<bool>& empty, const std::vector<float>& table) {
  const int groups = static_cast<int>(ids.size());
  out.line(std::string(32, ' ') + "Group");
  std::string seq = "                    Sequence:", id = "                  Identifier:",
              count = "             Number of items:";
  for (int g = 0; g < groups; ++g) {
    putI(seq, g + 1, 5);
    putI(id, ids[g], 5);
    putI(count, sizes[g], 5);
  }
  out.line(seq);
  out.line(id);
  out.line(count);
  out.line("    Column     Avg Max MaxGrp");
  std::vector<float> work(groups, 0.0f);
  float maxSum = 0.0f;
  for (int j = 0; j < x.ncols; ++j) {
    if (empty[j]) continue;
    const float* v = table.data() + static_cast<std::size_t>(j) * groups;
    float sum = 0.0f, best = 0.0f;
    int bestGroup = 0;
    for (int g = 0; g < groups; ++g) {
      sum += v[g];
      if (v[g] > best) {
        best = v[g];
        bestGroup = g;
      }
      work[g] += v[g];
    }
    maxSum += best;
    std::string line;
    putI(line, j + 1, 4);
    line += ' ';
    putA(line, x.colname[j], 8);
    putI(line, rounded(sum / static_cast<float>(groups)), 5);
    putI(line, rounded(best), 4);
    putI(line, ids[bestGroup], 7);
    for (int g = 0; g < groups; ++g) putI(line, rounded(v[g]), 5);
    out.line(line);
  }
  float mean = 0.0f;
  for (float& w : work) {
    w /= static_cast<float>(x.ncols);
    mean += w;
  }
  std::string line = "      Averages";
  putI(line, rounded(mean / static_cast<float>(groups)), 4);
  putI(line, rounded(maxSum / static_cast<float>(x.ncols)), 4);
  line += std::string(7, ' ');
  for (float w : work) putI(line, rounded(w), 5);
  out.line(line);
}

void fidelity(RunContext& ctx) {
  Settings s;
  if (!ctx.readOptions([&s](RunContext& c) { readSettings(c, s); })) return;
  if (s.groupingMatrix != 1 && s.groupingMatrix != 2) return ctx.fail(kErrOption);
  RandomState random;
  if (s.test) {
    if (s.randomOption == 1) {
      const RunTime t = ctx.clock();
      s.seed = t.second * 100 + t.hundredths;
    }
    std::int32_t start = -s.seed;
    urand(start, random);
  }
  if (!ctx.openResult()) return;
  TextOut& out = ctx.result;

  std::vector<float> grouping;
  int secondRows = 0;
  if (s.groupingMatrix == 2) {
    Matrix second;
    if (!readMatrix(ctx, fw::files::kWork2, CTX_RDSECOND, "Reading second matrix...",
                    Orientation::Straight, {SIZE_DATA}, second))
      return;
    const int col = findColumn(s.varName, second.colname);
    if (col < 0) return ctx.fail(kErrGroupNotFound);
    grouping = columnOf(second, col);
    secondRows = second.nrows;
  }
  Matrix x;
  if (!readMatrix(ctx, fw::files::kWork, CTX_RDMAIN, "Reading main matrix...",
                  Orientation::Straight, {SIZE_DATA}, x))
    return;
  int groupCol = -1;
  if (s.groupingMatrix == 2) {
    if (x.nrows != secondRows) return ctx.fail(52);  // "Second matrix is not compatible ..."
  } else {
    groupCol = findColumn(s.varName, x.colname);
    if (groupCol < 0) return ctx.fail(kErrGroupNotFound);
    grouping = columnOf(x, groupCol);
  }

  ctx.banner(1, 30, " Indicator Values ");
  ctx.header();
  out.line();
  out.line("Indicator values calculated with method of Dufrene, M. and");
  out.line("P. Legendre.  1997.  Species assemblages and indicator");
  out.line("species: the need for a flexible asymmetrical approach.");
  out.line("Ecological Monographs 67:345-366.");
  out.line();
  out.line();
  out.write("(A80)", {s.description});
  if (!ctx.update("Allocating data to groups...")) return;

  GroupAllocation groups;
  if (const EngineError e = assignGroups(grouping, kMaxGroups, groups))
    return ctx.fail(e.code, e.context, e.row);
  std::vector<int> excluded;
  if (s.exclude >= 2) {
    if (const EngineError e = readExcludedGroups(s.groupingMatrix, kMaxGroups, excluded)) {
      ctx.err = e;
      return;
    }
    out.line();
  }
  int left = 0;
  for (int g = 0; g < groups.count(); ++g)
    if (!isExcluded(groups.id[g], excluded)) ++left;
  if (left == 1) return ctx.fail(kErrOneGroup);
  if (left <= 0) return ctx.fail(kErrNoGroups);
  if (listSingleItemGroups(groups, excluded, out)) return ctx.fail(kErrSingleItem);
  if (!excluded.empty()) {
    std::string line = "\r\n        Code numbers for excluded groups:";
    for (int c : excluded) putI(line, c, 8);
    out.line(line);
  } else {
    out.line();
  }

  // Pruning: the grouping column, the rows of excluded groups; groups renumbered.
  if (groupCol >= 0) removeColumn(x, groupCol);
  std::vector<int> ids, sizes, newNumber(groups.count(), -1), groupOf;
  for (int g = 0; g < groups.count(); ++g)
    if (!isExcluded(groups.id[g], excluded)) {
      newNumber[g] = static_cast<int>(ids.size());
      ids.push_back(groups.id[g]);
      sizes.push_back(groups.size[g]);
    }
  {
    std::vector<float> kept;
    std::vector<std::string> names;
    for (int i = 0; i < x.nrows; ++i) {
      const int g = newNumber[groups.groupOf[i] - 1];
      if (g < 0) continue;
      groupOf.push_back(g);
      names.push_back(x.rowname[i]);
      kept.insert(kept.end(), x.xmat.begin() + static_cast<std::ptrdiff_t>(i) * x.ncols,
                  x.xmat.begin() + static_cast<std::ptrdiff_t>(i + 1) * x.ncols);
    }
    x.xmat = std::move(kept);
    x.rowname = std::move(names);
    x.nrows = static_cast<int>(groupOf.size());
  }
  const int n = x.nrows, p = x.ncols, G = static_cast<int>(ids.size());
  if (!ctx.update("Calculating indicator values and monte carlo test...")) return;
  out.write("(7X,' Groups were defined by values of: ',A8)", {s.varName});
  out.write("(7X,' Input data has:',I6,1X,A8,' by',I6,1X,A8)", {n, x.arows, p, x.acols});

  // Data checks: negative values refused, empty columns set aside.
  std::vector<bool> empty(p, false);
  std::vector<int> emptyCols;
  for (int j = 0; j < p; ++j) {
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
      const float v = x.x(i, j);
      if (v < 0.0f) return ctx.fail(kErrNegative, CTX_RDMAIN);
      sum += v;
    }
    if (!(sum > 0.0f)) {
      empty[j] = true;
      emptyCols.push_back(j);
    }
  }
  if (!emptyCols.empty()) {
    out.line();
    out.line("Empty " + label(x.acols));
    for (int j : emptyCols) out.line("   " + label(x.colname[j]));
  }

  // Run 1: the observed arrangement and its three tables.
  const SpeciesColumns cols = SpeciesColumns::from(x.xmat, n, p);
  IndicatorTables t;
  t.abundance.assign(static_cast<std::size_t>(p) * G, 0.0f);
  t.frequency = t.indicator = t.abundance;
  std::vector<float> observed(p, 0.0f);
  std::vector<int> maxGroup(p, 0);
  {
    std::vector<float> sums;
    std::vector<int> counts;
    for (int j = 0; j < p; ++j) {
      if (empty[j]) continue;
      const std::size_t at = static_cast<std::size_t>(j) * G;
      observed[j] = columnIndicator(cols, j, groupOf, sizes, &t.abundance[at], &t.frequency[at],
                                    &t.indicator[at], maxGroup[j], sums, counts);
    }
  }
  const std::string rows = label(x.arows), colsLabel = label(x.acols);
  out.line();
  out.line();
  out.line("RELATIVE ABUNDANCE in group, % of perfect indication");
  out.line("(average abundance of a given " + colsLabel + " in a given group of " + rows);
  out.line("over the average abundance of that " + colsLabel + " in all " + rows);
  out.line("expressed as a %)");
  ivTable(out, ids, sizes, x, empty, t.abundance);
  out.line();
  out.line();
  out.line("RELATIVE FREQUENCY in group, % of perfect indication");
  out.line("(% of " + rows + " in given group where given " + colsLabel + " is present)");
  ivTable(out, ids, sizes, x, empty, t.frequency);
  out.line();
  out.line();
  out.line("INDICATOR VALUES (% of perfect indication,");
  out.line("based on combining the above values for relative abundance");
  out.line("and relative frequency)");
  ivTable(out, ids, sizes, x, empty, t.indicator);

  // Runs 1..R; from run 2 on the labels are permuted (each run the previous one's).
  const int R = s.runs;
  std::vector<double> sum(p, 0.0), sumSq(p, 0.0);
  std::vector<int> reached(p, 0);
  for (int j = 0; j < p; ++j)
    if (!empty[j]) {
      sum[j] = observed[j];
      sumSq[j] = static_cast<double>(observed[j]) * observed[j];
    }
  int lastPos = 0;
  if (!ctx.gauge(1, R, 1, lastPos)) return;
  std::vector<std::int32_t> labels(groupOf.begin(), groupOf.end()), work(n);
  std::vector<int> batch;
  std::vector<float> maxima;
  std::int64_t present = 0;
  for (const auto& c : cols.rows) present += static_cast<std::int64_t>(c.size());
  const int perBatch = runsPerBatch(n, present + static_cast<std::int64_t>(p) * G);
  for (int firstRun = 2; firstRun <= R; firstRun += perBatch) {
    const int count = std::min(perBatch, R - firstRun + 1);
    batch.resize(static_cast<std::size_t>(count) * n);
    for (int k = 0; k < count; ++k) {
      if (!ctx.gauge(1, R, firstRun + k, lastPos)) return;
      permute(labels, work, random);
      std::copy(labels.begin(), labels.end(), batch.begin() + static_cast<std::ptrdiff_t>(k) * n);
    }
    maxima.assign(static_cast<std::size_t>(count) * p, 0.0f);
    arrangementMaxima(cols, empty, batch, count, sizes, maxima);
    for (int k = 0; k < count; ++k)
      for (int j = 0; j < p; ++j) {
        if (empty[j]) continue;
        const float m = maxima[static_cast<std::size_t>(k) * p + j];
        sum[j] += m;
        sumSq[j] += static_cast<double>(m) * m;
        if (atLeastObserved(m, observed[j])) ++reached[j];
      }
  }

  if (R >= 2) {
    out.line();
    out.line();
    out.line("MONTE CARLO test of significance of observed maximum");
    out.line("indicator value for " + colsLabel);
    out.write("(I6,' permutations.')", {R});
    out.write("('Random number seed:',I12)", {s.seed});
    out.line();
    const std::string rule(52, '-');
    out.line(rule);
    out.line("                                  IV from");
    out.line("                       Observed  randomized");
    out.line("                      Indicator    groups  ");
    out.line("   Column      Maxgrp Value (IV) Mean  S.Dev    p *   ");
    out.line("------------- -------- -------- ----- ------ -------");
    for (int j = 0; j < p; ++j) {
      if (empty[j]) continue;
      const double mean = sum[j] / R;
      // A maximum that never changes has no spread; rounding must not make it negative.
      const double var = std::max(0.0, (sumSq[j] - sum[j] * sum[j] / R) / (R - 1));
      const double pv = (1.0 + reached[j]) / R;
      std::string line;
      putI(line, j + 1, 4);
      line += ' ';
      putA(line, x.colname[j], 8);
      line += ' ';
      putI(line, ids[maxGroup[j]], 8);
      line += ' ';
      putF(line, observed[j], 7, 1);
      putF(line, mean, 7, 1);
      putF(line, std::sqrt(var), 7, 2);
      putF(line, pv, 8, 4);
      out.line(line);
    }
    out.line(rule);
    out.line("* proportion of randomized trials with indicator value ");
    out.line("  equal to or exceeding the observed indicator value.");
    out.line("  p = (1 + number of runs >= observed)/(1 + number of randomized runs)");
    out.line("Maxgrp = Group identifier for group with maximum observed IV");
    out.line();
  }
  out.line(std::string(25, '*') + " Indicator values finished " + std::string(25, '*'));
}

}  // namespace

FW_ENGINE_ENTRY(FIDELITY, fidelity)
