// PORTER: converts a matrix between the worksheet and the side formats. The
// options choose the direction (import 1, export 2), the format (1 old matrix,
// 2 compact, 3 condensed, 4 list, 5 comma-delimited, 6 comma-delimited without a
// report: the add-in exchange), the matrix (main 1, second 2) and the files.
// Imports write TEMP.WK1 / TEMP2.WK1 (or the named worksheet for format 6);
// exports read the named worksheet (or WORK.WK1 / WORK2.WK1) and write the
// export file, with a report in RESULT.TXT unless quiet.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "fenwix/datamod/compact.h"
#include "fenwix/datamod/condensed.h"
#include "fenwix/datamod/csvformat.h"
#include "fenwix/datamod/listformat.h"
#include "fenwix/datamod/oldformat.h"
#include "fenwix/engine/frame.h"
#include "fenwix/engine/importable.h"
#include "fenwix/engine/option_checks.h"
#include "fenwix/engine/options.h"
#include "fenwix/engine/wkmatrix.h"
#include "fenwix/formats/charset.h"
#include "fenwix/formats/csv.h"
#include "fenwix/formats/export_paths.h"
#include "fenwix/formats/import_paths.h"
#include "fenwix/formats/text.h"
#include "fenwix/platform/files.h"
#include "fenwix/workfiles.h"

namespace {

namespace fs = std::filesystem;
using namespace fw::eng;

enum Direction : int { kImport = 1, kExport = 2 };
enum FileType : int { kOld = 1, kCompact = 2, kCondensed = 3, kList = 4, kCsv = 5, kCsvQuiet = 6 };
// The imports PORTER reads are the list's; the compact data go in through DIGEST.
static_assert(fw::imports::porterImport(kOld)->kind == fw::imports::ImportKind::OldMatrix &&
              fw::imports::porterImport(kCondensed)->kind == fw::imports::ImportKind::Condensed &&
              fw::imports::porterImport(kList)->kind == fw::imports::ImportKind::List &&
              fw::imports::porterImport(kCsv)->kind == fw::imports::ImportKind::CommaDelimited &&
              fw::imports::porterImport(kCsvQuiet)->kind ==
                  fw::imports::ImportKind::AddInExchange &&
              fw::imports::porterImport(kCompact) == nullptr);
// So are the exports, each read back by the import of its format.
static_assert(fw::exports::porterExport(kOld)->kind == fw::exports::ExportKind::OldMatrix &&
              fw::exports::porterExport(kCompact)->kind == fw::exports::ExportKind::Compact &&
              fw::exports::porterExport(kCondensed)->kind == fw::exports::ExportKind::Condensed &&
              fw::exports::porterExport(kList)->kind == fw::exports::ExportKind::List &&
              fw::exports::porterExport(kCsv)->kind == fw::exports::ExportKind::CommaDelimited &&
              fw::exports::porterExport(kCsvQuiet)->kind == fw::exports::ExportKind::AddInExchange);
enum Target : int { kMain = 1, kSecond = 2 };

constexpr int kMaxDcara = 3;  // 1 DCA, 2 RA, 3 TWINSPAN
constexpr std::size_t kPathColumns = 240;

// Gauge captions and report lines.
constexpr const char* kCapReadMain = "Reading main matrix...";
constexpr const char* kCapReadSecond = "Reading second matrix...";
constexpr const char* kCapWriteSheet = "Writing main matrix...";
constexpr const char* kCapImportOld = "Importing from old Fenwix format...";
constexpr const char* kCapImportCsv = "Importing from *.csv format...";
constexpr const char* kCapExportOld = "Writing file in old Fenwix format.";
constexpr const char* kCapExportCsv = "Writing data in *.csv format...";
constexpr const char* kExportTitle = " Exporting Data ";
constexpr const char* kImportTitle = " Importing Data ";
constexpr const char* kListTitle = " Importing Database Format File ";
constexpr const char* kCsvTitle = " Importing Comma-delimited File ";
constexpr const char* kImportFile = "     Import file: ";
constexpr const char* kExportDone = " Export completed ";
constexpr const char* kImportDone = " Import completed ";
constexpr const char* kFromMain = "     Exporting from main matrix.";
constexpr const char* kFromSecond = "     Exporting from second matrix.";
constexpr const char* kIntoMain = "     Importing into main matrix.";
constexpr const char* kIntoSecond = "     Importing into second matrix.";
constexpr const char* kOutputFile = "     Output file: ";
constexpr const char* kInputFile = "     Input file: ";
constexpr const char* kSecondSkipped =
    "     Warning: the second matrix in the file was not imported:";
constexpr const char* kSecondTaken = "     the first matrix was imported as the second matrix.";
constexpr const char* kSecondImported =
    "     The file's second matrix was imported as the new second matrix.";
struct Run {
  RunContext& ctx;
  Options opt;
  int target = kMain;  // ModifyOption as read; checked where a default file hangs on it
  int lastPos = 0;     // the gauge position, kept for the whole run

  bool main() const { return target != kSecond; }
  int matrixContext() const { return main() ? CTX_RDMAIN : CTX_RDSECOND; }

  // The default file of the matrix, or an empty path after error 199.
  fs::path byTarget(const char* mainFile, const char* secondFile) {
    OptionDecoder d(ctx.err);
    const int t = d.choice(target, 2);
    if (!d.ok()) {
      ctx.fail(ctx.err);
      return {};
    }
    return t == 0 ? mainFile : secondFile;
  }

  void importFile();
  void exportFile();
  bool importOld(LineReader& in, WkOutput& out);
  bool importCsv(LineReader& in, WkOutput& out);
  bool importCondensed(LineReader& in, WkOutput& out);
  bool importList(LineReader& in, WkOutput& out);
  bool exportCondensed(const Matrix& m, TextOut& out, int dcara);
  bool exportList(const Matrix& m, TextOut& out);
  bool exportCompact(const Matrix& m, TextOut& out);
  bool exportOld(const Matrix& m, TextOut& out);
  bool refuse(const Matrix& m, const fw::datamod::Unwritable& bad, const char* format);
  void noteTruncated(const Matrix& m, const fw::datamod::Truncated& t, const char* what);
  void noteCut(const Matrix& m, const fw::datamod::CutWhole& cut, const char* format);
  bool exportCsv(const Matrix& m, TextOut& out);
  bool writeSheet(WkOutput& out, Matrix& m);
  void reportShortened(const fw::text::ShortenedNames& shortened);
  // A reader's failure, its message followed by the import file and the reader's own
  // lines (the line of the file where it failed). A cancel names no file.
  void failOfFile() {
    const std::string where = ctx.err.detail;
    ctx.fail(ctx.err.code, ctx.err.context, ctx.err.row, ctx.err.name);
    if (ctx.err.code != kErrCancelled)
      ctx.err.detail = opt.ImportName + (where.empty() ? "" : "\n" + where);
  }
  // The report's line that names the character set of an import file that is not UTF-8.
  void noteCharset(LineReader& in) {
    if (const std::string note = in.characterSetNote("Import file"); !note.empty()) {
      ctx.result.line();
      ctx.result.line("     " + note);
    }
  }
  void completion(std::string_view what) {
    ctx.result.line();
    const std::string stars(30, '*');
    ctx.result.line(stars + std::string(what) + stars);
  }
  void reportHead(const char* title, const std::string& matrixLine, const char* fileLabel,
                  const std::string& file) {
    ctx.banner(2, 31, title);
    ctx.header();
    ctx.result.line();
    ctx.result.line(matrixLine);
    ctx.result.line();
    std::string line = fileLabel;
    putA(line, fw::text::pathInReport(file), kPathColumns);
    ctx.result.line(line);
  }
};

std::string rightI(long long v, int w) {
  std::string s;
  putI(s, v, w);
  return s;
}

const char* formatName(int type) {
  switch (type) {
    case kOld:
      return "     Old Fenwix format";
    case kCompact:
      return "     Compact format";
    case kCondensed:
      return "     Decorana/Twinspan Condensed format";
    case kList:
      return "     Database (list) format";
    default:
      return "     Comma-separated values format";
  }
}

bool Run::writeSheet(WkOutput& out, Matrix& m) {
  if (!ctx.update(kCapWriteSheet)) return false;
  // Nothing is offered as a new matrix that an engine could not read back.
  if (EngineError bad = checkImportable(m)) {
    out.discard();
    ctx.fail(bad.code, bad.context == 0 ? CTX_IMPORT : bad.context, bad.row);
    return false;
  }
  EngineError e;
  if (WRITEWK1(out, m, Orientation::Straight, true, ctx.progress(), lastPos, e) == 0) return true;
  ctx.err = e;  // the writer has reported it
  ctx.err.reported = true;
  return false;
}

bool Run::importOld(LineReader& in, WkOutput& out) {
  if (!ctx.openResult()) return false;
  reportHead(kImportTitle, main() ? kIntoMain : kIntoSecond, kInputFile, opt.ImportName);
  ctx.result.line(formatName(kOld));
  noteCharset(in);
  if (!ctx.update(kCapImportOld)) return false;
  Matrix first;
  if (fw::datamod::readOldFirst(in, first, ctx.progress(), lastPos, ctx.err) != 0) {
    failOfFile();
    return false;
  }
  fw::text::ShortenedNames renamed;
  giveDistinctNames(first, renamed);

  // A second block goes to TEMP2.WK1, unless the first matrix already went there. It is
  // read before either matrix is written: a block that refuses the file leaves neither.
  Matrix second;
  std::string why;
  auto got = fw::datamod::SecondBlock::None;
  const bool more = !main() && fw::datamod::moreOldData(in);
  if (main()) {
    got = fw::datamod::readOldSecond(in, first, second, ctx.progress(), lastPos, why, ctx.err);
    if (ctx.err.code != 0) {
      failOfFile();
      return false;
    }
  }
  fw::text::ShortenedNames renamedSecond;
  if (got == fw::datamod::SecondBlock::Read) {
    giveDistinctNames(second, renamedSecond);
    if (EngineError bad = checkImportable(second)) {
      ctx.fail(bad.code, bad.context == 0 ? CTX_IMPORT : bad.context, bad.row);
      ctx.err.detail = "The fault is in the second matrix of " + opt.ImportName + ".";
      return false;
    }
  }
  if (!writeSheet(out, first)) return false;
  reportShortened(renamed);
  if (!main()) {
    if (more) {
      ctx.result.line();
      ctx.result.line(kSecondSkipped);
      ctx.result.line(kSecondTaken);
    }
  } else {
    if (got == fw::datamod::SecondBlock::Unusable) {
      ctx.result.line();
      ctx.result.line(kSecondSkipped);
      ctx.result.line("     " + why);
    } else if (got == fw::datamod::SecondBlock::Read) {
      WkOutput out2;
      if (!out2.openReplacing(fw::files::kTemp2)) {
        ctx.fail(kErrWriteTemp, CTX_WRSECOND);
        return false;
      }
      if (!writeSheet(out2, second)) return false;
      ctx.result.line();
      ctx.result.line(kSecondImported);
      if (!renamedSecond.empty()) {
        ctx.result.line("     In the second matrix:");
        reportShortened(renamedSecond);
      }
    }
  }
  completion(kImportDone);
  return true;
}

bool Run::importCsv(LineReader& in, WkOutput& out) {
  if (!ctx.update(kCapImportCsv)) return false;
  Matrix m;
  std::error_code ec;
  const std::uintmax_t bytes = fs::file_size(opt.ImportName, ec);
  fw::text::ShortenedNames shortened;
  if (fw::datamod::readCsv(in, m, ctx.progress(), lastPos, ctx.err,
                           ec ? std::numeric_limits<std::uint64_t>::max() : bytes,
                           &shortened) != 0) {
    // The message names the file and the line, and says what the layout expects there.
    const std::string where = ctx.err.detail;
    const bool ofFile = ctx.err.context == fw::eng::CTX_RDMAIN || !where.empty();
    ctx.fail(ctx.err.code, ofFile ? fw::eng::CTX_RDCSV : ctx.err.context, ctx.err.row,
             ctx.err.name);
    if (ofFile) ctx.err.detail = opt.ImportName + (where.empty() ? "" : "\n" + where);
    if (ofFile && opt.FileType == kCsv && ctx.err.code == kErrDefinition)
      ctx.err.detail += "\n" + std::string(fw::csv::kPlainTableHint);
    return false;
  }
  if (!writeSheet(out, m)) return false;
  // Names cut short, and a file read as Windows-1252, are told in a report of their own;
  // otherwise this import writes none (and the add-in exchange never does).
  const bool windows1252 = in.characterSet() == fw::text::FileSet::Windows1252;
  if (opt.FileType != kCsv || (shortened.empty() && !windows1252)) return true;
  if (!ctx.openResult()) return false;
  ctx.banner(2, 23, kCsvTitle);
  ctx.header();
  ctx.result.line();
  std::string line = kImportFile;
  putA(line, fw::text::pathInReport(opt.ImportName), kPathColumns);
  ctx.result.line(line);
  noteCharset(in);
  reportShortened(shortened);
  completion(kImportDone);
  return true;
}

void Run::reportShortened(const fw::text::ShortenedNames& shortened) {
  for (const auto& [side, list] :
       {std::pair{"Row names", &shortened.rows}, {"Column names", &shortened.cols}}) {
    if (list->empty()) continue;
    ctx.result.line();
    for (const std::string& l : fw::text::shortenedReport(side, *list)) ctx.result.line(l);
  }
}

bool Run::importCondensed(LineReader& in, WkOutput& out) {
  Matrix m;
  if (fw::datamod::readCondensed(in, m, ctx.progress(), lastPos, ctx.err) != 0) {
    failOfFile();
    return false;
  }
  fw::text::ShortenedNames renamed;
  giveDistinctNames(m, renamed);
  if (!writeSheet(out, m)) return false;
  // The run's report: the import's own completion banner in a new result file.
  if (!ctx.openResult()) return false;
  noteCharset(in);
  reportShortened(renamed);
  completion(kImportDone);
  return true;
}

bool Run::importList(LineReader& in, WkOutput& out) {
  if (!ctx.update("Reading data in database format...")) return false;
  if (!ctx.openResult()) return false;
  ctx.banner(2, 23, kListTitle);
  ctx.header();
  ctx.result.line();
  std::string line = kImportFile;
  putA(line, fw::text::pathInReport(opt.ImportName), kPathColumns);
  ctx.result.line(line);
  noteCharset(in);
  ctx.result.line();

  fw::datamod::ListImport list;
  list.method = opt.ImpDbsMethod;
  list.firstLineNames = opt.ImpDbsFirstLine == 2;
  list.rowsLabel = opt.ImpDbsRows;
  list.colsLabel = opt.ImpDbsCols;
  const std::pair<int, char> choices[] = {
      {opt.ImpDbsTab, '\t'},  {opt.ImpDbsComma, ','},        {opt.ImpDbsSemicolon, ';'},
      {opt.ImpDbsSpace, ' '}, {opt.ImpDbsDoubleQuotes, '"'}, {opt.ImpDbsSingleQuotes, '\''}};
  for (const auto& [box, c] : choices)
    if (box == 2) list.delimiters += c;

  // The accepted values also go to a scratch file, kept after a successful import.
  TextOut scratchFile;
  if (!list.delimiters.empty() && !scratchFile.open(fw::files::kTempDat)) {
    ctx.fail(-8, CTX_WRTEMP);
    return false;
  }
  Matrix m;
  const int code =
      fw::datamod::readList(in, list, ctx.result, scratchFile.isOpen() ? &scratchFile : nullptr, m,
                            ctx.progress(), lastPos, ctx.err);
  const bool scratchOk = scratchFile.close();
  // The scratch file stays only with the matrix it was read for: a refused import
  // (whatever refused it) leaves none.
  const auto dropScratch = [] {
    fw::platform::RemoveFile(fw::files::kTempDat);
    return false;
  };
  if (code != 0 || !scratchOk) {
    if (code != 0) {
      const std::string where = ctx.err.detail;  // a value refused: its line and place
      ctx.fail(ctx.err.code, ctx.err.context, ctx.err.row, ctx.err.name);
      if (!where.empty()) ctx.err.detail = opt.ImportName + "\n" + where;
    } else {
      ctx.fail(kErrWriteTemp, CTX_WRTEMP);
    }
    return dropScratch();
  }
  if (!ctx.chksize(m.nrows, m.ncols, SIZE_DATA) || !writeSheet(out, m)) return dropScratch();
  return true;
}

void Run::importFile() {
  const int type = opt.FileType;
  // The message names the file and why it cannot be read: no name given, a folder, or
  // what the system says.
  const auto unreadable = [&](const std::string& why) {
    ctx.fail(kErrOpenInput, CTX_IMPORT);
    ctx.err.detail = why;
  };
  if (opt.ImportName.find_first_not_of(' ') == std::string::npos)
    return unreadable("No file was named for the import.");
  std::error_code ec;
  if (fs::is_directory(opt.ImportName, ec))
    return unreadable(opt.ImportName + " is a folder, not a file.");
  LineReader in;
  if (!in.open(opt.ImportName))
    return unreadable(opt.ImportName + ": " + std::generic_category().message(errno));
  in.endLinesAtLoneCr(true);
  in.convertToWorksheetText(true);
  fs::path sheet = type == kCsvQuiet ? fs::path(opt.ImportExportWorkFile)
                                     : byTarget(fw::files::kTemp, fw::files::kTemp2);
  if (sheet.empty()) return;
  // The new matrix is written beside its file and put in place once written whole: a refused
  // or cancelled import leaves no part of one behind.
  WkOutput out;
  if (!out.openReplacing(sheet)) return ctx.fail(kErrOpenTempWk1, CTX_WRMAIN);
  // A name with a character the worksheet cannot hold stopped the reading: the message
  // names the file, the line and the name.
  const auto named = [&] {
    if (!in.refusal().empty()) ctx.err.detail = opt.ImportName + "\n" + in.refusal();
  };
  switch (type) {
    case kOld:
      importOld(in, out);
      return named();
    case kCsv:
    case kCsvQuiet:
      importCsv(in, out);
      return named();
    case kCondensed:
      importCondensed(in, out);
      return named();
    case kList:
      importList(in, out);
      return named();
    case kCompact:
      return ctx.fail(kErrNoFlow);
    default:
      return ctx.fail(kErrUnknownOption);
  }
}

bool Run::exportOld(const Matrix& m, TextOut& out) {
  if (!ctx.update(kCapExportOld)) return false;
  fw::datamod::Unwritable bad;
  if (!fw::datamod::writeOld(m, out, ctx.progress(), lastPos, bad))
    return refuse(m, bad, "old Fenwix format");
  return true;
}

// The value as the user typed it: the shortest digits that read back to it.
std::string shortest(float v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general);
  return std::string(buf, r.ptr);
}

bool Run::refuse(const Matrix& m, const fw::datamod::Unwritable& bad, const char* format) {
  if (!bad) {
    ctx.fail(kErrCancelled);
    return false;
  }
  ctx.fail(kErrExportValue, CTX_EXPORT, bad.row, m.colname[static_cast<std::size_t>(bad.col - 1)]);
  if (std::isfinite(bad.value))
    ctx.err.detail = "The value " + shortest(bad.value) + " is too large for the " + format + ".";
  return false;
}

void Run::noteTruncated(const Matrix& m, const fw::datamod::Truncated& t, const char* what) {
  if (t.count == 0) return;
  ctx.result.line();
  ctx.result.line("     Note:" + rightI(t.count, 8) + " non-zero value(s) below 1 in magnitude " +
                  what + " in the integer form;");
  ctx.result.line("     the first is " + shortest(t.value) + " in row" + rightI(t.row, 6) + " (" +
                  std::string(fw::text::trimRight(m.rowname[static_cast<std::size_t>(t.row - 1)])) +
                  "), column " +
                  std::string(fw::text::trimRight(m.colname[static_cast<std::size_t>(t.col - 1)])) +
                  ".  Real numbers keep them.");
}

// Whole numbers that the chosen form writes with fewer digits than they have are named as the
// worksheet reader names a code single precision cannot hold: row, value and column.
void Run::noteCut(const Matrix& m, const fw::datamod::CutWhole& cut, const char* format) {
  if (cut.count == 0) return;
  char digits[32];
  const auto end = std::to_chars(digits, digits + sizeof digits, cut.value).ptr;
  ctx.result.line();
  ctx.result.line("     Note:" + rightI(cut.count, 8) +
                  " value(s) have more digits before the decimal point than " + format +
                  " writes;");
  ctx.result.line(
      "     the first: Row " + std::to_string(cut.row) + " (" +
      std::string(fw::text::trimRight(m.rowname[static_cast<std::size_t>(cut.row - 1)])) +
      ") holds " + std::string(digits, end) + " in the column \"" +
      std::string(fw::text::trimRight(m.colname[static_cast<std::size_t>(cut.col - 1)])) +
      "\", written as " + cut.written + ".");
  ctx.result.line("     The comma-delimited format writes every value in all its digits.");
}

bool Run::exportCsv(const Matrix& m, TextOut& out) {
  if (!ctx.update(kCapExportCsv)) return false;
  // Without a report the export is the add-in's exchange file (WORK.CSV, WORK2.CSV).
  fw::csv::Out csv(
      opt.FileType == kCsvQuiet ? fw::csv::File::AddInExchange : fw::csv::File::MatrixExport, out);
  if (!fw::datamod::writeCsv(m, csv, ctx.progress(), lastPos)) {
    ctx.fail(kErrCancelled);
    return false;
  }
  return true;
}

bool Run::exportCondensed(const Matrix& m, TextOut& out, int dcara) {
  fw::datamod::CondensedHead head{dcara >= 1, opt.Description};
  if (fw::datamod::writeCondensed(m, head, out, ctx.progress(), lastPos, ctx.err) != 0) {
    const fw::eng::EngineError e = ctx.err;  // with its detail: the row's or column's name
    ctx.fail(e);
    return false;
  }
  return true;
}

bool Run::exportList(const Matrix& m, TextOut& out) {
  fw::datamod::ListExport list;
  list.delimiter = opt.ExpDbsDelimiter == 2 ? ',' : opt.ExpDbsDelimiter == 3 ? ' ' : '\t';
  list.quoted = opt.ExpDbsQuotedStrings == 2;
  list.omitZeros = opt.ExpDbsOmitZeros == 2;
  list.numbers = fw::datamod::numberForm(opt.ExpDbsNumbers);
  fw::datamod::Unwritable bad;
  fw::datamod::Truncated truncated;
  fw::datamod::CutWhole cut;
  fw::text::ShortenedNames renamed;
  if (!fw::datamod::writeList(m, list, out, ctx.progress(), lastPos, bad, truncated, cut, &renamed))
    return refuse(m, bad, "list format's field of 12 columns");
  noteTruncated(m, truncated, "were written as 0");
  noteCut(m, cut, "the list format's field of 12 columns");
  if (!renamed.empty()) {
    ctx.result.line();
    ctx.result.line("     The list import reads a name without the blanks around it, and two");
    ctx.result.line("     records of one row and column name as one cell: names it would read");
    ctx.result.line("     as one are written under names of their own.");
    reportShortened(renamed);
  }
  return true;
}

bool Run::exportCompact(const Matrix& m, TextOut& out) {
  fw::datamod::CompactExport compact;
  compact.speciesFile = opt.SpeciesFile;
  compact.singleLine = opt.ExpSingleLine == 2;
  compact.numbers = fw::datamod::numberForm(opt.ExpDbsNumbers);
  fw::datamod::Truncated truncated;
  fw::datamod::CutWhole cut;
  if (fw::datamod::writeCompact(m, compact, out, ctx.result, ctx.progress(), lastPos, ctx.err,
                                truncated, cut) == 0) {
    noteTruncated(m, truncated, "were left out as 0");
    noteCut(m, cut, "the compact format's field");
    return true;
  }
  const bool reported = ctx.err.reported;  // the species file reader reports its own faults
  ctx.fail(ctx.err);
  ctx.err.reported = reported;
  return false;
}

void Run::exportFile() {
  const int type = opt.FileType;
  const bool quiet = type == kCsvQuiet;
  // The export file is written as a replacement, put in place only once complete:
  // a refused, failed or cancelled export leaves an existing file as it was.
  TextOut out;
  if (opt.ExportName.find_first_not_of(' ') == std::string::npos) {
    ctx.fail(kErrOpenOutput, CTX_EXPORT);
    ctx.err.detail = "No file was named for the export.";
    return;
  }
  if (!out.openReplacing(opt.ExportName)) {
    ctx.fail(kErrOpenOutput, CTX_EXPORT);
    ctx.err.detail = out.failure().message();
    return;
  }
  OptionDecoder d(ctx.err, opt);
  const int dcara = d.inRange(opt.DCARA, 0, kMaxDcara);
  if (!d.ok()) return ctx.fail(ctx.err);
  // DECO.FIL for DCA, RA or TWINSPAN: the second stage's report is the run's.
  if (dcara >= 1) ctx.firstOfTwoStages();
  fs::path sheet;
  if (dcara >= 1)
    sheet = fw::files::kWork;
  else if (opt.ImportExportWorkFile.find_first_not_of(' ') != std::string::npos)
    sheet = opt.ImportExportWorkFile;
  else if ((sheet = byTarget(fw::files::kWork, fw::files::kWork2)).empty())
    return;
  {
    WkInput probe;
    if (!probe.open(sheet)) return ctx.fail(kErrOpenInput, matrixContext());
  }
  if (!quiet) {
    if (!ctx.openResult()) return;
    reportHead(kExportTitle, main() ? kFromMain : kFromSecond, kOutputFile, opt.ExportName);
    if (type < kOld || type > kCsv) return ctx.fail(kErrUnknownOption);
    ctx.result.line(formatName(type));
  }
  // Each value leaves as the worksheet holds it (Matrix::held), not as its single.
  Matrix m;
  m.keepValues = true;
  if (!readMatrix(ctx, sheet, matrixContext(), main() ? kCapReadMain : kCapReadSecond,
                  Orientation::Straight, {SIZE_DATA}, m))
    return;
  // The export would write what single precision kept of the value, a few digits or 0.
  if (!refuseBelowSingle(ctx, m, Orientation::Straight,
                         main() ? WhichMatrix::Main : WhichMatrix::Second))
    return;
  if (type == kOld &&
      (m.nrows > fw::datamod::kOldMaxCount || m.ncols > fw::datamod::kOldMaxCount)) {
    ctx.fail(kErrTooLarge, CTX_EXPORT);
    ctx.err.detail = "The matrix has " + fw::eng::countText(m.nrows) + " rows and " +
                     fw::eng::countText(m.ncols) + " columns; the old format holds at most " +
                     fw::eng::countText(fw::datamod::kOldMaxCount) + " of each.";
    return;
  }

  bool done = false;
  switch (type) {
    case kOld:
      done = exportOld(m, out);
      break;
    case kCompact:
      done = exportCompact(m, out);
      break;
    case kCondensed:
      done = exportCondensed(m, out, dcara);
      break;
    case kList:
      done = exportList(m, out);
      break;
    default:
      done = exportCsv(m, out);
      break;
  }
  if (!done) return out.discard();
  if (!out.close()) {
    // Each format names its own write failure; the last line names the file and why.
    if (type == kList || type == kCompact)
      ctx.fail(-4, type == kList ? CTX_WRDBASE : CTX_EXPORT);
    else
      ctx.fail(kErrWriteTemp, type == kCondensed ? CTX_NONE : CTX_EXPORT);
    ctx.err.detail = out.failure().message();
    return;
  }
  if (!quiet) completion(kExportDone);
}

void porter(RunContext& ctx) {
  Run run{ctx, {}};
  run.opt.ModifyOption =
      kMain;  // an options file that ends before this item imports into the main matrix
  if (!ctx.readOptions([&](RunContext& c) {
        READOPT(run.opt, c.err, readerProfileFor("PORTER"));
        c.title = run.opt.OPTTITLE;
      }))
    return;
  run.target = run.opt.ModifyOption;
  switch (run.opt.ImportExportOption) {
    case kImport:
      return run.importFile();
    case kExport:
      return run.exportFile();
    default:
      return ctx.fail(kErrUnknownOption);
  }
}

}  // namespace

FW_ENGINE_ENTRY(PORTER, porter)
