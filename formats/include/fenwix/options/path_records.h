// The files that the path records of the options file name, engine by engine: which records
// an engine reads and which it writes, and the option values that switch each use on. The
// one list behind every check of a name the user gives for a run's output: the program's
// commands and fenwix-run refuse a written file that is a file the run reads, a working file
// or a hidden file of the program, or no file at all, from this list alone. A path record
// added to records.def must be placed here (or among the program's own paths below), or
// this header does not compile.
#pragma once

#include <array>
#include <string_view>

#include "fenwix/options/layout.h"

namespace fw::opt {

enum class PathUse : unsigned char { Reads, Writes };

// An option value a use needs: the settings record's value of a choice or flag record (as
// the settings hold it: zero-based, a check box 0 or 1) equal to `value`, or, with `equal`
// false, any other value, or, with `last` set, any value from `value` to `last`. An empty key
// needs nothing.
struct PathWhen {
  std::string_view key;
  int value = 0;
  bool equal = true;
  int last = -1;

  constexpr bool holdsFor(int v) const {
    if (last >= 0) return v >= value && v <= last;
    return (v == value) == equal;
  }
};

// A use that needs a choice from `first` to `last`.
constexpr PathWhen oneOf(std::string_view key, int first, int last) {
  return {key, first, true, last};
}

struct PathRecordUse {
  std::string_view engine;  // as engines.def names it
  std::string_view key;     // the path record
  PathUse use;
  PathWhen when{};  // both must hold
  PathWhen also{};
};

inline constexpr int kImport = 1;            // ImportExportOption
inline constexpr int kExport = 2;            // ImportExportOption
inline constexpr int kCompactFileType = 1;   // FileType: compact data
inline constexpr int kAddInCsvFileType = 5;  // FileType: the add-in's comma-delimited exchange
inline constexpr int kAppendMatrix = 24;     // TransOption
inline constexpr int kStartFromFile = 1;     // Coordinates
inline constexpr int kResultOnly = 0;        // WriteTo
inline constexpr int kSheetWk1 = 0;          // SpreadsheetFileType: a worksheet; any value
inline constexpr int kSheetCsv = 1;          // beyond the comma-delimited file writes none

inline constexpr PathRecordUse kPathRecordUses[] = {
    // An import reads its file; the add-in's exchange writes the worksheet it is given
    // (every other import writes TEMP.WK1 or TEMP2.WK1).
    {"PORTER", "ImportName", PathUse::Reads, {"ImportExportOption", kImport}},
    {"PORTER",
     "ImportExportWorkFile",
     PathUse::Writes,
     {"ImportExportOption", kImport},
     {"FileType", kAddInCsvFileType}},
    // An export reads the worksheet it is given (the export before a second stage reads
    // WORK.WK1), the species file of the compact form, and writes its file.
    {"PORTER", "ExportName", PathUse::Writes, {"ImportExportOption", kExport}},
    {"PORTER",
     "ImportExportWorkFile",
     PathUse::Reads,
     {"ImportExportOption", kExport},
     {"DCARA", 0}},
    {"PORTER",
     "SpeciesFile",
     PathUse::Reads,
     {"ImportExportOption", kExport},
     {"FileType", kCompactFileType}},
    {"DIGEST", "ImportName", PathUse::Reads},
    {"DIGEST", "SpeciesFile", PathUse::Reads},
    {"ROSTER", "SpeciesFile", PathUse::Reads},
    {"SCALER", "NMSRandomFile", PathUse::Reads, {"Coordinates", kStartFromFile}},
    {"PLACER", "CalibrationDataFile", PathUse::Reads},
    {"PLACER", "CalibrationScoresFile", PathUse::Reads},
    {"PLACER", "ScoresGraphFileName", PathUse::Writes, {"ScoresGraphFile", 1}},
    {"PLACER", "ScoresTextFileName", PathUse::Writes, {"ScoresTextFile", 1}},
    {"PLACER", "ScoresSpreadsheetFileName", PathUse::Writes, {"ScoresSpreadsheet", 1}},
    {"PAIRWISE",
     "WriteSpreadsheetFile",
     PathUse::Writes,
     {"WriteTo", kResultOnly, false},
     oneOf("SpreadsheetFileType", kSheetWk1, kSheetCsv)},
    {"MODIFY", "AppendMatrixFile", PathUse::Reads, {"TransOption", kAppendMatrix}},
};

// Path records that name no file of the user's: the program folder, which the program sets
// itself and no engine opens as a file.
inline constexpr std::string_view kProgramPathRecords[] = {"ExecutablePath"};

namespace path_checks {

consteval bool isPathRecord(std::string_view key) { return recordOfKey(key).read == Read::Path; }
consteval bool isSwitch(std::string_view key) {
  return key.empty() || recordOfKey(key).form == Form::Value ||
         recordOfKey(key).form == Form::ValuePlus1;
}
consteval bool usesAreSound() {
  for (const PathRecordUse& u : kPathRecordUses)
    if (!isPathRecord(u.key) || !isSwitch(u.when.key) || !isSwitch(u.also.key)) return false;
  return true;
}
consteval bool everyPathRecordPlaced() {
  for (const Record& r : kLayout) {
    if (r.read != Read::Path) continue;
    bool placed = false;
    for (const PathRecordUse& u : kPathRecordUses) placed = placed || u.key == r.key;
    for (std::string_view own : kProgramPathRecords) placed = placed || own == r.key;
    if (!placed) return false;
  }
  return true;
}
static_assert(usesAreSound(),
              "a path use names a record that is no path, or a switch that is none");
static_assert(everyPathRecordPlaced(),
              "a path record of records.def says neither which engine reads or writes it nor "
              "that it names no file of the user's");

}  // namespace path_checks

}  // namespace fw::opt
