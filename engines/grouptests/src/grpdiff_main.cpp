// GRPDIFF: the multi-response permutation procedure (MRPP). Tests whether sample
// units of a priori groups are more alike within groups than expected by chance,
// from the exact permutation moments of the weighted mean within-group distance
// and a Pearson type III p-value, for all groups together and optionally for
// every pair of groups.
#include <cmath>
#include <string>
#include <vector>

#include "fenwix/engine/distance.h"
#include "fenwix/engine/frame.h"
#include "fenwix/engine/group_codes.h"
#include "fenwix/engine/groups.h"
#include "fenwix/engine/options.h"
#include "fenwix/engine/steptick.h"
#include "fenwix/engine/wkmatrix.h"
#include "fenwix/workfiles.h"
#include "mrpp_common.h"
#include "mrpp_stat.h"

namespace {

using namespace fw::eng;
using namespace fw::grouptests;

struct Settings {
  std::string description;
  int groupingMatrix = 1;
  std::string varName;
  int measure = 1;
  Weighting weighting = Weighting::Size;
  int exclude = 1;
  bool rank = false;
  bool pairwise = false;
};

struct Run {
  RunContext& ctx;
  Settings s;
  Matrix x;
  GroupAllocation groups;
  std::vector<int> excluded;
  PairwiseColumns pairColumns;
};

const char* weightLabel(Weighting w) {
  switch (w) {
    case Weighting::SizeLessOne:
      return "C(I) = (n(I)-1)/sum(n(I)-1)";
    case Weighting::Equal:
      return "C(I) = 1/no.groups";
    case Weighting::Pairs:
      return "C(I) = (n(I)*(n(I)-1))/sum(n(I)*(n(I)-1))";
    case Weighting::Size:
      break;
  }
  return "C(I) = n(I)/sum(n(I))";
}

void readSettings(RunContext& ctx, Settings& s) {
  Options o;
  o.MRPPGroupingMatrix = 1;
  o.MRPPDistance = 1;
  o.MRPPWeight = 1;
  o.MRPPExclude = 1;
  o.MRPPTransform = 1;
  o.MRPPPairwise = 1;
  if (READOPT(o, ctx.err, readerProfileFor(ctx.engine())) != 0) return;
  ctx.title = o.OPTTITLE;
  s.description = o.Description;
  s.groupingMatrix = o.MRPPGroupingMatrix == 2 ? 2 : 1;
  s.varName = o.MRPPVarName;
  s.measure = o.MRPPDistance;
  s.weighting = weightingOf(o.MRPPWeight);
  s.exclude = o.MRPPExclude;
  s.rank = o.MRPPTransform == 2;
  s.pairwise = o.MRPPPairwise == 2;
}

std::string trimmedName(const std::string& s) {
  const std::size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

// A column that neither of two units holds leaves their chi-squared distance, which
// divides by each column's total in the two, undefined: the message names the pair.
std::string emptyInPair(const GroupItems& items, int i, int j) {
  return "The variable is empty in both units compared, " +
         trimmedName(items.names[static_cast<std::size_t>(i)]) + " and " +
         trimmedName(items.names[static_cast<std::size_t>(j)]) +
         ":\nthe chi-squared distance of two units divides by each variable's total in the two.";
}

// The distances `d` taken again from the values as typed, in double, where the singles are
// not the values (10000002.7, held as 10000003): delta and A are then the typed data's.
bool typedDistances(Run& r, const GroupItems& items, DistanceMeasure measure, bool pairwise,
                    std::vector<double>& d) {
  if (const EngineError e = retypeItemDistances(measure, r.x, items, pairwise, d))
    return r.ctx.fail(e), false;
  return true;
}

// Distances among the items in record order as a full double matrix. Each is
// the distance of the two items alone: the chi-squared distance, which uses
// variable totals, is formed pair by pair from the two items' own totals.
bool distances(Run& r, const GroupItems& items, std::vector<double>& d, std::string& name) {
  const int n = items.n, p = items.ncols;
  std::vector<float> data(items.values.begin(), items.values.end());
  d.assign(static_cast<std::size_t>(n) * n, 0.0);
  const auto measure = static_cast<DistanceMeasure>(r.s.measure);
  const StepTick tick = gaugeTick(r.ctx.progress());
  if (measure != DistanceMeasure::ChiSquared) {
    PackedDistances packed;
    const EngineError e = computeDistances(measure, DataView::rowMajor(data, n, p), {}, packed,
                                           name, r.x.colname, tick);
    if (e) return r.ctx.fail(e), false;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < i; ++j)
        d[static_cast<std::size_t>(i) * n + j] = d[static_cast<std::size_t>(j) * n + i] =
            packed(i, j);
    return typedDistances(r, items, measure, false, d);
  }
  std::vector<float> two(static_cast<std::size_t>(2) * p);
  for (int i = 0; i + 1 < n; ++i) {
    if (tick(1, n - 1, i + 1)) return r.ctx.fail(50), false;
    for (int j = i + 1; j < n; ++j) {
      std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(i) * p, p, two.begin());
      std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(j) * p, p, two.begin() + p);
      PackedDistances pair;
      EngineError e =
          computeDistances(measure, DataView::rowMajor(two, 2, p), {}, pair, name, r.x.colname);
      if (e.code == kErrEmptyVariable) e.detail = emptyInPair(items, i, j);
      if (e) return r.ctx.fail(e), false;
      d[static_cast<std::size_t>(i) * n + j] = d[static_cast<std::size_t>(j) * n + i] = pair(1, 0);
    }
  }
  return typedDistances(r, items, measure, true, d);
}

void writeOverallBlock(Run& r, const GroupItems& items, const std::string& measureName,
                       const MrppResult& res) {
  TextOut& out = r.ctx.result;
  const std::string pad(7, ' ');
  out.line();
  out.write("(7X,' Groups were defined by values of: ',A8)", {r.s.varName});
  out.write("(7X,' Input data has: ',I7,1X,A8,' by',I7,1X,A8)",
            {items.n, r.x.arows, items.ncols, r.x.acols});
  out.line(pad + " Weighting option: " + weightLabel(r.s.weighting));
  out.write("(7X,' Distance measure: ',A30)", {measureName});
  if (r.s.rank) out.line(pad + " Distance matrix was rank transformed.");
  // One width for the codes of every group's heading (I6, wider for the widest code and a
  // blank), so that Size and what follows stand in the same columns for every group.
  const int codeColumns = fw::eng::codeColumnsApart(r.groups.id, 6);
  for (int g = 0; g < r.groups.count(); ++g) {
    out.line();
    std::string line = "GROUP:";
    putI(line, g + 1, 5);
    line += "  Code:";
    putI(line, r.groups.id[g], codeColumns);
    line += "  Size:";
    putI(line, r.groups.size[g], 6);
    putGOrUndefined(line, true, res.xi[g], 20, 8);
    line += "= Average distance";
    out.line(line);
    out.line("Members:");
    std::vector<std::string> members;
    for (int i = 0; i < items.n; ++i)
      if (items.ordinal[i] == g) members.push_back(items.names[i]);
    if (!members.empty()) out.write("(8(1X,A8))", {members});
  }
  out.line(" ");
  const auto value = [&](const char* label, bool defined, double v) {
    std::string line = pad + label;
    putGOrUndefined(line, defined, v, 20, 8);
    out.line(line);
  };
  value(" Test statistic: T =", res.hasT, res.t);
  value("    Observed delta =", true, res.delta);
  value("    Expected delta =", true, res.mean);
  value(" Variance of delta =", r.groups.count() > 0 && items.n >= kMinItemsVariance, res.variance);
  value(" Skewness of delta =", res.hasSkewness, res.skewness);
  out.line();
  std::string a = pad + " Chance-corrected within-group agreement, A =";
  putF(a, res.a, 14, 8);
  out.line(a);
  writeAgreementNotes(out);
  out.line();
  std::string p = pad + " Probability of a smaller or equal delta, p =";
  putPOrUndefined(p, res.hasP, res.p, 14, 8);
  out.line(p);
}

// One test on the groups not excluded: group file, distances, statistic, block.
bool test(Run& r, bool pairwise) {
  GroupItems items;
  EngineError e = groupFile(r.x, r.groups, r.excluded, nullptr, r.ctx.result, items);
  if (e) return r.ctx.fail(e), false;
  if (!r.ctx.update("Calculating distance matrix...")) return false;
  std::vector<double> d;
  std::string measureName;
  if (!distances(r, items, d, measureName)) return false;
  if (r.s.rank) {
    if (!r.ctx.update("Ranking distance matrix...")) return false;
    e = rankDistances(d, items.n,
                      {[&](std::string_view caption) { return r.ctx.progress().update(caption); },
                       gaugeTick(r.ctx.progress())});
    if (e) return r.ctx.fail(e.code), false;
  }
  if (!r.ctx.update("Calculating within-group distance statistics...")) return false;
  MrppInput in;
  in.n = items.n;
  in.d = d;
  in.groupOf = items.ordinal;
  in.sizes = r.groups.size;
  in.weighting = r.s.weighting;
  MrppResult res;
  e = mrppStatistic(in, res, gaugeTick(r.ctx.progress()));
  if (e) return r.ctx.fail(e.code), false;
  if (!r.ctx.update("Calculating MRPP statistic.")) return false;
  if (pairwise) {
    r.ctx.result.line(pairwiseLine(r.pairColumns, r.groups.id[0], r.groups.id[1], res.t, res.a,
                                   res.p, res.hasT, res.hasP));
  } else {
    writeOverallBlock(r, items, measureName, res);
  }
  return true;
}

void grpdiff(RunContext& ctx) {
  Run r{ctx, {}, {}, {}, {}, {}};
  if (!ctx.readOptions([&r](RunContext& c) { readSettings(c, r.s); })) return;
  if (!ctx.openResult()) return;
  ctx.scratch(fw::files::kTempFil);

  std::vector<float> grouping;
  int secondRows = 0;
  Matrix::WholeBeyondSingle groupingBeyond;
  if (r.s.groupingMatrix == 2) {
    Matrix second;
    if (!readMatrix(ctx, fw::files::kWork2, CTX_RDSECOND, "Reading second matrix...",
                    Orientation::Straight, {SIZE_DATA}, second))
      return;
    EngineError e;
    const int col = columnOrFailure(r.s.varName, second.colname, kErrGroupNotFound, ctx.result, e);
    if (col < 0) return ctx.fail(e);
    if (!refuseColumnBelowSingle(ctx, second, col, WhichMatrix::Second)) return;
    grouping = columnOf(second, col);
    groupingBeyond = second.wholeBeyondSingle(col);
    secondRows = second.nrows;
  }
  r.x.keepValues = true;  // the distances take the values as typed
  if (!readMatrix(ctx, fw::files::kWork, CTX_RDMAIN, "Reading main matrix...",
                  Orientation::Straight, {SIZE_ROWSQUARE}, r.x))
    return;
  if (!refuseBelowSingle(ctx, r.x, Orientation::Straight)) return;
  int groupCol = -1;
  if (r.s.groupingMatrix == 2) {
    if (r.x.nrows != secondRows) return ctx.fail(kErrNotCompatible);
  } else {
    EngineError e;
    groupCol = columnOrFailure(r.s.varName, r.x.colname, kErrGroupNotFound, ctx.result, e);
    if (groupCol < 0) return ctx.fail(e);
    grouping = columnOf(r.x, groupCol);
    groupingBeyond = r.x.wholeBeyondSingle(groupCol);
  }

  // Groups left out that the variable lacks, or that leave fewer than two, end the run before
  // its report is begun.
  if (r.s.exclude > 1)
    if (const EngineError e = checkExclusionsFirst(
            grouping, {r.s.varName, r.x.rowname, "grouping variable", groupingBeyond}, kMaxGroups,
            r.s.groupingMatrix)) {
      ctx.err = e;
      return;
    }
  ctx.banner(1, 17, " Multi-Response Permutation Procedures (MRPP) ");
  ctx.header();
  ctx.result.line();
  ctx.result.line();
  ctx.result.write("(A80)", {r.s.description});

  if (!ctx.update("Allocating data to groups...")) return;
  EngineError e = assignGroups(grouping, kMaxGroups, r.groups,
                               {r.s.varName, r.x.rowname, "grouping variable", groupingBeyond});
  if (e) return ctx.fail(e);
  if (r.s.exclude > 1) {
    e = readExcludedGroups(r.s.groupingMatrix, kMaxGroups, r.excluded);
    if (!e) e = checkExcludedGroups(r.s.groupingMatrix, r.excluded, r.groups);
    if (e) {
      ctx.err = e;
      return;
    }
  }
  const int remaining = groupsLeft(r.groups, r.excluded);
  if (remaining == 1) return ctx.fail(kErrOneGroup);
  if (remaining <= 0) return ctx.fail(kErrNoGroups);
  if (listSingleItemGroups(r.groups, r.excluded, ctx.result)) return ctx.fail(kErrSingleItemGroup);
  int largest = 0;
  for (int g = 0; g < r.groups.count(); ++g)
    if (!isExcluded(r.groups.id[g], r.excluded)) largest = std::max(largest, r.groups.size[g]);
  if (largest <= 2) return ctx.fail(kErrGroupsTooSmall);
  if (!r.excluded.empty()) listExcludedCodes(r.excluded, ctx.result);
  if (groupCol >= 0) removeColumn(r.x, groupCol);

  overallAndPairwise(
      r, [&](bool pairwise) { return test(r, pairwise); }, ctx.result, "MRPP");
}

}  // namespace

FW_ENGINE_ENTRY(GRPDIFF, grpdiff)
