// The two statistics reports of the ordination graph, computed from the working
// coordinates of the row points and the matrix data: the Pearson and Kendall
// correlations of every quantitative variable with each axis, and the coefficients
// of determination between ordination distances and distances in the original
// space (percent of variance). Both give the lines the window shows and saves as
// the result file; the window adds its header in front and handles the questions,
// the gauge and the result window. No display needed.
#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "fenwix/formats/sheet_text.h"
#include "fenwix/graph/graph_state.h"
#include "fenwix/graph/statistics.h"

namespace fw::graph {

// "Sorensen (Bray-Curtis)" ... "Squared Euclidean": the distance measures 0..7 of the
// percent of variance, as its setup dialog lists them.
const std::array<const char*, 8>& VarianceMeasureNames();

// The lines of the graph output header: an empty line, the banner, the program and
// version, and the date and time as the caller formatted them.
std::vector<std::string> GraphOutputHeader(const std::string& dateTime);

// A line of a report the window shows and writes into RESULT.TXT, in its own set: the
// program's words and numbers (UTF-8), or a line of worksheet text in the worksheets' own
// bytes: one that holds a worksheet's name (a variable's), or the run description, which
// the options file holds in that set as the engines write it. Neither is ever guessed from its
// bytes: a name whose bytes also read as UTF-8 shows as the worksheet's letters and goes back into
// the file as the same bytes.
using ReportLine = std::variant<std::string, text::SheetText>;
using ReportLines = std::vector<ReportLine>;

// The bytes of a line as the result file holds them.
const std::string& FileBytes(const ReportLine& line);

struct CorrelationReport {
  bool anyQuantitative = false;  // the header goes in front of the lines only then
  bool aborted = false;          // "User aborted" ends the lines; no result file
  bool refused = false;          // the matrix's rows are not the points': one line says so
  ReportLines lines;
};

// The correlations of each "Q" column of `matrix` (its header and its rows, row i
// belonging to point i, and its values as typed, TypedCell) with Coord[1..axisCount] of
// `points`. `matrixName` ("Main",
// "Second") names the matrix when it has no quantitative column, and when its rows (by
// its header or by the rows given) are not as many as the points: that is refused.
CorrelationReport CorrelationLines(std::span<const GraphPoint> points, const MatrixHeader& header,
                                   std::span<const MatrixRow> matrix, int axisCount,
                                   const text::SheetText& description,
                                   const std::string& matrixName, const AbortPoll& abort = {},
                                   std::span<const TypedRow> typed = {});

// Error codes of the percent of variance.
inline constexpr int kVarianceZeroVariance = 26;
inline constexpr int kVarianceEmptyVariable = 63;
inline constexpr int kVarianceEmptyRow = 77;
inline constexpr int kVarianceNegativeData = 185;

struct VarianceResult {
  int error = 0;      // 0 or one of the codes above
  int errorItem = 0;  // variable number (63) or row number (77), 1-based; 0 when none
  bool aborted = false;
  bool empty = false;  // no pair or no variance among the original distances
  long long pairs = 0;
  int axes = 1;
  std::array<double, 3> r2{};     // cumulative R squared for 1, 2, 3 axes
  std::array<double, 3> pairR{};  // r of axes 1 vs 2, 1 vs 3, 2 vs 3
  std::string statMessage;        // an axis-pair correlation that failed
  // The report stands (and is saved as the result file) only without any of these.
  bool ok() const { return error == 0 && !aborted && !empty && statMessage.empty(); }
};

// Called before each row i (0-based) of the pair loop with its gauge position per
// mille; false stops the computation as aborted.
using VarianceProgress = std::function<bool(int row, int perMille)>;

// Distances of measure 0..7 between every pair of matrix rows (their values as typed,
// TypedCell) against the Euclidean distances of the points in 1, 2 and 3 dimensions (as many
// as `axisCount`), all sums in double precision in one pass over the pairs. Rows and points
// not as many: nothing is computed, and statMessage says so.
VarianceResult PercentOfVariance(std::span<const GraphPoint> points,
                                 std::span<const MatrixRow> matrix, int measure, int axisCount,
                                 const VarianceProgress& progress = {},
                                 std::span<const TypedRow> typed = {});

// The report's lines after the header (or the error's or the abort's lines).
// `minToMax`: the axes are scaled minimum to maximum (a warning follows the table).
ReportLines VarianceLines(const VarianceResult& r, int measure, int entities,
                          const text::SheetText& description, bool minToMax);

}  // namespace fw::graph
