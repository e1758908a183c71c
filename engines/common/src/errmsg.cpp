// The error reporter: context lines, the row line and the message lines of the
// code, written as the error file in one piece so that a failed write leaves no
// half report behind the program's back.
#include "fenwix/engine/errmsg.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "errtable.h"
#include "fenwix/formats/format.h"
#include "fenwix/formats/held_rows.h"
#include "fenwix/formats/transform_checks.h"
#include "fenwix/platform/files.h"
#include "fenwix/workfiles.h"

namespace fw::eng {

namespace {

struct ContextEntry {
  ErrorContext code;
  const char* text;  // lines separated by '\n'
  bool rowLine;      // " Row:" follows when the number is not 0
};

constexpr auto kContexts = std::to_array<ContextEntry>({
    {CTX_RDMAIN, "Error reading main matrix.", true},
    {CTX_RDSECOND, "Error reading second matrix.", true},
    {CTX_RDGRAPH, "Error reading graph file.", false},
    {CTX_RDSPECIES, "Error reading species file for compact format.", false},
    {CTX_RDCOMPACT, "Error reading compact format data file.", false},
    {CTX_VERSION, "Check for possible\n mixed or multiple version numbers of Fenwix.", false},
    {CTX_RDTEMP, "Error reading temporary file.", false},
    {CTX_RDPROFILE, "Error reading file with data set profile.", false},
    {CTX_RDCALIB, "Error reading file with calibration data.", false},
    {CTX_RDCALSCORE, "Error reading graph file with scores from calibration data.", false},
    {CTX_WRMAIN, "Error writing main matrix.", true},
    {CTX_WRSECOND, "Error writing second matrix.", true},
    {CTX_WRGRAPH, "Error writing graph file.", false},
    {CTX_WRDBASE, "Error writing database format file.", false},
    {CTX_WRTEMP, "Error writing temporary file.", false},
    {CTX_WRRESULT, "Error writing result file.", false},
    {CTX_RDMODEL, "Error reading model specification file.", false},
    {CTX_RDNEWCASES, "Error reading file with new cases.", false},
    {CTX_RDCSV, "Error reading CSV file.", false},
    {CTX_RDGIS, "Error reading GIS file.", false},
    {CTX_WRGIS, "Error writing GIS file.", false},
    {CTX_IMPORT, "Error with import file.", false},
    {CTX_EXPORT, "Error with export file.", false},
    {CTX_RDQUERIES, "Error reading Queries.txt file.", false},
    {CTX_RDRESPONSE, "Error reading response matrix.", true},
    {CTX_RDPREDICT, "Error reading predictor matrix.", true},
    {CTX_WRSMOOTH, "Error writing smoothing matrix.", true},
    {CTX_WRRESPONSE, "Error writing response matrix.", true},
    {CTX_WRPREDICT, "Error writing predictor matrix.", true},
    {CTX_WRMODEL, "Error writing model specification file.", false},
    {CTX_WRDISTSS, "Error writing distance matrix spreadsheet.", false},
    {CTX_WREIGSS, "Error writing eigenvalue spreadsheet.", false},
    {CTX_WRLOG, "Error writing log file.", false},
    {CTX_RDAPPEND, "Error reading matrix to append.", false},
    {CTX_WRNEWMATRIX, "Error writing new matrix.", true},
});
static_assert(fw::held::oneRowEach<ErrorContext, ContextEntry>(kContexts, &ContextEntry::code,
                                                               HasContextLines),
              "the context table holds one row for each context with lines");

void appendLines(std::string& out, std::string_view text) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t nl = text.find('\n', start);
    out.append(
        text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
    out += "\r\n";
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
}

}  // namespace

ErrorTable errorTableFor(std::string_view engineName) {
#define FW_ENGINE(name, family, table, reader, output, memory, analysis) \
  if (engineName == #name) return ErrorTable::table;
#include "fenwix/formats/engines.def"
#undef FW_ENGINE
  return ErrorTable::Full;
}

std::string errorFileText(int code, int context, int number, std::string_view name,
                          ErrorTable table) {
  std::string out;
  // A cancel is the user's, whatever was being read or written: no context line says that
  // reading or writing failed.
  if (code == kErrCancelled) context = CTX_NONE;
  for (const ContextEntry& c : kContexts) {
    if (c.code != context) continue;
    appendLines(out, c.text);
    if (c.rowLine && number != 0) {
      out += " Row:";
      putI(out, number, 6);
      out += "\r\n";
    }
    break;
  }
  const char* tmpl = code == 0 ? nullptr : detail::errorTemplate(code, table);
  if (tmpl) fw::fmt::AppendErrorLines(out, code, tmpl, number, name);
  return out;
}

namespace {

bool writeText(const std::filesystem::path& file, const std::string& text) {
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> f(platform::OpenWorkingFile(file));
  if (!f) {
    platform::NoteWriteError(errno);
    return false;
  }
  const bool wrote =
      text.empty() || std::fwrite(text.data(), 1, text.size(), f.get()) == text.size();
  if (!wrote) platform::NoteWriteError(errno);
  if (std::fclose(f.release()) != 0) {
    platform::NoteWriteError(errno);
    return false;
  }
  return wrote;
}

}  // namespace

std::string errorReportText(const EngineError& e, ErrorTable table) {
  std::string text = errorFileText(e, table);
  if (!e.detail.empty()) appendLines(text, e.detail);
  return text;
}

bool writeErrorFile(const std::filesystem::path& file, const EngineError& e, ErrorTable table) {
  const std::string text = errorReportText(e, table);
  if (writeText(file, text)) return true;
  // A full disk: the room the run held beside the report becomes the report, so that no
  // new block is needed; a report longer than that room gets it freed and one more try.
  const std::filesystem::path reserve = file.parent_path() / files::kErrorReserve;
  if (!platform::WriteIntoReserve(reserve, file, text)) return true;
  // Only the program's own room is given up: a file of the user's at that name stays.
  if (!platform::IsMarkedOwn(reserve) || platform::RemoveOwnFile(reserve) != 0) return false;
  return writeText(file, text);
}

bool ERRMSG(const EngineError& e, ErrorTable table) {
  return writeErrorFile(files::kError, e, table);
}

bool ERRMSG(int code, int context, int number, std::string_view name, ErrorTable table) {
  EngineError e;
  e.set(code, context, number, std::string(name));
  return ERRMSG(e, table);
}

std::string countText(std::int64_t n) {
  const std::string digits = std::to_string(n < 0 ? -n : n);
  std::string text = n < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

}  // namespace fw::eng
