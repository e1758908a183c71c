// The refusals MODIFY makes from what it is given (the values and names of the matrices, the
// list of chosen names and the settings), as opposed to what befalls a run (a file that cannot
// be read or written, memory, a cancel): one check that MODIFY makes as it goes and the
// program makes on the matrices a command is about to send it, so that a run that would be
// refused is refused before the questions that discard work for it, in the engine's own
// words. MODIFY raises none of these codes itself: each comes from here.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fenwix/formats/transform_checks.h"

namespace fw::fmt {

// The error codes by the names the engines raise them with (kErr<name> there).
namespace errc {
enum : int {
#define FW_ERROR(number, name, lacking, message) k##name = (number),
#define FW_ERROR_OLDER(number, tables, message)
#include "fenwix/formats/errors.def"
#undef FW_ERROR
#undef FW_ERROR_OLDER
};
}  // namespace errc

// Every code the check below gives: the one list of MODIFY's refusals of what it is given.
inline constexpr int kModifyValueRefusals[] = {
    errc::kNegativeParameter,     // power below 0
    errc::kNegativeRoot,          // root or arcsine of a negative value
    errc::kLogNonPositive,        // logarithm of a value not above 0
    errc::kArcsineRange,          // arcsine of a value above 1
    errc::kChoicesName,           // a chosen name that no item has
    errc::kNameTwice,             // a chosen name two items have, a column name two carry
    errc::kDataUnderflow,         // a power below single precision
    errc::kParameterNotPositive,  // general relativization's parameter not above 0
    errc::kNoPositive,            // no value above 0 for the relativizations that count them
    errc::kNegativeData,          // a negative value for a relativization that takes none
    errc::kZeroSum,               // a line of zeros divided by its total
    errc::kEmptyVariable,         // a line divided by a maximum or spread of 0, an empty unit
    errc::kZeroVariance,          // a line of one value divided by its spread
    errc::kUnknownOption,         // deletion by a list of no names
    errc::kTooSmall,              // a deletion of every row or column
    errc::kNotCompatible,         // both matrices' rows, or the strata's, without as many rows
    errc::kReadOptions,           // a number of rows to sample beyond the rows
};

// The operations by their option code ("TransOption").
namespace modop {
inline constexpr int kPower = kTransformPower;
inline constexpr int kLog = kTransformLog;
inline constexpr int kArcsine = kTransformArcsine;
inline constexpr int kArcsineSqrt = kTransformArcsineSqrt;
inline constexpr int kBeals = 6;
inline constexpr int kGeneralRel = 7;
inline constexpr int kMaximumRel = 8;
inline constexpr int kMeanRel = 10;
inline constexpr int kDeviateRel = 11;
inline constexpr int kBinaryMeanRel = 12;
inline constexpr int kRankRel = 13;
inline constexpr int kBinaryMedianRel = 14;
inline constexpr int kUbiquityRel = 15;
inline constexpr int kInformationRel = 16;
inline constexpr int kTranspose = 18;
inline constexpr int kSample = 19;
inline constexpr int kDeleteSparse = 20;
inline constexpr int kDeleteNamed = 21;
inline constexpr int kConstant = 22;
inline constexpr int kAppend = 24;
}  // namespace modop

// The settings as MODIFY reads them from the options file.
struct ModifySettings {
  int op = 0;              // TransOption
  int which = 0;           // ModifyOption less 1: 0 main, 1 second, 2 both
  int rowCol = 0;          // RowCol: 1 rows, 2 columns
  float powerP = 0.0f;     // PowerPValue
  float relP = 0.0f;       // RelPValue
  int nValue = 0;          // NValue
  int stratified = 1;      // SimpleOrStratified less 1: 0 simple, 1 stratified
  int rowsSimple = 0;      // RowsSimple
  int rowsStrata = 0;      // RowsStatified
  int rowsSimpleItem = 0;  // their items of the options file, which the refusal names
  int rowsStrataItem = 0;
};

// Whether MODIFY holds the matrix transposed for operation `op` (rows, for the operations on
// rows or columns, are RowCol 1): its items are then the sheet's rows.
bool ModifyTransposed(int op, int rowCol);
// Operations on the rows of both matrices, in two passes.
bool ModifyRowsOfBoth(const ModifySettings& s);

// A matrix as MODIFY holds it for an operation: `lines` lines of `items` values each, line by
// line, with the names of both (8 characters, as the engines read them). In the transposed
// layout the lines are the sheet's columns and the items its rows.
struct ModifyView {
  std::span<const float> x;
  int lines = 0, items = 0;
  std::span<const std::string> lineNames, itemNames;
  bool transposed = false;
  bool second = false;  // the second matrix
  // The value as typed of element k of x (empty: its single), whose spread a line of
  // singles that are all one number (20240104 and 20240105) may still have.
  std::function<double(std::size_t)> typed;
  float at(int i, int j) const {
    return x[static_cast<std::size_t>(i) * static_cast<std::size_t>(items) +
             static_cast<std::size_t>(j)];
  }
};

// A refusal as MODIFY's error file gives it: the code, the number and name its message shows
// (0 and "" for none), and the lines MODIFY writes below the message; `afterLines` where
// MODIFY writes the operation's lines to its report before it refuses (the names of the list
// of a deletion or a constant, checked against the items it changed).
struct ModifyRefusal {
  int code = 0;
  int number = 0;
  std::string name;
  std::string detail;
  bool afterLines = false;
};

// The error file's lines for a refusal, each ended by CR LF.
std::string ModifyRefusalText(const ModifyRefusal& r);

// ---- the checks of each operation, in MODIFY's order, on the matrix of one pass ----------

// A chosen name as MODIFY reads it from a line of the list (CHOICES.TMP, without its line
// end): its first 8 characters, padded with blanks.
std::string ChoiceName(std::string_view line);
// The names MODIFY reads from the list file's text, at most `capacity` of them: a Ctrl-Z
// ends the list.
std::vector<std::string> ChoicesOfText(std::string_view text, int capacity);

// The items that a list of chosen names makes targets: every item when the list is as long as
// the items (`compared` false), else the items whose name equals a listed name; `pairs`
// counts every match of an item and a listed name.
std::vector<char> ChoiceTargets(std::span<const std::string> names,
                                const std::vector<std::string>& choices, bool& compared,
                                std::int64_t& pairs);
// The items that `list` names (each item once), and how many (`found`).
std::vector<char> NamedItems(std::span<const std::string> names,
                             const std::vector<std::string>& list, std::int64_t& found);
// The items with fewer than `n` values other than 0.
std::vector<char> SparseItems(const ModifyView& m, int n);
// The number of rows a simple sample keeps of `n`: `rows`, or a quarter of n for 0.
int SimpleSampleSize(int rows, int n);
// A power of a value: 0 stays 0, else |x|^p.
float PowerOf(float x, float p);
// Why a relativization cannot divide line `x`: 27 a line of zeros divided by its total, 63 a
// line without a value above 0 divided by its maximum, or of zeros divided by its spread, 26
// a line of one value, or of one value throughout, divided by its spread; 0 none.
int RelativizedLineRefusal(int op, std::span<const float> x);

// The monotonic transformations (1-4): the values refused, the chosen names, a power below
// single precision.
std::optional<ModifyRefusal> TransformPassRefusal(int op, float p, const ModifyView& m,
                                                  const std::vector<std::string>& choices);
// The relativizations (7, 8, 10-16): the parameter, the signs of the values, each line.
std::optional<ModifyRefusal> RelativizeRefusal(int op, float relP, const ModifyView& m);
// Beals smoothing (6): a sample unit without species.
std::optional<ModifyRefusal> BealsRefusal(int rowCol, const ModifyView& m);
// A deletion (20, 21) of the items `list` names: an empty list named by the user (`byList`),
// every item, a name no item has or two items have.
std::optional<ModifyRefusal> DeletionRefusal(bool byList, const std::vector<std::string>& list,
                                             const ModifyView& m);
// A constant (22) on the chosen items: the names of the list.
std::optional<ModifyRefusal> ConstantRefusal(const std::vector<std::string>& choices,
                                             const ModifyView& m);
// Random sampling (19) of `n` rows: the number of rows to keep.
std::optional<ModifyRefusal> SampleRefusal(const ModifySettings& s, int n);
// Two matrices whose rows go together: as many rows in each.
std::optional<ModifyRefusal> RowsRefusal(int mainRows, int secondRows);

// The columns of a matrix appended (24) below the main matrix: each goes to the main matrix's
// column of its name (fw::text::sameShortName), or to a new one on the right.
struct AppendedColumns {
  std::vector<int> into;  // the column each appended column goes to, from 0
  int added = 0;          // the new columns
  // A name that two columns carry where a column is matched by it (either could be meant, or
  // one value would take the place of another): refused, with the two columns (from 0) and
  // whether they are the main matrix's or the appended matrix's.
  std::optional<ModifyRefusal> refusal;
  int first = -1, second = -1;
  bool ofMain = false;
};
AppendedColumns AppendColumns(std::span<const std::string> mainNames,
                              std::span<const std::string> appendedNames);

// ---- the whole run, as the program sends it ----------------------------------------------

// A worksheet as MODIFY reads it: its values row by row (an empty cell is 0) and its names of
// 8 characters (fw::wk1::engineName).
struct ModifySheet {
  int rows = 0, cols = 0;
  std::vector<float> x;
  std::vector<std::string> rowNames, colNames;
};

// The first refusal of a MODIFY run with settings `s` on the main and second matrices (the
// second null when none is open), the list of chosen names as the program writes it (none
// when it writes none) and the names of the columns of the matrix to append (as MODIFY reads
// them), in MODIFY's order: both passes of an operation on the rows of both matrices. None
// when MODIFY would take it, or when it depends on a matrix not given.
std::optional<ModifyRefusal> ModifyRunRefusal(
    const ModifySettings& s, const ModifySheet* main, const ModifySheet* second,
    const std::optional<std::vector<std::string>>& selection,
    const std::vector<std::string>* appendedNames = nullptr);

}  // namespace fw::fmt
