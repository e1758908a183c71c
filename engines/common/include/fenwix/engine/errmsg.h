// The error reporter: turns the error quadruple (code, context, number, name)
// into the error file FENWIX.ERR in the working folder, which the program shows
// to the user and takes as the failure of the run. Each call replaces the whole
// file. Lines: the context line(s), then " Row:" + I6 for the reading and writing
// contexts of a matrix when the number is not 0, then the message lines of the
// code (none for 0 or an unknown code); every line ends with CR LF.
//
// Each engine carries the table as it stood when that engine was built: pass the
// engine's ErrorTable (errorTableFor("LINKAGE"), ...) so that absent codes and the
// older wordings come out as that engine writes them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "fenwix/engine/error.h"

namespace fw::eng {

// Context codes: which file or operation was being handled.
enum ErrorContext : int {
  CTX_NONE = 0,
  CTX_RDMAIN = 1,
  CTX_RDSECOND = 2,
  CTX_RDGRAPH = 3,
  CTX_RDSPECIES = 4,
  CTX_RDCOMPACT = 5,
  CTX_VERSION = 6,
  CTX_RDTEMP = 7,
  CTX_RDPROFILE = 8,
  CTX_RDCALIB = 9,
  CTX_RDCALSCORE = 10,
  CTX_WRMAIN = 11,
  CTX_WRSECOND = 12,
  CTX_WRGRAPH = 13,
  CTX_WRDBASE = 14,
  CTX_WRTEMP = 15,
  CTX_WRRESULT = 16,
  CTX_RDMODEL = 17,
  CTX_RDNEWCASES = 18,
  CTX_RDCSV = 19,
  CTX_RDGIS = 20,
  CTX_WRGIS = 21,
  CTX_IMPORT = 22,
  CTX_EXPORT = 23,
  CTX_RDQUERIES = 24,
  CTX_RDRESPONSE = 31,
  CTX_RDPREDICT = 32,
  CTX_WRSMOOTH = 40,
  CTX_WRRESPONSE = 41,
  CTX_WRPREDICT = 42,
  CTX_WRMODEL = 43,
  CTX_WRDISTSS = 44,
  CTX_WREIGSS = 45,
  CTX_WRLOG = 46,
  CTX_RDAPPEND = 47,
  CTX_WRNEWMATRIX = 48,
};
// Whether the context has lines of its own in the error file (every one but CTX_NONE): a
// context without its case does not build, and the reporter's table holds one row for each
// context this names.
constexpr bool HasContextLines(ErrorContext c) {
  switch (c) {
    case CTX_NONE:
      return false;
    case CTX_RDMAIN:
    case CTX_RDSECOND:
    case CTX_RDGRAPH:
    case CTX_RDSPECIES:
    case CTX_RDCOMPACT:
    case CTX_VERSION:
    case CTX_RDTEMP:
    case CTX_RDPROFILE:
    case CTX_RDCALIB:
    case CTX_RDCALSCORE:
    case CTX_WRMAIN:
    case CTX_WRSECOND:
    case CTX_WRGRAPH:
    case CTX_WRDBASE:
    case CTX_WRTEMP:
    case CTX_WRRESULT:
    case CTX_RDMODEL:
    case CTX_RDNEWCASES:
    case CTX_RDCSV:
    case CTX_RDGIS:
    case CTX_WRGIS:
    case CTX_IMPORT:
    case CTX_EXPORT:
    case CTX_RDQUERIES:
    case CTX_RDRESPONSE:
    case CTX_RDPREDICT:
    case CTX_WRSMOOTH:
    case CTX_WRRESPONSE:
    case CTX_WRPREDICT:
    case CTX_WRMODEL:
    case CTX_WRDISTSS:
    case CTX_WREIGSS:
    case CTX_WRLOG:
    case CTX_RDAPPEND:
    case CTX_WRNEWMATRIX:
      return true;
  }
  return false;
}

// The table variants of the engines (which engine writes which: the list of engines,
// fenwix/formats/engines.def).
enum class ErrorTable : int {
  Full = 0,
  Linkage = 1,  // no 254; older 186
  Modify = 2,   // no 247-251, 253, 254; older 186
  Scaler = 3,   // no 247-251, 253, 254; older 186, 241, 243
  Placer = 4,   // no 247-250, 252, 253, 254; older 186, 241, 243
};

// The variant of an engine by its name ("SCALER"), from the list of engines; unknown
// names get Full.
ErrorTable errorTableFor(std::string_view engineName);

// The exact bytes of the error file for the quadruple.
std::string errorFileText(int code, int context, int number, std::string_view name,
                          ErrorTable table = ErrorTable::Full);
inline std::string errorFileText(const EngineError& e, ErrorTable table = ErrorTable::Full) {
  return errorFileText(e.contextOnly ? 0 : e.code, e.ownWrite ? CTX_NONE : e.context, e.row, e.name,
                       table);
}

// The whole error file for `e`: errorFileText, then the detail lines, each ended by CR LF.
std::string errorReportText(const EngineError& e, ErrorTable table = ErrorTable::Full);

// Writes (replaces) `file` with errorReportText. When the disk is full, the room the run
// holds in the same folder (files::kErrorReserve) is written with the report and renamed
// over `file`; when the report does not fit in it, the room is given up and the write tried
// once more. False when it could not be written; the report is then dropped, and the
// process goes on.
bool writeErrorFile(const std::filesystem::path& file, const EngineError& e,
                    ErrorTable table = ErrorTable::Full);

// A count as a refusal names it, its digits grouped in threes by commas ("45,150").
std::string countText(std::int64_t n);

// The reporter as the engines call it: FENWIX.ERR in the current (working) folder.
bool ERRMSG(const EngineError& e, ErrorTable table = ErrorTable::Full);
bool ERRMSG(int code, int context, int number, std::string_view name,
            ErrorTable table = ErrorTable::Full);

}  // namespace fw::eng
