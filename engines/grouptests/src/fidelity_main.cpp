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
#include "fenwix/engine/parallel.h"
#include "fenwix/engine/random.h"
#include "fenwix/engine/randomization_tests.h"
#include "fenwix/engine/wkmatrix.h"
#include "fenwix/formats/moments.h"
#include "fenwix/workfiles.h"
#include "fidelity_report.h"
#include "indicator.h"
#include "mrpp_common.h"

namespace {

using namespace fw::eng;
using namespace fw::grouptests;
using namespace fw::grouptests::fidelity_report;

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

// The main matrix and the grouping variable (from the main or the second matrix);
// groupCol is the grouping column of the main matrix, -1 when it is in the second.
bool readData(RunContext& ctx, const Settings& s, Matrix& x, std::vector<float>& grouping,
              Matrix::WholeBeyondSingle& beyond, int& groupCol) {
  int secondRows = 0;
  if (s.groupingMatrix == 2) {
    Matrix second;
    if (!readMatrix(ctx, fw::files::kWork2, CTX_RDSECOND, "Reading second matrix...",
                    Orientation::Straight, {SIZE_DATA}, second))
      return false;
    EngineError e;
    const int col = columnOrFailure(s.varName, second.colname, kErrGroupNotFound, ctx.result, e);
    if (col < 0) return ctx.fail(e), false;
    if (!refuseColumnBelowSingle(ctx, second, col, WhichMatrix::Second)) return false;
    grouping = columnOf(second, col);
    beyond = second.wholeBeyondSingle(col);
    secondRows = second.nrows;
  }
  x.keepValues = true;  // the test's indicator values take the values as typed
  if (!readMatrix(ctx, fw::files::kWork, CTX_RDMAIN, "Reading main matrix...",
                  Orientation::Straight, {SIZE_DATA}, x))
    return false;
  if (!refuseBelowSingle(ctx, x, Orientation::Straight)) return false;
  groupCol = -1;
  if (s.groupingMatrix == 2) {
    if (x.nrows != secondRows) return ctx.fail(52), false;  // "Second matrix is not compatible ..."
  } else {
    EngineError e;
    groupCol = columnOrFailure(s.varName, x.colname, kErrGroupNotFound, ctx.result, e);
    if (groupCol < 0) return ctx.fail(e), false;
    grouping = columnOf(x, groupCol);
    beyond = x.wholeBeyondSingle(groupCol);
  }
  return true;
}

// Allocates the rows to groups, applies and lists the exclusions, and keeps in x
// only the rows of the groups left (without the grouping column).
bool allocate(RunContext& ctx, const Settings& s, const std::vector<float>& grouping,
              const Matrix::WholeBeyondSingle& beyond, int groupCol, Matrix& x, Groups& kept) {
  TextOut& out = ctx.result;
  GroupAllocation groups;
  if (const EngineError e = assignGroups(grouping, kMaxGroups, groups,
                                         {s.varName, x.rowname, "grouping variable", beyond}))
    return ctx.fail(e), false;
  std::vector<int> excluded;
  if (s.exclude >= 2) {
    EngineError e = readExcludedGroups(s.groupingMatrix, kMaxGroups, excluded);
    if (!e) e = checkExcludedGroups(s.groupingMatrix, excluded, groups);
    if (e) {
      ctx.err = e;
      return false;
    }
    out.line();
  }
  const int left = groupsLeft(groups, excluded);
  if (left == 1) return ctx.fail(kErrOneGroup), false;
  if (left <= 0) return ctx.fail(kErrNoGroups), false;
  if (listSingleItemGroups(groups, excluded, out)) return ctx.fail(kErrSingleItemGroup), false;
  writeExclusions(out, excluded);

  if (groupCol >= 0) removeColumn(x, groupCol);
  std::vector<int> newNumber(groups.count(), -1);
  for (int g = 0; g < groups.count(); ++g)
    if (!isExcluded(groups.id[g], excluded)) {
      newNumber[g] = static_cast<int>(kept.ids.size());
      kept.ids.push_back(groups.id[g]);
      kept.sizes.push_back(groups.size[g]);
    }
  std::vector<float> values;
  std::vector<std::string> names;
  for (int i = 0; i < x.nrows; ++i) {
    const int g = newNumber[groups.groupOf[i] - 1];
    if (g < 0) continue;
    kept.groupOf.push_back(g);
    names.push_back(x.rowname[i]);
    values.insert(values.end(), x.xmat.begin() + static_cast<std::ptrdiff_t>(i) * x.ncols,
                  x.xmat.begin() + static_cast<std::ptrdiff_t>(i + 1) * x.ncols);
  }
  x.xmat = std::move(values);
  x.rowname = std::move(names);
  x.nrows = static_cast<int>(kept.groupOf.size());
  return true;
}

// Refuses negative values (false) and marks the empty columns, which the report lists.
bool checkColumns(RunContext& ctx, const Matrix& x, std::vector<bool>& empty) {
  const int n = x.nrows, p = x.ncols;
  empty.assign(p, false);
  std::vector<int> emptyCols;
  for (int j = 0; j < p; ++j) {
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
      const float v = x.x(i, j);
      if (v < 0.0f) return ctx.fail(kErrNegativeInFile, CTX_RDMAIN), false;
      sum += v;
    }
    if (!(sum > 0.0f)) {
      empty[j] = true;
      emptyCols.push_back(j);
    }
  }
  writeEmptyColumns(ctx.result, x, emptyCols);
  return true;
}

Observed observe(const SpeciesColumns& cols, const std::vector<bool>& empty, const Groups& g) {
  const int p = cols.p, G = static_cast<int>(g.ids.size());
  Observed o;
  o.tables.abundance.assign(static_cast<std::size_t>(p) * G, 0.0f);
  o.tables.frequency = o.tables.indicator = o.tables.abundance;
  o.maximum.assign(p, 0.0f);
  o.exact.assign(p, 0.0);
  o.maxGroup.assign(p, 0);
  std::vector<float> sums;
  std::vector<double> exactSums;
  std::vector<int> counts;
  for (int j = 0; j < p; ++j) {
    if (empty[j]) continue;
    const std::size_t at = static_cast<std::size_t>(j) * G;
    o.maximum[j] = columnIndicator(cols, j, g.groupOf, g.sizes, &o.tables.abundance[at],
                                   &o.tables.frequency[at], &o.tables.indicator[at], o.maxGroup[j],
                                   sums, counts);
    o.exact[j] = exactIndicator(cols, j, g.groupOf, g.sizes, exactSums, counts);
  }
  return o;
}

// Per column, over runs 1..R (run 1 the observed arrangement): the mean and spread of the
// largest indicator values, taken run by run (Welford), and the randomized runs reaching the
// observed one.
struct MonteCarlo {
  std::vector<fw::stats::RunningSpread> spread;
  std::vector<int> reached;
};

// Runs 2..R, each permuting the previous run's labels; false when cancelled.
bool monteCarlo(RunContext& ctx, const Settings& s, RandomState& random, const SpeciesColumns& cols,
                const std::vector<bool>& empty, const Groups& g, const Observed& o,
                MonteCarlo& mc) {
  const int n = cols.n, p = cols.p, G = static_cast<int>(g.ids.size()), R = s.runs;
  mc.spread.assign(p, {});
  mc.reached.assign(p, 0);
  for (int j = 0; j < p; ++j)
    if (!empty[j]) mc.spread[j].add(o.exact[j]);
  int lastPos = 0;
  if (!ctx.gauge(1, R, 1, lastPos)) return false;
  std::vector<std::int32_t> labels(g.groupOf.begin(), g.groupOf.end()), work(n);
  std::vector<int> batch;
  std::vector<double> maxima;
  std::int64_t present = 0;
  for (const auto& c : cols.rows) present += static_cast<std::int64_t>(c.size());
  const int perBatch = runsPerBatch(n, present + static_cast<std::int64_t>(p) * G, workerCount());
  const double relative = exactRelativeBound(n, G);
  for (int firstRun = 2; firstRun <= R; firstRun += perBatch) {
    const int count = std::min(perBatch, R - firstRun + 1);
    batch.resize(static_cast<std::size_t>(count) * n);
    for (int k = 0; k < count; ++k) {
      if (!ctx.gauge(1, R, firstRun + k, lastPos)) return false;
      permute(labels, work, random);
      std::copy(labels.begin(), labels.end(), batch.begin() + static_cast<std::ptrdiff_t>(k) * n);
    }
    maxima.assign(static_cast<std::size_t>(count) * p, 0.0);
    arrangementMaxima(cols, empty, batch, count, g.sizes, maxima);
    for (int k = 0; k < count; ++k)
      for (int j = 0; j < p; ++j) {
        if (empty[j]) continue;
        const double m = maxima[static_cast<std::size_t>(k) * p + j];
        mc.spread[j].add(m);
        if (indicatorReaches(m, o.exact[j], relative)) ++mc.reached[j];
      }
  }
  return true;
}

// Per column, the mean and standard deviation of the largest indicator values over
// all runs and p, the proportion of runs reaching the observed one (the observed run
// counted).
MonteCarloSummary summarize(const MonteCarlo& mc, const std::vector<bool>& empty, int runs) {
  const int p = static_cast<int>(mc.spread.size()), R = runs;
  MonteCarloSummary out;
  out.mean.assign(p, 0.0);
  out.sd.assign(p, 0.0);
  out.p.assign(p, 0.0);
  for (int j = 0; j < p; ++j) {
    if (empty[j]) continue;
    out.mean[j] = mc.spread[j].sum() / R;
    out.sd[j] = std::sqrt(mc.spread[j].variance());
    out.p[j] = (1.0 + mc.reached[j]) / R;
  }
  return out;
}

void fidelity(RunContext& ctx) {
  Settings s;
  if (!ctx.readOptions([&s](RunContext& c) { readSettings(c, s); })) return;
  if (s.groupingMatrix != 1 && s.groupingMatrix != 2) return ctx.fail(kErrUnknownOption);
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

  Matrix x;
  std::vector<float> grouping;
  int groupCol = -1;
  Matrix::WholeBeyondSingle beyond;
  if (!readData(ctx, s, x, grouping, beyond, groupCol)) return;
  // Groups left out that the variable lacks, or that leave fewer than two, end the run before
  // its report is begun.
  if (s.exclude >= 2)
    if (const EngineError e =
            checkExclusionsFirst(grouping, {s.varName, x.rowname, "grouping variable", beyond},
                                 kMaxGroups, s.groupingMatrix)) {
      ctx.err = e;
      return;
    }
  writeHead(ctx, s.description);
  if (!ctx.update("Allocating data to groups...")) return;
  Groups groups;
  if (!allocate(ctx, s, grouping, beyond, groupCol, x, groups)) return;
  if (!ctx.update("Calculating indicator values and monte carlo test...")) return;
  out.write("(7X,' Groups were defined by values of: ',A8)", {s.varName});
  out.write("(7X,' Input data has:',I6,1X,A8,' by',I6,1X,A8)",
            {x.nrows, x.arows, x.ncols, x.acols});
  std::vector<bool> empty;
  if (!checkColumns(ctx, x, empty)) return;

  const SpeciesColumns cols = SpeciesColumns::from(x.xmat, x.nrows, x.ncols, &x.values);
  const Observed observed = observe(cols, empty, groups);
  writeTables(out, x, groups, empty, observed.tables);
  MonteCarlo mc;
  if (!monteCarlo(ctx, s, random, cols, empty, groups, observed, mc)) return;
  if (s.runs >= 2)
    writeMonteCarlo(out, s.runs, s.seed, x, groups, empty, observed, summarize(mc, empty, s.runs));
  out.line(std::string(25, '*') + " Indicator values finished " + std::string(25, '*'));
}

}  // namespace

FW_ENGINE_ENTRY(FIDELITY, fidelity)
