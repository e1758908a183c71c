// MARGINS: the row and column summary engine. A summary writes the descriptive
// statistics of the rows and/or the columns of the main matrix, optionally once per
// group of rows that a grouping variable of the second matrix defines; an outlier
// analysis ranks the rows or the columns by their average distance to all others.
// The run frame reports the one failure.
#include <string>
#include <utility>
#include <vector>

#include "breakdown.h"
#include "fenwix/engine/distance.h"
#include "fenwix/engine/frame.h"
#include "fenwix/engine/group_codes.h"
#include "fenwix/engine/groups.h"
#include "fenwix/engine/options.h"
#include "fenwix/engine/steptick.h"
#include "fenwix/engine/wkmatrix.h"
#include "fenwix/workfiles.h"
#include "margins_outliers.h"
#include "margins_stats.h"
#include "sheet_size.h"

namespace {

using namespace fw::eng;
using namespace fw::summary::margins;

// RowColOutliersOption
constexpr int kSummary = 1;
constexpr int kOutlierAnalysis = 2;
// The request code: RowColOption for a summary, OutliersOption for an outlier analysis.
enum Request : int { kRows = 1, kColumns = 2, kBoth = 3, kOutlierRows = 4, kOutlierColumns = 5 };

constexpr int kMaxGroups = 100;
constexpr int kNameWidth = 8;

constexpr const char* kCaptionMain = "Reading main matrix...";
constexpr const char* kCaptionRows = "Summarizing rows...";
constexpr const char* kCaptionColumns = "Summarizing columns...";
constexpr const char* kCaptionOutlierRows = "Outlier analysis of rows...";
constexpr const char* kCaptionOutlierColumns = "Outlier analysis of columns...";
constexpr const char* kCaptionRanking = "Ranking average distances...";
constexpr const char* kCaptionWriting = "Writing results.";

struct Settings {
  int kind = 0;     // RowColOutliersOption
  int request = 0;  // Request
  bool breakDown = false;
  std::string breakDownName;  // 8 characters
  std::string description;    // 80 characters
  int output = 0;             // Outlier: 1 graph, 2 list, 3 ranked list, 4 all
  int measure = 0;            // OutlierDistance, 1-based
  float cutoff = 0.0f;
};

void readSettings(RunContext& ctx, Settings& s) {
  Options o;
  o.SummaryBreakDown = 1;  // absent from an older options file: no break-down
  if (READOPT(o, ctx.err, readerProfileFor(ctx.engine())) != 0) return;
  ctx.title = o.OPTTITLE;
  s.kind = o.RowColOutliersOption;
  s.request = s.kind == kOutlierAnalysis ? o.OutliersOption : o.RowColOption;
  s.breakDown = s.kind == kSummary && o.SummaryBreakDown - 1 == 1;
  s.breakDownName = fw::summary::name8(o.SummaryBreakDownName);
  s.description = o.Description;
  s.output = o.Outlier;
  s.measure = o.OutlierDistance;
  s.cutoff = o.Cutoff;
}

bool cancelled(RunContext& ctx) {
  ctx.fail(kErrCancelled);
  return false;
}

bool summarize(RunContext& ctx, const Matrix& x, const Labels& labels, const char* caption) {
  if (!ctx.update(caption)) return false;
  const EngineError e = ROWCOLSTATS(ctx.result, x.xmat, x.nrows, x.ncols, x.rowname, labels,
                                    gaugeTick(ctx.progress()), &x.values);
  if (!e) return true;
  ctx.fail(e.code, e.context);
  return false;
}

// OUTLIERS on the items (rows) of x; `columns` when they are the worksheet's columns.
bool outliers(RunContext& ctx, const Settings& s, const Matrix& x, bool columns,
              const std::string& itemLabel) {
  if (!ctx.update(columns ? kCaptionOutlierColumns : kCaptionOutlierRows)) return false;
  const int n = x.nrows, p = x.ncols;
  if (n < 2) {
    ctx.fail(kErrTooSmall);
    return false;
  }
  if (!ctx.chksize(n, n, SIZE_DATA)) return false;
  DistanceOptions dopt;
  dopt.itemsAreColumns = columns;
  OutlierText text{s.description, itemLabel, {}};
  const auto measure = static_cast<DistanceMeasure>(s.measure);
  const DataView view = DataView::rowMajor(x.xmat, n, p);
  {
    // The measure's checks of the data and its refusals, and its name.
    PackedDistances d;
    if (const EngineError e = computeDistances(measure, view, dopt, d, text.measureName, x.colname,
                                               gaugeTick(ctx.progress()))) {
      ctx.fail(e);
      return false;
    }
  }
  // The distances themselves in double from the values as typed (the worksheet's value beside
  // its single, else the single's decimal): distances among items of small spread beside their
  // size (latitudes of 60.0027 to 60.0036, or 1000060.0027 held as 1000060) keep their digits,
  // and the averages and their spread with them.
  WideDistances d;
  if (const EngineError e =
          computeWideDistances(measure, view, dopt, d, gaugeTick(ctx.progress()), &x.values)) {
    ctx.fail(e);
    return false;
  }
  Ranking rk;
  if (!averageDistances(d, gaugeTick(ctx.progress()), rk)) return cancelled(ctx);
  d = WideDistances{};
  if (!ctx.update(kCaptionRanking)) return false;
  if (!rankAverages(gaugeTick(ctx.progress()), rk)) return cancelled(ctx);
  if (!ctx.update(kCaptionWriting)) return false;

  const int choice = s.output;
  constexpr int kGraph = 1, kList = 2, kRanked = 3, kAll = 4;
  if (choice == kGraph || choice == kAll)
    writeFrequencyGraph(ctx.result, rk, x.rowname, s.cutoff, text);
  if (choice == kList || choice == kAll)
    writeOutlierList(ctx.result, rk, x.rowname, s.cutoff, text);
  if (choice == kRanked || choice == kAll) writeRankedList(ctx.result, rk, x.rowname, text);
  if (choice >= kGraph) writeOutlierStatistics(ctx.result, rk, s.cutoff, text);
  return true;
}

// The groups of the rows by the break-down variable of the second matrix.
bool buildGroups(RunContext& ctx, const Settings& s, GroupAllocation& groups) {
  if (!fw::summary::breakDownGroups(ctx, s.breakDownName, kMaxGroups, groups)) return false;
  if (groups.count() == 1 || groups.count() == 0) {
    ctx.fail(groups.count() == 1 ? kErrOneGroup : kErrNoGroups);
    return false;
  }
  return true;
}

// The summaries of each group of rows in turn.
bool brokenDown(RunContext& ctx, const Settings& s, const Matrix& x,
                const GroupAllocation& groups) {
  const int p = x.ncols;
  TextOut& out = ctx.result;
  out.line();
  out.line("You requested summaries broken down by " + s.breakDownName);
  std::string l = "The output below is divided into";
  putI(l, groups.count(), 4);
  out.line(l + " sections.");
  for (int k = 0; k < groups.count(); ++k) {
    Matrix g;
    g.arows = x.arows;
    g.acols = x.acols;
    if (!g.allocate(groups.size[k], p)) {
      ctx.fail(kErrMemory);
      return false;
    }
    g.colname = x.colname;
    for (int i = 0, row = 0; i < x.nrows; ++i) {
      if (groups.groupOf[i] != k + 1) continue;
      for (int j = 0; j < p; ++j)
        copyCell(g, static_cast<std::size_t>(row) * p + j, x, static_cast<std::size_t>(i) * p + j);
      g.rowname[row++] = x.rowname[i];
    }
    out.line();
    out.line();
    out.line(std::string(99, '+'));
    l = "SUMMARY FOR GROUP";
    putI(l, k + 1, 4);
    l += "   defined by:";
    putCode(l, groups.id[k], 10);
    out.line(l + " = " + s.breakDownName);
    if ((s.request == kRows || s.request == kBoth) &&
        !summarize(ctx, g, {s.description, x.arows, x.acols}, kCaptionRows))
      return false;
    if (s.request == kColumns || s.request == kBoth) {
      Matrix t;
      if (!t.allocate(p, g.nrows)) {
        ctx.fail(kErrMemory);
        return false;
      }
      for (int i = 0; i < g.nrows; ++i)
        for (int j = 0; j < p; ++j)
          copyCell(t, static_cast<std::size_t>(j) * g.nrows + i, g,
                   static_cast<std::size_t>(i) * p + j);
      t.rowname = g.colname;
      if (!summarize(ctx, t, {s.description, x.acols, x.arows}, kCaptionColumns)) return false;
    }
  }
  return true;
}

void margins(RunContext& ctx) {
  if (!ctx.openResult()) return;
  Settings s;
  if (!ctx.readOptions([&s](RunContext& c) { readSettings(c, s); })) return;
  if (s.kind == kSummary)
    ctx.banner(2, 30, " Data Summarization ");
  else if (s.kind == kOutlierAnalysis)
    ctx.banner(2, 30, " Outlier Analysis ");
  else
    return ctx.fail(kErrUnknownOption);
  ctx.header();
  const bool known = s.kind == kSummary ? s.request >= kRows && s.request <= kBoth
                                        : s.request == kOutlierRows || s.request == kOutlierColumns;
  if (!known) return ctx.fail(kErrUnknownOption);

  if (s.breakDown) {
    GroupAllocation groups;
    if (!buildGroups(ctx, s, groups)) return;
    Matrix x;
    x.keepValues = true;  // the statistics take the values as typed
    if (!readMatrix(ctx, fw::files::kWork, CTX_RDMAIN, kCaptionMain, Orientation::Straight,
                    {SIZE_DATA}, x))
      return;
    if (!refuseBelowSingle(ctx, x, Orientation::Straight)) return;
    if (static_cast<std::size_t>(x.nrows) != groups.groupOf.size())
      return ctx.fail(kErrNotCompatible);
    if (!brokenDown(ctx, s, x, groups)) return;
  } else {
    if (s.request == kRows || s.request == kBoth || s.request == kOutlierRows) {
      Matrix x;
      x.keepValues = true;  // the statistics and the distances take the values as typed
      if (!readMatrix(ctx, fw::files::kWork, CTX_RDMAIN, kCaptionMain, Orientation::Straight,
                      {SIZE_DATA}, x))
        return;
      if (!refuseBelowSingle(ctx, x, Orientation::Straight)) return;
      const bool done = s.request == kOutlierRows
                            ? outliers(ctx, s, x, false, x.arows)
                            : summarize(ctx, x, {s.description, x.arows, x.acols}, kCaptionRows);
      if (!done) return;
    }
    if (s.request == kColumns || s.request == kBoth || s.request == kOutlierColumns) {
      // The columns become the items: the labels change places with the counts.
      Matrix x;
      x.keepValues = true;
      if (!readMatrix(ctx, fw::files::kWork, CTX_RDMAIN, kCaptionMain, Orientation::Transposed, {},
                      x))
        return;
      if (!refuseBelowSingle(ctx, x, Orientation::Transposed)) return;
      std::swap(x.arows, x.acols);
      const bool done = s.request == kOutlierColumns
                            ? outliers(ctx, s, x, true, x.arows)
                            : summarize(ctx, x, {s.description, x.arows, x.acols}, kCaptionColumns);
      if (!done) return;
    }
  }
  ctx.banner(1, 30, " Analysis completed ");
}

}  // namespace

FW_ENGINE_ENTRY(MARGINS, margins)
