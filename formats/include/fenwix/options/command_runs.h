// The runs that the program's commands make of each engine, told apart by the options that the
// commands set themselves rather than a setup dialog (which import or export, DCA's stage, the
// transformation, the matrix worked on, ...): one line per kind of run, with the values of those
// options that it is sent with. The one list that fenwix-run refuses a run by (a combination the
// program never sends, which an engine need not handle, is refused by name before anything
// runs), that the commands' tests hold every run of the commands to, and that the test of what
// runs open takes its modes from. Every option of a choice that no setup dialog offers is here
// (or declared as read by no engine), so that none can be set unchecked.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "fenwix/options/choices.h"
#include "fenwix/options/layout.h"
#include "fenwix/options/path_records.h"

namespace fw::opt {

// The values of an option that a run is sent with (as the settings hold them), one bit each:
// bit v for the value v.
using SentSet = std::uint32_t;
inline constexpr int kSentValueLimit = 32;

constexpr SentSet sentValues(std::initializer_list<int> values) {
  SentSet s = 0;
  for (int v : values) s |= SentSet{1} << v;
  return s;
}
constexpr SentSet sentFromTo(int first, int last) {
  SentSet s = 0;
  for (int v = first; v <= last; ++v) s |= SentSet{1} << v;
  return s;
}
constexpr bool sends(SentSet s, int value) {
  return value >= 0 && value < kSentValueLimit && (s >> value & 1) != 0;
}

// An option a command sets itself and the values it sends; an empty key stands for none.
struct SentOption {
  std::string_view key;
  SentSet values = 0;
};

// One kind of run of an engine: what the program makes it for, in a message's words, and the
// values of the options it is told apart by. An option of the engine not named here is one its
// run may be sent with any value of (what an earlier command left).
struct CommandRun {
  std::string_view engine;
  std::string_view what;
  std::array<SentOption, 4> options{};
};

// File > Import Matrix and Export Matrix: the file types ("FileType", as the settings hold it;
// compact data and the add-in's exchange in path_records.h). The workbook (the type the add-in's
// exchange has through PORTER) is read and written by the program itself, and compact data are
// imported by DIGEST.
inline constexpr int kOldFileType = 0;
inline constexpr int kCondensedFileType = 2;
inline constexpr int kListFileType = 3;
inline constexpr int kCommaFileType = 4;
inline constexpr std::string_view kCompactImportEngine = "DIGEST";

inline constexpr CommandRun kCommandRuns[] = {
    {"PORTER",
     "an import of the old, condensed, list or comma-delimited form into the main or second "
     "matrix (ImportExportOption=1, FileType=0, 2, 3 or 4, ModifyOption=0 or 1)",
     {{{"ImportExportOption", sentValues({1})},
       {"FileType", sentValues({kOldFileType, kCondensedFileType, kListFileType, kCommaFileType})},
       {"ModifyOption", sentValues({0, 1})},
       {"DCARA", sentValues({0})}}}},
    {"PORTER",
     "the reading of an add-in's comma-delimited exchange file (ImportExportOption=1, FileType=5)",
     {{{"ImportExportOption", sentValues({1})},
       {"FileType", sentValues({kAddInCsvFileType})},
       {"DCARA", sentValues({0})}}}},
    {"PORTER",
     "an export of the main or second matrix in the old, compact, condensed, list or "
     "comma-delimited form (ImportExportOption=2, FileType=0 to 4, ModifyOption=0 or 1)",
     {{{"ImportExportOption", sentValues({2})},
       {"FileType", sentFromTo(kOldFileType, kCommaFileType)},
       {"ModifyOption", sentValues({0, 1})},
       {"DCARA", sentValues({0})}}}},
    {"PORTER",
     "the export of a matrix to an add-in as a comma-delimited exchange file "
     "(ImportExportOption=2, FileType=5, ModifyOption=0 or 1)",
     {{{"ImportExportOption", sentValues({2})},
       {"FileType", sentValues({kAddInCsvFileType})},
       {"ModifyOption", sentValues({0, 1})},
       {"DCARA", sentValues({0})}}}},
    {"PORTER",
     "the export to DECO.FIL before DCA, RA and TWINSPAN (DCARA=1, 2 or 3, with "
     "ImportExportOption=2 and FileType=2, which fenwix-run sets itself)",
     {{{"DCARA", sentFromTo(1, 3)},
       {"ImportExportOption", sentValues({2})},
       {"FileType", sentValues({kCondensedFileType})}}}},
    {"DIGEST",
     "the import of compact data into the main or second matrix (SummaryType=1, ModifyOption=0 "
     "or 1)",
     {{{"SummaryType", sentValues({1})}, {"ModifyOption", sentValues({0, 1})}}}},
    {"DIGEST",
     "the compact-format data summary (SummaryType=2)",
     {{{"SummaryType", sentValues({2})}}}},
    {"MARGINS",
     "the row and column summary (RowColOutliersOption=1)",
     {{{"RowColOutliersOption", sentValues({1})}}}},
    {"MARGINS",
     "the outlier analysis (RowColOutliersOption=2)",
     {{{"RowColOutliersOption", sentValues({2})}}}},
    {"MODIFY",
     "a transformation, relativization, transposition, constant or appending of the main or "
     "second matrix (TransOption=1 to 4, 6, 7, 8, 10 to 16, 18, 22 or 24, ModifyOption=0 or 1)",
     {{{"TransOption", sentValues({1, 2, 3, 4, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 18, 22, 24})},
       {"ModifyOption", sentValues({0, 1})}}}},
    {"MODIFY",
     "a random sample or a deletion of rows or columns from the main matrix, the second or both "
     "(TransOption=19, 20 or 21, ModifyOption=0, 1 or 2)",
     {{{"TransOption", sentFromTo(19, 21)}, {"ModifyOption", sentFromTo(0, 2)}}}},
    {"JUMBLE",
     "the shuffle of the main or second matrix (ModifyOption=0 or 1)",
     {{{"ModifyOption", sentValues({0, 1})}}}},
    {"DENSITY",
     "the distributions of a variable of the main or second matrix (ModifyOption=0 or 1)",
     {{{"ModifyOption", sentValues({0, 1})}}}},
    {"LINKAGE",
     "a cluster analysis (ClusterTwoWay=0) or a two-way cluster analysis (1)",
     {{{"ClusterTwoWay", sentValues({0, 1})}}}},
};

// Options of a choice that no engine reads.
inline constexpr std::string_view kUnreadChoices[] = {"Combine"};

// Whether a command run sends `key` with any values (not only the given ones).
constexpr bool namesOption(const CommandRun& run, std::string_view key) {
  for (const SentOption& o : run.options)
    if (o.key == key) return true;
  return false;
}

// The values of an option that any command run sends; 0 for an option no command sets itself.
constexpr SentSet valuesSent(std::string_view key) {
  SentSet s = 0;
  for (const CommandRun& r : kCommandRuns)
    for (const SentOption& o : r.options)
      if (o.key == key) s |= o.values;
  return s;
}

// The values of a set as a message says them: "1 to 4, 6, 7, 8, 10 to 16, 18 or 24".
std::string sentText(SentSet values);

// Whether the options as the settings hold them (`valueOf(key)`) make a run of `engine` that
// the commands send: true where the engine has no command run, else where one of its runs
// sends every value it names.
template <class ValueOf>
bool isSentRun(std::string_view engine, ValueOf valueOf) {
  bool any = false;
  for (const CommandRun& run : kCommandRuns) {
    if (run.engine != engine) continue;
    any = true;
    bool all = true;
    for (const SentOption& o : run.options)
      if (!o.key.empty() && !sends(o.values, valueOf(o.key))) all = false;
    if (all) return true;
  }
  return !any;
}

namespace command_run_checks {

consteval bool isChoiceRecord(const Record& r) {
  return r.form == Form::Value || r.form == Form::ValuePlus1 || r.form == Form::ValuePlus4;
}
consteval bool optionsAreChoices() {
  for (const CommandRun& run : kCommandRuns)
    for (const SentOption& o : run.options)
      if (!o.key.empty() && (!isChoiceRecord(recordOfKey(o.key)) || o.values == 0)) return false;
  return true;
}
// Every option of a choice: offered by a dialog, set by the commands, or read by no engine.
consteval bool everyChoiceIsPlaced() {
  for (const Record& r : kLayout) {
    if (!isChoiceRecord(r) || choiceOfRecord(r.record)) continue;
    bool placed = valuesSent(r.key) != 0;
    for (std::string_view unread : kUnreadChoices) placed = placed || unread == r.key;
    if (!placed) return false;
  }
  return true;
}
static_assert(optionsAreChoices(),
              "a command run names an option that is no choice, or sends it no value");
static_assert(everyChoiceIsPlaced(),
              "an option of a choice is offered by no dialog, set by no command run, and not "
              "declared as read by no engine");

}  // namespace command_run_checks

}  // namespace fw::opt
