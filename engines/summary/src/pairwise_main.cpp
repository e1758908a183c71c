// PAIRWISE: the distance matrix engine. Reads the main matrix, computes the
// distances (or correlation coefficients) among its rows with the shared distance
// kernel, and writes them to the result file, to a spreadsheet file, or to both,
// as a square matrix or a list of pairs. The run frame reports the one failure.
#include <utility>

#include "fenwix/engine/distance.h"
#include "fenwix/engine/frame.h"
#include "fenwix/engine/option_checks.h"
#include "fenwix/engine/options.h"
#include "fenwix/engine/steptick.h"
#include "fenwix/engine/typed_values.h"
#include "fenwix/engine/wkmatrix.h"
#include "fenwix/formats/text.h"
#include "fenwix/workfiles.h"
#include "pairwise.h"
#include "pairwise_report.h"
#include "pairwise_sheets.h"

namespace {

using namespace fw::eng;
using namespace fw::summary::pairwise;

constexpr const char* kCaptionReading = "Reading first matrix...";
constexpr const char* kCaptionDistances = "Calculating distance matrix...";
constexpr int kPathWidth = 240;
constexpr int kResultOnly = 1;       // WriteTo
constexpr int kSpreadsheetOnly = 2;  // WriteTo
constexpr int kCorrelationMeasure = static_cast<int>(DistanceMeasure::Correlation);

std::string trimmed(std::string_view s) { return std::string(fw::text::trim(s)); }

PairFormat formatOf(int code) {
  if (code == static_cast<int>(PairFormat::Full)) return PairFormat::Full;
  if (code == static_cast<int>(PairFormat::ListByNumbers)) return PairFormat::ListByNumbers;
  return PairFormat::ListByNames;
}

SheetType sheetTypeOf(int code) {
  if (code == static_cast<int>(SheetType::Worksheet)) return SheetType::Worksheet;
  if (code == static_cast<int>(SheetType::CommaDelimited)) return SheetType::CommaDelimited;
  return SheetType::None;
}

// The options reader with the engine's presets for items an older file may lack,
// then the decoding. The radio groups keep their "any other value" meaning; the
// two check boxes must be 1 or 2 (code 15 with the item otherwise).
void readSettings(RunContext& ctx, Settings& s) {
  Options o;
  o.Distance = 1;
  o.WriteSpreadsheetFile = std::string(kPathWidth, ' ');
  o.IncludeFENWIXHeader = 1;
  o.DistanceCorrelation = 1;
  if (READOPT(o, ctx.err, readerProfileFor(ctx.engine())) != 0) return;
  ctx.title = o.OPTTITLE;
  s.description = o.Description;
  s.resultOutput = o.WriteTo != kSpreadsheetOnly;
  s.sheetOutput = o.WriteTo != kResultOnly;
  s.sheetTypeCode = o.SpreadsheetFileType;
  s.sheetType = sheetTypeOf(o.SpreadsheetFileType);
  s.sheetPath = trimmed(o.WriteSpreadsheetFile);
  s.format = formatOf(o.DistanceMatrixFormat);
  OptionDecoder dec(ctx.err, o);
  s.correlation = dec.flag(o.DistanceCorrelation);
  if (s.sheetOutput && s.format == PairFormat::Full) s.headerRows = dec.flag(o.IncludeFENWIXHeader);
  s.measure = s.correlation ? kCorrelationMeasure : o.Distance;
}

// Ends the run when a result-file section could not be written.
bool resultWritten(RunContext& ctx) {
  if (ctx.result.ok()) return true;
  ctx.fail(0, CTX_WRRESULT);
  return false;
}

bool writeSpreadsheet(RunContext& ctx, const Settings& s, const Items& items, int& lastPos) {
  EngineError e;
  if (s.sheetType != SheetType::None && s.sheetPath.empty()) {
    ctx.fail(kErrNoSheetName, CTX_WRDISTSS);
    return false;
  }
  switch (s.sheetType) {
    case SheetType::None:
      return true;
    case SheetType::CommaDelimited:
      ctx.result.line();
      ctx.result.line("Writing distance matrix to " + s.sheetPath);
      ctx.result.line();
      e = writeCommaDelimited(s.sheetPath, items, s.format, s.headerRows, ctx.progress(), lastPos);
      break;
    case SheetType::Worksheet:
      if (s.format == PairFormat::Full) {
        const int n = items.d.items();
        Matrix sq;
        sq.nrows = sq.ncols = n;
        sq.arows = sq.acols = std::string(items.label);
        sq.xmat = items.d.toSquare();  // symmetric: column order is row order
        sq.rowname.assign(items.names.begin(), items.names.end());
        sq.colname = sq.rowname;
        sq.vartype.assign(static_cast<std::size_t>(n), 'Q');
        return writeMatrix(ctx, s.sheetPath, sq, Orientation::Straight, s.headerRows, lastPos,
                           CTX_WRDISTSS);
      }
      e = writeWorksheetList(s.sheetPath, items, s.format, ctx.progress(), lastPos);
      break;
  }
  if (!e) return true;
  ctx.fail(e);
  return false;
}

void pairwise(RunContext& ctx) {
  Settings s;
  if (!ctx.readOptions([&s](RunContext& c) { readSettings(c, s); })) return;

  Matrix x;
  x.keepValues = true;  // the distances take the values as typed
  if (!readMatrix(ctx, fw::files::kWork, CTX_RDMAIN, kCaptionReading, Orientation::Straight,
                  {SIZE_ROWSQUARE}, x))
    return;
  if (!refuseBelowSingle(ctx, x, Orientation::Straight)) return;
  const int n = x.nrows, p = x.ncols;

  if (!ctx.openResult()) return;
  ctx.banner(2, 19, " Writing distance matrix ");
  ctx.header();
  ctx.result.write("(A80)", {s.description});
  writeDataBlock(ctx.result, n, p, x.arows, x.acols);
  writeOptionsSummary(ctx.result, s);
  if (!resultWritten(ctx)) return;

  if (!ctx.update(kCaptionDistances)) return;
  DistanceOptions dopt;
  dopt.similarity = s.correlation;
  PackedDistances d;
  std::string measureName;
  const auto measure = static_cast<DistanceMeasure>(s.measure);
  const DataView view = DataView::rowMajor(x.xmat, n, p);
  // Written as typed: 10000002.7 is held as 10000003, and the singles of latitudes of 60.0027
  // to 60.0036 keep a few digits of their differences. A matrix of counts keeps the pass in
  // single, at its cost.
  if (const EngineError e =
          singlesAreTyped(x) ? computeDistances(measure, view, dopt, d, measureName, x.colname,
                                                gaugeTick(ctx.progress()))
                             : computeTypedDistances(measure, view, dopt, d, measureName, x.colname,
                                                     gaugeTick(ctx.progress()), &x.values))
    return ctx.fail(e);
  writeMeasureLine(ctx.result, measureName);
  if (!resultWritten(ctx)) return;

  // Only the distances and the item names are needed from here on.
  std::vector<std::string> names = std::move(x.rowname);
  const std::string label = x.arows;
  x = Matrix{};

  int lastPos = 0;
  const Items items{d, names, label};
  if (s.sheetOutput && !writeSpreadsheet(ctx, s, items, lastPos)) return;

  if (s.resultOutput) {
    if (s.format == PairFormat::Full)
      PRINTDIST(ctx.result, d, names, s.correlation);
    else
      writePairList(ctx.result, d, names, label, s.format);
    if (!ctx.result.ok()) return ctx.fail(kErrWriteOutput, CTX_WRRESULT);
  }
  ctx.banner(1, 29, " Distance matrix written ");
}

}  // namespace

FW_ENGINE_ENTRY(PAIRWISE, pairwise)
