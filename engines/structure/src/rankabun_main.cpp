// RANKABUN: dominance curves. Summarizes every column (species) of the main
// matrix: total, frequency, mean, spread, log of the total, and the ranks by
// total and by frequency; prints them and writes them as the worksheet
// DOMIN.WK1, one row per species, for the rank-abundance and rank-frequency
// curves of the scatterplot. The run frame reports the one failure.
#include <cmath>
#include <string>
#include <vector>

#include "fenwix/engine/frame.h"
#include "fenwix/engine/options.h"
#include "fenwix/engine/outfile.h"
#include "fenwix/engine/wkmatrix.h"
#include "fenwix/engine/wkread.h"
#include "fenwix/structure/rankabun.h"
#include "fenwix/workfiles.h"

namespace {

using namespace fw::eng;
using namespace fw::structure::rankabun;

constexpr const char* kCaptionReading = "Reading main matrix...";
constexpr const char* kCaptionSummarizing = "Summarizing columns...";
constexpr const char* kCaptionRanks = "Calculating ranks...";
constexpr const char* kCaptionWriting = "Writing results...";
constexpr int kMinColumns = 3;

void readSettings(RunContext& ctx) {
  Options o;
  if (READOPT(o, ctx.err, readerProfileFor(ctx.engine())) != 0) return;
  ctx.title = o.OPTTITLE;
}

void writeTable(TextOut& out, const Matrix& x, const std::vector<float>& table) {
  out.line();
  out.line();
  out.write("(A8,1X,A,A)", {x.acols, "RankAbun   Log(SumAbund)       Sum     RankFreq   Freq",
                            "      Mean         S.Dev.           CV%         V/M"});
  const Format row("(A8,1X,I8,2G15.6,I9,I7,2G15.6)");
  std::string line;
  for (int j = 0; j < x.ncols; ++j) {
    const float* s = table.data() + static_cast<std::size_t>(j) * kStatCount;
    // The ranks and the frequency are whole-numbered reals, printed truncated; a CV or a
    // V/M too wide for F12.4 with a blank before it (abundances from about 1e7 up), or
    // below 0.1, where four decimals keep fewer than four of its digits (2.239e-4 would
    // read "0.0002"), takes the exponent form of the same width, so that the two never
    // run together, read as zero or lose their digits.
    line = row({x.colname[j], static_cast<int>(s[RankAbun]), s[LogSum], s[Sum],
                static_cast<int>(s[RankFreq]), static_cast<int>(s[Freq]), s[Mean], s[SDev]});
    line.resize(line.size() - 2);  // the record's CR LF
    for (Stat k : {CV, VM}) {
      putX(line, 1);
      if (s[k] != 0.0f && std::fabs(s[k]) < 0.1f)
        putE(line, s[k], 11, 5);
      else
        putFOrE(line, s[k], 11, 4);
    }
    out.line(line);
  }
  out.line(std::string(119, '-'));
  out.line();
  out.line();
  out.line("Writing spreadsheet containing species abundances to DOMIN.WK1.");
  out.line("If you wish to use this spreadsheet for purposes other than");
  out.line("Fenwix`s dominance curves, rename the file before running dominance");
  out.line("curves again.");
}

void rankabun(RunContext& ctx) {
  if (!ctx.result.openReplacing(fw::files::kResult))
    return failOpening(ctx, ctx.result, fw::files::kResult, kErrOpenFile, CTX_WRRESULT);
  if (!ctx.readOptions(readSettings)) return;
  ctx.banner(2, 37, " Dominance Curves ");
  ctx.header();

  if (!ctx.update(kCaptionReading)) return;
  WkInput in;
  if (!in.open(fw::files::kWork)) return ctx.fail(kErrOpenInput, CTX_RDMAIN);
  Matrix x;
  EngineError e;
  if (READ1(in, x, e) != 0) return ctx.fail(e, CTX_RDMAIN);
  const int n = x.nrows, p = x.ncols;
  if (p < kMinColumns) return ctx.fail(kErrFewColumns);
  if (!ctx.chksize(n, p, SIZE_DATA)) return;
  x.keepValues = true;  // the values as typed beside their singles (a matrix of counts keeps none)
  if (!x.allocate(n, p)) return ctx.fail(kErrMemory);
  if (READ24(in, x, Orientation::Straight, &ctx.progress(), e) != 0) return ctx.fail(e, CTX_RDMAIN);
  if (!in.close()) return ctx.fail(kErrClose, CTX_RDMAIN);
  if (!refuseBelowSingle(ctx, x, Orientation::Straight)) return;

  if (!ctx.update(kCaptionSummarizing)) return;
  const DataView data = DataView::rowMajor(x.xmat, n, p);
  std::vector<float> table(static_cast<std::size_t>(p) * kStatCount);
  int lastPos = 0;
  for (int j = 0; j < p; ++j) {
    if (!ctx.gauge(1, p, j + 1, lastPos)) return;
    if (const int code = columnStats(data, j, table, &x.values)) return ctx.fail(code);
  }

  // Statistics beyond single precision (abundances from about 1e19 up, or near 1e-40) have
  // nothing to print or to offer as a matrix: the run stops, naming the species.
  for (int j = 0; j < p; ++j)
    for (int k = 0; k < kStatCount; ++k)
      if (!std::isfinite(table[static_cast<std::size_t>(j) * kStatCount + k])) {
        ctx.result.line();
        ctx.result.line("Statistics of " + x.colname[j] + " are beyond single precision.");
        return ctx.fail(kErrStatisticRange);
      }
  if (!ctx.update(kCaptionRanks)) return;
  rankColumns(table, p, Sum, RankAbun);
  if (!ctx.update(kCaptionRanks)) return;
  rankColumns(table, p, Freq, RankFreq);
  if (!ctx.update(kCaptionRanks)) return;

  if (!ctx.update(kCaptionWriting)) return;
  writeTable(ctx.result, x, table);

  // One row per species: the statistics under their names.
  Matrix sheet;
  sheet.arows = x.acols;
  sheet.acols = "Params";
  if (!sheet.allocate(p, kStatCount)) return ctx.fail(kErrMemory);
  sheet.xmat = std::move(table);
  sheet.rowname = x.colname;
  for (int k = 0; k < kStatCount; ++k) sheet.colname[k] = std::string(kStatNames[k]);
  sheet.vartype.assign(sheet.vartype.size(), 'Q');
  int sheetPos = 0;
  if (!writeMatrix(ctx, fw::files::kDominance, sheet, Orientation::Straight, true, sheetPos,
                   CTX_WRDISTSS))
    return;
  ctx.banner(1, 35, " Calculations finished ");
}

}  // namespace

FW_ENGINE_ENTRY(RANKABUN, rankabun)
